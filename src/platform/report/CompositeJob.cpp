/*
 * Collects reports into named print streams and runs them as one job. Streams are declared first,
 * add assigns each report to one of them, prepare turns every stream's reports into a single
 * PreparedReport, and print sends each prepared stream to its own printer. Stream names match
 * case-insensitively throughout, and print only sees what the last prepare produced.
 */
#include "platform/report/CompositeJob.h"

#include "platform/report/ReportError.h"

#include <QPrinter>

namespace kv::report {

void CompositeJob::addStream(const JobStream& stream)
{
    m_streams.push_back(stream);
}

void CompositeJob::add(const QString& stream, std::shared_ptr<Report> report)
{
    // A report can only go into a stream that is already declared. A null report still gets an
    // error text, with an empty name.
    const bool known = std::any_of(m_streams.begin(), m_streams.end(),
                                   [&](const JobStream& s) { return s.name.compare(stream, Qt::CaseInsensitive) == 0; });
    if (!known)
        throw ReportError(QStringLiteral("Druckstrom \"%1\" ist nicht angelegt (Bericht \"%2\").").arg(stream, report ? report->name() : QString()));
    m_entries.push_back({stream, std::move(report)});
}

bool CompositeJob::prepare()
{
    m_prepared.clear();
    const int count = int(m_entries.size());
    for (const JobStream& s : m_streams) {
        PreparedReport doc;
        bool any = false;
        // index and count run over all entries, not per stream. With entries A4, WA, A4, stream A4
        // reports 0 of 3 and 2 of 3, then WA reports 1 of 3.
        for (int i = 0; i < count; ++i) {
            const Entry& e = m_entries[std::size_t(i)];
            if (e.stream.compare(s.name, Qt::CaseInsensitive) != 0)
                continue;
            if (m_progress && !m_progress(s.name, i, count)) {
                // A cancel discards streams already prepared, so a following print does nothing.
                m_prepared.clear();
                return false;
            }
            doc.append(e.report->prepare());
            any = true;
        }
        // Streams are prepared in declaration order, and within a stream the reports follow the
        // order they were added in.
        if (any)
            m_prepared.emplace_back(s.name, std::move(doc));
    }
    return true;
}

const PreparedReport* CompositeJob::prepared(const QString& stream) const
{
    for (const auto& [name, doc] : m_prepared)
        if (name.compare(stream, Qt::CaseInsensitive) == 0)
            return &doc;
    return nullptr;
}

QStringList CompositeJob::streamNames() const
{
    QStringList names;
    for (const auto& p : m_prepared)
        names << p.first;
    return names;
}

void CompositeJob::print(const std::function<void(const JobStream&, QPrinter&)>& onPrinter)
{
    for (const JobStream& s : m_streams) {
        const PreparedReport* doc = prepared(s.name);
        if (!doc)
            continue;
        // Dialog streams are printed through PrintWithDialog, and onPrinter is not called for
        // them.
        if (s.showDialog) {
            PrintWithDialog(*doc, s.print);
            continue;
        }
        QPrinter printer(QPrinter::HighResolution);
        SetupPrinter(printer, *doc, s.print);
        if (onPrinter)
            onPrinter(s, printer);
        PrintReport(*doc, printer, s.print);
    }
}

} // namespace kv::report
