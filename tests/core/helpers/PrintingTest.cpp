#include "core/helpers/Printing.h"

#include "base/Error.h"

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

TEST(PaperBin, RoundTripOrTheClassicErrorWithoutAPrinter)
{
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        try {
            SetPaperBin(2);
            FAIL() << "no error without a printer";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), u"Could Not Initialize TDeviceMode structure");
        }
        EXPECT_THROW(GetPaperBin(), Error);
        return;
    }
    for (int bin : {1, 2, 4, 7, 14, 15, 260}) {
        SetPaperBin(bin);
        EXPECT_EQ(GetPaperBin(), bin);
    }
}

} // namespace
