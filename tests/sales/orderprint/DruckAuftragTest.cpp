// Printing an order's documents: which reports run, which flags and dates the order gets, and
// what happens when the report centre is missing, fails half-way or the order row is held.
#include "sales/orderprint/DruckAuftrag.h"
#include "data/services/ModuleServices.h"
#include "data/services/ServiceRegistry.h"
#include "platform/dataset/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/orderprint/DruckAuftragData.h"
#include "support/Builders.h"
#include "support/ScriptedPrompts.h"
#include "support/Statements.h"
#include "support/TestDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace kv::sales::orderprint;
using D = OrderDocument;

namespace {

// Reports asked for, as the report centre would receive them; `failOn` throws like a report
// that cannot be run.
struct RecordedReports final : kv::services::IReportCalls {
    // One entry per report that ran, formatted as "<id> NR=<nr> AUFTRAGSNR=<auftragsnr>".
    QStringList calls;
    QString failOn;
    void CallKordaReport(const QString& reportId, const QVariantMap& params) override
    {
        // The throw comes before the entry is recorded, so a failing report never appears in
        // calls.
        if (reportId == failOn)
            throw kv::Error(QStringLiteral("Report %1 nicht gefunden.").arg(reportId));
        calls << reportId + QStringLiteral(" NR=") + params.value(QStringLiteral("NR")).toString()
                + QStringLiteral(" AUFTRAGSNR=") + params.value(QStringLiteral("AUFTRAGSNR")).toString();
    }
    // The other report calls do nothing here.
    void CustomPreview(const QString&) override {}
    void SetCustomReport(kv::report::PreparedReport) override {}
    void PreviewCentreAs(const QString&, int, const QString&, int) override {}
};

// The delivery papers window and invoicing as they would be asked.
struct RecordedWindows final : kv::services::IWindowCalls {
    QStringList calls;
    void OpenModule(int number) override { calls << QStringLiteral("open %1").arg(number); }
    // Recorded as "<kind> <key>", so a key with a line break keeps that line break.
    void Zeige_Fenster(int kind, const QString& key) override { calls << QStringLiteral("%1 %2").arg(kind).arg(key); }
};

struct RecordedInvoices final : kv::services::IInvoicePrint {
    QStringList calls;
    // Records the delivery note number that invoicing received.
    void PrintInvoice(int lieferscheinNr) override { calls << QStringLiteral("Rechnung %1").arg(lieferscheinNr); }
};

// Each test gets a fresh database, a raw connection and the dataset connection over it, and the
// report recorder registered as the report service.
class DruckAuftragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The path is kept so a second connection can open the same database, as the held-row test
        // needs.
        path = kvtest::TestDatabase::fresh();
        db = kvtest::TestDatabase::connect(path);
        // The dataset connection wraps *db, so TearDown resets it before db.
        connection = std::make_unique<kv::TOBK_Connection>(*db);
        reports = std::make_shared<RecordedReports>();
        kv::services::Provide<kv::services::IReportCalls>(reports);
    }
    void TearDown() override
    {
        // Withdrawn so that no later test finds this recorder registered.
        kv::services::Withdraw<kv::services::IReportCalls>();
        connection.reset();
        db.reset();
    }
    // "bestaetigung prodauftrag lohnschein" as 0/1 and whether each date is the one given.
    QString flags(int nr, const QDateTime& when)
    {
        kv::fb::Transaction tx(*db);
        kv::fb::Cursor c(tx,
                         QStringLiteral("select bestaetigung, bestaetigung_datum, prodauftrag, prodauftrag_datum,"
                                        " lohnschein, lohnschein_datum from t_auftrag where nr = ?"),
                         {nr});
        EXPECT_TRUE(c.next());
        QStringList out;
        // i steps by two: column i is the flag and column i + 1 is its date.
        for (int i = 0; i < 6; i += 2) {
            const QString date = c.isNull(i + 1) ? QStringLiteral("null")
                : c.asDateTime(i + 1) == when    ? QStringLiteral("now")
                                                 : c.asDateTime(i + 1).toString(Qt::ISODate);
            out << QStringLiteral("%1/%2").arg(c.asInt64(i)).arg(date);
        }
        // The cursor is closed before the read transaction commits.
        c.close();
        tx.commit();
        return out.join(u' ');
    }

    kvtest::ScriptedPrompts prompts;
    QString path;
    std::unique_ptr<kv::fb::Connection> db;
    std::unique_ptr<kv::TOBK_Connection> connection;
    std::shared_ptr<RecordedReports> reports;
    // A fixed timestamp is handed to Print, so the stored dates can be compared exactly.
    const QDateTime now{QDate(2026, 3, 4), QTime(10, 15, 30)};
};

