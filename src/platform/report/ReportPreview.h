#pragma once
// Preview window of prepared pages: page navigation, zoom, search, print, PDF export,
// saving (".frp", ".frz", ".csv", ".xlsx") and opening saved reports.
#include "platform/report/Prepared.h"
#include "platform/report/Render.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QScrollArea;
class QToolBar;
class QAction;

namespace kv::report {

class ReportPreview : public QWidget {
    Q_OBJECT
public:
    explicit ReportPreview(QWidget* parent = nullptr);
    explicit ReportPreview(PreparedReport report, QWidget* parent = nullptr);

    void setReport(PreparedReport report);
    const PreparedReport& report() const { return m_report; }

    int page() const { return m_page; }            // 0-based
    int pageCount() const { return m_report.pageCount(); }
    double zoom() const { return m_zoom; }          // 1.0 = 100 %
    QString statusText() const;                    // "Seite 2 von 5"
    QImage pageImage() const { return m_image; }    // as shown

    // Errors and notices go here; by default a message box.
    void setPrintOptions(const PrintOptions& options) { m_printOptions = options; }
    void setPdfOptions(const PdfOptions& options) { m_pdfOptions = options; }

    QAction* action(const QString& objectName) const; // for menus and tests

public Q_SLOTS:
    void setPage(int page);
    void firstPage();
    void previousPage();
    void nextPage();
    void lastPage();
    void setZoom(double zoom);
    void fitWholePage();
    void fitPageWidth();
    bool find(const QString& text);     // next page (from the current one) containing the text
    bool saveTo(const QString& path);   // by extension; false and a message on failure
    bool openFrom(const QString& path);
    bool exportPdf(const QString& path);
    bool print();                       // print dialog, then the printer

Q_SIGNALS:
    void pageChanged(int page);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void build();
    void refresh();
    void updateActions();
    void message(const QString& text);
    bool attempt(const std::function<void()>& work); // false and a message when it throws
    void askSave();
    void askOpen();
    void askPdf();

    PreparedReport m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    enum class Fit { None, Page, Width } m_fit = Fit::None;
    bool m_firstPageChange = true;
    QImage m_image;
    QToolBar* m_toolBar = nullptr;
    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QLabel* m_status = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QLineEdit* m_search = nullptr;
    PrintOptions m_printOptions;
    PdfOptions m_pdfOptions;
};

} // namespace kv::report
