#pragma once
// The data and rules of the rights administration (module 110) without widgets: accounts,
// group memberships, the grant lists of modules, reports, news groups and intranet pages,
// the catalogue copy into t_lms_policy and the server privileges every account needs.
#include "core/helpers/Alerts.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace kv { class IConfig; }
namespace kv::fb { class Connection; class Transaction; }

namespace kv::rights {

class TOBK_RightManager;

enum class ObjectPage { Module, Reports, News, Wiki };

struct AccountRow {
    int nr = 0;
    QString name;
    int typ = 0;    // 0 user, 1 group
    int active = 1;
    int persNr = 0;
    int werksFilter = 0;
    QString vertreterFilter;
    QString notiz;
    bool mustChangePassword = false;
};

struct MemberRow {
    int nr = 0;
    int accMaster = 0; // the group
    int accChild = 0;  // the member
    QString name;      // the other side's account name
};

struct Holder {
    int accountNr = 0;
    int typ = 0;
    QString name;
    QString label() const; // "USR_NAME" or "GRP_NAME"
};

struct ObjectRow {
    int nr = 0;
    QString id;
    QString caption;
    QString description;
    bool defaultGrant = false;
    bool grantable = true;
    bool isMenuItem = false;
    QString shortCut;
    int tag = 0;
    QList<Holder> holders;  // sorted by label
    QString accListe;       // "Berechtigungen": labels, comma-separated
    bool polAccount = false; // "EF": the account holds a grant itself
    bool polMember = false;  // "GF": one of its groups holds one
    int indexBereich = -1;   // modules page: from the catalogue entry of the same ID
    int indexKategorie = -1;
    QString bereich;
    QString kategorie;
};

// The three list buttons "OF", "EF", "GF": objects without grants, with a grant of the
// account, with a grant of one of its groups.
struct ObjectFilter {
    bool withoutGrants = true;
    bool singleGrants = true;
    bool groupGrants = true;
};

struct CopyResult {
    int inserted = 0;
    int updated = 0;
    int deleted = 0;
    int permissionsRemoved = 0;
};

// The privileges every server login of the system needs, granted to PUBLIC: all rights on each
// table and view, execute on each procedure and function, usage of each generator and exception
// (system objects and names that are not plain identifiers left out), closed by "COMMIT WORK;".
// The administration's "Berechtigungen vergeben" and kordavent-db create/upgrade run these lines.
QStringList ServerPrivilegeLines(kv::fb::Transaction& tx);

class TKordaAdminData {
public:
    // `connection` is the shared connection; `catalogue` the main window's rights manager.
    TKordaAdminData(kv::fb::Connection& connection, const TOBK_RightManager& catalogue,
                    kv::IConfig* config = nullptr);
    ~TKordaAdminData();
    TKordaAdminData(const TKordaAdminData&) = delete;
    TKordaAdminData& operator=(const TKordaAdminData&) = delete;

    // --- accounts ("Gruppen anzeigen", "Deaktivierte anzeigen")
    bool showGroups = false;
    bool showDeactivated = false;
    QList<AccountRow> Accounts();
    std::optional<AccountRow> Account(int nr);
    // Position of the first account whose name starts with `text` (ignoring case), -1.
    static int FindAccount(const QList<AccountRow>& accounts, const QString& text);
    // Names attached to the database server right now (drawn bold in the list).
    QSet<QString> AttachedUsers();

    // Posts a new account (name kept in upper case). A user account first gets the password
    // dialog, starts with the configured default password when the dialog is cancelled, must
    // change its password at first login, and makes the server privileges pending.
    int NewAccount(const QString& name, int typ = 0);
    // The password dialog of a new user account: the hash of the accepted proposal, or of the
    // configured default password when the dialog is cancelled or the text is too short.
    QString NewAccountPasswordHash();
    // After an account was posted by the window: grants of vanished accounts go, and a new
    // user account makes the server privileges pending.
    void AccountPosted(bool newUserAccount);
    // Posts the editable columns of an existing account.
    void PostAccount(const AccountRow& row);
    // "Passwort umstellen": proposes a random password, never shows the current one.
    // True when a new password was stored.
    bool ChangePassword(int accountNr, bool mustChange = false);

