/*
 * Builds the save-check message from problem lines and checks "hh:mm" texts position by position.
 */
#include "sales/common/SaveCheck.h"

namespace kv::sales {

void ProblemList::Add(const QString& text)
{
    m_lines << QStringLiteral("   -") + text;
}

QString ProblemList::Text(const QString& heading) const
{
    return heading + QStringLiteral("\n\n") + m_lines.join(QLatin1Char('\n'));
}

bool IsTimeOfDay(const QString& text)
{
    if (text.size() != 5 || text.at(2) != QLatin1Char(':'))
        return false;
    for (int i : {0, 1, 3, 4})
        if (!text.at(i).isDigit() || text.at(i).unicode() > '9')
            return false;
    const int hours = text.left(2).toInt();
    const int minutes = text.mid(3, 2).toInt();
    return hours <= 23 && minutes <= 59;
}

} // namespace kv::sales
