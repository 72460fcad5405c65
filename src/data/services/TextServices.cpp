/*
 * Stateless string helpers for notes, umlauts, separated fields and name-delimited values.
 */
#include "data/services/TextServices.h"

namespace kv {

QString GenerationLevel(const QString& text)
{
    // The long marker is tried first, even when "Gen." occurs earlier: "Gen. 4 Generationsstand
    // A12x" gives "A12".
    for (const QLatin1String marker : {QLatin1String("Generationsstand"), QLatin1String("Gen.")}) {
        const int pos = text.indexOf(marker);
        if (pos >= 0)
            return text.mid(pos + marker.size()).trimmed().left(3);
    }
    return {};
}

QString TransliterateUmlauts(const QString& text)
{
    QString result;
    result.reserve(text.size() + 8);
    for (const QChar c : text) {
        // Only the precomposed code points are replaced; a vowel followed by a combining diaeresis
        // passes through unchanged.
        switch (c.unicode()) {
        case 0xE4: result += QLatin1String("ae"); break;
        case 0xC4: result += QLatin1String("Ae"); break;
        case 0xF6: result += QLatin1String("oe"); break;
        case 0xD6: result += QLatin1String("Oe"); break;
        case 0xFC: result += QLatin1String("ue"); break;
        case 0xDC: result += QLatin1String("Ue"); break;
        case 0xDF: result += QLatin1String("ss"); break;
        default: result += c;
        }
    }
    return result;
}

QStringList SplitFields(const QString& text, QChar separator, QChar release)
{
    // One pass, so that a released release character cannot turn into a separator.
    QStringList fields;
    QString field;
    const bool hasRelease = !release.isNull() && release != separator;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A release before any other character, or at the very end, stays literal. Example with
        // ':' and '?': "a?:b:c" gives "a:b" and "c".
        if (hasRelease && c == release && i + 1 < text.size()
            && (text.at(i + 1) == separator || text.at(i + 1) == release)) {
            field += text.at(++i);
        } else if (c == separator) {
            fields << field;
            field.clear();
        } else {
            field += c;
        }
    }
    // Only an empty last field is dropped: "a::" gives "a" and one empty field, and empty text
    // gives an empty list.
    if (!field.isEmpty())
        fields << field;
    return fields;
}

QString ValueAfterName(const QString& name, const QString& terminator, const QString& text)
{
    if (name.isEmpty())
        return {};
    const int start = text.indexOf(name);
    if (start < 0)
        return {};
    const int from = start + name.size();
    // The terminator is searched for after the name: name "K=", terminator ";" and text "A=1;K=7;"
    // give "7".
    const int end = terminator.isEmpty() ? -1 : text.indexOf(terminator, from);
    if (end < 0)
        return {};
    return text.mid(from, end - from);
}

} // namespace kv