TEST_F(DruckAuftragTest, EachChosenDocumentRunsItsReportAndGetsItsFlagAndDate)
{
    struct Case {
        QList<D> chosen;
        QStringList reportIds;
        QString flags;
    };
    // A document chosen twice runs once, and the reports run in document order rather than choice
    // order: Lohnscheine, Bestaetigung, Lohnscheine gives 101 then 103.
    const Case cases[] = {
        {{D::Bestaetigung}, {"101"}, "1/now 0/null 0/null"},
        {{D::Prodauftrag}, {"102"}, "0/null 1/now 0/null"},
        {{D::Lohnscheine}, {"103"}, "0/null 0/null 1/now"},
        {{D::Lohnscheine, D::Bestaetigung, D::Lohnscheine}, {"101", "103"}, "1/now 0/null 1/now"},
        {{D::Bestaetigung, D::Prodauftrag, D::Lohnscheine}, {"101", "102", "103"}, "1/now 1/now 1/now"},
    };
    for (const Case& c : cases) {
        // A fresh order for each case, so flags from earlier cases do not carry over.
        const kvtest::build::Order order = kvtest::build::order(*db);
        reports->calls.clear();
        TDruck_AuftragData data(*connection, order.nr);
        ASSERT_TRUE(data.Load());
        EXPECT_EQ(data.AuftragsNr(), order.auftragsnr);
        // Print returns the documents it printed, one per report that ran.
        EXPECT_EQ(data.Print(c.chosen, now).size(), c.reportIds.size());
        QStringList expected;
        for (const QString& id : c.reportIds)
            expected << QStringLiteral("%1 NR=%2 AUFTRAGSNR=%3").arg(id).arg(order.nr).arg(order.auftragsnr);
        EXPECT_EQ(reports->calls, expected);
        EXPECT_EQ(flags(order.nr, now), c.flags) << c.reportIds.join(u',').toStdString();
        // What the dialog shows afterwards comes from the same state.
        EXPECT_EQ(data.Printed(D::Bestaetigung), c.flags.startsWith(QStringLiteral("1/")));
    }
    // MarkPrintedSql builds one update that sets a flag and a date for each chosen document, with
    // every date bound to :datum and the row chosen by :nr.
    EXPECT_EQ(TDruck_AuftragData::MarkPrintedSql({D::Bestaetigung, D::Lohnscheine}),
              "update t_auftrag set bestaetigung=1, bestaetigung_datum=:datum, lohnschein=1, lohnschein_datum=:datum"
              " where nr=:nr");
}

TEST_F(DruckAuftragTest, AFailedReportKeepsWhatWasPrintedBeforeAndMarksNothingAfter)
{
    const kvtest::build::Order order = kvtest::build::order(*db);
    TDruck_AuftragData data(*connection, order.nr);
    ASSERT_TRUE(data.Load());
    // The second of the three reports throws, after the first has run.
    reports->failOn = QStringLiteral("102");
    EXPECT_THROW(data.Print({D::Bestaetigung, D::Prodauftrag, D::Lohnscheine}, now), kv::Error);
    // Only report 101 ran; 103 is never reached.
    EXPECT_EQ(reports->calls.size(), 1);
    // 101 stays marked while the other two stay unmarked, so each document is marked once its own
    // report has run.
    EXPECT_EQ(flags(order.nr, now), "1/now 0/null 0/null");
}

