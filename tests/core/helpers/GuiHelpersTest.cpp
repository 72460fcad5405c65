/*
 * Tests for the GUI helpers: calls deferred to the event loop, the wait cursor, centring a dialog
 * on its owner, and the progress window built by TSplash. The DelayedCall tests drain the queue
 * with RunQueuedCalls. Its zero-interval quit timer is queued behind the pending calls, so when it
 * returns those calls have run and later ones have not. The termination test sets the terminating
 * flag and then clears it itself, so the tests after it see a normal program state.
 */
#include "core/helpers/GuiHelpers.h"

#include "core/helpers/Alerts.h"
#include "core/helpers/Splash.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Runs the event loop until every call queued so far (and the quit behind them) ran.
void RunQueuedCalls()
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(DelayedCall, RunsAfterTheCurrentEventInOrder)
{
    QStringList calls;
    DelayedCall(0, [&] { calls << QStringLiteral("erster"); });
    DelayedCall(0, [&] { calls << QStringLiteral("zweiter"); });
    calls << QStringLiteral("jetzt");
    // DelayedCall never runs its function at once, even with a zero interval, so only the direct
    // append is there yet.
    EXPECT_EQ(calls, QStringList{QStringLiteral("jetzt")});
    RunQueuedCalls();
    // Calls with equal intervals run in the order they were queued.
    EXPECT_EQ(calls, (QStringList{QStringLiteral("jetzt"), QStringLiteral("erster"), QStringLiteral("zweiter")}));
    RunQueuedCalls();
    // A second drain adds nothing, so each queued function runs a single time.
    EXPECT_EQ(calls.size(), 3); // once only
}

TEST(DelayedCall, ShorterIntervalRunsFirst)
{
    QStringList calls;
    QEventLoop loop;
    // This call is queued first but has the longer interval. Its quit ends the loop, so the test
    // needs no fixed wait.
    DelayedCall(5, [&] { calls << QStringLiteral("später"); loop.quit(); });
    DelayedCall(0, [&] { calls << QStringLiteral("sofort"); });
    loop.exec();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("sofort"), QStringLiteral("später")}));
}

TEST(DelayedCall, NotCalledWhenTheWindowIsGone)
{
    bool called = false;
    auto* window = new QWidget;
    // This overload ties the call to the widget, and deleting the widget before the loop runs
    // drops the call.
    DelayedCall(0, window, [&] { called = true; });
    delete window;
    RunQueuedCalls();
    EXPECT_FALSE(called);
}

TEST(DelayedCall, NotCalledWhenTheProgramEnds)
{
    bool called = false;
    // A call queued just before the program is asked to end.
    QTimer::singleShot(0, qApp, [&] {
        DelayedCall(0, [&] { called = true; });
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_TRUE(ApplicationTerminating());
    RunQueuedCalls();
    // Once termination is flagged, a call queued before it is dropped even though the loop runs
    // again.
    EXPECT_FALSE(called);
    // The flag stays set until it is cleared here, and the next part shows that queued calls run
    // again afterwards.
    SetApplicationTerminating(false);

    DelayedCall(0, [&] { called = true; });
    RunQueuedCalls();
    EXPECT_TRUE(called);
}

TEST(Hourglass, ScopeSetsAndRestoresTheCursor)
{
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    {
        HourglassScope outer;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            HourglassScope inner;
        }
        // Ending the inner scope leaves the outer wait cursor in place.
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    Hourglass(true);
    Hourglass(true);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // Two Hourglass(true) calls are undone by a single Hourglass(false), so these calls do not
    // nest the way the scopes do. A further false with no cursor set does nothing.
    Hourglass(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    Hourglass(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(CenterForm, OnTheOwnerWindow)
{
    QWidget owner;
    owner.setGeometry(100, 80, 800, 600);
    owner.show();
    QWidget dialog(&owner, Qt::Dialog);
    dialog.resize(200, 100);
    // The dialog is moved so that its frame centre equals the owner's frame centre. The owner's
    // 800x600 frame starts at (100,80).
    CenterForm(&dialog);
    EXPECT_EQ(dialog.frameGeometry().center(), owner.frameGeometry().center());
}

TEST(ProgressWindow, QtWindowShowsTextBarAndClosesWithItsLastReference)
{
    QWidget owner;
    owner.setGeometry(0, 0, 1000, 700);
    QPointer<TSplashForm> form;
    {
        QPixmap picture(64, 48);
        picture.fill(Qt::red);
        // The last argument false keeps the progress bar. The 64x48 picture is shown at 32x24
        // inside a 324x70 window.
        auto splash = std::make_shared<TSplash>(&owner, QStringLiteral("Errechne Feiertage für 2027 ..."), picture,
                                                false);
        form = splash->form();
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->size(), QSize(324, 70));
        EXPECT_EQ(form->textLabel()->text(), u"Errechne Feiertage für 2027 ...");
        EXPECT_EQ(form->pictureBox()->pixmap().size(), QSize(32, 24));
        EXPECT_EQ(form->progressBar()->height(), 6);
        EXPECT_FALSE(form->progressBar()->isHidden());
        splash->SetMax(12);
        splash->SetPosText(6, QStringLiteral("Juni"));
        EXPECT_EQ(splash->Position(), 6);
        EXPECT_EQ(splash->Text(), u"Juni");
        splash->SetPosition(99);
        // SetPosition clamps to the maximum set by SetMax, so 99 with a maximum of 12 reads back
        // as 12.
        EXPECT_EQ(splash->Position(), 12);
        // The window stays open while any shared_ptr to the splash exists, including one held
        // through the ISplash interface.
        std::shared_ptr<ISplash> second = splash;
        splash.reset();
        EXPECT_TRUE(form); // still referenced
    }
    // Dropping the last reference at the end of the block deletes the form, so the QPointer
    // becomes null.
    EXPECT_FALSE(form);

    // The last argument true hides the bar. A null owner and an empty picture are accepted.
    auto quiet = std::make_shared<TSplash>(nullptr, QStringLiteral("ohne Balken"), QPixmap(), true);
    EXPECT_TRUE(quiet->form()->progressBar()->isHidden());
}

TEST(ProgressWindow, OwnerClosingFirstLeavesTheReferenceHarmless)
{
    auto* owner = new QWidget;
    auto splash = std::make_shared<TSplash>(owner, QStringLiteral("x"), QPixmap(), false);
    // Deleting the owner takes the form with it. After that the splash reports empty text and
    // ignores updates.
    delete owner;
    EXPECT_EQ(splash->Text(), QString());
    splash->SetPosText(1, QStringLiteral("y")); // must not crash
}

} // namespace
