/*
 * Gives each input format that arrives from outside an entry function over raw bytes. Each entry
 * parses the bytes and calls the lookups and readers on what parsed. Where the format can be
 * written, it checks that writing, reading back and writing again gives the same result. Input
 * that the parser rejects with ReportError simply returns, and only a violated invariant reaches
 * broken(), which prints it and aborts. kTargets ties each name to its entry for FindEntry and
 * TargetNames. Init must run first, since the file-based entries write into the scratch folder it
 * creates.
 */
#include "FuzzEntries.h"

#include "core/AppInstance.h"
#include "core/IniFile.h"
#include "core/Log.h"
#include "core/SelfUpdate.h"
#include "data/WorkstationMessages.h"
#include "platform/report/Definition.h"
#include "platform/report/Prepared.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportForm.h"
#include "shell/mainform/DeepLinks.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace kv::fuzz {

namespace {

// Created by Init and kept for the whole process; scratch() dereferences it without a check, so
// Init must run before any entry.
QTemporaryDir* g_scratch = nullptr;

QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    // Copies the fuzzer's bytes into a QByteArray; an empty input gives an empty array.
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Resolves a name, including one with subfolders such as "share/...", inside the scratch folder.
QString scratch(const QString& name) { return g_scratch->filePath(name); }

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    // Any open failure or short write aborts, so an entry never goes on to parse a file that does
    // not hold exactly the input.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(content) != content.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

[[noreturn]] void broken(const char* what)
{
    // Prints which invariant failed before aborting, so the crash report names it.
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// A definition that loads is written and read back to the same text.
void definition(const std::uint8_t* data, std::size_t size)
{
    using kv::report::ReportDefinition;
    ReportDefinition def;
    try {
        def = ReportDefinition::fromXml(bytes(data, size), QStringLiteral("fuzz"));
    } catch (const kv::report::ReportError&) {
        return;
    }
    // Lookups with an arbitrary name walk the parsed objects and bands; their results are not
    // used.
    def.findObject(QStringLiteral("x"));
    def.findBand(QStringLiteral("x"));
    const QByteArray xml = def.toXml();
    ReportDefinition again;
    try {
        again = ReportDefinition::fromXml(xml, QStringLiteral("fuzz"));
    } catch (const kv::report::ReportError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), xml.constData());
        broken("a written definition cannot be read back");
    }
    // Compares the second writing with the first, not with the input: input may differ in form,
    // but written text must be a fixed point.
    if (again.toXml() != xml) {
        std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", xml.constData(), again.toXml().constData());
        broken("a definition read back writes different text");
    }
}

// A stored parameter window (t_lms_report.dfm) that loads is written and read back to the
// same text, and every control's owner path ends.
void reportform(const std::uint8_t* data, std::size_t size)
{
    using kv::report::ReportForm;
    ReportForm form;
    try {
        form = ReportForm::fromXml(bytes(data, size), QStringLiteral("fuzz"));
    } catch (const kv::report::ReportError&) {
        return;
    }
    for (const auto& c : form.controls)
        form.ownerPath(c);
    const QByteArray xml = form.toXml();
    ReportForm again;
    try {
        again = ReportForm::fromXml(xml, QStringLiteral("fuzz"));
    } catch (const kv::report::ReportError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), xml.constData());
        broken("a written parameter window cannot be read back");
    }
    if (again.toXml() != xml) {
        std::fprintf(stderr, "first:\n%s\nsecond:\n%s\n", xml.constData(), again.toXml().constData());
        broken("a parameter window read back writes different text");
    }
}

