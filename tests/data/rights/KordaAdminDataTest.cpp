/*
 * Tests TKordaAdminData, the rights administration over a test database. It covers copying the
 * in-memory policy catalogue into t_lms_policy; toggling grants of accounts on policies, reports,
 * news groups and wiki pages; listing and filtering those objects; accounts, passwords and
 * memberships; server privilege scripts; and report maintenance. The AdminData fixture builds one
 * admin object on the RightsDb database and catalogue and destroys it before the database fixture
 * tears down. Tests act through the admin object and then check rows with scalar queries, or the
 * rights a login gets through LoadAccountRights and HasRight. Dialog answers come from the
 * fixture's scripted prompts, queued before the call that asks.
 */
#include "data/rights/KordaAdminData.h"
#include "data/rights/LoadRights.h"
#include "data/rights/PasswordStore.h"

#include "core/Config.h"
#include "support/TempDir.h"

#include "RightsFixture.h"

using namespace kv::rights;
using rightstest::RightsDb;

namespace {

class AdminData : public RightsDb {
protected:
    void SetUp() override
    {
        RightsDb::SetUp();
        admin = std::make_unique<TKordaAdminData>(*db, catalogue);
    }
    void TearDown() override
    {
        // Reset first, so the admin object is gone before the database it works on is torn down.
        admin.reset();
        RightsDb::TearDown();
    }
    int policyNr(const QString& id)
    {
        return int(scalar(QStringLiteral("select nr from t_lms_policy where id=?"), {id}));
    }
    // id|caption|... of every stored policy, to compare two states of the table.
    QStringList policyTable()
    {
        QStringList rows;
        kv::fb::Transaction tx(*db);
        // Every column the copy writes, ordered by number, so comparing two results checks both
        // contents and numbers.
        kv::fb::Cursor c(tx, QStringLiteral("select nr, id, caption, description, defaultgrant, grantable, ismenuitem, "
                                            "imageindex, shortcut, tag from t_lms_policy order by nr"));
        while (c.next()) {
            QStringList f;
            for (int i = 0; i < c.columnCount(); ++i)
                f << (c.isNull(i) ? QStringLiteral("<null>") : c.asString(i));
            rows << f.join(QLatin1Char('|'));
        }
        return rows;
    }
    // Granted IDs after the login's rights query for the account.
    QSet<QString> grantedAfterLogin(int accountNr, const QString& user)
    {
        // A new manager for each call, so grants from an earlier check cannot remain.
        TOBK_RightManager rm;
        LoadCatalogue(rm);
        kv::fb::Transaction tx(*db);
        LoadAccountRights(tx, accountNr, user, rm);
        QSet<QString> ids;
        for (int i = 0; i < rm.Policies.Count(); ++i)
            if (HasRight(rm, user, rm.Policies[i].ID))
                ids.insert(rm.Policies[i].ID);
        return ids;
    }
    std::unique_ptr<TKordaAdminData> admin;
};

// The IDs a login gets with no grant of its own, as the tests below expect.
const QSet<QString> kDefaults{"000", "000.", "000.005.", "062"};

} // namespace

TEST_F(AdminData, CatalogueCopyIsIdempotent)
{
    const CopyResult first = admin->CopyCatalogue();
    // The catalogue holds 180 policies; the first copy inserts each of them and marks it NEU in
    // notiz.
    EXPECT_EQ(first.inserted, 180);
    EXPECT_EQ(first.deleted, 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_policy")), 180);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_policy where cast(notiz as varchar(10))='NEU'")), 180);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_policy where id='001' and shortcut='Strg+A' and "
                                    "tag=10 and ismenuitem=1 and grantable=1 and defaultgrant=0")), 1);
    const QStringList before = policyTable();

    // A second copy finds nothing to change, and the table, numbers included, stays the same.
    const CopyResult second = admin->CopyCatalogue();
    EXPECT_EQ(second.inserted, 0);
    EXPECT_EQ(second.updated, 0);
    EXPECT_EQ(second.deleted, 0);
    EXPECT_EQ(policyTable(), before);
}

TEST_F(AdminData, CatalogueCopyRepairsChangedRowsAndKeepsTheirNumbers)
{
    admin->CopyCatalogue();
    const int nr = policyNr(QStringLiteral("002"));
    // Three columns changed on two policies, repaired by the next copy and counted as two updates,
    // one per row.
    exec(QStringLiteral("update t_lms_policy set caption='alt', shortcut=null where id='002'"));
    exec(QStringLiteral("update t_lms_policy set description=null where id='003'"));
    const CopyResult r = admin->CopyCatalogue();
    EXPECT_EQ(r.inserted, 0);
    EXPECT_EQ(r.updated, 2);
    // Repaired in place: the row keeps its number, so grants that point to it stay valid.
    EXPECT_EQ(policyNr(QStringLiteral("002")), nr);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_policy where id='002' and caption='VK: Kunde' and "
                                    "shortcut='Strg+K'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_policy where id='003' and description is not null")), 1);
}

