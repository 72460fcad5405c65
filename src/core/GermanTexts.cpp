/*
 * Maps the platform's English standard texts to German through one fixed table, both by direct
 * lookup and as a translator placed in front of Qt's own German catalogue. GermanPlatformText
 * returns the table entry, or the text unchanged when there is none. The translator answers only
 * texts found in the table and returns an empty string for all others, so Qt goes on to the
 * translator installed before it. InstallGermanTexts parents both translators to the given
 * application object.
 */
#include "core/GermanTexts.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace kv {

namespace {

const QHash<QString, QString>& table()
{
    // The table is built once, on first use. Keys match exactly, including case and the '&'
    // mnemonic marker, so forms with and without '&' need separate entries.
    static const QHash<QString, QString> t = {
        {QStringLiteral("Cannot open clipboard"), QStringLiteral("Die Zwischenablage kann nicht geöffnet werden.")},
        {QStringLiteral("Warning"), QStringLiteral("Achtung")},
        {QStringLiteral("Error"), QStringLiteral("Fehler")},
        {QStringLiteral("Information"), QStringLiteral("Information")},
        {QStringLiteral("Confirm"), QStringLiteral("Bestätigung")},
        {QStringLiteral("&Yes"), QStringLiteral("Ja")},
        {QStringLiteral("&No"), QStringLiteral("Nein")},
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("&OK"), QStringLiteral("OK")},
        {QStringLiteral("Cancel"), QStringLiteral("Abbruch")},
        {QStringLiteral("&Cancel"), QStringLiteral("Abbruch")},
        {QStringLiteral("&Help"), QStringLiteral("Hilfe")},
        {QStringLiteral("No help available"), QStringLiteral("Keine Hilfe")},
        {QStringLiteral("Help"), QStringLiteral("Hilfe")},
        {QStringLiteral("&Abort"), QStringLiteral("Abbruch")},
        {QStringLiteral("Abort"), QStringLiteral("Abbruch")},
        {QStringLiteral("&Retry"), QStringLiteral("Wiederholen")},
        {QStringLiteral("Retry"), QStringLiteral("Wiederholen")},
        {QStringLiteral("&Ignore"), QStringLiteral("Ignorieren")},
        {QStringLiteral("Ignore"), QStringLiteral("Ignorieren")},
        {QStringLiteral("&All"), QStringLiteral("Alle")},
        {QStringLiteral("All"), QStringLiteral("Alle")},
        {QStringLiteral("N&o to All"), QStringLiteral("Nein für alle")},
        {QStringLiteral("No to All"), QStringLiteral("Nein für alle")},
        {QStringLiteral("Yes to &All"), QStringLiteral("Ja für alle")},
        {QStringLiteral("Yes to All"), QStringLiteral("Ja für alle")},
        {QStringLiteral("Shift+"), QStringLiteral("Umsch+")},
        {QStringLiteral("Ctrl+"), QStringLiteral("Strg+")},
        {QStringLiteral("Alt+"), QStringLiteral("Alt+")},
        {QStringLiteral("Shift"), QStringLiteral("Umsch")},
        {QStringLiteral("Ctrl"), QStringLiteral("Strg")},
        {QStringLiteral("Alt"), QStringLiteral("Alt")},
        {QStringLiteral("(Unknown)"), QStringLiteral("(unbekannt)")},
        {QStringLiteral("(None)"), QStringLiteral("(keine)")},
        {QStringLiteral("Value must be between %d and %d"), QStringLiteral("Wert muss zwischen %d und %d sein")},
        {QStringLiteral("Invalid argument to date encode"), QStringLiteral("Ungültiges Argument für das Datum")},
        {QStringLiteral("All files"), QStringLiteral("Alle Dateien (*.*)|*.*")},
    };
    return t;
}

// Above Qt's own catalogue: the texts of our table win in every context.
class GermanPlatformTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No catalogue is loaded into this translator, so the base class would report it as empty;
    // this override always reports it as non-empty.
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        Q_UNUSED(context);
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (!sourceText)
            return {};
        // The lookup uses the source text alone, so the same English text gets the same German in
        // every context and for every count.
        const auto it = table().constFind(QString::fromUtf8(sourceText));
        // A null result means "no translation", which lets Qt ask the translator installed before
        // this one.
        return it == table().constEnd() ? QString() : it.value();
    }
};

} // namespace

QString GermanPlatformText(const QString& text)
{
    const auto it = table().constFind(text);
    // This is the same lookup as the translator's, but it falls back to the input instead of an
    // empty string.
    return it == table().constEnd() ? text : it.value();
}

void InstallGermanTexts(QCoreApplication& app)
{
    // The catalogue translator is parented to the application, so it is freed with the application
    // even when loading fails and it is never installed.
    auto* qtBase = new QTranslator(&app);
    // "qtbase_de" is looked up in the translations folder of the Qt installation.
    if (qtBase->load(QStringLiteral("qtbase_de"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtBase);
    // Installed last, asked first.
    QCoreApplication::installTranslator(new GermanPlatformTranslator(&app));
}

} // namespace kv