TEST_F(DruckAuftragTest, WithoutReportCentreOrWithTheRowHeldNothingIsPrintedOrMarked)
{
    const kvtest::build::Order order = kvtest::build::order(*db);
    TDruck_AuftragData data(*connection, order.nr);
    ASSERT_TRUE(data.Load());

    // With no report service registered, Print throws kv::Error; try/catch is used so the message
    // can be checked.
    kv::services::Withdraw<kv::services::IReportCalls>();
    try {
        data.Print({D::Bestaetigung}, now);
        ADD_FAILURE() << "printed without a report centre";
    } catch (const kv::Error& e) {
        EXPECT_EQ(e.message(), "Modul KordaReport ist in dieser Version noch nicht verfügbar.");
    }
    // Registered again for the rest of the test.
    kv::services::Provide<kv::services::IReportCalls>(reports);

    // Another workstation edits the order: refused at once, before any report runs.
    auto other = kvtest::TestDatabase::connect(path);
    kv::fb::Transaction holder(*other);
    kv::fb::Statement hold(holder, QStringLiteral("update t_auftrag set zeit = '08:00' where nr = ?"));
    hold.setParam(0, order.nr);
    hold.execute();
    // Print fails on the held row with FbError before any report is called.
    EXPECT_THROW(data.Print({D::Prodauftrag}, now), kv::fb::FbError);
    EXPECT_TRUE(reports->calls.isEmpty());
    // Rolling back releases the row and leaves the flags untouched.
    holder.rollback();
    EXPECT_EQ(flags(order.nr, now), "0/null 0/null 0/null");

    // Once released it prints.
    EXPECT_EQ(data.Print({D::Prodauftrag}, now), QList<D>{D::Prodauftrag});
    EXPECT_EQ(flags(order.nr, now), "0/null 1/now 0/null");
}

TEST_F(DruckAuftragTest, DialogOffersWhatIsNotPrintedYetAndNeedsAChoice)
{
    // An unknown order number shows an error and Execute returns false without a dialog.
    EXPECT_FALSE(TDruck_Auftrag::Execute(*connection, 999999));
    EXPECT_EQ(prompts.texts(kv::PromptKind::Error), QStringList{"Auftrag 999999 nicht vorhanden."});

    const kvtest::build::Order order = kvtest::build::order(*db);
    // Marks the confirmation as printed beforehand, so the dialog shows it unchecked with its
    // date.
    kvtest::exec(*db, QStringLiteral("update t_auftrag set bestaetigung = 1, bestaetigung_datum = ? where nr = ?"),
                 {QDateTime(QDate(2026, 2, 3), QTime(9, 5)), order.nr});
    QStringList seen;
    QString printedState;
    // Runs while the dialog is open: it records the title and one "caption x|- state" line per
    // document, clicks print with nothing chosen, then again with only Lohnscheine.
    prompts.Dialog([&](QDialog& d) {
        auto& dialog = dynamic_cast<TDruck_Auftrag&>(d);
        seen << dialog.windowTitle();
        for (const OrderDocumentInfo& info : OrderDocuments())
            seen << info.caption + (dialog.Choice(info.document)->isChecked() ? " x " : " - ")
                    + dialog.State(info.document)->text();
        for (const OrderDocumentInfo& info : OrderDocuments())
            dialog.Choice(info.document)->setChecked(false);
        dialog.PrintButton()->click(); // nothing chosen: told, stays open
        // The empty click leaves result() not Accepted, so the dialog stays open.
        seen << (dialog.result() == QDialog::Accepted ? "closed" : "open");
        dialog.Choice(D::Lohnscheine)->setChecked(true);
        dialog.PrintButton()->click();
        seen << (dialog.result() == QDialog::Accepted ? "closed" : "open");
        printedState = dialog.State(D::Lohnscheine)->text();
        // The result returned here is the dialog's outcome for the prompt harness.
        return dialog.result();
    });
    EXPECT_TRUE(TDruck_Auftrag::Execute(*connection, order.nr));
    EXPECT_EQ(
        seen,
        (QStringList{QStringLiteral("Auftrag %1 drucken").arg(order.auftragsnr),
                     "Auftragsbestätigung - gedruckt am 03.02.2026 09:05", "Produktionsauftrag x noch nicht gedruckt",
                     "Lohnscheine x noch nicht gedruckt", "open", "closed"}));
    // The state line after printing shows the current date.
    EXPECT_TRUE(printedState.startsWith("gedruckt am " + QDate::currentDate().toString("dd.MM.yyyy")))
        << printedState.toStdString();
    EXPECT_EQ(prompts.texts(kv::PromptKind::Warning), QStringList{"Bitte wählen Sie mindestens einen Beleg aus!"});
    EXPECT_EQ(reports->calls,
              QStringList{QStringLiteral("103 NR=%1 AUFTRAGSNR=%2").arg(order.nr).arg(order.auftragsnr)});
    // Only the printed document's flag is set in the database.
    EXPECT_EQ(kvtest::scalarText(*db, QStringLiteral("select lohnschein from t_auftrag where nr = ?"), {order.nr}),
              "1");
}

