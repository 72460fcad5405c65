#pragma once
// The program's own error: carries a German (or system) message as QString.
#include <QString>
#include <stdexcept>

namespace kv {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// Marks failures of the printer itself (none set up, not reachable, job refused): the user gets
// the printer hint instead of a crash report. A mix-in, so report errors can carry it too.
class PrinterFault {
public:
    virtual ~PrinterFault() = default;
};

class PrinterError : public Error, public PrinterFault {
public:
    using Error::Error;
};

} // namespace kv
