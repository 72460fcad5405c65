#pragma once
// A runnable report: a definition with its data sources, parameters, variables and hooks.
// prepare() lays out the bands into pages; errors stop it with a ReportError naming the
// report and object.
#include "platform/report/DataSource.h"
#include "platform/report/Definition.h"
#include "platform/report/Prepared.h"

#include <QHash>
#include <QImage>
#include <QVariant>

#include <functional>
#include <memory>

namespace kv::report {

// What a before-draw hook sees and may change of one object about to be drawn.
struct DrawContext {
    const ReportObject& object;     // the definition
    QString band;
    int page = 0;                   // 1-based
    QString text;                   // evaluated text; barcode content (may hold control bytes)
    QRectF rect;                    // mm relative to the band; change to move or resize
    bool visible = true;
    QImage image;                   // pictures: set to fill
};

struct PageContext {
    int page = 0;                   // 1-based
    bool finalPass = true;          // false in the counting pass of a two-pass report
};

class Report {
public:
    explicit Report(ReportDefinition definition);
    ~Report();
    Report(Report&&) noexcept;
    Report& operator=(Report&&) noexcept;

    ReportDefinition& definition() { return m_def; }
    const ReportDefinition& definition() const { return m_def; }
    const QString& name() const { return m_def.name; }

    void setDataSource(const QString& name, IReportDataSource* source); // not owned
    void addDataSource(const QString& name, std::unique_ptr<IReportDataSource> source);
    IReportDataSource* dataSource(const QString& name) const;

    void setParameter(const QString& name, const QVariant& value);
    void setVariable(const QString& name, const QVariant& value);
    QVariant variable(const QString& name) const;

    // Asked for names no variable, parameter or system value answers; return true when known.
    void setValueHook(std::function<bool(const QString& name, QVariant& value)> hook) { m_valueHook = std::move(hook); }
    void setBeforeDrawHook(std::function<void(DrawContext&)> hook) { m_beforeDraw = std::move(hook); }
    void setPageBeginHook(std::function<void(PageContext&)> hook) { m_pageBegin = std::move(hook); }
    void setBeginDocHook(std::function<void()> hook) { m_beginDoc = std::move(hook); }

    PreparedReport prepare();

private:
    friend class Layout;
    ReportDefinition m_def;
    QHash<QString, IReportDataSource*> m_sources;  // upper-case names
    std::vector<std::unique_ptr<IReportDataSource>> m_owned;
    QHash<QString, QVariant> m_values;             // parameters and variables set by code
    std::function<bool(const QString&, QVariant&)> m_valueHook;
    std::function<void(DrawContext&)> m_beforeDraw;
    std::function<void(PageContext&)> m_pageBegin;
    std::function<void()> m_beginDoc;
};

} // namespace kv::report
