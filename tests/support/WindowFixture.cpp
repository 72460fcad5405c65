/*
 * Builds the test bed for business windows. Each test gets its own copy of a database that already
 * holds the demo company, plus a connection that applies the column dictionary to fields. A
 * WindowHost's MDI area and tool panel stand in for the main window. SetUp connects the database,
 * host, child host and module manager in that order, and TearDown removes them in reverse after
 * deleting any windows a test left open. The helpers drive the module manager and read back the
 * active MDI child.
 */
#include "support/WindowFixture.h"

#include "app/dbtool/DemoData.h"
#include "data/ColumnDictionary.h"
#include "data/SharedDM.h"
#include "platform/dataset/Connection.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "shell/modules/Subsystem.h"
#include "support/TestDatabase.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace kvtest {

namespace {
// The demo company, loaded once per test process; each test gets a copy.
QString demoCompany()
{
    // A function-local static, so the demo load runs once per process; later calls copy the loaded
    // file instead of reloading the template.
    static const QString base = [] {
        const QString path = TestDatabase::copyOf(TestDatabase::templatePath());
        auto c = TestDatabase::connect(path);
        kv::dbtool::loadDemo(*c, TestDatabase::schemaDir());
        return path;
    }();
    return base;
}
} // namespace

WindowHost::WindowHost()
{
    auto* lay = new QVBoxLayout(&main);
    toolHost = new QWidget(&main);
    new QHBoxLayout(toolHost);
    mdi = new QMdiArea(&main);
    lay->addWidget(toolHost);
    lay->addWidget(mdi, 1);
    main.resize(1000, 700);
}

void WindowHost::AddPolicy(const QString& id, const QString& caption, int tag, bool granted)
{
    // Appends a new policy each time, so adding the same id twice gives two entries.
    auto& p = rights.Policies.Add();
    p.ID = id;
    p.Caption = caption;
    p.Tag = tag;
    p.Granted = granted;
}

QPixmap WindowHost::ModulePicture(int)
{
    QPixmap p(48, 48);
    p.fill(Qt::darkCyan);
    return p;
}

void WindowHost::RebindToolbars()
{
    // With no active window, or one that is not a TMdiChildForm, own stays null and every panel
    // hides.
    QMdiSubWindow* sub = mdi->activeSubWindow();
    auto* child = sub ? qobject_cast<kv::TMdiChildForm*>(sub->widget()) : nullptr;
    QWidget* own = child ? child->ToolPanel() : nullptr;
    // Direct children only: each is one window's tool panel, and widgets inside a panel keep their
    // own visibility.
    for (QWidget* w : toolHost->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        w->setVisible(w == own);
}

void WindowHost::CountUsage(int type, int number, const QString& className)
{
    calls << QStringLiteral("usage %1 %2 %3").arg(type).arg(number).arg(className);
}

void WindowFixture::SetUp()
{
    kv::RegisterSubsystems(); // as the program does at start
    path = TestDatabase::copyOf(demoCompany());
    db = TestDatabase::connect(path);
    connection = std::make_unique<kv::TOBK_Connection>(*db);
    // Labels, formats and check boxes from the column dictionary, as on the program's shared
    // connection: windows and their pictures show what users see.
    connection->fieldDictionary = [](kv::Field& f) { kv::TShared_DM::applyDictionary(f); };
    {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx, QStringLiteral("select name from t_auswahl where id=3 and wert=1 order by nr"));
        QString location = c.next() ? c.asString(0).trimmed() : QString();
        // Drops the "Werk " prefix, so "Werk 2" becomes "2"; with no matching row the location
        // stays empty.
        if (location.startsWith(QLatin1String("Werk "), Qt::CaseInsensitive))
            location = location.mid(5).trimmed();
        kv::ColumnDictionary::instance().setMainPlantLocation(location);
    }
    host = std::make_unique<WindowHost>();
    host->connection = connection.get();
    // The host must already hold the connection here, since child windows reach it through the
    // host.
    kv::TMdiChildForm::SetHost(host.get());
    modules = std::make_unique<kv::TModuleManager>(*host);
    host->main.show();
}

void WindowFixture::TearDown()
{
    // Whatever a test left open goes without questions; closed ones finish their deletion.
    for (QMdiSubWindow* sub : host->mdi->subWindowList())
        delete sub;
    // Flushes deferred deletions of already closed windows before the module manager and host they
    // use go away.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    modules.reset();
    kv::TMdiChildForm::SetHost(nullptr);
    host.reset();
    connection.reset();
    db.reset();
    // The dictionary is a singleton that outlives the test, so the location is reset for the next
    // one.
    kv::ColumnDictionary::instance().setMainPlantLocation(QString());
}

void WindowFixture::grant(int number, const QString& caption)
{
    // For example, grant(9000, …) adds right T9000 with tag 9000.
    host->AddPolicy(QStringLiteral("T%1").arg(number), caption, number);
}

kv::TMdiChildForm* WindowFixture::active() const
{
    QMdiSubWindow* sub = host->mdi->activeSubWindow();
    return sub ? qobject_cast<kv::TMdiChildForm*>(sub->widget()) : nullptr;
}

kv::TMdiChildForm* WindowFixture::open(int module)
{
    modules->OpenModule(module);
    return active();
}

kv::TMdiChildForm* WindowFixture::openLink(const QString& link)
{
    return modules->OpenDeepLink(link);
}

kv::TMdiChildForm* WindowFixture::show(int kind, const QString& key)
{
    modules->Zeige_Fenster(kind, key);
    return active();
}

bool WindowFixture::closeActive()
{
    QMdiSubWindow* sub = host->mdi->activeSubWindow();
    if (!sub)
        return false;
    QPointer<QMdiSubWindow> guard = sub;
    sub->close(); // the close question is asked inside; an accepted close hides the window at once
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The guard is null when the flush deleted the window; a refused close leaves it visible,
    // which gives false.
    return guard.isNull() || !guard->isVisible();
}

} // namespace kvtest
