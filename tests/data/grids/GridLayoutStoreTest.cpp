#include "platform/dataset/DatasetFixture.h"
#include "platform/dbwidgets/WidgetFixture.h"

#include "core/IniFile.h"
#include "data/grids/GridLayoutStore.h"
#include "data/grids/GridServices.h"
#include "platform/dbwidgets/GridLayoutDialog.h"
#include "platform/dbwidgets/Lookup.h"
#include "platform/dbwidgets/TOBK_Grid.h"
#include "platform/dataset/DatasetModel.h"
#include "platform/dbwidgets/WidgetServices.h"
#include "platform/dataset/Field.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QFile>
#include <QHeaderView>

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

// The selection window's "Anz. indiv.": checked, the columns as the user left them are the
// user's layout of that lookup the next time; unchecked, that time's changes are not stored.
class LookupLayoutTest : public WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        ini = std::make_unique<IniFile>(dir.file(QStringLiteral("Kordavent.ini")));
        InstallLayoutHooks(*conn, ini.get());
        owner = &query(QStringLiteral("select nr, name, grosshdlrnr from t_kunden order by nr"), QStringLiteral("t_kunden"));
        TOBK_LookupField def;
        def.FieldName = QStringLiteral("GROSSHDLRNR");
        def.PreparedQueryNr = 1;
        def.StoreChanged = true;
        owner->LookupFields << def;
    }
    TOBK_LookupField& definition() { return *owner->lookupFor(QStringLiteral("grosshdlrnr")); }
    QString stored(const char* key)
    {
        return ini->readString(QStringLiteral("\"from t_kunden\""), QLatin1String(key), QStringLiteral("<none>"));
    }
    // Runs the selection; `user` acts on the open window, which is then closed without a choice.
    void runLookup(const std::function<void(TLookUpForm1&)>& user)
    {
        onExec = [&user](QDialog& d) -> int {
            auto& f = dynamic_cast<TLookUpForm1&>(d);
            user(f);
            f.reject();
            return d.result();
        };
        EXPECT_FALSE(RunLookupSelection(definition(), *owner, false, {}).has_value());
        onExec = nullptr;
    }
    static int column(TLookUpForm1& f, const char* field)
    {
        return f.grid()->datasetModel()->columnOfField(QLatin1String(field));
    }

    kvtest::TempDir dir;
    std::unique_ptr<IniFile> ini;
    TOBK_Query* owner = nullptr;
};

TEST_F(LookupLayoutTest, CheckedTheUsersColumnsComeBackUncheckedNothingIsStored)
{
    runLookup([](TLookUpForm1& f) {
        EXPECT_TRUE(f.storeChangedBox()->isVisibleTo(&f));
        EXPECT_TRUE(f.storeChangedBox()->isChecked());
        QHeaderView* header = f.grid()->horizontalHeader();
        EXPECT_TRUE(header->sectionsMovable());
        header->resizeSection(column(f, "NAME"), 211);
        header->moveSection(header->visualIndex(column(f, "ORT")), 0);
    });
    EXPECT_TRUE(stored("FieldsDisplayWidth").contains(QStringLiteral("NAME=211")));
    EXPECT_TRUE(stored("FieldsIndex").startsWith(QStringLiteral("ORT,NR,NAME,"))) << stored("FieldsIndex").toStdString();

    // The next time the stored layout is the window's; this time the box is cleared.
    runLookup([](TLookUpForm1& f) {
        EXPECT_EQ(column(f, "ORT"), 0);
        EXPECT_EQ(f.grid()->columnWidth(column(f, "NAME")), 211);
        f.storeChangedBox()->setChecked(false);
        f.grid()->horizontalHeader()->resizeSection(column(f, "NAME"), 90);
        f.grid()->horizontalHeader()->moveSection(0, 3);
    });
    EXPECT_TRUE(stored("FieldsDisplayWidth").contains(QStringLiteral("NAME=211")));
    EXPECT_TRUE(stored("FieldsIndex").startsWith(QStringLiteral("ORT,NR,NAME,")));
    runLookup([](TLookUpForm1& f) {
        EXPECT_EQ(column(f, "ORT"), 0);
        EXPECT_EQ(f.grid()->columnWidth(column(f, "NAME")), 211);
    });
    EXPECT_FALSE(owner->FieldsVisualFix); // the refusal to store was for that one time only
}

TEST_F(LookupLayoutTest, WithoutStoreChangedTheBoxIsHiddenAndMovedColumnsAreNotKept)
{
    definition().StoreChanged = false;
    runLookup([](TLookUpForm1& f) {
        EXPECT_FALSE(f.storeChangedBox()->isVisibleTo(&f));
        EXPECT_FALSE(f.grid()->horizontalHeader()->sectionsMovable());
        QHeaderView* header = f.grid()->horizontalHeader();
        header->resizeSection(column(f, "NAME"), 211);
        header->moveSection(header->visualIndex(column(f, "ORT")), 0);
    });
    EXPECT_FALSE(stored("FieldsDisplayWidth").contains(QStringLiteral("NAME=211")));
    EXPECT_FALSE(stored("FieldsIndex").startsWith(QStringLiteral("ORT")));
}