TEST_F(AdminData, RemovedPolicyLosesItsRowAndGrants)
{
    admin->CopyCatalogue();
    const int user = account(QStringLiteral("MEIER"), 0);
    const int gone = policyNr(QStringLiteral("064"));
    const int stays = policyNr(QStringLiteral("001"));
    ASSERT_TRUE(admin->ToggleGrant(ObjectPage::Module, user, gone));
    ASSERT_TRUE(admin->ToggleGrant(ObjectPage::Module, user, stays));

    // Removed only from the in-memory catalogue; the next copy then deletes the row and the one
    // grant pointing to it.
    catalogue.Policies.Delete(catalogue.IndexOfID(QStringLiteral("064")));
    const CopyResult r = admin->CopyCatalogue();
    EXPECT_EQ(r.deleted, 1);
    EXPECT_EQ(r.permissionsRemoved, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_policy where id='064'")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_permission where policy_nr=?"), {gone}), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_permission where policy_nr=?"), {stays}), 1);
    // 180 minus the removed policy.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_policy")), 179);
}

TEST_F(AdminData, TogglingTwiceRestoresAndLeavesGroupGrantsAlone)
{
    admin->CopyCatalogue();
    const int group = account(QStringLiteral("VERKAUF"), 1);
    const int user = account(QStringLiteral("MEIER"), 0);
    member(group, user);
    const int order = policyNr(QStringLiteral("001"));
    // Granted only to the group, so the user's row shows it through polMember, with the group in
    // accListe.
    ASSERT_TRUE(admin->ToggleGrant(ObjectPage::Module, group, order));

    auto row = [&](int policy) {
        for (const ObjectRow& r : admin->Objects(ObjectPage::Module, user))
            if (r.nr == policy)
                return r;
        ADD_FAILURE() << "policy not listed";
        return ObjectRow{};
    };
    ObjectRow r = row(order);
    EXPECT_FALSE(r.polAccount);
    EXPECT_TRUE(r.polMember);
    EXPECT_EQ(r.accListe, QStringLiteral("GRP_VERKAUF"));

    // The user's own grant joins the group's, and accListe lists both holders.
    ASSERT_TRUE(admin->ToggleGrant(ObjectPage::Module, user, order));
    r = row(order);
    EXPECT_TRUE(r.polAccount);
    EXPECT_TRUE(r.polMember);
    EXPECT_EQ(r.accListe, QStringLiteral("GRP_VERKAUF,USR_MEIER"));
    EXPECT_EQ(r.bereich, QStringLiteral("Verkauf"));
    EXPECT_EQ(r.kategorie, QStringLiteral("Datenerfassung"));

    // The second toggle removes only the user's grant; the group's permission row stays, as the
    // counts show.
    ASSERT_TRUE(admin->ToggleGrant(ObjectPage::Module, user, order));
    r = row(order);
    EXPECT_FALSE(r.polAccount);
    EXPECT_TRUE(r.polMember);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_permission where policy_nr=?"), {order}), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_permission where account_nr=? and policy_nr=?"),
                     {group, order}), 1);
}

TEST_F(AdminData, TogglingOnEveryObjectPage)
{
    const int user = account(QStringLiteral("MEIER"), 0);
    // One object of each other kind, so every page has something to toggle.
    exec(QStringLiteral("insert into t_lms_report (nr, id, formular, kurztext) values (501, '01', 1, 'Umsatz')"));
    exec(QStringLiteral("insert into t_msg_group (nr, id, caption) values (601, '01', 'Vertrieb')"));
    exec(QStringLiteral("insert into t_lms_wiki (nr, id, caption) values (701, '01', 'Handbuch')"));
    admin->CopyCatalogue();
    struct Case { ObjectPage page; int object; const char* count; const char* caption; const char* table; };
    const Case cases[] = {
        {ObjectPage::Module, policyNr(QStringLiteral("002")), "select count(*) from t_lms_permission where account_nr=? and policy_nr=?", "VK: Kunde", "t_lms_policy"},
        {ObjectPage::Reports, 501, "select count(*) from t_lms_reportperm where account_nr=? and report_nr=?", "Umsatz", "t_lms_report"},
        {ObjectPage::News, 601, "select count(*) from t_msg_permission where account_nr=? and group_nr=?", "Vertrieb", "t_msg_group"},
        {ObjectPage::Wiki, 701, "select count(*) from t_lms_wikiperm where account_nr=? and wiki_nr=?", "Handbuch", "t_lms_wiki"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // The window's object query names this table as the one it belongs to.
        EXPECT_EQ(TKordaAdminData::ObjectTable(c.page), QString::fromLatin1(c.table));
        ASSERT_TRUE(admin->ToggleGrant(c.page, user, c.object));
        // The grant lands in the page's own permission table, keyed by account and object number.
        EXPECT_EQ(scalar(QString::fromUtf8(c.count), {user, c.object}), 1);
        bool listed = false;
        for (const ObjectRow& r : admin->Objects(c.page, user))
            if (r.nr == c.object) {
                listed = true;
                EXPECT_EQ(r.caption, QString::fromUtf8(c.caption));
                EXPECT_TRUE(r.polAccount);
                EXPECT_EQ(r.accListe, QStringLiteral("USR_MEIER"));
            }
        EXPECT_TRUE(listed);
        // A second toggle takes it out again.
        ASSERT_TRUE(admin->ToggleGrant(c.page, user, c.object));
        EXPECT_EQ(scalar(QString::fromUtf8(c.count), {user, c.object}), 0);
    }
}

TEST_F(AdminData, ReportsAdminModeRefusesToggling)
{
    admin->CopyCatalogue();
    const int user = account(QStringLiteral("MEIER"), 0);
    admin->reportsAdminMode = true;
    // Refused before any write: a message is shown and no permission row exists.
    EXPECT_FALSE(admin->ToggleGrant(ObjectPage::Module, user, policyNr(QStringLiteral("001"))));
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Im Admin-Mode keine Berechtigung!")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_permission")), 0);
}

