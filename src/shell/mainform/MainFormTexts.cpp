/*
 * Turns plain inputs (a status type and message, dataset field values, a comma list, a font size,
 * a count, facts about the workstation) into the strings, colours and numbers the main window
 * shows. The functions share no state and touch no widgets, so they can be called in any order.
 */
#include "shell/mainform/MainFormTexts.h"

#include "platform/dbwidgets/BgrColor.h"

#include <QDateTime>
#include <QStringList>

namespace kv::mainform {

// The type picks the button label, a colour value and a fallback hint. For example, Edi with an
// empty text gives the button "EDI", an invalid colour and the hint "Keine EDI-Daten.".
TStatusLook StatusLook(TStatusType type, const QString& text)
{
    TStatusLook look;
    int bgr = 0;
    QString empty;
    switch (type) {
    case TStatusType::Edi:
        look.button = QStringLiteral("EDI");
        bgr = 4227327;
        empty = QStringLiteral("Keine EDI-Daten.");
        break;
    case TStatusType::OpenTrans:
        look.button = QStringLiteral("OT");
        bgr = 12910472;
        empty = QStringLiteral("Keine OT-Mails.");
        break;
    case TStatusType::Fakturierung:
        look.button = QStringLiteral("Fakt.");
        bgr = 14723676;
        empty = QStringLiteral("Keine aktive Fakturierung.");
        break;
    }
    // An empty message leaves the colour invalid, so the button keeps its face colour and shows
    // the type's fallback hint. Only a non-empty message colours the button and becomes its hint.
    if (text.isEmpty()) {
        look.hint = empty;
    } else {
        look.colour = fromBgr(bgr);
        look.hint = text;
    }
    return look;
}

QString StatusRequest(TStatusType type, const QString& address)
{
    // Every type other than Edi and OpenTrans, which here is only Fakturierung, gets "94". For
    // example, OpenTrans with address A gives "93", eight blanks, then A.
    const char* code = type == TStatusType::Edi ? "92" : type == TStatusType::OpenTrans ? "93" : "94";
    return QString::fromLatin1(code) + QString(8, u' ') + address;
}

QString RecordInfoText(bool hasModifiedColumn, const QVariant& wurdeModifiziert, const QVariant& am,
                       const QVariant& vom)
{
    if (!hasModifiedColumn)
        return {};
    QString when;
    // Only a real QDateTime gets the fixed day-month-year format. Any other value falls back to
    // toString, and a null value gives an empty date.
    if (am.metaType().id() == QMetaType::QDateTime)
        when = am.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    else
        when = am.toString();
    // Only the value 1 counts as a change. Zero, null or any other value is reported as
    // "Angelegt".
    const QString what = wurdeModifiziert.toInt() == 1 ? QStringLiteral("Geändert") : QStringLiteral("Angelegt");
    return QStringLiteral("  %1 am: %2  von: %3  ").arg(what, when, vom.toString());
}

std::vector<TVFilterEntry> VFilterEntries(const QString& all)
{
    std::vector<TVFilterEntry> out;
    // SkipEmptyParts and the trimmed check together drop blank items. For example, " a, ,b" gives
    // two entries, "a" and "b", each using the same text as caption and value.
    for (const QString& part : all.split(u',', Qt::SkipEmptyParts)) {
        const QString v = part.trimmed();
        if (!v.isEmpty())
            out.push_back({v, v});
    }
    return out;
}

int NextFontSize(int current)
{
    // Examples: 6 and 7 both give 9, 8 gives 9 and 12 gives 13.
    return current < 8 ? 9 : current + 1;
}

QString RecordCountText(const QString& prefix, int count)
{
    // A negative count is the caller's signal that counting failed.
    if (count < 0)
        return prefix + QStringLiteral("Fehler beim Berechnen der Anzahl!");
    return prefix + QStringLiteral("Anzahl der Datensätze: %1").arg(count);
}

QString RemoteSupportText(const TRemoteSupportInfo& info)
{
    return QStringLiteral("Remote-Support aktiviert für ~~\nComputer   \t%1\nWin-User   \t%2\n"
                          "IP-Adresse \t%3~~\nKV-User    \t%4%5\nRelease    \t%6\nDB-Server  \t%7")
        .arg(info.computer, info.windowsUser, info.address, info.user,
             info.sso ? QStringLiteral(" (SSO)") : QStringLiteral(" (KV-Login)"), info.release, info.database);
}

} // namespace kv::mainform
