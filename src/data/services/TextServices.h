#pragma once
// Small text helpers shared by order, EDI and print code.
#include <QChar>
#include <QString>
#include <QStringList>

namespace kv {

// The design generation from a note: the text after "Generationsstand" (else after "Gen."),
// trimmed, at most three characters; empty when neither occurs.
QString GenerationLevel(const QString& text);

// German umlauts and "ß" as two letters ("ä" -> "ae", "Ü" -> "Ue", "ß" -> "ss").
QString TransliterateUmlauts(const QString& text);

// Splits at each `separator`; a leading separator gives an empty first field, a trailing one
// no empty last field. With a release character (not null), release+separator is a literal
// separator and release+release a literal release character.
QStringList SplitFields(const QString& text, QChar separator, QChar release = QChar());

// The text after the first occurrence of `name` up to the next `terminator`; empty when
// either is missing.
QString ValueAfterName(const QString& name, const QString& terminator, const QString& text);

} // namespace kv