TEST_F(AdminData, ObjectListButtonsSelectByKindOfGrant)
{
    admin->CopyCatalogue();
    const int group = account(QStringLiteral("VERKAUF"), 1);
    const int user = account(QStringLiteral("MEIER"), 0);
    member(group, user);
    admin->ToggleGrant(ObjectPage::Module, user, policyNr(QStringLiteral("001")));
    admin->ToggleGrant(ObjectPage::Module, group, policyNr(QStringLiteral("002")));
    admin->ToggleGrant(ObjectPage::Module, group, policyNr(QStringLiteral("003")));
    admin->ToggleGrant(ObjectPage::Module, user, policyNr(QStringLiteral("003")));

    struct Case { bool of, ef, gf; int count; QSet<QString> mustContain; QSet<QString> mustLack; };
    // With the grants above (user: 001 and 003, group: 002 and 003), all three flags give all 180
    // rows. The second flag alone gives the user's own 001 and 003, and the third alone the
    // group's 002 and 003. The first flag alone gives the 177 = 180 - 3 rows without a grant, and
    // no flag gives none.
    const Case cases[] = {
        {true, true, true, 180, {"001", "002", "003", "004"}, {}},
        {false, true, false, 2, {"001", "003"}, {"002", "004"}},
        {false, false, true, 2, {"002", "003"}, {"001", "004"}},
        {true, false, false, 177, {"004"}, {"001", "002", "003"}},
        {false, false, false, 0, {}, {"001", "004"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.of << c.ef << c.gf);
        const QList<ObjectRow> rows = admin->Objects(ObjectPage::Module, user, {c.of, c.ef, c.gf});
        EXPECT_EQ(rows.size(), c.count);
        QSet<QString> ids;
        for (const ObjectRow& r : rows)
            ids.insert(r.id);
        for (const QString& id : c.mustContain)
            EXPECT_TRUE(ids.contains(id)) << id.toStdString();
        for (const QString& id : c.mustLack)
            EXPECT_FALSE(ids.contains(id)) << id.toStdString();
    }

    // Client filter of the modules page.
    const QList<ObjectRow> all = admin->Objects(ObjectPage::Module, user);
    // FilterModules works on rows already fetched; with 1 as the second argument, 36 rows remain.
    const QList<ObjectRow> verkauf = TKordaAdminData::FilterModules(all, 1, {}, {});
    EXPECT_EQ(verkauf.size(), 36);
    // The holder text matches case-insensitively as part of USR_MEIER, which holds 001 and 003, so
    // two rows remain.
    const QList<ObjectRow> byHolder = TKordaAdminData::FilterModules(all, -1, {}, QStringLiteral("usr_mei"));
    ASSERT_EQ(byHolder.size(), 2);
    // The caption text also matches case-insensitively, and each row kept contains it.
    const QList<ObjectRow> byCaption = TKordaAdminData::FilterModules(all, 1, QStringLiteral("kunde"), {});
    for (const ObjectRow& r : byCaption)
        EXPECT_TRUE(r.caption.contains(QStringLiteral("Kunde"), Qt::CaseInsensitive));
    EXPECT_GE(byCaption.size(), 3);
}

TEST_F(AdminData, ObjectPanelDescribesTheGrants)
{
    admin->CopyCatalogue();
    const int group = account(QStringLiteral("VERKAUF"), 1);
    const int user = account(QStringLiteral("MEIER"), 0);
    member(group, user);
    const int nr = policyNr(QStringLiteral("001"));
    admin->ToggleGrant(ObjectPage::Module, user, nr);
    admin->ToggleGrant(ObjectPage::Module, group, nr);
    ObjectRow row;
    for (const ObjectRow& r : admin->Objects(ObjectPage::Module, user))
        if (r.nr == nr)
            row = r;
    // The header is the caption followed by the account name in quotes.
    EXPECT_EQ(admin->ObjectPanelHeader(row, QStringLiteral("MEIER")), QStringLiteral("VK: Auftrag - Setup für \"MEIER\""));
    const QStringList lines = admin->ObjectPanelLines(row);
    // Description, area and category, the shortcut, the grant state, and then the holders on
    // indented lines; empty strings are blank lines.
    const QStringList expected{row.description, QStringLiteral("Bereich Verkauf"), QStringLiteral("Kategorie Datenerfassung"),
                               QString(), QStringLiteral("Der Shortcut ist Strg+A"), QString(),
                               QStringLiteral("Einzelfreigabe erteilt."),
                               QStringLiteral("Zusätzlich ist eine Gruppenfreigabe erteilt."), QString(), QString(),
                               QStringLiteral("Freigabe erteilt für"), QStringLiteral("  - GRP_VERKAUF"),
                               QStringLiteral("  - USR_MEIER")};
    EXPECT_EQ(lines, expected);

    ObjectRow off;
    // 062 is one of the defaults and has no grant.
    for (const ObjectRow& r : admin->Objects(ObjectPage::Module, user))
        if (r.id == QStringLiteral("062"))
            off = r;
    const QStringList offLines = admin->ObjectPanelLines(off);
    EXPECT_TRUE(offLines.contains(QStringLiteral("Dieser Bereich ist für alle aktiviert.")));
    EXPECT_TRUE(offLines.contains(QStringLiteral("Dieser Bereich ist deaktiviert!")));
    EXPECT_TRUE(offLines.contains(QStringLiteral("Keine Freigabe erteilt.")));
    EXPECT_EQ(offLines.last(), QStringLiteral("Keine Freigaben für Benutzer/Gruppen erteilt!"));
}

TEST_F(AdminData, ToggledGrantReachesTheLoginRightsQuery)
{
    admin->CopyCatalogue();
    const int outer = account(QStringLiteral("AUSSEN"), 1);
    const int group = account(QStringLiteral("VERKAUF"), 1);
    const int user = account(QStringLiteral("MEIER"), 0);
    member(group, user);
    member(outer, group); // groups of groups do not count
    // Before any toggle, the login gets only the defaults.
    ASSERT_EQ(grantedAfterLogin(user, QStringLiteral("MEIER")), kDefaults);

    admin->ToggleGrant(ObjectPage::Module, user, policyNr(QStringLiteral("001")));
    admin->ToggleGrant(ObjectPage::Module, group, policyNr(QStringLiteral("002")));
    // Granted to the outer group, which the user reaches only through VERKAUF, so it must not show
    // at login.
    admin->ToggleGrant(ObjectPage::Module, outer, policyNr(QStringLiteral("003")));
    // A stored policy unknown to the catalogue is ignored.
    exec(QStringLiteral("insert into t_lms_policy (nr, id, caption) values (9999, '999.', 'Alt')"));
    exec(QStringLiteral("insert into t_lms_permission (account_nr, policy_nr) values (?, 9999)"), {user});

    kv::fb::Transaction tx(*db);
    // The stored grants, direct and through one group level: 001, 002 and 999.; the outer group's
    // 003 is absent.
    const QStringList stored = GrantedPolicyIds(tx, user);
    EXPECT_EQ(QSet<QString>(stored.begin(), stored.end()), (QSet<QString>{"001", "002", "999."}));
    QSet<QString> expected = kDefaults;
    expected << QStringLiteral("001") << QStringLiteral("002");
    // The login adds 001 and 002 to the defaults; 999. is not in the catalogue, so it is dropped.
    EXPECT_EQ(grantedAfterLogin(user, QStringLiteral("MEIER")), expected);

    // Toggled off again: gone at the next login.
    admin->ToggleGrant(ObjectPage::Module, user, policyNr(QStringLiteral("001")));
    expected.remove(QStringLiteral("001"));
    EXPECT_EQ(grantedAfterLogin(user, QStringLiteral("MEIER")), expected);
}

TEST_F(AdminData, AdministratorsGetEveryPolicy)
{
    admin->CopyCatalogue();
    const int adminGroup = account(QStringLiteral("ADMIN"), 1);
    const int chef = account(QStringLiteral("CHEF"), 0);
    const int user = account(QStringLiteral("MEIER"), 0);
    const int fakeAdmin = account(QStringLiteral("ADMIN2"), 0);
    member(adminGroup, chef);
    // Membership in the ADMIN group gives all 180 policies.
    EXPECT_EQ(grantedAfterLogin(chef, QStringLiteral("CHEF")).size(), 180);
    // The user name SYSDBA gives all 180 even with MEIER's account number.
    EXPECT_EQ(grantedAfterLogin(user, QStringLiteral("SYSDBA")).size(), 180);
    EXPECT_EQ(grantedAfterLogin(user, QStringLiteral("MEIER")), kDefaults);
    // An account named ADMIN2 is not treated as an administrator.
    EXPECT_EQ(grantedAfterLogin(fakeAdmin, QStringLiteral("ADMIN2")), kDefaults);
    // No account: nothing but the default grants, even if a previous login granted more.
    TOBK_RightManager rm;
    LoadCatalogue(rm);
    // Everything is granted first, as after an earlier login; the failed load must take that back
    // to the defaults.
    rm.ResetGrants(true);
    kv::fb::Transaction tx(*db);
    // Account -1: the load reports failure.
    EXPECT_FALSE(LoadAccountRights(tx, -1, QStringLiteral("MEIER"), rm));
    EXPECT_FALSE(rm.IsGranted(QStringLiteral("001")));
    EXPECT_TRUE(rm.IsGranted(QStringLiteral("062")));
}

TEST_F(AdminData, NewUserAccountGetsAHashedPasswordAndMustChangeIt)
{
    // Queued answer for the password dialog that NewAccount shows.
    prompts.Text(QStringLiteral("Start123"));
    const int nr = admin->NewAccount(QStringLiteral("schulz"));
    ASSERT_EQ(prompts.offered(kv::PromptKind::Input).size(), 1);
    // The dialog offers an eight-character suggestion.
    EXPECT_EQ(prompts.offered(kv::PromptKind::Input)[0].size(), 8);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("NEUES Passwort akzeptieren oder überschreiben:")});
    EXPECT_TRUE(admin->PrivilegesPending());
    const auto acc = admin->Account(nr);
    ASSERT_TRUE(acc);
    // The name is stored in upper case.
    EXPECT_EQ(acc->name, QStringLiteral("SCHULZ"));
    EXPECT_EQ(acc->typ, 0);
    EXPECT_EQ(acc->active, 1);
    EXPECT_TRUE(acc->mustChangePassword);
    // The password is not stored in clear text, yet CheckLogin below still accepts it.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_account where acc_pw='Start123'")), 0);
    kv::fb::Transaction tx(*db);
    const LoginCheck login = CheckLogin(tx, QStringLiteral("SCHULZ"), QStringLiteral("Start123"));
    EXPECT_TRUE(login.ok);
    EXPECT_TRUE(login.mustChangePassword);
}

