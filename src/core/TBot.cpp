/*
 * Keeps one process-wide bot whose chat, token, active flag and transport are set independently. A
 * message or file is sent only once all four are set. One mutex serialises the setters and the
 * sends, so each send holds the lock for the whole transport call.
 */
#include "core/TBot.h"

#include "core/Log.h"

#include <QMutex>

namespace kv {

namespace {

class TKV_TBot final : public IKV_TBot {
public:
    bool SendMessage(const QString& text) override
    {
        QMutexLocker lock(&m_mutex);
        if (!ready())
            return false;
        return m_transport->sendMessage(m_chat, m_token, text);
    }

    bool SendFile(const QString& path) override
    {
        QMutexLocker lock(&m_mutex);
        if (!ready())
            return false;
        return m_transport->sendFile(m_chat, m_token, path);
    }

    IKV_TBot& SetChatID(const QString& chatId) override { QMutexLocker l(&m_mutex); m_chat = chatId; return *this; }
    IKV_TBot& SetToken(const QString& token) override { QMutexLocker l(&m_mutex); m_token = token; return *this; }
    IKV_TBot& SetActive(bool active) override { QMutexLocker l(&m_mutex); m_active = active; return *this; }

    void setTransport(IBotTransport* t) { QMutexLocker l(&m_mutex); m_transport = t; }

private:
    // If any of the four is missing, the send returns false without calling the transport.
    bool ready() const { return m_active && m_transport && !m_chat.isEmpty() && !m_token.isEmpty(); }

    QMutex m_mutex;
    QString m_chat;
    QString m_token;  // never logged
    bool m_active = false;
    IBotTransport* m_transport = nullptr;
};

TKV_TBot& instance()
{
    // A function-local static is built on first use, and every later call returns the same object.
    static TKV_TBot bot;
    return bot;
}

} // namespace

IKV_TBot& KV_TBotIntf() { return instance(); }
void SetBotTransport(IBotTransport* transport) { instance().setTransport(transport); }

} // namespace kv
