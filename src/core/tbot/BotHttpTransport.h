#pragma once
// The bot's HTTP transport: messages and files go to a chat bot HTTP API
// ("<base>/bot<token>/sendMessage", ".../sendDocument") in HTML parse mode.
// The base address is the setting "TBot"/"ApiBase"; without one nothing is sent.
#include "core/TBot.h"

#include <QString>
#include <functional>

namespace kv {

class IConfig;

class BotHttpTransport final : public IBotTransport {
public:
    explicit BotHttpTransport(QString apiBase, int timeoutSeconds = 15);

    bool sendMessage(const QString& chatId, const QString& token, const QString& html) override;
    bool sendFile(const QString& chatId, const QString& token, const QString& path) override;

    // Text of the last failure, the token masked (empty after a success).
    QString lastError() const { return m_lastError; }

private:
    bool post(const QString& token, const char* method, const std::function<void(void*)>& fill);

    QString m_apiBase;
    int m_timeout;
    QString m_lastError;
};

// Escapes the text for HTML parse mode; only "<b>", "</b>", "<i>", "</i>" stay markup.
QString BotHtml(const QString& text);

// Installs the HTTP transport for the base address (empty: removes it, so nothing is sent).
void InstallBotTransport(const QString& apiBase);
// The same from the machine configuration, key "ApiBase" of section "TBot".
void InstallBotTransport(IConfig& config);

} // namespace kv