TEST_F(AdminData, NewAccountWithoutDialogAnswerStartsWithTheDefaultPassword)
{
    // Cancel on KOCH's dialog keeps the default password kord.
    prompts.Cancel();
    admin->NewAccount(QStringLiteral("KOCH"));
    prompts.Text(QStringLiteral("ab")); // too short: refused, default stays
    admin->NewAccount(QStringLiteral("LANG"));
    EXPECT_TRUE(prompts.texts().contains(QStringLiteral("Das Passwort muss mindestens 4 Zeichen enthalten.")));
    kv::fb::Transaction tx(*db);
    EXPECT_TRUE(CheckLogin(tx, QStringLiteral("KOCH"), QStringLiteral("kord")).ok);
    EXPECT_TRUE(CheckLogin(tx, QStringLiteral("LANG"), QStringLiteral("kord")).ok);
    EXPECT_FALSE(CheckLogin(tx, QStringLiteral("LANG"), QStringLiteral("ab")).ok);

    // A group gets neither dialog nor password nor pending privileges.
    TKordaAdminData other(*db, catalogue);
    const int group = other.NewAccount(QStringLiteral("lager"), 1);
    EXPECT_FALSE(other.PrivilegesPending());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_account where nr=? and acc_pw is null"), {group}), 1);
    // None left: KOCH and LANG each took one answer and the group took none.
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

TEST_F(AdminData, PasswordChangeNeverShowsTheCurrentPassword)
{
    const QString stored = HashPassword(QStringLiteral("Alt12345"));
    const int user = account(QStringLiteral("MEIER"), 0, stored);
    const int group = account(QStringLiteral("VERKAUF"), 1);

    // A group is refused with a message and no dialog.
    EXPECT_FALSE(admin->ChangePassword(group));
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Gruppen benötigen kein Passwort."));

    // Cancel ends the dialog without a change; its caption and suggestion are then checked to hold
    // neither the current password nor its hash.
    prompts.Cancel();
    EXPECT_FALSE(admin->ChangePassword(user));
    ASSERT_EQ(prompts.captions(kv::PromptKind::Input).size(), 1);
    EXPECT_FALSE(prompts.captions(kv::PromptKind::Input)[0].contains(QStringLiteral("Alt12345")));
    EXPECT_FALSE(prompts.captions(kv::PromptKind::Input)[0].contains(stored));
    EXPECT_NE(prompts.offered(kv::PromptKind::Input)[0], QStringLiteral("Alt12345"));

    prompts.Text(QStringLiteral("Neu98765"));
    // After the change only the new password logs in.
    EXPECT_TRUE(admin->ChangePassword(user));
    kv::fb::Transaction tx(*db);
    EXPECT_FALSE(CheckLogin(tx, QStringLiteral("MEIER"), QStringLiteral("Alt12345")).ok);
    EXPECT_TRUE(CheckLogin(tx, QStringLiteral("MEIER"), QStringLiteral("Neu98765")).ok);
}

TEST_F(AdminData, Memberships)
{
    const int admins = account(QStringLiteral("ADMIN"), 1);
    const int sales = account(QStringLiteral("VERKAUF"), 1);
    const int user = account(QStringLiteral("MEIER"), 0);
    const int other = account(QStringLiteral("SCHULZ"), 0);
    admin->showGroups = true;

    EXPECT_TRUE(admin->AddReferenzZu(user, sales));
    EXPECT_FALSE(admin->AddReferenzZu(sales, admins)); // only user accounts change "Referenz zu"
    EXPECT_FALSE(admin->AddReferenzZu(user, 0));       // nothing chosen
    EXPECT_TRUE(admin->AddReferenzVon(admins, other));

    const QList<MemberRow> zu = admin->ReferenzZu(user);
    ASSERT_EQ(zu.size(), 1);
    EXPECT_EQ(zu[0].name, QStringLiteral("VERKAUF"));
    const QList<MemberRow> von = admin->ReferenzVon(admins);
    ASSERT_EQ(von.size(), 1);
    EXPECT_EQ(von[0].name, QStringLiteral("SCHULZ"));

    QStringList candidates;
    for (const AccountRow& a : admin->CandidatesReferenzZu(user))
        candidates << a.name;
    EXPECT_EQ(candidates, (QStringList{"ADMIN", "SCHULZ"})); // neither itself nor VERKAUF
    candidates.clear();
    for (const AccountRow& a : admin->CandidatesReferenzVon(admins))
        candidates << a.name;
    // For the ADMIN group: every account except the group itself and SCHULZ, which is already its
    // member.
    EXPECT_EQ(candidates, (QStringList{"MEIER", "VERKAUF"}));

    // Deleting by the membership row's nr removes the link.
    admin->DeleteMember(zu[0].nr);
    EXPECT_TRUE(admin->ReferenzZu(user).isEmpty());

    // Account list: groups only when asked for, deactivated ones only when asked for.
    account(QStringLiteral("ALT"), 0, {}, 0);
    auto names = [&]() {
        QStringList n;
        for (const AccountRow& a : admin->Accounts())
            n << a.name;
        return n;
    };
    admin->showGroups = false;
    // Users only: no groups, and not the deactivated ALT.
    EXPECT_EQ(names(), (QStringList{"MEIER", "SCHULZ"}));
    admin->showGroups = true;
    admin->showDeactivated = true;
    // In this order: the active users, then the groups, then ALT.
    EXPECT_EQ(names(), (QStringList{"MEIER", "SCHULZ", "ADMIN", "VERKAUF", "ALT"}));
    // Returns the list index of the account matching the text case-insensitively: SCHULZ is at
    // index 1, and no match gives -1.
    EXPECT_EQ(TKordaAdminData::FindAccount(admin->Accounts(), QStringLiteral("sch")), 1);
    EXPECT_EQ(TKordaAdminData::FindAccount(admin->Accounts(), QStringLiteral("xyz")), -1);
}

TEST_F(AdminData, ClosingWithPendingPrivilegesAndCancelKeepsTheWindowOpen)
{
    // Answer for the new account's password dialog; creating the account makes privileges pending.
    prompts.Text(QStringLiteral("Start123"));
    admin->NewAccount(QStringLiteral("SCHULZ"));
    ASSERT_TRUE(admin->PrivilegesPending());
    const QString question =
        QStringLiteral("Es müssen noch Berechtigungen aktiviert werden! Soll die Aktion jetzt durchgeführt werden?");

    prompts.Cancel();
    // Cancel: the window stays open and the privileges stay pending.
    EXPECT_FALSE(admin->CanClose());
    EXPECT_TRUE(admin->PrivilegesPending());
    EXPECT_EQ(prompts.texts().last(), question);

    prompts.No();
    // No: the window may close, with a reminder, but nothing is granted.
    EXPECT_TRUE(admin->CanClose());
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Bitte holen Sie diese Aktion bald nach."));
    EXPECT_TRUE(admin->PrivilegesPending());

    prompts.Yes();
    // Yes: the privileges are granted and nothing is pending anymore.
    EXPECT_TRUE(admin->CanClose());
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Die Berechtigungen sind jetzt auf dem neuesten Stand."));
    EXPECT_FALSE(admin->PrivilegesPending());
    EXPECT_TRUE(admin->CanClose()); // nothing pending: no question
    EXPECT_EQ(prompts.pendingAnswers(), 0);
    // The grant to PUBLIC on T_LMS_ACCOUNT is now in the server's privilege table.
    EXPECT_GE(scalar(QStringLiteral("select count(*) from rdb$user_privileges where rdb$user='PUBLIC' and "
                                    "rdb$relation_name='T_LMS_ACCOUNT'")), 1);
}

TEST_F(AdminData, ServerPrivilegeScriptCoversTablesViewsAndProcedures)
{
    // Covers tables, views and procedures, leaves out RDB$ names, and ends with a commit.
    const QStringList lines = admin->PrivilegeScript();
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT ALL ON TABLE T_LMS_ACCOUNT TO PUBLIC;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT ALL ON TABLE V_LIEFERUNGEN2 TO PUBLIC;")));
    EXPECT_TRUE(lines.contains(QStringLiteral("GRANT Execute on Procedure CALC_STAFFELPREIS to PUBLIC;")));
    EXPECT_FALSE(lines.join(QLatin1Char('\n')).contains(QStringLiteral("RDB$")));
    EXPECT_EQ(lines.last(), QStringLiteral("COMMIT WORK;"));

    prompts.No();
    // No to the opening question: nothing runs and the method returns false.
    EXPECT_FALSE(admin->GrantServerPrivileges());
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("Berechtigungen jetzt aktualisieren?")});
}

