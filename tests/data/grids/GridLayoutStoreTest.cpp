#include "platform/dataset/DatasetFixture.h"

#include "core/IniFile.h"
#include "data/grids/GridLayoutStore.h"
#include "data/grids/GridServices.h"
#include "platform/dbwidgets/GridLayoutDialog.h"
#include "platform/dbwidgets/WidgetServices.h"
#include "platform/dataset/Field.h"
#include "support/TempDir.h"

#include <QFile>

using namespace kv;

class GridLayoutStoreTest : public DatasetTest {
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        ini = std::make_unique<IniFile>(dir.file(QStringLiteral("Kordavent.ini")));
        InstallLayoutHooks(*conn, ini.get());
    }

    QByteArray iniBytes() const
    {
        QFile f(ini->path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    kvtest::TempDir dir;
    std::unique_ptr<IniFile> ini;
};

TEST_F(GridLayoutStoreTest, SectionIsNamedByTheFromClause)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name\nfrom t_kunden k\nwhere nr > 0 order by nr"));
    EXPECT_EQ(LayoutSectionName(q), QStringLiteral("\"from t_kunden k\""));
    TOBK_Query& j = query(QStringLiteral("select a.nr from t_kunden a\n  join t_artikel b on b.nr = a.nr"));
    EXPECT_EQ(LayoutSectionName(j), QStringLiteral("\"from t_kunden a\",\"join t_artikel b on b.nr = a.nr\""));
}

TEST_F(GridLayoutStoreTest, StoredLayoutIsAppliedOnOpenAndSavedOnClose)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name, ort from t_kunden"), QStringLiteral("t_kunden"));
    const QString section = LayoutSectionName(q);
    ini->writeString(section, QStringLiteral("FieldsVisible"), QStringLiteral("NAME=False"));
    ini->writeString(section, QStringLiteral("FieldsDisplayWidth"), QStringLiteral("ORT=140"));
    ini->writeString(section, QStringLiteral("FieldsIndex"), QStringLiteral("ORT,NR"));
    q.fieldsAlignment = {QStringLiteral("NR=L")};
    q.open();
    EXPECT_FALSE(q.fieldByName(QStringLiteral("name")).visible);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ort")).displayWidth, 140);
    EXPECT_EQ(q.fieldsIndex, (QStringList{QStringLiteral("ORT"), QStringLiteral("NR")}));
    EXPECT_EQ(q.fieldsAlignment, QStringList{QStringLiteral("NR=L")}); // no key: the current list stays

    q.fieldsVisible = {QStringLiteral("ORT=False")};
    q.close();
    EXPECT_EQ(ini->readString(section, QStringLiteral("FieldsVisible")), QStringLiteral("ORT=False"));
    EXPECT_EQ(ini->readString(section, QStringLiteral("FieldsAlignment")), QStringLiteral("NR=L"));
    EXPECT_EQ(ini->readString(section, QStringLiteral("OrderingItemNo")), QStringLiteral("1"));
}

TEST_F(GridLayoutStoreTest, OrderingItemOnlyWhenThatManyExist)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name from t_kunden"));
    ini->writeString(LayoutSectionName(q), QStringLiteral("OrderingItemNo"), QStringLiteral("2"));
    q.open();
    EXPECT_EQ(q.OrderingItemNo, 1);
    q.close();
    ini->writeString(LayoutSectionName(q), QStringLiteral("OrderingItemNo"), QStringLiteral("2"));
    q.setProperty("orderingItemCount", 2);
    q.open();
    EXPECT_EQ(q.OrderingItemNo, 2);
}

TEST_F(GridLayoutStoreTest, FixedLayoutNeverReadsOrWritesItsSection)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name from t_kunden"));
    ini->writeString(LayoutSectionName(q), QStringLiteral("FieldsVisible"), QStringLiteral("NAME=False"));
    const QByteArray before = iniBytes();
    q.FieldsVisualFix = true;
    q.fieldsVisible = {QStringLiteral("NR=False")};
    q.open();
    EXPECT_TRUE(q.fieldByName(QStringLiteral("name")).visible);
    EXPECT_EQ(q.fieldsVisible, QStringList{QStringLiteral("NR=False")});
    q.close();
    EXPECT_EQ(iniBytes(), before);

    // A query of its own that is not fixed writes, so the check above can fail.
    TOBK_Query& other = query(QStringLiteral("select nr from t_artikel"));
    other.open();
    other.close();
    EXPECT_NE(iniBytes(), before);
}

TEST_F(GridLayoutStoreTest, LayoutDialogLeavesOutColumnsTheDictionaryHides)
{
    InstallGridServices();
    TOBK_Query& q = query(QStringLiteral("select nr, name, name_gross from t_kunden"));
    q.open();
    QStringList offered;
    for (const TFieldProp& p : layoutRows(q)) offered << p.fieldName;
    EXPECT_EQ(offered, (QStringList{QStringLiteral("NR"), QStringLiteral("NAME")}));
    installWidgetServices({});
}
