#pragma once
// Several reports in one run: each report goes into a named stream (e.g. "A4", "WA", "PM"),
// each stream is prepared as one document and printed on its own printer and paper source.
#include "platform/report/Engine.h"
#include "platform/report/Render.h"

#include <functional>
#include <memory>
#include <vector>

namespace kv::report {

struct JobStream {
    QString name;
    PrintOptions print;             // printer name, paper source, copies, or an output file
    bool showDialog = false;
};

class CompositeJob {
public:
    void addStream(const JobStream& stream);
    // Reports run in the order added; a stream that was not declared is an error.
    void add(const QString& stream, std::shared_ptr<Report> report);

    // Called before each report is prepared; return false to cancel the run.
    void setProgress(std::function<bool(const QString& stream, int index, int count)> progress) { m_progress = std::move(progress); }

    // Prepares every stream (streams without reports are left out). Throws ReportError;
    // returns false when cancelled.
    bool prepare();
    const PreparedReport* prepared(const QString& stream) const;
    QStringList streamNames() const;

    // Prints every prepared stream in declaration order; onPrinter sees each printer after
    // set-up and before printing.
    void print(const std::function<void(const JobStream&, QPrinter&)>& onPrinter = {});

private:
    struct Entry { QString stream; std::shared_ptr<Report> report; };
    std::vector<JobStream> m_streams;
    std::vector<Entry> m_entries;
    std::vector<std::pair<QString, PreparedReport>> m_prepared;
    std::function<bool(const QString&, int, int)> m_progress;
};

} // namespace kv::report
