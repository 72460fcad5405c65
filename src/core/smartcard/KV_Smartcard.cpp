/*
 * Wraps the PC/SC reader so that card and log events raised on its worker thread reach the
 * window's callbacks on the thread that created the object. The reader calls deliverCard or
 * deliverLog on its worker, and each posts a queued lambda to m_receiver, which runs it on the
 * creating thread and reads the callbacks there. So the callbacks are set and called on one
 * thread, while StopReader or the destructor ends the worker.
 */
#include "core/smartcard/KV_Smartcard.h"

#include "core/Log.h"
#include "platform/smartcard/PcscReader.h"

#include <QObject>
#include <QPointer>

namespace kv {

namespace {

class TKV_Smartcard final : public IKV_Smartcard {
public:
    // m_receiver is declared before m_reader, so it already exists when the reader is built and
    // can first call back.
    TKV_Smartcard()
        : m_reader(
              [this](const QString& reader, const QString& id) { deliverCard(reader, id); },
              [this](const QString& message) { deliverLog(message); })
    {
    }

    ~TKV_Smartcard() override
    {
        // The worker ends before the receiver goes; queued calls then find no receiver.
        m_reader.stop();
        delete m_receiver;
    }

    IKV_Smartcard& SetLogCallback(LogCallback callback) override { m_log = std::move(callback); return *this; }
    IKV_Smartcard& SetCardCallback(CardCallback callback) override { m_card = std::move(callback); return *this; }

    void StartReader() override { m_reader.start(); }
    void StopReader() override { m_reader.stop(); }

private:
    void deliverCard(const QString& reader, const QString& id)
    {
        QMetaObject::invokeMethod(m_receiver, [this, reader, id] {
            if (m_log)
                m_log(QStringLiteral("TKV_Smartcard"), QStringLiteral("Karte %1 an %2").arg(id, reader));
            if (m_card)
                m_card(id);
        }, Qt::QueuedConnection);
    }

    void deliverLog(const QString& message)
    {
        QMetaObject::invokeMethod(m_receiver, [this, message] {
            // Without a log callback the message still reaches the general log under this sender
            // name.
            if (m_log)
                m_log(QStringLiteral("TKV_Smartcard"), message);
            else
                WriteLogAs(QStringLiteral("TKV_Smartcard"), message);
        }, Qt::QueuedConnection);
    }

    // Lives on the creating thread; queued calls to it run there.
    QObject* m_receiver = new QObject;
    LogCallback m_log;
    CardCallback m_card;
    pcsc::PcscReader m_reader;
};

} // namespace

IKV_SmartcardPtr KV_SmartcardIntf() { return std::make_shared<TKV_Smartcard>(); }

} // namespace kv
