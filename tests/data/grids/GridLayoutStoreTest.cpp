/*
 * Tests how a query's column layout (visibility, widths, column order, alignment and ordering
 * item) is loaded from an INI section when the query opens and written back when it closes, once
 * InstallLayoutHooks ties the connection to an IniFile. The GridLayoutStoreTest fixture gives each
 * test its own directory and INI; most tests open and close a query and then read the INI's keys
 * or its raw bytes. On Linux, FileAccesses counts kernel file events so the number of INI reads
 * and writes per open and per close can be checked. LookupLayoutTest drives the lookup selection
 * window through a dialog hook to check which column changes its store box lets through.
 */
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
#include <QFileInfo>
#include <QHeaderView>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

using namespace kv;

class GridLayoutStoreTest : public DatasetTest {
protected:
    void SetUp() override
    {
        DatasetTest::SetUp();
        // gtest builds a new fixture for each test, so each test gets its own directory and starts
        // without a stored layout.
        ini = std::make_unique<IniFile>(dir.file(QStringLiteral("Kordavent.ini")));
        // Receives the raw pointer, so it must come after the IniFile exists; the fixture keeps
        // that object alive for the whole test.
        InstallLayoutHooks(*conn, ini.get());
    }

    QByteArray iniBytes() const
    {
        QFile f(ini->path());
        // A missing file yields empty bytes, so before-and-after comparisons still work when
        // nothing was ever written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    kvtest::TempDir dir;
    std::unique_ptr<IniFile> ini;
};

TEST_F(GridLayoutStoreTest, SectionIsNamedByTheFromClause)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name\nfrom t_kunden k\nwhere nr > 0 order by nr"));
    // The section name is the from clause on its own: the line break, the where part and the order
    // part are cut off, and the rest is wrapped in double quotes.
    EXPECT_EQ(LayoutSectionName(q), QStringLiteral("\"from t_kunden k\""));
    TOBK_Query& j = query(QStringLiteral("select a.nr from t_kunden a\n  join t_artikel b on b.nr = a.nr"));
    // With a join, each clause line becomes its own quoted item with its indent trimmed, and the
    // items are joined by a comma.
    EXPECT_EQ(LayoutSectionName(j), QStringLiteral("\"from t_kunden a\",\"join t_artikel b on b.nr = a.nr\""));
}

TEST_F(GridLayoutStoreTest, StoredLayoutIsAppliedOnOpenAndSavedOnClose)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name, ort from t_kunden"), QStringLiteral("t_kunden"));
    const QString section = LayoutSectionName(q);
    // Visibility and width are stored as NAME=value pairs and the column order as a plain comma
    // list; keys use upper-case field names while fieldByName below is given lower case.
    ini->writeString(section, QStringLiteral("FieldsVisible"), QStringLiteral("NAME=False"));
    ini->writeString(section, QStringLiteral("FieldsDisplayWidth"), QStringLiteral("ORT=140"));
    ini->writeString(section, QStringLiteral("FieldsIndex"), QStringLiteral("ORT,NR"));
    // Set before open while the section has no FieldsAlignment key, to show that a missing key
    // keeps the list the query already has.
    q.fieldsAlignment = {QStringLiteral("NR=L")};
    q.open();
    EXPECT_FALSE(q.fieldByName(QStringLiteral("name")).visible);
    EXPECT_EQ(q.fieldByName(QStringLiteral("ort")).displayWidth, 140);
    EXPECT_EQ(q.fieldsIndex, (QStringList{QStringLiteral("ORT"), QStringLiteral("NR")}));
    EXPECT_EQ(q.fieldsAlignment, QStringList{QStringLiteral("NR=L")}); // no key: the current list stays

    // Changed while the query is open, so close must save the current list and not the one read at
    // open.
    q.fieldsVisible = {QStringLiteral("ORT=False")};
    q.close();
    EXPECT_EQ(ini->readString(section, QStringLiteral("FieldsVisible")), QStringLiteral("ORT=False"));
    EXPECT_EQ(ini->readString(section, QStringLiteral("FieldsAlignment")), QStringLiteral("NR=L"));
    // Close stores OrderingItemNo even though the test never set it, here as 1.
    EXPECT_EQ(ini->readString(section, QStringLiteral("OrderingItemNo")), QStringLiteral("1"));
}

