#pragma once
// The rights catalogue in memory: every module window and every finer right is a policy
// identified by a dotted ID ("001", "001.017.", "041.001.003.").
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace kv::rights {

class TPolicy {
public:
    TPolicy() = default;

    QString ID = QStringLiteral("000.");
    QString Caption = QStringLiteral("Neues Objekt");
    QString Description;
    bool Granted = false;      // computed at login
    bool DefaultGrant = false; // granted to everybody
    bool Grantable = true;     // "Aktiv" in the administration; the login ignores it
    bool IsMenuItem = false;
    int ImageIndex = -1;
    int IndexBereich = 0;      // into ListeBereiche
    int IndexKategorie = 0;    // into ListeKategorien
    quint16 ShortCut = 0;      // 0x4000 (Ctrl) plus the key
    int Tag = 0;               // module number; 0 for a pure right

    // Copies all twelve properties.
    void Assign(const TPolicy& other);
    // "ID \t x \t Caption" as the lists show it; `defaultName` when ID and Caption are empty.
    QString DisplayName(const QString& defaultName = QStringLiteral("TPolicy")) const;
    // The shortcut as the menus and the policy table show it ("Strg+A"); empty for none.
    QString ShortCutText() const;
};

// The collection of policies; owns its items. A new item is appended at the end.
class TPolicyList {
public:
    TPolicy& Add();
    TPolicy& Add(const TPolicy& from);
    int Count() const { return int(m_items.size()); }
    TPolicy& operator[](int index) { return *m_items.at(size_t(index)); }
    const TPolicy& operator[](int index) const { return *m_items.at(size_t(index)); }
    void Delete(int index);
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TPolicy>> m_items;
};

// The rights manager: policies plus the lists of areas and categories. All lookups scan
// from the first policy; the first match decides.
class TOBK_RightManager {
public:
    TPolicyList Policies;
    QStringList ListeBereiche;
    QStringList ListeKategorien;
    std::function<void(TOBK_RightManager&)> OnGetGranted; // kept for the window; never fired

    bool IsGranted(const QString& id) const;
    int IndexOfID(const QString& id) const;
    // As IndexOfID, but -1 when the first match is neither default-granted nor granted.
    int IndexOfAvailableID(const QString& id) const;
    QString CaptionOfTag(int tag) const;
    int TagOfCaption(const QString& caption) const; // ignoring case; -1 when none
    TPolicy* PolicyOfTag(int tag);
    const TPolicy* PolicyOfTag(int tag) const;
    bool IsTagAvailable(int tag) const;
    // The catalogue entry of `id`, or nullptr.
    const TPolicy* PolicyOfID(const QString& id) const;

    // Sets Granted of every policy to `administrator || DefaultGrant`.
    void ResetGrants(bool administrator);
    // Label of an area or category index; empty when out of range.
    QString Bereich(int index) const { return ListeBereiche.value(index); }
    QString Kategorie(int index) const { return ListeKategorien.value(index); }
};

// The one question business windows ask: "SYSDBA" (any case) may do everything, everybody
// else what the catalogue grants; IDs without a catalogue entry are refused.
bool HasRight(const TOBK_RightManager& rights, const QString& userName, const QString& id);

} // namespace kv::rights
