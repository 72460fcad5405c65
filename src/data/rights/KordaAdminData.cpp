/*
 * Reads and edits the rights administration's data in Firebird: accounts, group memberships,
 * grants on four object pages, the policy catalogue copy, report maintenance and the server's
 * PUBLIC grants. Most calls run on one read-committed autocommit transaction made in the
 * constructor. CopyCatalogue uses its own transaction, and report transfer and privilege grants
 * open separate connections. Questions and messages go through m_prompts. Creating a user account
 * sets a pending flag; GrantServerPrivileges clears it after a complete run, and CanClose asks
 * about it before the window closes.
 */
#include "data/rights/KordaAdminData.h"

#include "core/Config.h"
#include "data/rights/PasswordStore.h"
#include "data/rights/Policy.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"

#include <algorithm>

namespace kv::rights {

namespace {

// Each object page has one entry: the object table, its grant table, the grant table's
// object-number column, and the column shown as caption. All SQL built with %1-style arguments
// takes its table and column names from here.
struct PageTables {
    const char* objects;    // object table
    const char* perm;       // grant table
    const char* objColumn;  // grant table's object column
    const char* caption;    // object caption column
};

PageTables tablesOf(ObjectPage page)
{
    switch (page) {
    case ObjectPage::Module: return {"t_lms_policy", "t_lms_permission", "policy_nr", "caption"};
    case ObjectPage::Reports: return {"t_lms_report", "t_lms_reportperm", "report_nr", "kurztext"};
    case ObjectPage::News: return {"t_msg_group", "t_msg_permission", "group_nr", "caption"};
    case ObjectPage::Wiki: return {"t_lms_wiki", "t_lms_wikiperm", "wiki_nr", "caption"};
    }
    return {};
}

QString column(const kv::fb::Row& r, const char* name)
{
    // A column missing from the row gives an empty text instead of an error, so accountFrom can
    // also read the narrower select of candidateRows.
    const int i = r.indexOf(QLatin1StringView(name));
    return i < 0 ? QString() : r.asString(i);
}

int intColumn(const kv::fb::Row& r, const char* name, int def = 0)
{
    const int i = r.indexOf(QLatin1StringView(name));
    // Missing and NULL columns both give def.
    return (i < 0 || r.isNull(i)) ? def : int(r.asInt64(i));
}

AccountRow accountFrom(const kv::fb::Row& r)
{
    AccountRow a;
    a.nr = intColumn(r, "nr");
    a.name = column(r, "acc_name");
    a.typ = intColumn(r, "acc_typ");
    a.active = intColumn(r, "acc_active");
    a.persNr = intColumn(r, "ass_persnr");
    a.werksFilter = intColumn(r, "acc_werksfilter");
    a.vertreterFilter = column(r, "acc_vertreterfilter");
    a.notiz = column(r, "notiz");
    a.mustChangePassword = intColumn(r, "acc_pw_aendern") != 0;
    return a;
}

// The list is pasted between "select" and "from", and its leading and trailing spaces keep the
// words apart.
constexpr auto kAccountColumns = " nr, acc_name, acc_typ, acc_active, ass_persnr, acc_werksfilter, "
                                 "acc_vertreterfilter, notiz, acc_pw_aendern ";

} // namespace

QString Holder::label() const
{
    // Users (typ 0) get "USR_" and every other type gets "GRP_", so sorting by this label lists
    // groups before users.
    return (typ == 0 ? QStringLiteral("USR_") : QStringLiteral("GRP_")) + name;
}

TKordaAdminData::TKordaAdminData(kv::fb::Connection& connection, const TOBK_RightManager& catalogue,
                                 kv::IConfig* config)
    : m_connection(connection), m_catalogue(catalogue), m_prompts(AlertForm()), m_config(config)
{
    kv::fb::TransactionOptions o;
    o.isolation = kv::fb::Isolation::ReadCommitted;
    // With autoCommit set, no method of this class commits m_tx itself.
    o.autoCommit = true;
    m_tx = std::make_unique<kv::fb::Transaction>(m_connection, o);
    // Without a configuration the admin password is empty, and RunPrivilegeLines then keeps the
    // connection's own password.
    adminPassword = [this]() -> QString {
        if (!m_config)
            return {};
        return m_config->SystemPassword();
    };
}

TKordaAdminData::~TKordaAdminData() = default;

// ---------------------------------------------------------------- accounts

QList<AccountRow> TKordaAdminData::Accounts()
{
    QList<AccountRow> rows;
    // With showGroups the second type test matches groups (typ 1); otherwise it repeats typ 0.
    // With showDeactivated the second active test matches 0; otherwise it repeats 1. Active
    // accounts come first, then users before groups, each sorted by name.
    kv::fb::Cursor c(*m_tx,
                     QStringLiteral("select") + QLatin1StringView(kAccountColumns)
                         + QStringLiteral("from t_lms_account where (acc_typ=0 or acc_typ=:typ) and "
                                          "(acc_active=1 or acc_active=:active) order by acc_active desc, acc_typ, acc_name"),
                     {showGroups ? 1 : 0, showDeactivated ? 0 : 1});
    while (c.next())
        rows.append(accountFrom(c));
    return rows;
}

std::optional<AccountRow> TKordaAdminData::Account(int nr)
{
    kv::fb::Cursor c(*m_tx, QStringLiteral("select") + QLatin1StringView(kAccountColumns)
                                + QStringLiteral("from t_lms_account where nr=:nr"),
                     {nr});
    if (!c.next())
        return std::nullopt;
    return accountFrom(c);
}

int TKordaAdminData::FindAccount(const QList<AccountRow>& accounts, const QString& text)
{
    // Returns the first account in the list's order whose name starts with the text, ignoring
    // case; an empty text finds nothing.
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < accounts.size(); ++i)
        if (accounts[i].name.startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

QSet<QString> TKordaAdminData::AttachedUsers()
{
    QSet<QString> names;
    // Names are trimmed and upper-cased so they compare with the upper-case account names that
    // NewAccount and PostAccount store.
    kv::fb::Cursor c(*m_tx, QStringLiteral("select distinct mon$user from mon$attachments where mon$user is not null"));
    while (c.next())
        names.insert(c.asString(0).trimmed().toUpper());
    return names;
}

void TKordaAdminData::removeOrphanPermissions()
{
    // Deletes grants whose account no longer exists; it runs after every account write, password
    // changes included.
    kv::fb::Statement st(*m_tx, QStringLiteral("delete  from t_lms_permission p where not exists(select * from "
                                               "t_lms_account a where a.nr=p.account_nr)"));
    st.execute();
}

QString TKordaAdminData::NewAccountPasswordHash()
{
    QString password = DefaultAccountPassword(m_config);
    // Cancelling keeps the default password silently. An entry shorter than four characters shows
    // an error and also keeps the default. In every case a hash is returned and the account is
    // created.
    const auto chosen = InputBox(QStringLiteral("Passwort umstellen."),
                                        QStringLiteral("NEUES Passwort akzeptieren oder überschreiben:"),
                                        ProposePassword());
    if (chosen && chosen->size() >= 4)
        password = *chosen;
    else if (chosen)
        m_prompts->Error(QStringLiteral("Das Passwort muss mindestens 4 Zeichen enthalten."));
    return HashPassword(password);
}

void TKordaAdminData::AccountPosted(bool newUserAccount)
{
    removeOrphanPermissions();
    if (newUserAccount)
        m_privilegesPending = true;
}

int TKordaAdminData::NewAccount(const QString& name, int typ)
{
    // Names are stored trimmed and in upper case, so " admin " becomes "ADMIN". An empty result is
    // refused before a number is drawn.
    const QString accName = name.trimmed().toUpper();
    if (accName.isEmpty())
        throw kv::Error(QStringLiteral("Bitte einen Account-Namen angeben."));
    // Groups never log in: they keep no password at all.
    const QVariant pwHash = typ == 0 ? QVariant(NewAccountPasswordHash()) : QVariant();
    // The account number is drawn from the generator before the insert.
    const int nr = int(kv::fb::genId(*m_tx, QStringLiteral("GEN_LMS_ACCOUNT_NR"), 1));
    kv::fb::Statement st(*m_tx, QStringLiteral("insert into t_lms_account (nr, acc_name, acc_pw, acc_typ, acc_active, "
                                               "acc_pw_aendern) values (:nr, :name, :pw, :typ, 1, :chg)"));
    st.setParam(QStringLiteral("nr"), nr);
    st.setParam(QStringLiteral("name"), accName);
    st.setParam(QStringLiteral("pw"), pwHash);
    st.setParam(QStringLiteral("typ"), typ);
    // New users must change their password; groups never get the flag.
    st.setParam(QStringLiteral("chg"), typ == 0 ? 1 : 0);
    st.execute();
    AccountPosted(typ == 0);
    return nr;
}

void TKordaAdminData::PostAccount(const AccountRow& row)
{
    kv::fb::Statement st(*m_tx, QStringLiteral("update t_lms_account set acc_name=:name, acc_typ=:typ, acc_active=:active, "
                                               "ass_persnr=:pers, acc_werksfilter=:werk, acc_vertreterfilter=:vf, "
                                               "notiz=:notiz where nr=:nr"));
    st.setParam(QStringLiteral("name"), row.name.trimmed().toUpper());
    st.setParam(QStringLiteral("typ"), row.typ);
    st.setParam(QStringLiteral("active"), row.active);
    // A personnel number of zero or less is stored as NULL.
    st.setParam(QStringLiteral("pers"), row.persNr > 0 ? QVariant(row.persNr) : QVariant());
    st.setParam(QStringLiteral("werk"), row.werksFilter);
    st.setParam(QStringLiteral("vf"), row.vertreterFilter);
    st.setParam(QStringLiteral("notiz"), row.notiz);
    st.setParam(QStringLiteral("nr"), row.nr);
    st.execute();
    removeOrphanPermissions();
}

bool TKordaAdminData::ChangePassword(int accountNr, bool mustChange)
{
    const auto acc = Account(accountNr);
    if (!acc)
        return false;
    // Groups have no password, so the call stops with a message.
    if (acc->typ != 0) {
        m_prompts->Info(QStringLiteral("Gruppen benötigen kein Passwort."));
        return false;
    }
    // The title names the account, never its password: only a hash is stored.
    const auto chosen = InputBox(QStringLiteral("Passwort für '%1' umstellen.").arg(acc->name),
                                        QStringLiteral("NEUES Passwort akzeptieren oder überschreiben:"),
                                        ProposePassword());
    if (!chosen)
        return false;
    // Unlike NewAccountPasswordHash, a cancelled or too short entry changes nothing here.
    if (chosen->size() < 4) {
        m_prompts->Error(QStringLiteral("Das Passwort muss mindestens 4 Zeichen enthalten."));
        return false;
    }
    // SetAccountPassword's result is returned after the orphan cleanup, which runs either way.
    const bool ok = SetAccountPassword(*m_tx, accountNr, *chosen, mustChange);
    removeOrphanPermissions();
    return ok;
}

// ---------------------------------------------------------------- memberships

namespace {

QString memberSql(const char* otherSide, const char* ownSide)
{
    // ownSide selects the account's own membership rows, and otherSide picks the account whose
    // name is shown and sorted by.
    return QStringLiteral("select m.nr, m.acc_master, m.acc_child, a.acc_name from t_lms_member m "
                          "left join t_lms_account a on a.nr=m.%1 where m.%2=:acc order by a.acc_name")
        .arg(QLatin1StringView(otherSide), QLatin1StringView(ownSide));
}

QList<MemberRow> memberRows(kv::fb::Transaction& tx, const QString& sql, int accountNr)
{
    QList<MemberRow> rows;
    kv::fb::Cursor c(tx, sql, {accountNr});
    while (c.next())
        rows.append({int(c.asInt64(QStringLiteral("NR"))), int(c.asInt64(QStringLiteral("ACC_MASTER"))),
                     int(c.asInt64(QStringLiteral("ACC_CHILD"))), c.asString(QStringLiteral("ACC_NAME"))});
    return rows;
}

// Accounts that are neither `nr` itself nor already on the other side of a membership with it.
QList<AccountRow> candidateRows(kv::fb::Transaction& tx, const char* otherSide, const char* ownSide, int nr)
{
    QList<AccountRow> rows;
    // The first parameter excludes accounts that are already linked, and the second excludes the
    // account itself; both take nr.
    kv::fb::Cursor c(tx, QStringLiteral(" select nr,acc_active,acc_typ,acc_name from t_lms_account a where not nr in "
                                        "(select %1 from t_lms_member m where m.%2=:a1) and a.nr<>:a2 order by acc_name")
                             .arg(QLatin1StringView(otherSide), QLatin1StringView(ownSide)),
                     {nr, nr});
    while (c.next())
        rows.append(accountFrom(c));
    return rows;
}

} // namespace

// Rows where the account is the child, which are the groups it belongs to, sorted by group name.
QString TKordaAdminData::ReferenzZuSql() { return memberSql("acc_master", "acc_child"); }
// Rows where the account is the master, which are the members of the group, sorted by member name.
QString TKordaAdminData::ReferenzVonSql() { return memberSql("acc_child", "acc_master"); }

QList<MemberRow> TKordaAdminData::ReferenzZu(int accountNr)
{
    return memberRows(*m_tx, ReferenzZuSql(), accountNr);
}

QList<MemberRow> TKordaAdminData::ReferenzVon(int accountNr)
{
    return memberRows(*m_tx, ReferenzVonSql(), accountNr);
}

QList<AccountRow> TKordaAdminData::CandidatesReferenzZu(int accountNr)
{
    return candidateRows(*m_tx, "acc_master", "acc_child", accountNr);
}

QList<AccountRow> TKordaAdminData::CandidatesReferenzVon(int groupNr)
{
    return candidateRows(*m_tx, "acc_child", "acc_master", groupNr);
}

bool TKordaAdminData::AddReferenzZu(int accountNr, int groupNr)
{
    const auto acc = Account(accountNr);
    // Only users (typ 0) join a group this way. A missing account or a group number below 1 adds
    // nothing.
    if (!acc || acc->typ != 0 || groupNr < 1)
        return false;
    return AddReferenzVon(groupNr, accountNr);
}

bool TKordaAdminData::AddReferenzVon(int groupNr, int memberNr)
{
    // Refuses numbers below 1, and an account as a member of itself, by returning false.
    if (groupNr < 1 || memberNr < 1 || groupNr == memberNr)
        return false;
    kv::fb::Statement st(*m_tx, QStringLiteral("insert into t_lms_member (acc_master, acc_child) values (:m, :c)"));
    st.setParam(QStringLiteral("m"), groupNr);
    st.setParam(QStringLiteral("c"), memberNr);
    st.execute();
    return true;
}

void TKordaAdminData::DeleteMember(int memberRowNr)
{
    kv::fb::Statement st(*m_tx, QStringLiteral("delete from t_lms_member where nr=:nr"));
    st.setParam(QStringLiteral("nr"), memberRowNr);
    st.execute();
}

// ---------------------------------------------------------------- object pages

QSet<int> TKordaAdminData::groupsOf(int accountNr)
{
    QSet<int> groups;
    // The groups the account is a child of; Objects uses them to mark grants held through a group.
    kv::fb::Cursor c(*m_tx, QStringLiteral("select acc_master from t_lms_member where acc_child=:acc"), {accountNr});
    while (c.next())
        groups.insert(int(c.asInt64(0)));
    return groups;
}

QMap<int, QList<Holder>> TKordaAdminData::holdersOf(ObjectPage page)
{
    const PageTables t = tablesOf(page);
    QMap<int, QList<Holder>> map;
    // Reads every grant of the page with its holder in one query and groups them by object number.
    kv::fb::Cursor c(*m_tx, QStringLiteral("select pe.%1 as objekt, a.nr, a.acc_typ, a.acc_name from %2 pe join t_lms_account a "
                                           "on a.nr=pe.account_nr")
                                .arg(QLatin1StringView(t.objColumn), QLatin1StringView(t.perm)));
    while (c.next())
        map[int(c.asInt64(QStringLiteral("OBJEKT")))].append({int(c.asInt64(QStringLiteral("NR"))),
                                                              int(c.asInt64(QStringLiteral("ACC_TYP"))),
                                                              c.asString(QStringLiteral("ACC_NAME"))});
    for (auto& list : map)
        std::sort(list.begin(), list.end(), [](const Holder& a, const Holder& b) { return a.label() < b.label(); });
    return map;
}

QString TKordaAdminData::ObjectsSql(ObjectPage page)
{
    // The where clause joins three branches with or. An a0 above zero selects objects the account
    // holds no grant for, neither itself nor through a group. a1 selects objects granted to that
    // account directly. a2 selects objects granted to a group that has a2 as a child. Results are
    // ordered by object id, then number.
    const PageTables t = tablesOf(page);
    // Table and column names come from the fixed page table above.
    return QStringLiteral("select * from %1 po where (:a0>0 and (not exists(select * from %2 pe where pe.%3=po.nr and "
                          "pe.account_nr=:a0)) and (not exists(select * from %2 pe where pe.%3=po.nr and pe.account_nr in "
                          "(select acc_master from t_lms_member where acc_child=:a0))) ) or (exists(select * from %2 pe "
                          "where pe.%3=po.nr and pe.account_nr=:a1)) or (exists(select * from %2 pe where pe.%3=po.nr and "
                          "pe.account_nr in (select acc_master from t_lms_member where acc_child=:a2))) order by po.id, po.nr")
        .arg(QLatin1StringView(t.objects), QLatin1StringView(t.perm), QLatin1StringView(t.objColumn));
}

QString TKordaAdminData::ObjectTable(ObjectPage page)
{
    return QString::fromLatin1(tablesOf(page).objects);
}

QVariantList TKordaAdminData::ObjectsParams(int accountNr, const ObjectFilter& filter)
{
    // Each filter flag passes the account number to its branch, or 0 when it is off. A 0 turns off
    // the a0 branch through its a0>0 test, while the other two branches then look for grants of
    // account 0.
    return {filter.withoutGrants ? accountNr : 0, filter.singleGrants ? accountNr : 0,
            filter.groupGrants ? accountNr : 0};
}

QList<ObjectRow> TKordaAdminData::Objects(ObjectPage page, int accountNr, const ObjectFilter& filter)
{
    const PageTables t = tablesOf(page);
    kv::fb::Statement st(*m_tx, ObjectsSql(page));
    const QVariantList params = ObjectsParams(accountNr, filter);
    st.setParam(QStringLiteral("a0"), params[0]);
    st.setParam(QStringLiteral("a1"), params[1]);
    st.setParam(QStringLiteral("a2"), params[2]);

    // All holders and the account's groups are read once before the loop, so no query runs per
    // object.
    const QMap<int, QList<Holder>> holders = holdersOf(page);
    const QSet<int> groups = groupsOf(accountNr);

    QList<ObjectRow> rows;
    kv::fb::Cursor c(st);
    while (c.next()) {
        ObjectRow r;
        r.nr = intColumn(c, "nr");
        r.id = column(c, "id");
        r.caption = column(c, t.caption);
        r.description = column(c, "description");
        r.defaultGrant = intColumn(c, "defaultgrant") != 0;
        // Pages whose object table has no grantable column treat every object as grantable.
        r.grantable = intColumn(c, "grantable", 1) != 0;
        r.isMenuItem = intColumn(c, "ismenuitem") != 0;
        r.shortCut = column(c, "shortcut");
        r.tag = intColumn(c, "tag");
        // Objects that nobody holds get an empty holder list.
        r.holders = holders.value(r.nr);
        QStringList labels;
        for (const Holder& h : std::as_const(r.holders)) {
            labels.append(h.label());
            // polAccount marks a direct grant and polMember a grant to one of the account's
            // groups; both can be set.
            if (h.accountNr == accountNr)
                r.polAccount = true;
            if (groups.contains(h.accountNr))
                r.polMember = true;
        }
        // The holder labels joined by commas, such as "GRP_VERKAUF,USR_ADAM"; FilterModules
        // searches this text.
        r.accListe = labels.join(QLatin1Char(','));
        if (page == ObjectPage::Module) {
            // Only module objects are matched to the catalogue by ID. An ID the catalogue does not
            // know leaves area and category as they were.
            if (const TPolicy* p = m_catalogue.PolicyOfID(r.id)) {
                r.indexBereich = p->IndexBereich;
                r.indexKategorie = p->IndexKategorie;
                r.bereich = m_catalogue.Bereich(p->IndexBereich);
                r.kategorie = m_catalogue.Kategorie(p->IndexKategorie);
            }
        }
        rows.append(r);
    }
    return rows;
}

QList<ObjectRow> TKordaAdminData::FilterModules(const QList<ObjectRow>& rows, int bereich, const QString& objectText,
                                                const QString& accountText)
{
    QList<ObjectRow> kept;
    for (const ObjectRow& r : rows) {
        // A negative area index keeps every area, and empty texts skip their tests. The text tests
        // ignore case, and a row is kept only when every test passes.
        if (bereich >= 0 && r.indexBereich != bereich)
            continue;
        if (!objectText.isEmpty() && !r.caption.contains(objectText, Qt::CaseInsensitive))
            continue;
        if (!accountText.isEmpty() && !r.accListe.contains(accountText, Qt::CaseInsensitive))
            continue;
        kept.append(r);
    }
    return kept;
}

bool TKordaAdminData::ToggleGrant(ObjectPage page, int accountNr, int objectNr)
{
    // In reports admin mode no grant can be changed: an error is shown and false is returned.
    if (reportsAdminMode) {
        m_prompts->Error(QStringLiteral("Im Admin-Mode keine Berechtigung!"));
        return false;
    }
    if (accountNr < 1 || objectNr < 1)
        return false;
    const PageTables t = tablesOf(page);
    const QString perm = QLatin1StringView(t.perm);
    const QString col = QLatin1StringView(t.objColumn);
    bool present = false;
    {
        kv::fb::Cursor c(*m_tx, QStringLiteral("select count(*) from %1 where account_nr=:acc and %2=:obj").arg(perm, col),
                         {accountNr, objectNr});
        // If the grant is present it is deleted, otherwise it is inserted, so each call flips the
        // state. True means a statement ran.
        present = c.next() && c.asInt64(0) > 0;
    }
    const QString sql = present ? QStringLiteral("delete from %1 where account_nr=:acc and %2=:obj ").arg(perm, col)
                                : QStringLiteral("insert into %1 (account_nr,%2) values (:acc,:obj)").arg(perm, col);
    kv::fb::Statement st(*m_tx, sql);
    st.setParam(QStringLiteral("acc"), accountNr);
    st.setParam(QStringLiteral("obj"), objectNr);
    st.execute();
    return true;
}

int TKordaAdminData::NewNewsGroup(const QString& id, const QString& caption)
{
    // Outside news admin mode no group is created and -1 is returned.
    if (!newsAdminMode)
        return -1;
    const int nr = int(kv::fb::genId(*m_tx, QStringLiteral("GEN_MSG_GROUP_NR"), 1));
    kv::fb::Statement st(*m_tx, QStringLiteral("insert into t_msg_group (nr, id, caption) values (:nr, :id, :caption)"));
    st.setParam(QStringLiteral("nr"), nr);
    st.setParam(QStringLiteral("id"), id);
    st.setParam(QStringLiteral("caption"), caption);
    st.execute();
    return nr;
}

QString TKordaAdminData::ObjectPanelHeader(const ObjectRow& row, const QString& accountName) const
{
    return row.caption + QStringLiteral(" - Setup für \"") + accountName + QLatin1Char('"');
}

QStringList TKordaAdminData::ObjectPanelLines(const ObjectRow& row) const
{
    // The panel lines come in a fixed order: description, area and category, the object's flags,
    // the account's grant state, then the holder labels.
    QStringList l;
    l << row.description;
    l << QStringLiteral("Bereich ") + row.bereich;
    l << QStringLiteral("Kategorie ") + row.kategorie;
    l << QString();
    if (row.defaultGrant)
        l << QStringLiteral("Dieser Bereich ist für alle aktiviert.");
    if (!row.grantable)
        l << QStringLiteral("Dieser Bereich ist deaktiviert!");
    if (!row.shortCut.isEmpty())
        l << QStringLiteral("Der Shortcut ist ") + row.shortCut;
    l << QString();
    if (row.polAccount) {
        l << QStringLiteral("Einzelfreigabe erteilt.");
        if (row.polMember)
            l << QStringLiteral("Zusätzlich ist eine Gruppenfreigabe erteilt.");
    } else if (row.polMember) {
        l << QStringLiteral("Gruppenfreigabe erteilt.");
    } else {
        l << QStringLiteral("Keine Freigabe erteilt.");
    }
    l << QString() << QString();
    if (row.holders.isEmpty()) {
        l << QStringLiteral("Keine Freigaben für Benutzer/Gruppen erteilt!");
    } else {
        l << QStringLiteral("Freigabe erteilt für");
        for (const Holder& h : row.holders)
            l << QStringLiteral("  - ") + h.label();
    }
    return l;
}

// ---------------------------------------------------------------- catalogue copy

CopyResult TKordaAdminData::CopyCatalogue()
{
    CopyResult result;
    // The copy has its own transaction, so it commits or rolls back as a whole.
    kv::fb::Transaction tx(m_connection);
    try {
        QMap<QString, int> stored; // id -> first stored nr
        {
            kv::fb::Cursor c(tx, QStringLiteral("select nr, id from t_lms_policy order by nr"));
            while (c.next()) {
                const QString id = c.asString(QStringLiteral("ID"));
                // When the table holds an ID twice, the lowest number is kept and the other rows
                // are deleted further down as not kept.
                if (!stored.contains(id))
                    stored.insert(id, int(c.asInt64(QStringLiteral("NR"))));
            }
        }
        // "is distinct from": a NULL column must count as a change, or the row never heals.
        kv::fb::Statement upd(tx, QStringLiteral(
            " update t_lms_policy set caption=:caption, defaultgrant=:dg, description=:descr, grantable=:gr, id=:id, "
            "imageindex=:img, ismenuitem=:mi, shortcut=:sc, tag=:tag where nr=:nr"
            " and (caption is distinct from :caption or defaultgrant is distinct from :dg or description is distinct from "
            ":descr or grantable is distinct from :gr or id is distinct from :id or imageindex is distinct from :img or "
            "ismenuitem is distinct from :mi or shortcut is distinct from :sc or tag is distinct from :tag) "));
        // Inserted rows get the note 'NEU'.
        kv::fb::Statement ins(tx, QStringLiteral(
            " insert into t_lms_policy (nr,caption,defaultgrant,description,grantable,id,imageindex,ismenuitem,shortcut,"
            "tag,notiz)  values (:nr,:caption,:dg,:descr,:gr,:id,:img,:mi,:sc,:tag,'NEU') "));
        QStringList kept;
        for (int i = 0; i < m_catalogue.Policies.Count(); ++i) {
            const TPolicy& p = m_catalogue.Policies[i];
            const bool found = stored.contains(p.ID);
            // An ID not yet in the table draws a new number from the generator and is inserted.
            const int nr = found ? stored.value(p.ID) : int(kv::fb::genId(tx, QStringLiteral("GEN_LMS_POLICY_NR"), 1));
            if (!found)
                stored.insert(p.ID, nr); // a second catalogue entry of the same ID updates this row
            kv::fb::Statement& st = found ? upd : ins;
            st.setParam(QStringLiteral("nr"), nr);
            st.setParam(QStringLiteral("caption"), p.Caption);
            st.setParam(QStringLiteral("dg"), p.DefaultGrant ? 1 : 0);
            st.setParam(QStringLiteral("descr"), p.Description);
            st.setParam(QStringLiteral("gr"), p.Grantable ? 1 : 0);
            st.setParam(QStringLiteral("id"), p.ID);
            st.setParam(QStringLiteral("img"), p.ImageIndex);
            st.setParam(QStringLiteral("mi"), p.IsMenuItem ? 1 : 0);
            st.setParam(QStringLiteral("sc"), p.ShortCutText());
            st.setParam(QStringLiteral("tag"), p.Tag);
            st.execute();
            // Because of the distinct test, rowsAffected counts only rows whose values changed;
            // each insert counts one.
            if (found)
                result.updated += int(st.rowsAffected());
            else
                ++result.inserted;
            // kept collects each number the catalogue uses, once.
            if (!kept.contains(QString::number(nr)))
                kept.append(QString::number(nr));
        }
        {
            // An empty catalogue deletes every policy. Otherwise every row not kept is deleted:
            // with kept "3,7" all rows except 3 and 7 go. The list holds only numbers.
            kv::fb::Statement del(tx, kept.isEmpty() ? QStringLiteral(" delete from t_lms_policy ")
                                                     : QStringLiteral(" delete from t_lms_policy where nr not in(%1) ")
                                                           .arg(kept.join(QLatin1Char(','))));
            del.execute();
            result.deleted = int(del.rowsAffected());
        }
        {
            // Then removes grants whose policy or account is gone, including grants of the
            // policies just deleted.
            kv::fb::Statement del(tx, QStringLiteral(
                " delete from t_lms_permission p  where not exists(select * from t_lms_policy po where po.nr=p.policy_nr) "
                "or not exists(select * from t_lms_account a where a.nr=p.account_nr)"));
            del.execute();
            result.permissionsRemoved = int(del.rowsAffected());
        }
        tx.commit();
    } catch (...) {
        // On any exception the transaction is rolled back if still active and the exception is
        // passed on; result is only returned after the commit.
        if (tx.isActive())
            tx.rollback();
        throw;
    }
    return result;
}

// ---------------------------------------------------------------- report maintenance

int TKordaAdminData::ChangeReportPaths()
{
    // A no here changes nothing and returns 0.
    if (!m_prompts->Confirm(QStringLiteral("Berichtspfad umstellen?")))
        return 0;
    const QString from = QStringLiteral("C:\\D3");
    const QString to = QStringLiteral("C:\\D7");
    QList<QPair<int, QString>> changes;
    {
        kv::fb::Cursor c(*m_tx, QStringLiteral("select nr, dateiname from t_lms_report where dateiname is not null order by nr"));
        while (c.next()) {
            const QString name = c.asString(QStringLiteral("DATEINAME"));
            // A file name that starts with the old prefix, ignoring case, gets the new prefix and
            // keeps the rest: "c:\d3\x.rep" becomes "C:\D7\x.rep".
            if (name.startsWith(from, Qt::CaseInsensitive))
                changes.append({int(c.asInt64(QStringLiteral("NR"))), to + name.mid(from.size())});
        }
    }
    kv::fb::Statement st(*m_tx, QStringLiteral("update t_lms_report set dateiname=:name where nr=:nr"));
    int done = 0;
    for (const auto& [nr, name] : changes) {
        // Only the first change is shown, with its old name read again from the database.
        // Declining stops before any update. Confirming applies that change and every following
        // one without asking again.
        if (done == 0) {
            kv::fb::Cursor old(*m_tx, QStringLiteral("select dateiname from t_lms_report where nr=:nr"), {nr});
            const QString oldName = old.next() ? old.asString(0) : QString();
            if (!m_prompts->Confirm(oldName + QLatin1Char('\n') + name))
                break;
        }
        st.setParam(QStringLiteral("name"), name);
        st.setParam(QStringLiteral("nr"), nr);
        st.execute();
        ++done;
    }
    return done;
}

int TKordaAdminData::TransferReports(const QString& targetDatabase)
{
    QString target = targetDatabase;
    // An empty target falls back to Settings/DestDatabase in the configuration.
    if (target.isEmpty() && m_config)
        target = m_config->ReadConfig(QStringLiteral("Settings"), QStringLiteral("DestDatabase"));
    QList<int> numbers;
    {
        kv::fb::Cursor c(*m_tx, QStringLiteral("select nr from t_lms_report where update_needed<>0 order by nr"));
        while (c.next())
            numbers.append(int(c.asInt64(0)));
    }
    QStringList list;
    for (int nr : std::as_const(numbers))
        list << QString::number(nr);
    // The question is asked even when there are no reports or no target; after a yes, both cases
    // return 0 without connecting.
    if (!m_prompts->Confirm(QStringLiteral(" Übertragung der %1 Berichte ausführen?\nBerichte: %2\nZiel-DB: %3)")
                               .arg(numbers.size())
                               .arg(list.join(QLatin1Char(',')), target))) {
        m_prompts->Info(QStringLiteral("Abbruch der Übertragung."));
        return 0;
    }
    if (numbers.isEmpty() || target.isEmpty())
        return 0;

    // The target connection reuses the current parameters and changes only the database.
    kv::fb::ConnectParams params = m_connection.params();
    params.database = target;
    kv::fb::Connection targetConnection(params);
    kv::fb::Transaction targetTx(targetConnection);
    int done = 0;
    for (int nr : std::as_const(numbers)) {
        ++done;
        if (onProgress)
            onProgress(QStringLiteral("Übertrage Report %1 von %2 ...").arg(done).arg(numbers.size()));
        kv::fb::Cursor src(*m_tx, QStringLiteral("select * from t_lms_report where nr=:nr"), {nr});
        if (!src.next())
            continue;
        QStringList columns;
        // Columns are copied by name. NR is set separately, and names that are not plain
        // identifiers are left out because the names go into the SQL text.
        for (const kv::fb::Column& col : src.columns())
            if (kv::fb::isPlainIdentifier(col.name) && col.name.compare(QLatin1StringView("NR"), Qt::CaseInsensitive) != 0)
                columns << col.name;
        bool exists = false;
        {
            kv::fb::Cursor t(targetTx, QStringLiteral("select count(*) from t_lms_report where nr=:nr"), {nr});
            exists = t.next() && t.asInt64(0) > 0;
        }
        QString sql;
        // An existing target row is updated column by column; otherwise a row with the same number
        // is inserted. With columns A and B the update reads "update t_lms_report set A=:A,B=:B
        // where nr=:nr".
        if (exists) {
            QStringList sets;
            for (const QString& col : std::as_const(columns))
                sets << col + QStringLiteral("=:") + col;
            sql = QStringLiteral("update t_lms_report set %1 where nr=:nr").arg(sets.join(QLatin1Char(',')));
        } else {
            sql = QStringLiteral("insert into t_lms_report (nr,%1) values (:nr,:%2)")
                      .arg(columns.join(QLatin1Char(',')), columns.join(QStringLiteral(",:")));
        }
        kv::fb::Statement st(targetTx, sql);
        st.setParam(QStringLiteral("nr"), nr);
        for (const QString& col : std::as_const(columns))
            st.setParam(col, src.value(src.indexOrThrow(col)));
        st.execute();
    }
    // All target writes commit together after the loop. The update marks are then cleared only
    // after a second yes.
    targetTx.commit();
    if (m_prompts->Confirm(QStringLiteral("Update-Kz. entfernen?"))) {
        kv::fb::Statement st(*m_tx, QStringLiteral(" update t_lms_report set update_needed=0 where update_needed<>0 "));
        st.execute();
    }
    m_prompts->Info(QStringLiteral("%1 Reports erfolgreich umgestellt.").arg(done));
    return done;
}

// ---------------------------------------------------------------- server privileges

QStringList ServerPrivilegeLines(kv::fb::Transaction& tx)
{
    // Besides tables, views and procedures Firebird 3 checks functions, generators and
    // exceptions: without those grants an insert whose trigger draws its key from a generator
    // fails for every user but the owner.
    const struct {
        const char* select;
        const char* grant;
    } kinds[] = {
        {"select rdb$relation_name from rdb$relations where coalesce(rdb$system_flag,0)=0 order by rdb$relation_name",
         "GRANT ALL ON TABLE %1 TO PUBLIC;"},
        {"select rdb$procedure_name from rdb$procedures where coalesce(rdb$system_flag,0)=0 order by rdb$procedure_name",
         "GRANT Execute on Procedure %1 to PUBLIC;"},
        {"select rdb$function_name from rdb$functions where coalesce(rdb$system_flag,0)=0 and rdb$package_name is null "
         "order by rdb$function_name", "GRANT EXECUTE ON FUNCTION %1 TO PUBLIC;"},
        {"select rdb$generator_name from rdb$generators where coalesce(rdb$system_flag,0)=0 order by rdb$generator_name",
         "GRANT USAGE ON GENERATOR %1 TO PUBLIC;"},
        {"select rdb$exception_name from rdb$exceptions where coalesce(rdb$system_flag,0)=0 order by rdb$exception_name",
         "GRANT USAGE ON EXCEPTION %1 TO PUBLIC;"},
    };
    QStringList lines;
    // For each kind, every non-system name gets its grant line to PUBLIC; functions inside
    // packages are left out.
    for (const auto& kind : kinds) {
        kv::fb::Cursor c(tx, QString::fromLatin1(kind.select));
        while (c.next()) {
            const QString name = c.asString(0).trimmed();
            // Names go into the GRANT text; only plain identifiers can be written there.
            if (kv::fb::isPlainIdentifier(name))
                lines << QString::fromLatin1(kind.grant).arg(name);
        }
    }
    // The script ends with a commit line, which RunPrivilegeLines skips.
    lines << QStringLiteral("COMMIT WORK;");
    return lines;
}

QStringList TKordaAdminData::PrivilegeScript()
{
    return ServerPrivilegeLines(*m_tx);
}

bool TKordaAdminData::RunPrivilegeLines(const QStringList& lines)
{
    kv::fb::ConnectParams params = m_connection.params();
    // The grants run as SYSDBA on a separate connection. The password comes from adminPassword
    // when that is not empty; otherwise the current password stays.
    params.user = QStringLiteral("SYSDBA");
    const QString admin = adminPassword ? adminPassword() : QString();
    if (!admin.isEmpty())
        params.password = admin;
    kv::fb::Connection privateConnection(params);
    bool allRan = true;
    for (const QString& line : lines) {
        QString sql = line.trimmed();
        // A trailing semicolon is removed before the line runs.
        if (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        // Each line runs and commits by itself, so the closing commit has nothing left to do.
        if (sql.compare(QLatin1StringView("COMMIT WORK"), Qt::CaseInsensitive) == 0)
            continue;
        try {
            privateConnection.executeImmediate(sql);
        } catch (const kv::Error&) {
            allRan = false;
            // After a failed line the user chooses: yes goes on with the next line, no stops and
            // returns false at once.
            if (!m_prompts->ErrorYesNo(QStringLiteral("Es ist ein Fehler aufgetreten beim Kommando:\n\n") + line
                                      + QStringLiteral("\n\nWeiter?")))
                return false;
        }
    }
    // True only when every line ran without error.
    return allRan;
}

bool TKordaAdminData::GrantServerPrivileges(bool ask)
{
    if (ask && !m_prompts->Confirm(QStringLiteral("Berechtigungen jetzt aktualisieren?")))
        return false;
    // A failed or stopped run leaves the pending flag set.
    if (!RunPrivilegeLines(PrivilegeScript()))
        return false; // the flag stays: the privileges are not complete
    m_privilegesPending = false;
    m_prompts->Info(QStringLiteral("Die Berechtigungen sind jetzt auf dem neuesten Stand."));
    return true;
}

bool TKordaAdminData::CanClose()
{
    if (!m_privilegesPending)
        return true;
    switch (m_prompts->YesNoCancel(
        QStringLiteral("Es müssen noch Berechtigungen aktiviert werden! Soll die Aktion jetzt durchgeführt werden?"))) {
    case PromptAnswer::Yes:
        // Yes runs the grants without asking again, and the window closes whatever their result.
        GrantServerPrivileges(false);
        return true;
    case PromptAnswer::No:
        m_prompts->Info(QStringLiteral("Bitte holen Sie diese Aktion bald nach."));
        return true;
    case PromptAnswer::Cancel:
        // Only cancel keeps the window open; with nothing pending it closes at once.
        return false;
    }
    return false;
}

} // namespace kv::rights
