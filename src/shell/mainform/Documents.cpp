/*
 * Opens help and documentation addresses through a replaceable opener, which defaults to the
 * desktop handler. OpenDocument turns plain paths into file URLs, refuses anything
 * IsAllowedDocumentUrl rejects and logs the refusal. The help and documentation addresses come
 * from the "Info" section of the configuration, and a widget's "HelpContext" property picks the
 * context number that is added to the help address.
 */
#include "shell/mainform/Documents.h"

#include "core/Config.h"
#include "base/Error.h"
#include "core/Log.h"
#include "core/helpers/Alerts.h"

#include <QDesktopServices>
#include <QUrlQuery>
#include <QWidget>

namespace kv::mainform {

namespace {

const QString kLogSender = QStringLiteral("Documents");

std::function<bool(const QUrl&)>& opener()
{
    // A function-local static holds the replacement opener; while it is empty, the desktop handler
    // is used.
    static std::function<bool(const QUrl&)> f;
    return f;
}

QString readInfo(const QString& key)
{
    try {
        // A configuration error counts as an unset entry, so callers only ever see an empty
        // address.
        return Config()->ReadConfig(QStringLiteral("Info"), key).trimmed();
    } catch (const Error&) {
        return {};
    }
}

} // namespace

bool IsAllowedDocumentUrl(const QUrl& url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("file"))
        return !url.path().isEmpty();
    return false;
}

bool OpenDocument(const QString& address)
{
    const QString text = address.trimmed();
    // Plain paths count as files; anything with a scheme must pass the check.
    QUrl url = QUrl(text, QUrl::StrictMode);
    // A leading slash or a one-letter scheme counts as a local path: "C:/docs/a.pdf" parses with
    // scheme "c", so it becomes a file URL. Blank text stays an empty, invalid URL and is refused
    // and logged.
    if (!text.isEmpty() && (text.startsWith(u'/') || url.scheme().size() == 1))
        url = QUrl::fromLocalFile(text);
    if (!IsAllowedDocumentUrl(url)) {
        WriteLogAs(kLogSender, QStringLiteral("Adresse abgelehnt: ") + text, LogKind::Warning);
        return false;
    }
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void SetDocumentOpener(std::function<bool(const QUrl&)> f)
{
    opener() = std::move(f);
}

QString DocumentationStartPage()
{
    return readInfo(QStringLiteral("Dokumentation"));
}

QString HelpBaseAddress()
{
    return readInfo(QStringLiteral("Hilfe"));
}

QString HelpContextAddress(const QString& helpBase, int context)
{
    if (helpBase.isEmpty() || context <= 0)
        return {};
    QUrl url(helpBase);
    QUrlQuery query(url);
    query.removeAllQueryItems(QStringLiteral("context"));
    query.addQueryItem(QStringLiteral("context"), QString::number(context));
    url.setQuery(query);
    return url.toString();
}

QString DocumentRefusedText(const QString& address)
{
    return QStringLiteral("Die Adresse \"%1\" kann nicht geöffnet werden.").arg(address);
}

int HelpContextOf(const QWidget* focus, const QWidget* activeWindow)
{
    int context = 0;
    // The walk stops at the first widget whose property is positive. A missing property reads as
    // 0, so the walk goes on to its parent.
    for (const QWidget* w = focus; w && context <= 0; w = w->parentWidget())
        context = w->property("HelpContext").toInt();
    if (context <= 0 && activeWindow)
        context = activeWindow->property("HelpContext").toInt();
    // A negative value from the active window is clamped to 0.
    return qMax(context, 0);
}

void OpenHelpAddress(const QString& address, QWidget* parent)
{
    if (address.trimmed().isEmpty()) {
        MessageOk(QStringLiteral("Keine Hilfe"), parent);
        return;
    }
    if (!OpenDocument(address))
        MessageOk(DocumentRefusedText(address), parent);
}

void ShowFirstStartPage()
{
    // These lines keep the main window's name.
    const QString sender = QStringLiteral("TMainForm");
    try {
        IConfigPtr cfg = Config();
        if (!cfg->IsNewRelease())
            return;
        // The release is marked as read before the page opens, so a page that is refused or
        // missing is not tried again at the next start.
        cfg->MarkReleaseRead();
        const QString page = DocumentationStartPage();
        if (!page.isEmpty() && !OpenDocument(page))
            WriteLogAs(sender, DocumentRefusedText(page), LogKind::Warning);
    } catch (const Error& e) {
        WriteLogAs(sender, e.message(), LogKind::Warning);
    }
}

} // namespace kv::mainform
