#pragma once
// Small text helpers: name=value lines, digit checks, padding, comma lists and the
// simple XML path reader used for order documents.
#include <QString>
#include <QStringList>

namespace kv {

// The text after "name=" of the first line that begins with the name (ignoring case)
// immediately followed by "="; at most 255 characters, trimmed; empty when none.
QString ValueOfName(const QStringList& lines, const QString& name);
QString ValueOfName(const QString& text, const QString& name);

// False for a text that is empty after trimming, else true when every character is 0-9.
bool IsDigits(const QString& text);

// Rounded to two decimals, "." as decimal separator, no grouping ("1234.50").
QString FloatToSqlText(double value);

// Puts the fill text in front until the length is reached; never cuts.
QString PadLeft(const QString& text, const QString& fill, int length);
// Cuts the text to the length, then appends the fill text until the length is reached.
QString FitRight(const QString& text, const QString& fill, int length);

// True when the path (with or without trailing separator) names a folder.
bool FolderExists(const QString& path);

// True when the text is one of the entries of the comma list (ignoring case).
bool InCommaList(const QString& text, const QString& commaList);

// Path "ORDER,ORDER_HEADER,ORDER_ID": each name narrows the text to the content of the
// first element of that name (ignoring case, with or without attributes). A name may
// carry the start of the attribute text after a blank ("PARTY_ID type=\"buyer"), which
// must then follow the name literally. A name ending in "*" collects the contents of
// all its elements, one per line. "&amp;" becomes "&"; empty when an element is missing.
QString XmlTagValue(const QString& xml, const QString& path);

// "&" becomes "&amp;"; an existing "&amp;" stays.
QString XmlEscapeAmp(const QString& text);


} // namespace kv
