#include "data/SSO.h"
#include "core/Config.h"
#include "data/SharedDM.h"
#include "data/WorkstationMessages.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace kv;

TEST(SSO, AccountMatchingTable)
{
    auto acc = [](const char* notes) {
        SsoCandidate c;
        c.notiz = QString::fromUtf8(notes);
        return c;
    };
    struct Case {
        const char* name;
        QList<SsoCandidate> accounts;
        QString computer, user;
        int expected;
    };
    const Case cases[] = {
        {"star host matches any computer", {acc("Host=*\nName=mueller")}, QStringLiteral("PC-LAGER"), QStringLiteral("MUELLER"), 0},
        {"empty host matches any computer", {acc("Name=mueller,maier")}, QStringLiteral("X"), QStringLiteral("maier"), 0},
        {"listed host, case-insensitive", {acc("host=pc1, PC-Buero\nname=maier")}, QStringLiteral("pc-buero"), QStringLiteral("Maier"), 0},
        {"other host", {acc("Host=PC1\nName=maier")}, QStringLiteral("PC2"), QStringLiteral("maier"), -1},
        {"star only counts first", {acc("Host=PC1,*\nName=maier")}, QStringLiteral("PC2"), QStringLiteral("maier"), -1},
        {"empty name never matches", {acc("Host=*\nName=")}, QStringLiteral("PC1"), QStringLiteral("maier"), -1},
        {"no user name", {acc("Host=*\nName=maier")}, QStringLiteral("PC1"), QString(), -1},
        {"first match wins", {acc("Host=*\nName=x"), acc("Host=*\nName=maier"), acc("Name=maier")}, QStringLiteral("PC1"),
         QStringLiteral("maier"), 1},
        {"name must be a whole entry", {acc("Host=*\nName=maierhofer")}, QStringLiteral("PC1"), QStringLiteral("maier"), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MatchSsoAccount(c.accounts, c.computer, c.user), c.expected);
    }
}

// The lookup as the login runs it: on the administrator connection to the configuration's first
// database; the record names that database's section and carries the password the connection
// was opened with (the account's own row holds no password the session could use).
TEST(SSO, RecordOfTheMatchingAccount)
{
    kvtest::TempDir tmp;
    const QString path = kvtest::TestDatabase::fresh();
    {
        auto conn = kvtest::TestDatabase::connect(path);
        fb::Transaction tr(*conn);
        fb::Statement ins(tr, QStringLiteral(
            "insert into t_lms_account (nr, acc_name, acc_typ, acc_active, acc_profil, acc_werksfilter, "
            "acc_vertreterfilter, ass_persnr, notiz) values (:nr, :name, :typ, :active, 'P', :werk, :vf, 77, :notiz)"));
        struct Row { int nr; const char* name; int typ; int active; int werk; const char* vf; const char* notiz; };
        const Row rows[] = {
            {9001, "GRUPPE", 1, 1, 0, "", "Host=*\nName=schmidt"},          // group accounts never match
            {9002, "ALT", 0, 0, 0, "", "Host=*\nName=schmidt"},             // deactivated
            {9003, "SCHMIDT", 0, 1, 2, "10, 20", "Host=*\nName=schmidt\nAutoModul=10"},
        };
        for (const Row& r : rows) {
            ins.setParam(QStringLiteral("nr"), r.nr);
            ins.setParam(QStringLiteral("name"), QString::fromUtf8(r.name));
            ins.setParam(QStringLiteral("typ"), r.typ);
            ins.setParam(QStringLiteral("active"), r.active);
            ins.setParam(QStringLiteral("werk"), r.werk);
            ins.setParam(QStringLiteral("vf"), QString::fromUtf8(r.vf));
            ins.setParam(QStringLiteral("notiz"), QString::fromUtf8(r.notiz));
            ins.execute();
        }
        tr.commit();
    }
    // The first entry of the list is not the first section of the file.
    tmp.write(QStringLiteral("prog/Kordavent.cfg"),
              QStringLiteral("[Info]\nDatenbanken=Werk2,Haupt\n[Haupt]\nName=Haupt\nDataBaseName=/nirgends/haupt.fdb\n"
                             "[Werk2]\nName=Werk 2\nDataBaseName=%1\n")
                  .arg(path)
                  .toUtf8());
    AppPaths::setProgramFile(tmp.file(QStringLiteral("prog/kordavent")));
    WorkstationSettings udp;
    udp.listenPort = 0;
    udp.sendPort = 0;
    TShared_DM dm(udp);
    SetWorkstationUserName(QStringLiteral("Schmidt"));
    const TAccSSO acc = dm.SSOAccount(QStringLiteral("geheim"));
    SetWorkstationUserName(QStringLiteral("niemand"));
    const TAccSSO none = dm.SSOAccount(QStringLiteral("geheim"));
    SetWorkstationUserName({});
    AppPaths::setProgramFile({});

    ASSERT_TRUE(dm.Connected());
    EXPECT_EQ(dm.database().params().database, path);
    EXPECT_TRUE(acc.active);
    EXPECT_EQ(acc.userName, QStringLiteral("SCHMIDT"));
    EXPECT_EQ(acc.accountNr, 9003);
    EXPECT_EQ(acc.password, dm.database().params().password);
    EXPECT_FALSE(acc.password.isEmpty());
    EXPECT_EQ(acc.profile, QStringLiteral("P"));
    EXPECT_EQ(acc.vertreterFilter, QStringLiteral("10"));
    EXPECT_EQ(acc.vertreterFilterAll, (QStringList{QStringLiteral("10"), QStringLiteral("20")}));
    EXPECT_EQ(acc.werksFilter, 2);
    EXPECT_EQ(acc.persNr, 77);
    EXPECT_EQ(acc.startModule, QStringLiteral("10"));
    EXPECT_EQ(acc.database, QStringLiteral("Werk2"));

    // Without a match the record hands on neither the password nor a database.
    EXPECT_FALSE(none.active);
    EXPECT_TRUE(none.userName.isEmpty());
    EXPECT_TRUE(none.password.isEmpty());
    EXPECT_TRUE(none.database.isEmpty());
}
