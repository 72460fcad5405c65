#include "core/helpers/Printing.h"

#include "base/Error.h"

#include "support/PrintSpooler.h"
#include "support/QtPrinting.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

using namespace kv;

namespace {

TEST(PrinterIndexOf, FirstInstalledPrinterWhoseNameStartsTheName)
{
    const QStringList installed{QStringLiteral("Etiketten"), QStringLiteral("Büro Laser"),
                                QStringLiteral("Büro Laser auf SRV01"), QStringLiteral("Etiketten Halle 2")};
    const struct {
        int index;
        QString current;
        int expected;
    } cases[] = {
        {2, QString(), 1},                                // "Büro Laser" begins "Büro Laser auf SRV01"
        {1, QString(), 1},
        {3, QString(), 0},                                // "Etiketten" begins "Etiketten Halle 2"
        {-1, QStringLiteral("Büro Laser (Kopie)"), 1},    // out of range: the current printer's name
        {9, QStringLiteral("Fax"), 9},                    // none: the index itself
        {-1, QString(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrinterIndexOf(c.index, installed, c.current), c.expected) << c.index;
}

// The paper bin of the current printer on a real print queue: a private spooler with a PDF queue
// becomes the default printer before the first printer is made.
class PaperBin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { spooler = new kvtest::PrintSpooler; }
    static void TearDownTestSuite()
    {
        delete spooler;
        spooler = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(spooler->error().isEmpty()) << spooler->error().toStdString(); }
    static kvtest::PrintSpooler* spooler;
};

kvtest::PrintSpooler* PaperBin::spooler = nullptr;

TEST_F(PaperBin, RoundTripOnThePrintQueue)
{
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(spooler->queue()))
        << QPrinterInfo::availablePrinterNames().join(u' ').toStdString();
    QPrinter& printer = CurrentPrinter();
    ASSERT_EQ(printer.printerName(), spooler->queue());
    ASSERT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    const struct {
        int bin;
        QPrinter::PaperSource source;
    } cases[] = {
        {1, QPrinter::Upper},     {2, QPrinter::Lower},        {4, QPrinter::Manual},
        {7, QPrinter::Auto},      {14, QPrinter::Cassette},    {15, QPrinter::FormSource},
        {260, QPrinter::CustomSource}, // a driver's own bin
    };
    for (const auto& c : cases) {
        SetPaperBin(c.bin);
        EXPECT_EQ(printer.paperSource(), c.source) << c.bin;
        EXPECT_EQ(GetPaperBin(), c.bin);
    }
    // A named bin after a driver's own one: its code is not left behind.
    SetPaperBin(3);
    EXPECT_EQ(GetPaperBin(), 3);
}

TEST_F(PaperBin, PrinterWritingToAFileHasNoBinsToSet)
{
    QPrinter& printer = CurrentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    try {
        SetPaperBin(2);
        ADD_FAILURE() << "no error for a printer writing to a file";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), u"Could Not Initialize TDeviceMode structure");
    }
    EXPECT_THROW(GetPaperBin(), Error);
    printer.setPrinterName(spooler->queue());
    EXPECT_EQ(printer.outputFormat(), QPrinter::NativeFormat);
    SetPaperBin(4);
    EXPECT_EQ(GetPaperBin(), 4);
}

} // namespace