// The note and invoice entries of the dialog on the orders window's current note.
class DruckAuftragNoteEntries : public DruckAuftragTest {
protected:
    // Builds one order with two delivery notes of its own, one of them given invoice number 4711,
    // plus a note that belongs to another order.
    void SetUp() override
    {
        DruckAuftragTest::SetUp();
        order = kvtest::build::order(*db);
        note = kvtest::build::deliveryNote(*db, {.auftragNr = order.nr});
        invoiced = kvtest::build::deliveryNote(*db, {.auftragNr = order.nr});
        kvtest::exec(*db, QStringLiteral("update t_lieferschein set rechnungsnr = 4711 where nr = ?"), {invoiced.nr});
        foreign = kvtest::build::deliveryNote(*db); // of another order
    }
    void TearDown() override
    {
        // Withdraws the services the cases may have registered, then runs the base teardown.
        kv::services::Withdraw<kv::services::IWindowCalls>();
        kv::services::Withdraw<kv::services::IInvoicePrint>();
        DruckAuftragTest::TearDown();
    }
    // Runs the dialog on `choice` under `local` and clicks one of the note's entries: the note
    // label shown and whether the dialog closed.
    std::pair<QString, bool> clickEntry(kvtest::ScriptedPrompts& local, kv::sales::orderprint::NoteChoice choice,
                                        QPushButton* (TDruck_Auftrag::*entry)() const)
    {
        // The note label is read inside the callback while the dialog is still open.
        QString label;
        local.Dialog([&](QDialog& d) {
            auto& dialog = dynamic_cast<TDruck_Auftrag&>(d);
            label = dialog.NoteLabel()->text();
            (dialog.*entry)()->click();
            return dialog.result();
        });
        // Execute takes the NoteChoice and returns whether the dialog closed as accepted.
        const bool closed = TDruck_Auftrag::Execute(*connection, order.nr, nullptr, choice);
        return {label, closed};
    }
    kvtest::build::Order order;
    kvtest::build::DeliveryNote note, invoiced, foreign;
};

