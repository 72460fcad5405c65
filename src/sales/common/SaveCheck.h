#pragma once
// The sales windows' save checks collect every problem first and show them at once.

#include <QString>
#include <QStringList>

namespace kv::sales {

class ProblemList {
public:
    // One line "   -<text>".
    void Add(const QString& text);
    bool Empty() const { return m_lines.isEmpty(); }
    int Count() const { return int(m_lines.size()); }
    const QStringList& Lines() const { return m_lines; }
    // The message shown: the heading, an empty line, then one problem a line.
    QString Text(const QString& heading = QStringLiteral("Bitte überprüfen oder korrigieren Sie:")) const;

private:
    QStringList m_lines;
};

// "hh:mm": two-digit hour 0 … 23, ":" third, two-digit minutes 0 … 59 ("7:30" and "24:00" fail).
bool IsTimeOfDay(const QString& text);

} // namespace kv::sales
