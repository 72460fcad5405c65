/*
 * Watches PC/SC card readers on a worker thread and reports the identifier of each card placed in
 * a reader through onCard, with progress and errors going to onLog. start() opens a service
 * context, checks that a reader exists and launches run(). stop() cancels the pending wait, joins
 * the thread and releases the context. run() waits on the readers plus the PnP pseudo reader,
 * rebuilds its state list when readers change, and gets a new context after the service is lost.
 * m_contextMutex keeps stop() and the worker's context replacement apart, and m_mutex guards the
 * reader list returned by readers().
 */
#include "platform/smartcard/PcscReader.h"

#include "base/Error.h"

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

#include <chrono>
#include <vector>

namespace kv::pcsc {

namespace {
// Pseudo reader that reports readers being attached or removed.
const char kPnP[] = "\\\\?PnP?\\Notification";
// Pause between attempts to reach a lost service; stop() cuts it short.
constexpr auto kRetryPause = std::chrono::seconds(1);
// Upper bound of one wait for reader events. SCardCancel normally ends it at
// once; the bound covers a stop() that comes just before the wait begins and a
// service that dies without the wait noticing.
constexpr DWORD kEventWaitMs = 1000;
} // namespace

QString PcscErrorText(long code)
{
    return QStringLiteral("%1 (0x%2)")
        .arg(QString::fromUtf8(pcsc_stringify_error(LONG(code))))
        .arg(quint32(code), 8, 16, QLatin1Char('0'));
}

PcscReader::PcscReader(CardFn onCard, LogFn onLog) : m_onCard(std::move(onCard)), m_onLog(std::move(onLog)) {}

PcscReader::~PcscReader() { stop(); }

QString PcscReader::CardIdFromResponse(const QByteArray& response)
{
    // Accepts a reply of at least three bytes ending in the status bytes 90 00 and returns the
    // bytes before them as upper-case hex, so 04 A1 B2 90 00 gives "04A1B2". Any other reply gives
    // an empty string.
    if (response.size() <= 2 || quint8(response[response.size() - 2]) != 0x90 || response.back() != 0)
        return {};
    return QString::fromLatin1(response.left(response.size() - 2).toHex()).toUpper();
}

QStringList PcscReader::listReaders() const
{
    DWORD size = 0;
    // The first call only asks for the buffer size and the second fills the buffer; any failure,
    // including having no readers, gives an empty list.
    LONG rc = SCardListReaders(SCARDCONTEXT(m_context), nullptr, nullptr, &size);
    if (rc != SCARD_S_SUCCESS)
        return {};
    std::vector<char> buf(size);
    rc = SCardListReaders(SCARDCONTEXT(m_context), nullptr, buf.data(), &size);
    if (rc != SCARD_S_SUCCESS)
        return {};
    QStringList out;
    // The buffer holds NUL-terminated names one after another, ended by an empty name.
    for (const char* p = buf.data(); *p; p += strlen(p) + 1)
        out << QString::fromUtf8(p);
    return out;
}

QStringList PcscReader::readers() const
{
    std::lock_guard lock(m_mutex);
    return m_readers;
}

void PcscReader::start()
{
    // A second start() while the worker runs does nothing.
    if (running())
        return;
    SCARDCONTEXT ctx = 0;
    LONG rc = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &ctx);
    if (rc != SCARD_S_SUCCESS)
        throw Error(QStringLiteral("Der Kartenleser-Dienst (PC/SC) ist nicht erreichbar: %1").arg(PcscErrorText(rc)));
    m_context = long(ctx);
    m_hasContext = true;
    const QStringList found = listReaders();
    if (found.isEmpty()) {
        // Without readers the context is released again, so a failed start() leaves nothing open.
        SCardReleaseContext(ctx);
        m_hasContext = false;
        throw Error(QStringLiteral("Es ist kein Kartenleser angeschlossen."));
    }
    {
        std::lock_guard lock(m_mutex);
        m_readers = found;
    }
    if (m_onLog)
        m_onLog(QStringLiteral("Kartenleser: %1").arg(found.join(QStringLiteral(", "))));
    // Reset before the thread starts, so an earlier stop() does not end the new worker at once.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
}