    // --- memberships
    QList<MemberRow> ReferenzZu(int accountNr);  // groups the account belongs to
    QList<MemberRow> ReferenzVon(int accountNr); // members of the group
    // Their statements (":acc" the account), which the window's lists show as they are.
    static QString ReferenzZuSql();
    static QString ReferenzVonSql();
    QList<AccountRow> CandidatesReferenzZu(int accountNr);
    QList<AccountRow> CandidatesReferenzVon(int groupNr);
    // Adds the account to a group; only user accounts may be changed here. A chosen number
    // below 1 cancels. True when a row was posted.
    bool AddReferenzZu(int accountNr, int groupNr);
    bool AddReferenzVon(int groupNr, int memberNr);
    void DeleteMember(int memberRowNr);

    // --- object pages
    QList<ObjectRow> Objects(ObjectPage page, int accountNr, const ObjectFilter& filter = {});
    // The page statement with the parameters :a0, :a1, :a2 (see ObjectFilter) and its values.
    static QString ObjectsSql(ObjectPage page);
    // The page's object table, the one ObjectsSql selects from.
    static QString ObjectTable(ObjectPage page);
    static QVariantList ObjectsParams(int accountNr, const ObjectFilter& filter);
    // Client filter of the modules page; bereich -1 keeps every area.
    static QList<ObjectRow> FilterModules(const QList<ObjectRow>& rows, int bereich, const QString& objectText,
                                          const QString& accountText);
    // Double click / "Einzelfreigabe erteilen": toggles the account's own grant of the object.
    // Refused with "Im Admin-Mode keine Berechtigung!" while the reports page is in admin mode.
    bool ToggleGrant(ObjectPage page, int accountNr, int objectNr);
    bool reportsAdminMode = false;
    // With the news page's "Admin." box checked, inserting on that page creates a news group
    // instead of a grant. Returns its number, -1 outside that mode.
    bool newsAdminMode = false;
    int NewNewsGroup(const QString& id, const QString& caption);
    // The object panel of the modules page: header and lines.
    QString ObjectPanelHeader(const ObjectRow& row, const QString& accountName) const;
    QStringList ObjectPanelLines(const ObjectRow& row) const;

    // --- "Policy-Objekte übernehmen"
    CopyResult CopyCatalogue();

    // --- "Berechtigungen vergeben"
    bool PrivilegesPending() const { return m_privilegesPending; }
    // Asks first when `ask`; runs the GRANT lines on a private connection. True when every
    // line ran (then the pending flag is cleared).
    bool GrantServerPrivileges(bool ask = true);
    QStringList PrivilegeScript();
    // Runs the lines one by one; a failing line asks whether to go on.
    bool RunPrivilegeLines(const QStringList& lines);
    // The administrator password for the private connection; default: "Info" / "GP1".
    std::function<QString()> adminPassword;

    // --- report maintenance (reports page, "Admin." checked)
    // "Berichtspfad umstellen": file names starting with "C:\D3" (any case) get "C:\D7".
    // The first change is confirmed with old and new name; No ends the run. Returns the count.
    int ChangeReportPaths();
    // "Berichte übertragen": copies every report with update_needed set into the target
    // database ("Settings" / "DestDatabase" unless given), same user and password. Returns
    // the number transferred; 0 when declined or nothing is to do. Database errors propagate
    // and leave the target unchanged.
    int TransferReports(const QString& targetDatabase = {});
    // Told "Übertrage Report %d von %d ..." for each report.
    std::function<void(const QString&)> onProgress;

    // Closing check: false keeps the window open.
    bool CanClose();

    kv::fb::Transaction& transaction() { return *m_tx; }

private:
    void removeOrphanPermissions();
    QMap<int, QList<Holder>> holdersOf(ObjectPage page);
    QSet<int> groupsOf(int accountNr);

    kv::fb::Connection& m_connection;
    const TOBK_RightManager& m_catalogue;
    std::shared_ptr<IAlertForm> m_prompts; // questions and messages, through kv::Prompts()
    kv::IConfig* m_config;
    std::unique_ptr<kv::fb::Transaction> m_tx;
    bool m_privilegesPending = false;
};

} // namespace kv::rights
