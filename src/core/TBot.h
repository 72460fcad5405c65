#pragma once
// The messaging bot: short notices and files to a chat of the support team.
#include <QString>

namespace kv {

class IKV_TBot {
public:
    virtual ~IKV_TBot() = default;
    // Lines may carry the markup "<b>", "</b>", "<i>", "</i>". False when nothing was sent.
    virtual bool SendMessage(const QString& text) = 0;
    virtual bool SendFile(const QString& path) = 0;
    virtual IKV_TBot& SetChatID(const QString& chatId) = 0;
    virtual IKV_TBot& SetToken(const QString& token) = 0;
    virtual IKV_TBot& SetActive(bool active) = 0;
};

// Sends through an HTTP bot API; the transport is installed by the bot library.
class IBotTransport {
public:
    virtual ~IBotTransport() = default;
    virtual bool sendMessage(const QString& chatId, const QString& token, const QString& html) = 0;
    virtual bool sendFile(const QString& chatId, const QString& token, const QString& path) = 0;
};

IKV_TBot& KV_TBotIntf();
// Installs the transport the bot sends through (none: nothing is sent).
void SetBotTransport(IBotTransport* transport);

} // namespace kv
