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

} // namespace kv
