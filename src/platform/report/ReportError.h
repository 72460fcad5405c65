#pragma once
// Errors of the report engine. Messages are German and name the report and, where known,
// the object, so a failed run can be traced to its definition.
#include "base/Error.h"

namespace kv::report {

class ReportError : public kv::Error {
public:
    using kv::Error::Error;
    // "Bericht \"report\", Objekt \"object\": detail" (object part left out when empty).
    static ReportError at(const QString& report, const QString& object, const QString& detail)
    {
        QString text = QStringLiteral("Fehler im Bericht \"%1\"").arg(report);
        if (!object.isEmpty())
            text += QStringLiteral(", Objekt \"%1\"").arg(object);
        return ReportError(text + QStringLiteral(": ") + detail);
    }
};

// The printer could not be reached or refused the job.
class ReportPrinterError : public ReportError, public kv::PrinterFault {
public:
    using ReportError::ReportError;
};

} // namespace kv::report