TEST_F(GridLayoutStoreTest, OrderingItemOnlyWhenThatManyExist)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name from t_kunden"));
    // 2 is stored, but the query has only one ordering item, so open keeps 1.
    ini->writeString(LayoutSectionName(q), QStringLiteral("OrderingItemNo"), QStringLiteral("2"));
    q.open();
    EXPECT_EQ(q.OrderingItemNo, 1);
    q.close();
    // Written again because the close above saved 1 into the same key.
    ini->writeString(LayoutSectionName(q), QStringLiteral("OrderingItemNo"), QStringLiteral("2"));
    // With two ordering items the stored 2 is in range, and open takes it.
    q.setProperty("orderingItemCount", 2);
    q.open();
    EXPECT_EQ(q.OrderingItemNo, 2);
}

TEST_F(GridLayoutStoreTest, FixedLayoutNeverReadsOrWritesItsSection)
{
    TOBK_Query& q = query(QStringLiteral("select nr, name from t_kunden"));
    ini->writeString(LayoutSectionName(q), QStringLiteral("FieldsVisible"), QStringLiteral("NAME=False"));
    // Compared as raw bytes, so any change the open or the close makes to the file's content is
    // caught.
    const QByteArray before = iniBytes();
    // Set before open, so neither the load at open nor the save at close may touch the section.
    q.FieldsVisualFix = true;
    q.fieldsVisible = {QStringLiteral("NR=False")};
    q.open();
    // The stored NAME=False is not applied, and the list set before open survives it.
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

#ifdef Q_OS_LINUX
// How often a file was opened (reads) and replaced by a rename or written (writes), as the
// kernel saw it; the INI is written through a temporary file, so its writes open no file.
class FileAccesses {
public:
    // Watches the containing directory, not the file: a file replaced by a rename would lose a
    // watch set on the file itself. Directory events carry the entry's name, which take() compares
    // with m_name.
    explicit FileAccesses(const QString& path)
        : m_name(QFileInfo(path).fileName().toUtf8()),
          m_fd(inotify_init1(IN_NONBLOCK))
    {
        // IN_OPEN counts any open of the file as a read, IN_MOVED_TO a temporary file renamed over
        // it, and IN_CLOSE_WRITE a file written in place.
        inotify_add_watch(m_fd, QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          IN_OPEN | IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~FileAccesses() { ::close(m_fd); }
    // False when inotify_init1 failed; the test asserts this before it counts anything.
    bool valid() const { return m_fd >= 0; }

    struct Counts {
        int reads = 0;
        int writes = 0;
    };
    // The accesses since the last call.
    Counts take()
    {
        Counts c;
        // Aligned for inotify_event, so the casts below read properly aligned headers.
        alignas(inotify_event) char buffer[8192];
        for (;;) {
            // With IN_NONBLOCK an empty queue makes read fail, so n <= 0 ends the drain.
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t i = 0; i < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + i);
                // Each event is a header followed by len bytes of padded name, so the next event
                // starts sizeof(inotify_event) + len bytes further on.
                i += ssize_t(sizeof(inotify_event) + e->len);
                // Events with no name concern the directory itself. Events for other entries, such
                // as the temporary file, are skipped; e->name is null-terminated, so the
                // comparison stops at the name.
                if (e->len == 0 || m_name != e->name) continue;
                if (e->mask & IN_OPEN) ++c.reads;
                // One event can carry several bits, so the two checks are independent rather than
                // chained with else.
                if (e->mask & (IN_MOVED_TO | IN_CLOSE_WRITE)) ++c.writes;
            }
        }
        return c;
    }

private:
    QByteArray m_name;
    int m_fd;
};
#endif

// Opening reads the INI once, closing reads it once and writes it once, or leaves it alone
// when the layout is as stored.
TEST_F(GridLayoutStoreTest, OneReadPerOpenAndAtMostOneWritePerClose)
{
#ifndef Q_OS_LINUX
    GTEST_SKIP() << "file accesses are counted with inotify";
#else
    struct Case {
        const char* name;
        bool storedBefore;    // the section was saved by an earlier close
        bool changeBeforeClose; // a column is hidden while the query is open
        bool fixed;
        // Expected opens of the INI during open, and expected opens and replacements during close.
        int openReads, closeReads, closeWrites;
    };
    // The fixed case expects no access at all, even though a column is hidden before close.
    const Case cases[] = {
        {"new section", false, false, false, 1, 1, 1},
        {"stored, unchanged", true, false, false, 1, 1, 0},
        {"stored, column hidden", true, true, false, 1, 1, 1},
        {"fixed layout", true, true, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a file holding only an unrelated section, so in the first case the
        // query's section really is new.
        QFile::remove(ini->path());
        ini->writeString(QStringLiteral("Andere"), QStringLiteral("Schluessel"), QStringLiteral("1"));
        TOBK_Query& q = query(QStringLiteral("select nr, name, ort from t_kunden"), QStringLiteral("t_kunden"));
        // This earlier open and close happen before the watcher exists, so their accesses are not
        // counted.
        if (c.storedBefore) {
            q.open();
            q.close();
        }
        q.FieldsVisualFix = c.fixed;
        // Created after the setup accesses and after FieldsVisualFix is set, so only the open and
        // close below are counted.
        FileAccesses files(ini->path());
        ASSERT_TRUE(files.valid());
        q.open();
        // take() drains the events so far, which keeps the open's counts apart from the close's.
        const FileAccesses::Counts open = files.take();
        if (c.changeBeforeClose) q.fieldsVisible = {QStringLiteral("ORT=False")};
        q.close();
        const FileAccesses::Counts close = files.take();
        EXPECT_EQ(open.reads, c.openReads);
        // Open never writes, in any of the cases.
        EXPECT_EQ(open.writes, 0);
        EXPECT_EQ(close.reads, c.closeReads);
        EXPECT_EQ(close.writes, c.closeWrites);
        if (!c.fixed) {
            // Without the hidden column the key reads back empty, both for a new section and for
            // an unchanged stored one.
            EXPECT_EQ(ini->readString(LayoutSectionName(q), QStringLiteral("FieldsVisible")),
                      c.changeBeforeClose ? QStringLiteral("ORT=False") : QString());
        }
    }
#endif
}

// A close writes exactly what five single writes of the keys wrote, whatever the file held.
TEST_F(GridLayoutStoreTest, SavedFileIsTheSameAsWithSingleWrites)
{
    // The section the query below saves into, as LayoutSectionName builds it.
    const QString section = QStringLiteral("\"from t_kunden\"");
    struct Case {
        const char* name;
        QByteArray before; // empty: no file
    };
    // Each case gives the save file contents on which a merge could differ from five single
    // writes: keys in another case and order, a duplicate key, a foreign key, a comment, a byte
    // order mark and CRLF line ends.
    const Case cases[] = {
        {"no file", {}},
        {"other sections only", "; Kopf\n[Andere]\nx=1\n[Noch eine]\ny=2"},
        {"section with other keys, other order, lower case, a comment and a duplicate",
         "[Andere]\nx=1\n\n[\"from t_kunden\"]\norderingitemno=3\n; Notiz\nFremd=ja\n"
         "fieldsvisible=NR=False\nFieldsVisible=NAME=False\n\n[Danach]\nz=3\n"},
        {"Windows file with byte order mark", "\xEF\xBB\xBF[\"from t_kunden\"]\r\nFieldsIndex=NAME,NR\r\n[B]\r\nk=v\r\n"},
    };
    auto fileBytes = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second file that gets the same starting bytes and then the five writes one by one.
        const QString single = dir.file(QStringLiteral("single.ini"));
        for (const QString& p : {ini->path(), single}) {
            QFile::remove(p);
            // Only a non-empty case writes a file, so in the "no file" case both paths stay
            // absent.
            if (!c.before.isEmpty()) dir.write(QFileInfo(p).fileName(), c.before);
        }
        TOBK_Query& q = query(QStringLiteral("select nr, name, ort from t_kunden"), QStringLiteral("t_kunden"));
        q.FieldsVisualFix = true; // opened without the stored layout: the lists below are what is saved
        q.open();
        // Cleared after open so that the close below saves.
        q.FieldsVisualFix = false;
        q.fieldsAlignment = {QStringLiteral("NR=R")};
        q.fieldsDisplayWidth = {QStringLiteral("NAME=200"), QStringLiteral("ORT=140")};
        q.fieldsIndex = {QStringLiteral("ORT"), QStringLiteral("NR"), QStringLiteral("NAME")};
        q.fieldsVisible = {QStringLiteral("NR=False")};
        // Saved as 2, like the single integer write below; what is compared is the two files' raw
        // bytes.
        q.OrderingItemNo = 2;
        q.close();

        IniFile old(single);
        old.writeString(section, QStringLiteral("FieldsAlignment"), QStringLiteral("NR=R"));
        old.writeString(section, QStringLiteral("FieldsDisplayWidth"), QStringLiteral("NAME=200,ORT=140"));
        old.writeString(section, QStringLiteral("FieldsIndex"), QStringLiteral("ORT,NR,NAME"));
        old.writeString(section, QStringLiteral("FieldsVisible"), QStringLiteral("NR=False"));
        old.writeInteger(section, QStringLiteral("OrderingItemNo"), 2);
        EXPECT_EQ(fileBytes(ini->path()), fileBytes(single));
    }
}

// Lists with blanks, commas, quotes and empty items come back as they were saved. (A text
// that starts and ends with a quote loses that pair when read, as with the profile functions.)
TEST_F(GridLayoutStoreTest, LayoutRoundTrip)
{
    // The second list holds a comma inside an item, an empty item and quotes that are not at both
    // ends; the third list is empty.
    const QList<QStringList> lists = {
        {QStringLiteral("NR=R"), QStringLiteral("NAME=L")},
        {QStringLiteral("NR=R"), QStringLiteral("NAME=Name, Vorname"), QString(), QStringLiteral("ORT=\"Ort\" neu")},
        {},
    };
    for (const QStringList& l : lists) {
        SCOPED_TRACE(l.join(u'|').toStdString());
        TOBK_Query& first = query(QStringLiteral("select nr, name, ort from t_kunden"), QStringLiteral("t_kunden"));
        first.open();
        // Set while the query is open so that close saves them; the same list goes into two keys
        // of different meaning.
        first.fieldsAlignment = l;
        first.fieldsIndex = l;
        first.close();
        TOBK_Query& second = query(QStringLiteral("select nr, name, ort from t_kunden"), QStringLiteral("t_kunden"));
        // A value that differs from every list, so equality below proves it came from the file;
        // for the empty list this shows that a stored empty value replaces the current list,
        // unlike a missing key.
        second.fieldsAlignment = {QStringLiteral("vorher")};
        second.open();
        EXPECT_EQ(second.fieldsAlignment, l);
        EXPECT_EQ(second.fieldsIndex, l);
        second.close();
    }
}

// The INI is read afresh on every open: a change another program made meanwhile wins, also
// when it keeps the file's size and comes at once.
TEST_F(GridLayoutStoreTest, ChangeByAnotherProgramBetweenOpensWins)
{
    struct Case {
        const char* name;
        const char* width;
    };
    // The same-length case matters because a change check based on file size alone would miss it.
    const Case cases[] = {{"same length", "ORT=222"}, {"longer", "ORT=1234"}, {"shorter", "ORT=9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TOBK_Query& q = query(QStringLiteral("select nr, name, ort from t_kunden"), QStringLiteral("t_kunden"));
        // After this close the file holds ORT=111 in every round: in the first because nothing is
        // stored yet, and later because the previous round ended by storing 111.
        q.fieldsDisplayWidth = {QStringLiteral("ORT=111")};
        q.open();
        q.close();
        QFile f(ini->path());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray text = f.readAll();
        f.close();
        ASSERT_TRUE(text.contains("FieldsDisplayWidth=ORT=111"));
        text.replace("FieldsDisplayWidth=ORT=111", QByteArray("FieldsDisplayWidth=") + c.width);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate)); // in place, as an editor saves
        f.write(text);
        f.close();
        // Reset, so the value seen after open can only come from the edited file.
        q.fieldsDisplayWidth = {QStringLiteral("ORT=111")};
        q.open();
        EXPECT_EQ(q.fieldsDisplayWidth, QStringList{QString::fromLatin1(c.width)});
        // The width is the number after ORT=; for example "ORT=1234".mid(4) is "1234", so 1234.
        EXPECT_EQ(q.fieldByName(QStringLiteral("ort")).displayWidth, QByteArray(c.width).mid(4).toInt());
        q.close();
        // The next round starts from the stored 111 again.
        q.fieldsDisplayWidth = {QStringLiteral("ORT=111")};
        // Opened without loading the edited value and closed with the flag cleared, so the close
        // writes 111 over the edited value.
        q.FieldsVisualFix = true;
        q.open();
        q.FieldsVisualFix = false;
        q.close();
    }
}