void PcscReader::stop()
{
    // m_stop is set and the wait cancelled under the same lock as establishContext(). The worker
    // therefore either sees m_stop before installing a new context, or has installed that context
    // before the cancel reaches it.
    if (m_thread.joinable()) {
        {
            std::lock_guard lock(m_contextMutex);
            m_stop = true;
            // Wakes the worker out of SCardGetStatusChange.
            if (m_hasContext)
                SCardCancel(SCARDCONTEXT(m_context));
        }
        // Ends a waitBeforeRetry() pause early.
        m_wake.notify_all();
        m_thread.join();
    }
    // After the join only this thread uses the context, so whichever one the worker or start()
    // left open is released here.
    if (m_hasContext) {
        SCardReleaseContext(SCARDCONTEXT(m_context));
        m_hasContext = false;
    }
}

bool PcscReader::establishContext()
{
    SCARDCONTEXT ctx = 0;
    if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &ctx) != SCARD_S_SUCCESS)
        return false;
    std::lock_guard lock(m_contextMutex);
    // A stop() that came during SCardEstablishContext had no context to cancel; releasing the new
    // one keeps the worker from starting another wait.
    if (m_stop) {
        SCardReleaseContext(ctx);
        return false;
    }
    m_context = long(ctx);
    m_hasContext = true;
    return true;
}

void PcscReader::releaseContext()
{
    std::lock_guard lock(m_contextMutex);
    if (m_hasContext) {
        SCardReleaseContext(SCARDCONTEXT(m_context));
        m_hasContext = false;
    }
}

void PcscReader::waitBeforeRetry()
{
    std::unique_lock lock(m_contextMutex);
    // Returns after one second, or as soon as stop() sets m_stop and notifies.
    m_wake.wait_for(lock, kRetryPause, [this] { return m_stop.load(); });
}

QString PcscReader::readCardId(const QString& reader)
{
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    const QByteArray name = reader.toUtf8();
    LONG rc = SCardConnect(SCARDCONTEXT(m_context), name.constData(), SCARD_SHARE_SHARED,
                           SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1, &card, &protocol);
    if (rc != SCARD_S_SUCCESS) {
        if (m_onLog)
            m_onLog(QStringLiteral("Karte in \"%1\" nicht lesbar: %2").arg(reader, PcscErrorText(rc)));
        return {};
    }
    const unsigned char getUid[] = {0xFF, 0xCA, 0x00, 0x00, 0x00};
    // Room for 256 data bytes plus the two status bytes.
    unsigned char answer[258];
    DWORD answerLength = sizeof(answer);
    // The protocol request must match the protocol that SCardConnect chose.
    const SCARD_IO_REQUEST* pci = protocol == SCARD_PROTOCOL_T1 ? SCARD_PCI_T1 : SCARD_PCI_T0;
    rc = SCardTransmit(card, pci, getUid, sizeof(getUid), nullptr, answer, &answerLength);
    // The card is disconnected right after the single command, whether or not it succeeded, and is
    // left in place.
    SCardDisconnect(card, SCARD_LEAVE_CARD);
    if (rc != SCARD_S_SUCCESS) {
        if (m_onLog)
            m_onLog(QStringLiteral("Kartennummer in \"%1\" nicht lesbar: %2").arg(reader, PcscErrorText(rc)));
        return {};
    }
    const QByteArray response(reinterpret_cast<const char*>(answer), qsizetype(answerLength));
    const QString id = CardIdFromResponse(response);
    if (id.isEmpty() && m_onLog)
        m_onLog(QStringLiteral("Karte in \"%1\" liefert keine Kartennummer (Antwort %2).")
                    .arg(reader, QString::fromLatin1(response.toHex(' ')).toUpper()));
    return id;
}