TEST_F(AdminData, FailingPrivilegeLineAsksWhetherToGoOn)
{
    const QString bad = QStringLiteral("GRANT ALL ON TABLE T_GIBT_ES_NICHT TO PUBLIC;");
    const QString good = QStringLiteral("GRANT ALL ON TABLE T_ZITATE TO PUBLIC;");
    const QString question = QStringLiteral("Es ist ein Fehler aufgetreten beim Kommando:\n\n") + bad
        + QStringLiteral("\n\nWeiter?");
    auto grantedZitate = [&]() {
        return scalar(QStringLiteral("select count(*) from rdb$user_privileges where rdb$user='PUBLIC' and "
                                     "rdb$relation_name='T_ZITATE'"));
    };

    prompts.No();
    // T_GIBT_ES_NICHT does not exist, so the first line fails and asks whether to go on; No stops
    // there.
    EXPECT_FALSE(admin->RunPrivilegeLines({bad, good, QStringLiteral("COMMIT WORK;")}));
    EXPECT_EQ(prompts.texts(), QStringList{question});
    EXPECT_EQ(grantedZitate(), 0); // stopped before the next line

    prompts.Yes();
    // Went on, but a failed line is never reported as complete.
    EXPECT_FALSE(admin->RunPrivilegeLines({bad, good, QStringLiteral("COMMIT WORK;")}));
    // Yes went on and granted T_ZITATE, yet the result is still false.
    EXPECT_GE(grantedZitate(), 1);
}