// Prepared pages as the preview opens them: the same bytes as ".frp" and as ".frz".
void prepared(const std::uint8_t* data, std::size_t size)
{
    using kv::report::PreparedReport;
    const QByteArray content = bytes(data, size);
    // The same input is written under both extensions and loaded by path, so only the extension
    // differs between the two passes; a rejected file skips only its own pass.
    for (const QString& name : {QStringLiteral("fuzz.frp"), QStringLiteral("fuzz.frz")}) {
        writeFile(scratch(name), content);
        PreparedReport r;
        try {
            r = PreparedReport::load(scratch(name));
        } catch (const kv::report::ReportError&) {
            continue;
        }
        // What loads is saved and loads again with the same pages.
        PreparedReport again;
        try {
            again = PreparedReport::fromBytes(r.toBytes());
        } catch (const kv::report::ReportError&) {
            broken("a saved prepared report cannot be read back");
        }
        // Only the page count and the number of symbols are compared, not page content.
        if (again.pageCount() != r.pageCount() || again.symbols.size() != r.symbols.size())
            broken("a prepared report read back has other pages");
    }
}

// The per-user and machine configuration: every read, and a write that a read must see.
void ini(const std::uint8_t* data, std::size_t size)
{
    const QString path = scratch(QStringLiteral("fuzz.ini"));
    // The scratch file is truncated and rewritten for every input, so no content carries over from
    // an earlier run through it.
    writeFile(path, bytes(data, size));
    kv::IniFile file(path);
    // Every section and key the file lists is read both as a string and as an integer with default
    // 0.
    for (const QString& section : file.sections()) {
        file.sectionValues(section);
        for (const QString& key : file.keys(section)) {
            file.readString(section, key);
            file.readInteger(section, key, 0);
        }
    }
    const QString section = QStringLiteral("Fuzz"), key = QStringLiteral("Wert");
    // A value written through the object must be seen by the next read on the same object; the key
    // and section are then removed again.
    file.writeString(section, key, QStringLiteral("geschrieben"));
    if (file.readString(section, key) != QLatin1String("geschrieben"))
        broken("a written INI value is not read back");
    file.deleteKey(section, key);
    file.eraseSection(section);
}

// The update list of the shared installation folder, checked in report-only mode (no script).
void updatelist(const std::uint8_t* data, std::size_t size)
{
    // mkpath also succeeds when the folders already exist, so later runs reuse them.
    QDir().mkpath(scratch(QStringLiteral("share")));
    QDir().mkpath(scratch(QStringLiteral("install")));
    writeFile(scratch(QStringLiteral("share/Kordavent.UpdateList")), bytes(data, size));
    kv::UpdateEnvironment env;
    env.programFile = scratch(QStringLiteral("share/kordavent"));
    env.installDir = scratch(QStringLiteral("install/"));
    env.flavor = kv::ScriptFlavor::Posix;
    // A fixed clock keeps runs independent of the time, and the log only counts characters instead
    // of printing.
    env.now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };
    qsizetype logged = 0;
    env.log = [&](const QString& line) { logged += line.size(); };
    QStringList script;
    // The script list is filled by the check but neither run nor inspected.
    kv::CheckForUpdate(env, script, true);
}

// Reports connected from the start, keeps the flag that connectShared and disconnectShared set,
// and treats a status kind outside 0 to 3 as a broken invariant.
class Host : public kv::IWorkstationHost {
public:
    bool isConnected() override { return m_connected; }
    void connectShared() override { m_connected = true; }
    void disconnectShared() override { m_connected = false; }
    QString connectionUser() override { return QStringLiteral("FUZZ"); }
    void showStatus(int kind, const QString&) override
    {
        if (kind < 0 || kind > 3)
            broken("status light out of range");
    }
    void notify(const QString&, const QString&, int) override {}
    QString applicationTitle() override { return QStringLiteral("Kordavent"); }
    QStringList openWindowCaptions() override { return {QStringLiteral("Aufträge")}; }

private:
    bool m_connected = true;
};

