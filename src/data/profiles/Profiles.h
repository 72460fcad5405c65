#pragma once
// The user's launcher profiles. A profile has a caption, a fixed-layout flag and lines; the
// launcher keeps one category per line: the category name, "=", then "|" and a policy ID per
// entry ("Verkauf=|001|002").
#include <QString>
#include <QStringList>

#include <vector>

namespace kv {

class TOBK_ProfileItem {
public:
    QString Caption;
    bool FixedLayout = false; // not stored in the text
    QStringList Lines;
};

class TOBK_Profiles {
public:
    int Count() const { return int(m_items.size()); }
    TOBK_ProfileItem& operator[](int index) { return m_items.at(size_t(index)); }
    const TOBK_ProfileItem& operator[](int index) const { return m_items.at(size_t(index)); }
    TOBK_ProfileItem& Add(const QString& caption = {});
    void Insert(int index, const TOBK_ProfileItem& item);
    void Delete(int index);
    void Clear() { m_items.clear(); }

    // Reads "[Caption]" headers and their lines. Lines before the first header are ignored.
    // `index` >= 0 reads only the profile at that position of the text, -1 all of them;
    // without `append` the existing profiles are dropped first.
    void LoadFromText(const QString& text, int index = -1, bool append = false);
    // All profiles (index -1) or the one at `index`; empty for an index out of range.
    QString SaveToText(int index = -1) const;

private:
    std::vector<TOBK_ProfileItem> m_items;
};

// Helpers for one category line.
namespace profileline {
// The text before "=", trimmed (the whole line when it has no "=").
QString Name(const QString& line);
// The text after the first "=", trimmed; empty when there is no "=".
QString Value(const QString& line);
// The policy IDs of the line, in order, without empty parts.
QStringList Ids(const QString& line);
// True when `id` is one of the line's IDs (whole IDs only).
bool Contains(const QString& line, const QString& id);
// The line with "|" + id appended.
QString AppendId(const QString& line, const QString& id);
// The line without the first occurrence of "|" + id (whole IDs only).
QString RemoveId(const QString& line, const QString& id);
// Moves `id` in front of `beforeId`; to the end when `beforeId` is empty or not in the line.
QString MoveId(const QString& line, const QString& id, const QString& beforeId);
// Renames the category, keeping the part from "=".
QString Rename(const QString& line, const QString& name);
// Builds a line from name and IDs.
QString Make(const QString& name, const QStringList& ids);
} // namespace profileline

} // namespace kv