TEST_F(AdminData, ReportPathChangeAsksOnceAndStopsOnNo)
{
    exec(QStringLiteral("insert into t_lms_report (nr, id, dateiname) values (1, '01', 'C:\\D3\\Berichte\\a.dfm')"));
    exec(QStringLiteral("insert into t_lms_report (nr, id, dateiname) values (2, '02', 'c:\\d3\\b.dfm')"));
    // A report on another drive, whose path does not match.
    exec(QStringLiteral("insert into t_lms_report (nr, id, dateiname) values (3, '03', 'D:\\D3\\c.dfm')"));
    auto name = [&](int nr) {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select dateiname from t_lms_report where nr=?"), {nr});
        return c.next() ? c.asString(0) : QString();
    };

    // Two answers per run: the first starts the change, and the second answers a question showing
    // the first report's old and new path.
    prompts.Yes().No();
    // No to the path question, so nothing is changed.
    EXPECT_EQ(admin->ChangeReportPaths(), 0);
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("C:\\D3\\Berichte\\a.dfm\nC:\\D7\\Berichte\\a.dfm"));
    EXPECT_EQ(name(1), QStringLiteral("C:\\D3\\Berichte\\a.dfm"));

    prompts.Yes().Yes();
    EXPECT_EQ(admin->ChangeReportPaths(), 2);
    EXPECT_EQ(name(1), QStringLiteral("C:\\D7\\Berichte\\a.dfm"));
    EXPECT_EQ(name(2), QStringLiteral("C:\\D7\\b.dfm"));
    EXPECT_EQ(name(3), QStringLiteral("D:\\D3\\c.dfm"));
    EXPECT_EQ(prompts.pendingAnswers(), 0);
}