TEST_F(DruckAuftragNoteEntries, DeliveryPapersGetTheNoteAndThePaperMode)
{
    const QString choose = QStringLiteral("Bitte wählen Sie zuerst einen Lieferschein!");
    enum Which { NoNote, OwnNote, ForeignNote };
    const struct {
        const char* name;
        Which which;
        bool paperMode;
        bool provided; // the delivery papers window is there
        QString label;
        QString call;  // what the window was asked, empty: nothing
        QString text;  // what the user was told, empty: nothing
    } cases[] = {
        {"no note", NoNote, true, true, "Kein Lieferschein gewählt", "", choose},
        {"mode on", OwnNote, true, true, "", "41 %1\n1", ""},
        {"mode off", OwnNote, false, true, "", "41 %1\n0", ""},
        {"another order's note", ForeignNote, true, true, "Kein Lieferschein gewählt", "", choose},
        {"no delivery papers", OwnNote, true, false, "", "", "Modul Lieferpapiere ist in dieser Version noch nicht verfügbar."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A ScriptedPrompts of its own for each case, so the texts of one case do not mix with the
        // next.
        kvtest::ScriptedPrompts local;
        auto windows = std::make_shared<RecordedWindows>();
        // The registry keeps its state between cases, so each case registers or withdraws the
        // window service explicitly.
        if (c.provided)
            kv::services::Provide<kv::services::IWindowCalls>(windows);
        else
            kv::services::Withdraw<kv::services::IWindowCalls>();
        // Note number 0 stands for no note chosen.
        const int nr = c.which == OwnNote ? note.nr : c.which == ForeignNote ? foreign.nr : 0;
        const auto [seen, closed] = clickEntry(local, {nr, c.paperMode}, &TDruck_Auftrag::PapersButton);
        // An empty label in the table means the label of the order's own note, built with its
        // delivery note number.
        const QString label = c.label.isEmpty()
                                  ? QStringLiteral("Lieferschein %1, noch nicht fakturiert").arg(note.lieferscheinnr)
                                  : c.label;
        EXPECT_EQ(seen, label);
        // For note number N the window receives kind 41 and the key "N\n1" or "N\n0", the paper
        // mode given as its last line.
        EXPECT_EQ(windows->calls, c.call.isEmpty() ? QStringList{} : QStringList{c.call.arg(note.nr)});
        // The dialog's own title is always the first text recorded.
        QStringList told{QStringLiteral("Auftrag %1 drucken").arg(order.auftragsnr)}; // the dialog itself
        if (!c.text.isEmpty())
            told << c.text;
        EXPECT_EQ(local.texts(), told);
        // The dialog closes only when the note was handed to the delivery papers window.
        EXPECT_EQ(closed, !c.call.isEmpty()); // handed over: the dialog closes
        EXPECT_TRUE(reports->calls.isEmpty());    // nothing printed here
    }
}

TEST_F(DruckAuftragNoteEntries, InvoiceGoesToInvoicingOnlyForAnInvoicedNote)
{
    const struct {
        const char* name;
        bool invoicedNote, chosen, provided;
        const char* label;
        const char* text; // what the user was told, nullptr: nothing
        bool printed;
    } cases[] = {
        {"no note", false, false, true, "Kein Lieferschein gewählt", "Bitte wählen Sie zuerst einen Lieferschein!", false},
        {"not invoiced", false, true, true, "Lieferschein %1, noch nicht fakturiert",
         "Der Lieferschein %1 ist noch nicht fakturiert! Die Rechnung entsteht im Fakturierungslauf.", false},
        {"invoiced", true, true, true, "Lieferschein %1, Rechnung 4711", nullptr, true},
        {"invoiced, no invoicing", true, true, false, "Lieferschein %1, Rechnung 4711",
         "Modul Fakturierung ist in dieser Version noch nicht verfügbar.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::ScriptedPrompts local;
        auto invoices = std::make_shared<RecordedInvoices>();
        auto windows = std::make_shared<RecordedWindows>();
        // The window service is always registered, so the last check shows the invoice entry does
        // not use it.
        kv::services::Provide<kv::services::IWindowCalls>(windows);
        if (c.provided)
            kv::services::Provide<kv::services::IInvoicePrint>(invoices);
        else
            kv::services::Withdraw<kv::services::IInvoicePrint>();
        const kvtest::build::DeliveryNote& n = c.invoicedNote ? invoiced : note;
        // A case with no note chosen passes note number 0.
        const auto [label, closed] = clickEntry(local, {c.chosen ? n.nr : 0, true}, &TDruck_Auftrag::InvoiceButton);
        EXPECT_EQ(label, QString::fromUtf8(c.label).arg(n.lieferscheinnr));
        QStringList told{QStringLiteral("Auftrag %1 drucken").arg(order.auftragsnr)}; // the dialog itself
        // The text in the table holds %1, which is replaced by the note's delivery note number.
        if (c.text)
            told << QString::fromUtf8(c.text).replace(QStringLiteral("%1"), QString::number(n.lieferscheinnr));
        EXPECT_EQ(local.texts(), told);
        // Invoicing receives the note's nr, not its delivery note number.
        EXPECT_EQ(invoices->calls, c.printed ? QStringList{QStringLiteral("Rechnung %1").arg(n.nr)} : QStringList{});
        EXPECT_EQ(closed, c.printed);
        EXPECT_TRUE(windows->calls.isEmpty()); // the invoice is no delivery paper
    }
}

} // namespace
