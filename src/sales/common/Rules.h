#pragma once
// Small helpers the sales rules classes share.
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace kv::fb { class Statement; }

namespace kv::sales {

inline QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// A refusal: shows `text` as an error (when given), then ends the operation with DatasetAbort.
[[noreturn]] void Refuse(const QString& text = {});

// Field rules stay quiet while the program itself sets values.
struct RulesOff {
    explicit RulesOff(bool& flag) : m_flag(flag), m_was(flag) { flag = false; }
    ~RulesOff() { m_flag = m_was; }
    RulesOff(const RulesOff&) = delete;
    RulesOff& operator=(const RulesOff&) = delete;
    bool& m_flag;
    bool m_was;
};

inline bool Empty(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// Runs one statement with bound values; the row (if any) stays readable in `st`.
void Run(kv::fb::Statement& st, const QVariantList& params);

} // namespace kv::sales