TEST_F(AdminData, ReportTransferCopiesFlaggedReportsIntoTheTarget)
{
    // A separate fresh database as the target, holding a report 11 that the transfer must
    // overwrite.
    const QString targetPath = kvtest::TestDatabase::fresh();
    {
        auto target = kvtest::TestDatabase::connect(targetPath);
        kv::fb::Transaction tx(*target);
        kv::fb::Statement st(tx, QStringLiteral("insert into t_lms_report (nr, id, kurztext, formular) values (11, '01', 'alt', 0)"));
        st.execute();
        tx.commit();
    }
    exec(QStringLiteral("insert into t_lms_report (nr, id, kurztext, formular, update_needed, dfm, script) "
                        "values (11, '01', 'Umsatz neu', 1, 1, ?, 'zeile1')"),
         {QByteArray("\x00\x01TPF0binary", 12)});
    exec(QStringLiteral("insert into t_lms_report (nr, id, kurztext, formular, update_needed) values (12, '02', 'Liste', 1, 1)"));
    // Report 13 is not flagged, so it stays local.
    exec(QStringLiteral("insert into t_lms_report (nr, id, kurztext, formular, update_needed) values (13, '03', 'Lokal', 1, 0)"));

    // Declined: nothing happens.
    prompts.No();
    // Declined at the first question: nothing is transferred and a cancel message is shown.
    EXPECT_EQ(admin->TransferReports(targetPath), 0);
    EXPECT_EQ(prompts.texts()[0], QStringLiteral(" Übertragung der 2 Berichte ausführen?\nBerichte: 11,12\nZiel-DB: %1)").arg(targetPath));
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("Abbruch der Übertragung."));

    QStringList progress;
    // Called once per report with its place in the count.
    admin->onProgress = [&](const QString& text) { progress << text; };
    prompts.Yes().Yes();
    EXPECT_EQ(admin->TransferReports(targetPath), 2);
    EXPECT_EQ(progress, (QStringList{"Übertrage Report 1 von 2 ...", "Übertrage Report 2 von 2 ..."}));
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("2 Reports erfolgreich umgestellt."));
    // The flags are cleared after the transfer.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_lms_report where update_needed<>0")), 0);

    auto target = kvtest::TestDatabase::connect(targetPath);
    kv::fb::Transaction tx(*target);
    kv::fb::Cursor c(tx, QStringLiteral("select nr, kurztext, formular, dfm, script from t_lms_report order by nr"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.asString(1), QStringLiteral("Umsatz neu"));
    EXPECT_EQ(c.asInt64(2), 1);
    // The binary column is copied byte for byte, embedded zero bytes included.
    EXPECT_EQ(c.asBytes(3), QByteArray("\x00\x01TPF0binary", 12));
    EXPECT_EQ(c.asString(4), QStringLiteral("zeile1"));
    ASSERT_TRUE(c.next());
    EXPECT_EQ(c.asInt64(0), 12);
    EXPECT_FALSE(c.next()); // report 13 was not flagged
}