void PcscReader::run()
{
    QStringList names = readers();
    // storage owns the UTF-8 names that the szReader fields point into, so rebuild() recreates
    // both together; the PnP entry is always last.
    std::vector<QByteArray> storage;
    std::vector<SCARD_READERSTATE> states;
    std::vector<bool> present;

    auto rebuild = [&] {
        storage.clear();
        states.clear();
        for (const QString& n : names)
            storage.push_back(n.toUtf8());
        storage.push_back(QByteArray(kPnP));
        states.resize(storage.size());
        for (size_t i = 0; i < storage.size(); ++i) {
            states[i] = SCARD_READERSTATE{};
            states[i].szReader = storage[i].constData();
            // SCARD_STATE_UNAWARE makes the first wait return at once with the current state of
            // every entry.
            states[i].dwCurrentState = SCARD_STATE_UNAWARE;
        }
        // present records for each entry whether its card was already reported, so each insertion
        // is reported once.
        present.assign(storage.size(), false);
    };
    rebuild();

    auto setReaders = [&](const QStringList& now) {
        names = now;
        std::lock_guard lock(m_mutex);
        m_readers = names;
    };
    // Loss and recovery are logged once each, however long the retries take.
    bool available = true;
    auto lose = [&](const QString& reason) {
        if (!available)
            return;
        available = false;
        if (m_onLog)
            m_onLog(QStringLiteral("Kartenleser nicht verfügbar – neuer Versuch läuft. (%1)").arg(reason));
    };

    while (!m_stop) {
        if (!m_hasContext) {
            if (!establishContext()) {
                waitBeforeRetry();
                continue;
            }
            // A fresh service knows nothing of earlier states: a card still in a
            // reader is read and reported again.
            setReaders(listReaders());
            rebuild();
        }
        // Recovery is announced once a context exists again and at least one reader is listed.
        if (!available && !names.isEmpty()) {
            available = true;
            if (m_onLog)
                m_onLog(QStringLiteral("Kartenleser wieder verfügbar: %1").arg(names.join(QStringLiteral(", "))));
        }
        // Waits up to kEventWaitMs; a timeout only loops, so that m_stop is checked again.
        const LONG rc = SCardGetStatusChange(SCARDCONTEXT(m_context), kEventWaitMs, states.data(), DWORD(states.size()));
        if (m_stop || rc == SCARD_E_CANCELLED)
            break;
        if (rc == SCARD_E_TIMEOUT)
            continue;
        if (rc != SCARD_S_SUCCESS) {
            // Service stopped or restarted, context invalid: start over with a new one.
            lose(PcscErrorText(rc));
            releaseContext();
            waitBeforeRetry();
            continue;
        }
        bool readersChanged = false;
        for (size_t i = 0; i < states.size(); ++i) {
            SCARD_READERSTATE& s = states[i];
            const bool isPnP = i + 1 == states.size();
            if (!(s.dwEventState & SCARD_STATE_CHANGED)) {
                continue;
            }
            // Feeding the new state back without the changed bit makes the next wait return only
            // on further changes.
            s.dwCurrentState = s.dwEventState & ~SCARD_STATE_CHANGED;
            if (isPnP) {
                readersChanged = true;
                continue;
            }
            // A mute card does not answer, so it counts as absent until it is seen present without
            // that flag.
            const bool nowPresent = (s.dwEventState & SCARD_STATE_PRESENT) && !(s.dwEventState & SCARD_STATE_MUTE);
            if (nowPresent && !present[i]) {
                present[i] = true;
                const QString reader = QString::fromUtf8(s.szReader);
                const QString id = readCardId(reader);
                if (!id.isEmpty() && m_onCard)
                    m_onCard(reader, id);
            } else if (!nowPresent && present[i]) {
                present[i] = false;
            }
            // An unknown or ignored state marks a reader that has gone, so the reader list is read
            // again.
            if (s.dwEventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_IGNORE))
                readersChanged = true;
        }
        if (readersChanged) {
            const QStringList now = listReaders();
            if (now != names) {
                setReaders(now);
                // An empty list is treated like a lost service and is logged once until readers
                // return.
                if (names.isEmpty())
                    lose(QStringLiteral("kein Kartenleser angeschlossen"));
                else if (available && m_onLog)
                    m_onLog(QStringLiteral("Kartenleser geändert: %1").arg(names.join(QStringLiteral(", "))));
                // Cards already in a reader that stays are not reported again.
                const std::vector<bool> before = present;
                const std::vector<QByteArray> oldNames = storage;
                rebuild();
                // Presence is copied across by reader name: for old readers A, B and new readers
                // B, C, entry B keeps its flag and C starts as absent.
                for (size_t i = 0; i + 1 < storage.size(); ++i)
                    for (size_t j = 0; j + 1 < oldNames.size(); ++j)
                        if (oldNames[j] == storage[i])
                            present[i] = before[j];
            }
        }
    }
}

} // namespace kv::pcsc
