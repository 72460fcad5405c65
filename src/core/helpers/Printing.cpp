/*
 * CurrentPrinter hands out one heap QPrinter, created on first use and shared by all callers.
 * PrinterIndexOf matches a printer name against the installed names by prefix. SetPaperBin and
 * GetPaperBin translate bin codes to and from QPrinter paper sources through a fixed table. Codes
 * the table lacks are kept in a file-level variable beside CustomSource. Both bin calls first
 * require a valid printer with native output.
 */
#include "core/helpers/Printing.h"

#include "base/Error.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <array>
#include <utility>

namespace kv {

QPrinter& CurrentPrinter()
{
    // Never destroyed: a printer must not outlive the application object at exit.
    static QPrinter* printer = new QPrinter;
    return *printer;
}

int PrinterIndexOf(int index, const QStringList& installed, const QString& current)
{
    // With installed {"HP", "HP LaserJet"} and index 1 the name is "HP LaserJet", and i = 0
    // already matches because "HP" is its prefix, so 0 is returned.
    const QString name = index >= 0 && index < installed.size() ? installed[index] : current;
    for (int i = 0; i < installed.size(); ++i)
        if (!installed[i].isEmpty() && name.startsWith(installed[i]))
            return i;
    return index;
}

int PrinterIndexOf(int index)
{
    return PrinterIndexOf(index, QPrinterInfo::availablePrinterNames(), CurrentPrinter().printerName());
}

namespace {

constexpr std::array<std::pair<int, QPrinter::PaperSource>, 13> kBins{{
    {1, QPrinter::Upper},
    {2, QPrinter::Lower},
    {3, QPrinter::Middle},
    {4, QPrinter::Manual},
    {5, QPrinter::Envelope},
    {6, QPrinter::EnvelopeManual},
    {7, QPrinter::Auto},
    {8, QPrinter::Tractor},
    {9, QPrinter::SmallFormat},
    {10, QPrinter::LargeFormat},
    {11, QPrinter::LargeCapacity},
    {14, QPrinter::Cassette},
    {15, QPrinter::FormSource},
}};

int g_customBin = 0; // a driver's own bin number, which QPrinter cannot name

void RequireDeviceSettings(QPrinter& printer)
{
    // A printer set to PDF output fails this check as well as an invalid one.
    if (!printer.isValid() || printer.outputFormat() != QPrinter::NativeFormat)
        throw PrinterError(QStringLiteral("Could Not Initialize TDeviceMode structure"));
}

} // namespace

void SetPaperBin(int bin)
{
    QPrinter& printer = CurrentPrinter();
    RequireDeviceSettings(printer);
    for (const auto& [code, source] : kBins) {
        if (code == bin) {
            printer.setPaperSource(source);
            g_customBin = 0;
            return;
        }
    }
    // An unknown code such as 260 sets CustomSource and is remembered, so GetPaperBin returns 260
    // while the source stays custom.
    printer.setPaperSource(QPrinter::CustomSource);
    g_customBin = bin;
}

int GetPaperBin()
{
    QPrinter& printer = CurrentPrinter();
    RequireDeviceSettings(printer);
    const QPrinter::PaperSource source = printer.paperSource();
    if (source == QPrinter::CustomSource)
        return g_customBin;
    for (const auto& [code, s] : kBins)
        if (s == source)
            return code;
    // A source that has no code in the table reads as 0.
    return 0;
}

} // namespace kv