// Datagrams from a sender allowed to do everything; nothing leaves the process: the answer
// address is null and the program starter only records.
void datagram(const std::uint8_t* data, std::size_t size)
{
    // Both are static, built on the first input and reused for every later one, so the messenger's
    // state carries over between datagrams; the messenger is never deleted.
    static Host host;
    static kv::TWorkstationMessenger* messenger = [] {
        kv::WorkstationSettings settings;
        settings.broadcastAddress = QHostAddress();
        settings.remoteCommands = true;
        // The only allowed sender matches the local address and the source given to every datagram
        // below, so remote commands are reached.
        settings.remoteCommandSenders = {QStringLiteral("127.0.0.1")};
        auto* m = new kv::TWorkstationMessenger(host, settings);
        m->setLocalAddress(QStringLiteral("127.0.0.1"));
        m->setProgramStarter([](const QString&, const QStringList&, const QString&) { return true; });
        return m;
    }();
    messenger->handleDatagram(bytes(data, size), QHostAddress(QHostAddress::LocalHost));
}

// Links from the command line, a browser or a second copy.
void deeplink(const std::uint8_t* data, std::size_t size)
{
    // Bytes are decoded as UTF-8; invalid sequences become replacement characters instead of
    // failing.
    const auto link = kv::mainform::ParseDeepLink(QString::fromUtf8(bytes(data, size)));
    if (link && link->caption.isEmpty())
        broken("a parsed link without module caption");
}

// The bytes another copy writes to the instance channel, frame after frame.
void instanceframe(const std::uint8_t* data, std::size_t size)
{
    const QByteArray content = bytes(data, size);
    QByteArrayView rest(content);
    while (!rest.isEmpty()) {
        kv::InstanceFrame frame;
        qsizetype used = 0;
        // Incomplete or invalid data ends the loop; only complete frames are checked.
        if (kv::ReadInstanceFrame(rest, frame, used) != kv::FrameStatus::Complete)
            break;
        // used must be positive and within the remaining bytes: zero would keep the loop on the
        // same bytes forever, and more than rest.size() would make sliced() run past the end.
        if (used <= 0 || used > rest.size())
            broken("a complete frame of impossible length");
        // A frame written again reads back the same.
        const QByteArray again = kv::InstanceFrameBytes(frame.kind, frame.args);
        kv::InstanceFrame back;
        qsizetype backUsed = 0;
        if (kv::ReadInstanceFrame(again, back, backUsed) != kv::FrameStatus::Complete || back.kind != frame.kind
            || back.args != frame.args)
            broken("a frame that does not read back as written");
        rest = rest.sliced(used);
    }
}

struct Target {
    const char* name;
    Entry entry;
};

// FindEntry returns the first entry whose name matches exactly, so names must stay unique.
constexpr Target kTargets[] = {
    {"definition", definition}, {"prepared", prepared},   {"ini", ini},
    {"updatelist", updatelist}, {"datagram", datagram},   {"deeplink", deeplink},
    {"instanceframe", instanceframe}, {"reportform", reportform},
};

} // namespace

Entry FindEntry(const char* target)
{
    // A linear strcmp search; target must not be null.
    for (const Target& t : kTargets)
        if (std::strcmp(t.name, target) == 0)
            return t.entry;
    return nullptr;
}

const char* const* TargetNames()
{
    // One slot more than there are targets; it stays null and ends the list. Each call rewrites
    // the same pointers.
    static const char* names[std::size(kTargets) + 1] = {};
    for (std::size_t i = 0; i < std::size(kTargets); ++i)
        names[i] = kTargets[i].name;
    return names;
}

void Init()
{
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life.
    static int argc = 1;
    static char arg0[] = "kordavent-fuzz";
    static char* argv[] = {arg0, nullptr};
    // An application object created earlier by the caller is reused.
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
    // QTemporaryDir replaces XXXXXX with a unique part; every call creates another folder and
    // points g_scratch at it.
    g_scratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/kvfuzz-XXXXXX"));
    if (!g_scratch->isValid())
        broken("no scratch folder");
    // Without a folder the log keeps every line in memory.
    kv::KV_LogIntf().SetLogDir(scratch(QStringLiteral("log")));
}

} // namespace kv::fuzz