TEST_F(AdminData, AttachedUsersAndAdministratorPasswordSetting)
{
    EXPECT_TRUE(admin->AttachedUsers().contains(QStringLiteral("SYSDBA")));

    EXPECT_EQ(admin->adminPassword(), QString()); // no configuration
    kvtest::TempDir dir;
    kv::TConfig config(dir.write(QStringLiteral("Kordavent.cfg"),
                                 "[Info]\nGP1=" + kv::ScramblePassword(QStringLiteral("masterkey")).toUtf8() + "\n"));
    TKordaAdminData configured(*db, catalogue, &config);
    EXPECT_EQ(configured.adminPassword(), QStringLiteral("masterkey"));
}

TEST_F(AdminData, NewsGroupsAreCreatedOnlyInTheNewsAdminMode)
{
    const int user = account(QStringLiteral("MEIER"), 0);
    // Outside news admin mode, creation is refused with -1 and no row is written.
    EXPECT_EQ(admin->NewNewsGroup(QStringLiteral("05"), QStringLiteral("Technik")), -1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from t_msg_group")), 0);
    admin->newsAdminMode = true;
    const int nr = admin->NewNewsGroup(QStringLiteral("05"), QStringLiteral("Technik"));
    ASSERT_GT(nr, 0);
    const QList<ObjectRow> rows = admin->Objects(ObjectPage::News, user);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].nr, nr);
    EXPECT_EQ(rows[0].caption, QStringLiteral("Technik"));
    EXPECT_TRUE(rows[0].holders.isEmpty()); // a new group grants nothing to anybody
}

// Closing with an account whose privileges were not granted yet asks through the prompts;
// cancel keeps the window open.
TEST_F(RightsDb, ClosingQuestionThroughThePrompts)
{
    // The text answers the password dialog, and Cancel answers the closing question.
    prompts.Text(QStringLiteral("Start123")).Cancel();
    TKordaAdminData admin(*db, catalogue);
    admin.NewAccount(QStringLiteral("SCHULZ"));
    EXPECT_FALSE(admin.CanClose());
    EXPECT_EQ(prompts.texts(kv::PromptKind::Confirmation),
              QStringList{QStringLiteral("Es müssen noch Berechtigungen aktiviert werden! Soll die Aktion jetzt "
                                         "durchgeführt werden?")});
    EXPECT_TRUE(admin.PrivilegesPending());
}
