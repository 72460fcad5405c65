/*
 * Implements the policy record, its owning list and the rights manager's lookups. TPolicyList
 * keeps each TPolicy behind a unique_ptr, so a reference returned by Add stays valid while more
 * items are added; Delete and Clear destroy the objects. Every TOBK_RightManager lookup walks
 * Policies from index 0 and returns the first match, so when IDs, tags or captions repeat, the
 * earlier policy wins. ResetGrants writes the login result and IsGranted and HasRight read it.
 */
#include "data/rights/Policy.h"

namespace kv::rights {

void TPolicy::Assign(const TPolicy& other)
{
    // Self-assignment returns early. Every field is then copied by hand, so a new field must be
    // added here too.
    if (&other == this)
        return;
    ID = other.ID;
    Caption = other.Caption;
    Description = other.Description;
    Granted = other.Granted;
    DefaultGrant = other.DefaultGrant;
    Grantable = other.Grantable;
    IsMenuItem = other.IsMenuItem;
    ImageIndex = other.ImageIndex;
    IndexBereich = other.IndexBereich;
    IndexKategorie = other.IndexKategorie;
    ShortCut = other.ShortCut;
    Tag = other.Tag;
}

QString TPolicy::DisplayName(const QString& defaultName) const
{
    if (ID.isEmpty() && Caption.isEmpty())
        return defaultName;
    // Example: ID "001", granted, with Caption "VK: Auftrag" gives "001 \t x \t VK: Auftrag". A
    // policy that is not granted gets four spaces in place of " x ", which keeps the columns
    // aligned.
    return ID + QStringLiteral(" \t") + (Granted ? QStringLiteral(" x ") : QStringLiteral("    ")) + QStringLiteral("\t ")
        + Caption;
}

QString TPolicy::ShortCutText() const
{
    if (ShortCut == 0)
        return {};
    QString text;
    if (ShortCut & 0x2000)
        text += QStringLiteral("Umschalt+");
    if (ShortCut & 0x4000)
        text += QStringLiteral("Strg+");
    if (ShortCut & 0x8000)
        text += QStringLiteral("Alt+");
    // The low byte is the key. The bits 0x2000, 0x4000 and 0x8000 add "Umschalt+", "Strg+" and
    // "Alt+" in that fixed order. Examples: 0x4000 | 'K' gives "Strg+K"; 0x71 with no modifier
    // gives "F2" (0x71 - 0x6F); any other key shows as "#" followed by its decimal code.
    const int key = ShortCut & 0xFF;
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        text += QChar(key);
    else if (key >= 0x70 && key <= 0x7B) // VK_F1..VK_F12
        text += QStringLiteral("F%1").arg(key - 0x6F);
    else
        text += QStringLiteral("#%1").arg(key);
    return text;
}

TPolicy& TPolicyList::Add()
{
    m_items.push_back(std::make_unique<TPolicy>());
    return *m_items.back();
}

TPolicy& TPolicyList::Add(const TPolicy& from)
{
    TPolicy& p = Add();
    p.Assign(from);
    return p;
}

void TPolicyList::Delete(int index)
{
    // Erasing destroys the policy and shifts every later index down by one, so any index held past
    // `index` has to be looked up again.
    m_items.erase(m_items.begin() + index);
}

int TOBK_RightManager::IndexOfID(const QString& id) const
{
    for (int i = 0; i < Policies.Count(); ++i)
        if (Policies[i].ID == id)
            return i;
    return -1;
}

const TPolicy* TOBK_RightManager::PolicyOfID(const QString& id) const
{
    const int i = IndexOfID(id);
    return i < 0 ? nullptr : &Policies[i];
}

bool TOBK_RightManager::IsGranted(const QString& id) const
{
    if (id.isEmpty())
        return false;
    const TPolicy* p = PolicyOfID(id);
    return p && p->Granted;
}

int TOBK_RightManager::IndexOfAvailableID(const QString& id) const
{
    const int i = IndexOfID(id);
    if (i < 0)
        return -1;
    const TPolicy& p = Policies[i];
    // DefaultGrant counts as well as Granted, so a default-granted policy is available even before
    // ResetGrants has run.
    return (p.DefaultGrant || p.Granted) ? i : -1;
}

QString TOBK_RightManager::CaptionOfTag(int tag) const
{
    const TPolicy* p = PolicyOfTag(tag);
    return p ? p->Caption : QString();
}

int TOBK_RightManager::TagOfCaption(const QString& caption) const
{
    for (int i = 0; i < Policies.Count(); ++i)
        if (Policies[i].Caption.compare(caption, Qt::CaseInsensitive) == 0)
            return Policies[i].Tag;
    return -1;
}

const TPolicy* TOBK_RightManager::PolicyOfTag(int tag) const
{
    for (int i = 0; i < Policies.Count(); ++i)
        if (Policies[i].Tag == tag)
            return &Policies[i];
    return nullptr;
}

TPolicy* TOBK_RightManager::PolicyOfTag(int tag)
{
    // The non-const overload reuses the const scan. The cast only removes the const that
    // std::as_const added to this non-const object.
    return const_cast<TPolicy*>(std::as_const(*this).PolicyOfTag(tag));
}

bool TOBK_RightManager::IsTagAvailable(int tag) const
{
    const TPolicy* p = PolicyOfTag(tag);
    return p && (p->Granted || p->DefaultGrant);
}

void TOBK_RightManager::ResetGrants(bool administrator)
{
    for (int i = 0; i < Policies.Count(); ++i)
        Policies[i].Granted = administrator || Policies[i].DefaultGrant;
}

bool HasRight(const TOBK_RightManager& rights, const QString& userName, const QString& id)
{
    // "SYSDBA" in any letter case passes every ID, including an empty ID or one with no catalogue
    // entry, which IsGranted alone would refuse.
    if (userName.compare(QLatin1StringView("SYSDBA"), Qt::CaseInsensitive) == 0)
        return true;
    return rights.IsGranted(id);
}

} // namespace kv::rights