TEST_F(GridLayoutStoreTest, LayoutDialogLeavesOutColumnsTheDictionaryHides)
{
    InstallGridServices();
    TOBK_Query& q = query(QStringLiteral("select nr, name, name_gross from t_kunden"));
    q.open();
    QStringList offered;
    // layoutRows gives the rows the layout dialog offers; with the grid services installed,
    // NAME_GROSS is expected to be left out.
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
        // The owner's query has its order part cut from the section name, which gives the same
        // "from t_kunden" section that stored() reads.
        owner = &query(QStringLiteral("select nr, name, grosshdlrnr from t_kunden order by nr"), QStringLiteral("t_kunden"));
        TOBK_LookupField def;
        def.FieldName = QStringLiteral("GROSSHDLRNR");
        def.PreparedQueryNr = 1;
        // StoreChanged decides whether the window shows the store box and lets header sections
        // move; the last test turns it off.
        def.StoreChanged = true;
        owner->LookupFields << def;
    }
    // Finds the definition added in SetUp by its field name in lower case; the pointer is
    // dereferenced without a check, so SetUp must have added it.
    TOBK_LookupField& definition() { return *owner->lookupFor(QStringLiteral("grosshdlrnr")); }
    QString stored(const char* key)
    {
        return ini->readString(QStringLiteral("\"from t_kunden\""), QLatin1String(key), QStringLiteral("<none>"));
    }
    // Runs the selection; `user` acts on the open window, which is then closed without a choice.
    void runLookup(const std::function<void(TLookUpForm1&)>& user)
    {
        // Replaces the dialog's exec: the user's actions run on the open window, and then reject
        // closes it without a choice.
        onExec = [&user](QDialog& d) -> int {
            auto& f = dynamic_cast<TLookUpForm1&>(d);
            user(f);
            f.reject();
            return d.result();
        };
        // Rejected, so no value is chosen. user is captured by reference, which holds only because
        // onExec is cleared before this function returns.
        EXPECT_FALSE(RunLookupSelection(definition(), *owner, false, {}).has_value());
        onExec = nullptr;
    }
    static int column(TLookUpForm1& f, const char* field)
    {
        // The model column of a field, which differs from its visual position once a header
        // section has been moved.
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
        // The columns are taken from the model, so the resize and the move hit NAME and ORT
        // wherever they are shown.
        header->resizeSection(column(f, "NAME"), 211);
        header->moveSection(header->visualIndex(column(f, "ORT")), 0);
    });
    EXPECT_TRUE(stored("FieldsDisplayWidth").contains(QStringLiteral("NAME=211")));
    // ORT moved to the front, followed by the other columns in their previous order: NR, NAME and
    // more.
    EXPECT_TRUE(stored("FieldsIndex").startsWith(QStringLiteral("ORT,NR,NAME,"))) << stored("FieldsIndex").toStdString();

    // The next time the stored layout is the window's; this time the box is cleared.
    runLookup([](TLookUpForm1& f) {
        // The stored layout is applied to the model itself, so ORT is now model column 0.
        EXPECT_EQ(column(f, "ORT"), 0);
        EXPECT_EQ(f.grid()->columnWidth(column(f, "NAME")), 211);
        // Cleared before the changes, so this run's resize to 90 and its move are dropped at
        // close.
        f.storeChangedBox()->setChecked(false);
        f.grid()->horizontalHeader()->resizeSection(column(f, "NAME"), 90);
        f.grid()->horizontalHeader()->moveSection(0, 3);
    });
    // Still the values from the first run.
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
    // Set before the run, so the window is built without the store box and with fixed header
    // sections.
    definition().StoreChanged = false;
    runLookup([](TLookUpForm1& f) {
        EXPECT_FALSE(f.storeChangedBox()->isVisibleTo(&f));
        EXPECT_FALSE(f.grid()->horizontalHeader()->sectionsMovable());
        QHeaderView* header = f.grid()->horizontalHeader();
        header->resizeSection(column(f, "NAME"), 211);
        // moveSection still runs on the header, but no reordering is expected to be stored.
        header->moveSection(header->visualIndex(column(f, "ORT")), 0);
    });
    EXPECT_FALSE(stored("FieldsDisplayWidth").contains(QStringLiteral("NAME=211")));
    EXPECT_FALSE(stored("FieldsIndex").startsWith(QStringLiteral("ORT")));
}
