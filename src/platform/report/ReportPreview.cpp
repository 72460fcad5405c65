/*
 * Shows a prepared report one page at a time as a rendered image inside a scroll area, with a
 * toolbar for navigation, zoom, search and file actions. build() creates the widgets once. Every
 * change of report, page, zoom or fit mode goes through refresh(), which recomputes the zoom for
 * the fit modes, renders the current page and calls updateActions() to enable the buttons and
 * rewrite the status line. File operations run inside attempt(), so a kv::Error becomes a warning
 * and a false result. setReport() resets the page to the first.
 */
#include "platform/report/ReportPreview.h"

#include "base/Prompts.h"

#include "platform/report/DataExport.h"
#include "platform/report/ReportError.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv::report {

ReportPreview::ReportPreview(QWidget* parent) : QWidget(parent)
{
    build();
}

ReportPreview::ReportPreview(PreparedReport report, QWidget* parent) : QWidget(parent)
{
    // build() must run before setReport(), because refresh() uses the scroll area, label and
    // toolbar actions it creates.
    build();
    setReport(std::move(report));
}

void ReportPreview::build()
{
    setObjectName(QStringLiteral("ReportViewer"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar = new QToolBar(this);
    // Adds a toolbar action whose object name is the key that action() and updateActions() look it
    // up by; the returned pointer lets the caller add a tooltip.
    auto add = [&](const QString& name, const QString& text, auto slot) {
        QAction* a = m_toolBar->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("first"), QStringLiteral("|<"), &ReportPreview::firstPage)->setToolTip(QStringLiteral("Erste Seite"));
    add(QStringLiteral("previous"), QStringLiteral("<"), &ReportPreview::previousPage)->setToolTip(QStringLiteral("Vorige Seite"));
    add(QStringLiteral("next"), QStringLiteral(">"), &ReportPreview::nextPage)->setToolTip(QStringLiteral("Nächste Seite"));
    add(QStringLiteral("last"), QStringLiteral(">|"), &ReportPreview::lastPage)->setToolTip(QStringLiteral("Letzte Seite"));
    m_toolBar->addSeparator();
    m_zoomBox = new QComboBox(m_toolBar);
    // Item data holds the zoom factor, so 50 becomes 0.5; the two fit items below use -1 and -2 as
    // markers that the activated handler tests for.
    for (int z : {50, 75, 100, 150, 200})
        m_zoomBox->addItem(QStringLiteral("%1 %").arg(z), z / 100.0);
    m_zoomBox->addItem(QStringLiteral("Ganze Seite"), -1.0);
    m_zoomBox->addItem(QStringLiteral("Seitenbreite"), -2.0);
    // Index 2 is the 100 % item, which matches the initial m_zoom of 1.0.
    m_zoomBox->setCurrentIndex(2);
    connect(m_zoomBox, &QComboBox::activated, this, [this](int index) {
        const double z = m_zoomBox->itemData(index).toDouble();
        if (z == -1.0) fitWholePage();
        else if (z == -2.0) fitPageWidth();
        else setZoom(z);
    });
    m_toolBar->addWidget(m_zoomBox);
    m_toolBar->addSeparator();
    m_search = new QLineEdit(m_toolBar);
    m_search->setPlaceholderText(QStringLiteral("Suchen"));
    m_search->setMaximumWidth(160);
    // Enter searches from the page after the current one; a miss shows a warning and leaves the
    // page unchanged.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        if (!find(m_search->text()))
            message(QStringLiteral("Der Text \"%1\" wurde nicht gefunden.").arg(m_search->text()));
    });
    m_toolBar->addWidget(m_search);
    m_toolBar->addSeparator();
    add(QStringLiteral("print"), QStringLiteral("Drucken"), &ReportPreview::print);
    add(QStringLiteral("pdf"), QStringLiteral("Bericht als PDF-Datei speichern"), &ReportPreview::askPdf);
    add(QStringLiteral("save"), QStringLiteral("Bericht speichern"), &ReportPreview::askSave);
    add(QStringLiteral("open"), QStringLiteral("Gespeicherten Bericht öffnen"), &ReportPreview::askOpen);
    layout->addWidget(m_toolBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new QLabel(m_scroll);
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll->setWidget(m_view);
    // The label keeps the size of the rendered image, which refresh() sets, so a large page
    // scrolls instead of being squeezed.
    m_scroll->setWidgetResizable(false);
    layout->addWidget(m_scroll, 1);
    m_status = new QLabel(this);
    layout->addWidget(m_status);
    setFocusPolicy(Qt::StrongFocus);
    // Runs once with no report, so the navigation and file actions start disabled and the status
    // reads "Seite 0 von 0".
    updateActions();
}

QAction* ReportPreview::action(const QString& objectName) const
{
    return m_toolBar->findChild<QAction*>(objectName);
}

void ReportPreview::setReport(PreparedReport report)
{
    m_report = std::move(report);
    m_page = 0;
    // A new report re-arms the one-time switch to whole-page fit in setPage().
    m_firstPageChange = true;
    setWindowTitle(m_report.title.isEmpty() ? m_report.name : m_report.title);
    refresh();
}

QString ReportPreview::statusText() const
{
    // With no pages the first number is 0 rather than m_page + 1.
    return QStringLiteral("Seite %1 von %2").arg(pageCount() ? m_page + 1 : 0).arg(pageCount());
}

void ReportPreview::setPage(int page)
{
    if (pageCount() == 0)
        return;
    // Out-of-range requests are clamped, so previousPage() on page 0 or nextPage() on the last
    // page leads back to the same page.
    page = std::clamp(page, 0, pageCount() - 1);
    // Returns early when the page is already shown. A null image means nothing has been rendered
    // yet, so the page is still drawn and pageChanged is still emitted even though the number is
    // unchanged.
    if (page == m_page && !m_image.isNull())
        return;
    m_page = page;
    if (m_firstPageChange) {
        // The first page change switches to the whole page once.
        m_firstPageChange = false;
        m_fit = Fit::Page;
    }
    refresh();
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::firstPage() { setPage(0); }
void ReportPreview::previousPage() { setPage(m_page - 1); }
void ReportPreview::nextPage() { setPage(m_page + 1); }
void ReportPreview::lastPage() { setPage(pageCount() - 1); }

void ReportPreview::setZoom(double zoom)
{
    m_fit = Fit::None;
    // The zoom is kept between 0.1 and 8.0 (10 % to 800 %); refresh() clamps it again after the
    // fit modes.
    m_zoom = std::clamp(zoom, 0.1, 8.0);
    refresh();
}

void ReportPreview::fitWholePage()
{
    m_fit = Fit::Page;
    refresh();
}

void ReportPreview::fitPageWidth()
{
    m_fit = Fit::Width;
    refresh();
}

void ReportPreview::refresh()
{
    updateActions();
    if (pageCount() == 0) {
        m_image = QImage();
        m_view->clear();
        return;
    }
    const QSizeF mm = m_report.pages[std::size_t(m_page)].size;
    // Leaves 8 pixels of the viewport in each direction unused when a fit zoom is computed.
    const QSize area = m_scroll->viewport()->size() - QSize(8, 8);
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // Page size in screen pixels at 100 %: a 210 × 297 mm page at 96 dpi is about 794 × 1123
    // pixels.
    const double pageW = mm.width() / 25.4 * screenDpi, pageH = mm.height() / 25.4 * screenDpi;
    // Fit modes overwrite m_zoom. With 792 × 592 free pixels, the whole-page zoom is min(792 /
    // 794, 592 / 1123) ≈ 0.53 and the width zoom is about 1.0. While the viewport has no usable
    // width, the previous zoom is kept.
    if (m_fit == Fit::Page && area.width() > 0)
        m_zoom = std::min(area.width() / pageW, area.height() / pageH);
    else if (m_fit == Fit::Width && area.width() > 0)
        m_zoom = area.width() / pageW;
    m_zoom = std::clamp(m_zoom, 0.1, 8.0);
    // Rendering at screenDpi × zoom makes the pixel size of the image follow the zoom directly.
    m_image = RenderPageImage(m_report, m_page, screenDpi * m_zoom);
    m_view->setPixmap(QPixmap::fromImage(m_image));
    m_view->resize(m_image.size());
}

void ReportPreview::updateActions()
{
    const bool any = pageCount() > 0;
    // First and previous need a page before the current one, next and last need one after it.
    // "open" is never disabled here because it needs no loaded report.
    if (QAction* a = action(QStringLiteral("first"))) a->setEnabled(any && m_page > 0);
    if (QAction* a = action(QStringLiteral("previous"))) a->setEnabled(any && m_page > 0);
    if (QAction* a = action(QStringLiteral("next"))) a->setEnabled(any && m_page < pageCount() - 1);
    if (QAction* a = action(QStringLiteral("last"))) a->setEnabled(any && m_page < pageCount() - 1);
    for (const char* name : {"print", "pdf", "save"})
        if (QAction* a = action(QLatin1String(name))) a->setEnabled(any);
    m_status->setText(statusText());
}

bool ReportPreview::find(const QString& text)
{
    if (text.isEmpty() || pageCount() == 0)
        return false;
    // Checks the pages after the current one first and wraps round, leaving the current page for
    // last: with 5 pages on page 3 the order is 4, 0, 1, 2, 3. Only text items are searched,
    // ignoring case.
    for (int step = 1; step <= pageCount(); ++step) {
        const int p = (m_page + step) % pageCount();
        for (const PreparedItem& i : m_report.pages[std::size_t(p)].items)
            if (i.kind == ObjectKind::Text && i.text.contains(text, Qt::CaseInsensitive)) {
                setPage(p);
                return true;
            }
    }
    return false;
}

void ReportPreview::message(const QString& text)
{
    Tell(PromptKind::Warning, text, this);
}

bool ReportPreview::attempt(const std::function<void()>& work)
{
    try {
        // Only kv::Error is caught; any other exception propagates to the caller.
        work();
        return true;
    } catch (const kv::Error& e) {
        message(e.message());
        return false;
    }
}

bool ReportPreview::saveTo(const QString& path)
{
    // The suffix is compared in lower case, so "Liste.CSV" is exported as CSV.
    const QString ext = QFileInfo(path).suffix().toLower();
    return attempt([&] {
        if (ext == QLatin1String("csv"))
            ExportPagesCsv(m_report, path);
        else if (ext == QLatin1String("xlsx"))
            ExportPagesXlsx(m_report, path);
        else
            m_report.save(path); // ".frp", ".frz"; others are refused with the German message
    });
}

bool ReportPreview::openFrom(const QString& path)
{
    // setReport() runs only after load() has returned, so a failed load leaves the current report
    // and page in place.
    return attempt([&] { setReport(PreparedReport::load(path)); });
}

bool ReportPreview::exportPdf(const QString& path)
{
    return attempt([&] { ExportPdf(m_report, path, m_pdfOptions); });
}

bool ReportPreview::print()
{
    bool printed = false;
    // True only if nothing threw and PrintWithDialog returned true.
    return attempt([&] { printed = PrintWithDialog(m_report, m_printOptions, this); }) && printed;
}

void ReportPreview::askSave()
{
    const QString path = Prompts().SaveFile(QStringLiteral("Bericht speichern"), QString(),
        QStringLiteral("Vorbereiteter Bericht (*.frp);;Komprimierter Bericht (*.frz);;CSV-Datei (*.csv);;Excel-Datei (*.xlsx)"), this);
    // An empty path from the dialog changes nothing; the same holds in askOpen() and askPdf().
    if (!path.isEmpty())
        saveTo(path);
}

void ReportPreview::askOpen()
{
    const QString path = Prompts().OpenFile(QStringLiteral("Gespeicherten Bericht öffnen"), QString(),
        QStringLiteral("Berichte (*.frp *.frz *.FRP *.FRZ)"), this);
    if (!path.isEmpty())
        openFrom(path);
}

void ReportPreview::askPdf()
{
    const QString path = Prompts().SaveFile(QStringLiteral("Bericht als PDF-Datei speichern"), QString(),
                                            QStringLiteral("PDF-Datei (*.pdf)"), this);
    if (!path.isEmpty())
        exportPdf(path);
}

void ReportPreview::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // Escape closes the preview and the paging keys map to the toolbar navigation; any other key
    // goes to QWidget.
    case Qt::Key_Escape: close(); return;
    case Qt::Key_PageDown: nextPage(); return;
    case Qt::Key_PageUp: previousPage(); return;
    case Qt::Key_Home: firstPage(); return;
    case Qt::Key_End: lastPage(); return;
    default: QWidget::keyPressEvent(event);
    }
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only the fit modes depend on the viewport size, so with a fixed zoom the rendered image is
    // kept.
    if (m_fit != Fit::None)
        refresh();
}

} // namespace kv::report
