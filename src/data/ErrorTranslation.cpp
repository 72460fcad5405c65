/*
 * Maps a server error code and its message lines to an outcome, a message-box kind and a German
 * message. Any code it does not list returns a default TranslatedError, whose outcome is Raise
 * with no box and no text. Lock conflicts keep the user's edit open with a warning. Validation,
 * key and constraint errors pull a field, value or constraint name out of the lines to build their
 * message. Permission and connection failures append the end-of-program note.
 */
#include "data/ErrorTranslation.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

namespace kv {

namespace {

// The line naming the constraint or column; the server's wording has varied between
// versions, so it is found by content rather than by position.
QString lineContaining(const QStringList& lines, const QString& needle)
{
    // The first line containing the needle wins, compared case-insensitively.
    for (const QString& l : lines)
        if (l.contains(needle, Qt::CaseInsensitive))
            return l;
    // QStringList::value returns an empty string when there are fewer than four lines, so the
    // callers get empty names rather than an out-of-range access.
    return lines.value(3);
}

QString firstQuoted(const QString& line)
{
    // Returns the text between the first and second double quote; a line with no quote gives an
    // empty string.
    return line.section(u'"', 1, 1);
}

TranslatedError make(ErrorOutcome outcome, ErrorBox box, const QString& message)
{
    return {outcome, box, message};
}

} // namespace

TranslatedError TranslateDatabaseError(long code, const QStringList& lines)
{
    const QString endProgram = QStringLiteral("\n\nDie Anwendung wird beendet.");
    switch (code) {
    case 335544336:  // deadlock
    case 335544345:  // lock conflict
        return make(ErrorOutcome::Continue, ErrorBox::Warning, QStringLiteral("Datensatz kann zurzeit nicht bearbeitet werden."));
    case 335544347: {  // validation error
        const QString line = lineContaining(lines, QStringLiteral("validation error"));
        // 'column NAME, value "x"' or 'column "T_X"."NAME", value "x"'
        static const QRegularExpression re(QStringLiteral("column\\s+(.+?),\\s*value\\s+\"(.*)\""),
                                           QRegularExpression::CaseInsensitiveOption);
        // Example: 'column "T_X"."NAME", value "abc"' captures '"T_X"."NAME"', and the last
        // dot-separated part without quotes is NAME. The lazy group stops at the first ", value";
        // the value runs to the last quote.
        const QRegularExpressionMatch m = re.match(line);
        QString field, value;
        if (m.hasMatch()) {
            field = m.captured(1).section(u'.', -1).remove(u'"');
            value = m.captured(2);
        } else {
            // Fallback for other wording: the first quoted text is taken as the value and the
            // fifth word, splitting at spaces and commas, as the field.
            value = firstQuoted(line);
            field = line.split(QRegularExpression(QStringLiteral("[ ,]+")), Qt::SkipEmptyParts).value(4);
        }
        return make(ErrorOutcome::AbortSilently, ErrorBox::Error,
                    QStringLiteral("Ungültiger Wert (%1) für das Feld ***%2*** !").arg(value.toUpper(), field.toUpper()));
    }
    case 335544349:  // duplicate key
    case 335544665: {  // unique key violation (the newer servers' code for the same)
        // The key's name is the first quoted text on the line that mentions "constraint"; it is
        // empty when none is quoted.
        const QString index = firstQuoted(lineContaining(lines, QStringLiteral("constraint")));
        return make(ErrorOutcome::AbortSilently, ErrorBox::Error,
                    QStringLiteral("Einen Eintrag mit diesen Parametern gibt es bereits in dieser Tabelle\n\n"
                                   "oder Sie haben nicht alle Felder für den Schlüssel (%1) ausgefüllt!").arg(index));
    }
    case 335544352:  // no permission
        return make(ErrorOutcome::EndProgram, ErrorBox::Error, QStringLiteral("Keine Zugriffsberechtigung eingerichtet.") + endProgram);
    case 335544374:  // fetch past the end
        // Nothing is shown and the operation goes on.
        return make(ErrorOutcome::Continue, ErrorBox::None, {});
    case 335544375:  // database unavailable
    case 335544528:  // shut down
        // The "X:" prefix is followed by every server line, so the box shows the raw error.
        return make(ErrorOutcome::AbortSilently, ErrorBox::Error, QStringLiteral("X:") + lines.join(u'\n'));
    case 335544466: {  // foreign key
        // Uppercased so the table below matches regardless of how the server cases the constraint
        // name.
        const QString name = firstQuoted(lineContaining(lines, QStringLiteral("FOREIGN KEY"))).toUpper();
        static const struct { const char* name; const char* text; } known[] = {
            {"FK_KUNDE1", "Ungültiger Schlüssel für Vertreter 1!"},
            {"FK_KUNDE2", "Ungültiger Schlüssel für Vertreter 2!"},
            {"FK_KUNDE3", "Ungültiger Schlüssel für Versandart!"},
            {"FK_SONDERPREISE1", "Ungültige Kundennummer!"},
            {"FK_SONDERPREISE2", "Ungültige Artikelnummer!"},
            {"FK_REZEPTE1", "Ungültige Artikelnummer!"},
        };
        // Linear lookup. An unknown constraint falls through to the generic message that names it.
        for (const auto& k : known)
            if (name == QLatin1String(k.name))
                return make(ErrorOutcome::AbortSilently, ErrorBox::Error, QString::fromUtf8(k.text));
        return make(ErrorOutcome::AbortSilently, ErrorBox::Error,
                    QStringLiteral("Verletzung der referentiellen Integrität (%1)!").arg(name));
    }
    case 335544472:  // login refused
        return make(ErrorOutcome::AbortSilently, ErrorBox::None, {});
    case 335544721:  // network error
        return make(ErrorOutcome::EndProgram, ErrorBox::Error, QStringLiteral("Verbindung zur Datenbank nicht möglich!") + endProgram);
    case 335544741:  // connection lost
        return make(ErrorOutcome::EndProgram, ErrorBox::Error, QStringLiteral("Verbindung zur Datenbank verloren!") + endProgram);
    case 335544755:
        return make(ErrorOutcome::AbortSilently, ErrorBox::Error, QStringLiteral("Wechsel des Passwortes misslungen!"));
    default:
        // Raise with no box: the caller passes the server's own error on.
        return {};
    }
}

} // namespace kv
