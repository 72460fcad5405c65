#pragma once
// Printer helpers: the printer list and the paper bin of the current printer.
#include <QString>
#include <QStringList>

class QPrinter;

namespace kv {

// The printer all printing goes to unless a window picks another.
QPrinter& CurrentPrinter();

// The position of the first printer in `installed` whose whole name is the beginning
// of the name of the printer at `index` (of `current` when the index is out of range);
// the index itself when there is none.
int PrinterIndexOf(int index, const QStringList& installed, const QString& current);
// The same over the installed printers and the current printer.
int PrinterIndexOf(int index);

// Paper bins by their classic codes (1 upper, 2 lower, 3 middle, 4 manual, 5 envelope,
// 6 envelope manual, 7 auto, 8 tractor, 9 small, 10 large, 11 large capacity,
// 14 cassette, 15 form source). Throws kv::Error "Could Not Initialize TDeviceMode
// structure" when the current printer cannot be used.
void SetPaperBin(int bin);
int GetPaperBin();

} // namespace kv
