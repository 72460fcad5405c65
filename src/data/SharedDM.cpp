#include "data/SharedDM.h"

#include "core/Config.h"
#include "core/QuitSignals.h"
#include "base/Error.h"
#include "core/Log.h"
#include "core/MainSplash.h"
#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/ColumnDictionary.h"
#include "data/ErrorTranslation.h"
#include "data/IIB.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dbwidgets/BgrColor.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "platform/firebird/Validation.h"

#include <QApplication>
#include <QTimer>

namespace kv {

namespace {

TShared_DM* g_instance = nullptr;

} // namespace

TShared_DM::TShared_DM(WorkstationSettings udp, QObject* parent)
    : QObject(parent), m_db(std::make_unique<fb::Connection>())
{
    setObjectName(QStringLiteral("Shared_DM"));
    m_connection = std::make_unique<TOBK_Connection>(*m_db);
    m_connection->fieldDictionary = [this](Field& f) {
        const QString column = f.originName().isEmpty() ? f.fieldName() : f.originName();
        const QString key = f.relation() + u'.' + column + u':' + f.domain();
        auto it = m_dictionary.constFind(key);
        if (it == m_dictionary.constEnd())
            it = m_dictionary.insert(key, std::make_shared<const ColumnSettings>(
                                              ColumnDictionary::instance().lookup(f.relation(), column, f.domain())));
        applyDictionary(f, **it);
    };
    m_connection->errorHandler = [this](const fb::FbError& e) { return handleError(e); };
    m_disconnectWait = new QTimer(this);
    m_disconnectWait->setInterval(500);
    connect(m_disconnectWait, &QTimer::timeout, this, &TShared_DM::disconnectWhenSettled);
    m_messenger = std::make_unique<TWorkstationMessenger>(*this, std::move(udp));
    m_messenger->listen();
    if (!g_instance)
        g_instance = this;
    SetDefaultConnection(m_connection.get());
}

TShared_DM::~TShared_DM()
{
    SetDefaultConnection(nullptr);
    m_messenger.reset();
    m_connection.reset();
    m_db.reset();
    if (g_instance == this)
        g_instance = nullptr;
}

TShared_DM* TShared_DM::instance() { return g_instance; }

TOBK_Connection& TShared_DM::IB_Connection1() { return *m_connection; }
TOBK_Transaction& TShared_DM::IB_TransactionDefault() { return m_connection->defaultTransaction(); }
fb::Connection& TShared_DM::database() { return *m_db; }

void TShared_DM::Connect(const fb::ConnectParams& params)
{
    Disconnect();
    try {
        m_db->attach(params);
    } catch (const fb::FbError& e) {
        const QString damaged = damageReport(e, params);
        if (damaged.isEmpty())
            throw;
        throw fb::FbError(damaged, e.codes(), e.sqlCode(), e.sqlState(), damaged.split(u'\n'));
    }
    ReassertQuitSignals(); // the client's first attachment installs its own signal handlers
    m_lastParams = std::make_unique<fb::ConnectParams>(params);
    m_connection->clearMetadataCache();
    m_dictionary.clear();
    ScratchCursor(true);
    loadMainPlant();
}

void TShared_DM::loadMainPlant()
{
    // The plant column is labelled after the main plant (plant 1 of the plant list), "Werk Ingolstadt".
    QString location;
    try {
        fb::Transaction tx(*m_db);
        fb::Cursor c(tx, QStringLiteral("select name from t_auswahl where id=3 and wert=1 order by nr"));
        if (c.next())
            location = c.asString(0).trimmed();
    } catch (const fb::FbError& e) {
        // The first read after connecting: a damaged file is refused here, not in some later window.
        const QString damaged = damageReport(e, *m_lastParams);
        if (!damaged.isEmpty()) {
            Disconnect();
            throw fb::FbError(damaged, e.codes(), e.sqlCode(), e.sqlState(), damaged.split(u'\n'));
        }
        WriteLog(this, QStringLiteral("Main plant not read: ") + e.message());
    }
    if (location.startsWith(QLatin1String("Werk "), Qt::CaseInsensitive))
        location = location.mid(5).trimmed();
    ColumnDictionary::instance().setMainPlantLocation(location);
}

void TShared_DM::Disconnect()
{
    if (!m_db->isConnected())
        return;
    // The scratch cursor's statement belongs to the old attachment.
    if (HasDefaultConnection())
        ScratchCursor(true);
    m_connection->defaultTransaction().rollback();
    m_db->detach();
}

bool TShared_DM::Connected() const { return m_db->isConnected(); }

void TShared_DM::connectShared()
{
    if (m_disconnectWait->isActive()) {
        m_disconnectWait->stop();
        WriteLog(this, QStringLiteral("Waiting disconnect called off by a login message; the connection stays."));
        return;
    }
    if (!m_lastParams)
        return;
    try {
        Connect(*m_lastParams);
    } catch (const std::exception& e) {
        WriteLog(this, QStringLiteral("Reconnect failed: ") + QString::fromUtf8(e.what()));
    }
}

void TShared_DM::disconnectShared()
{
    if (!Connected() || m_disconnectWait->isActive())
        return;
    if (!m_connection->hasPendingChanges()) {
        WriteLog(this, QStringLiteral("Disconnected on request of a workstation message."));
        Disconnect();
        return;
    }
    // Disconnecting now would roll the user's edits back without a word.
    WriteLog(this, QStringLiteral("Disconnect requested by a workstation message; waiting until the unsaved edits are "
                                  "saved or cancelled."));
    m_disconnectWait->start();
    // Shown after the datagram's handling, so that further messages are not held up by the box.
    QTimer::singleShot(0, this, [] { AlertForm()->Warning(DisconnectWaitNotice()); });
}

bool TShared_DM::disconnectPending() { return m_disconnectWait->isActive(); }

void TShared_DM::disconnectWhenSettled()
{
    if (!Connected()) {
        m_disconnectWait->stop();
        return;
    }
    if (m_connection->hasPendingChanges())
        return;
    m_disconnectWait->stop();
    WriteLog(this, QStringLiteral("Edits saved or cancelled; disconnected as requested by a workstation message."));
    Disconnect();
}

QString TShared_DM::DisconnectWaitNotice()
{
    return QStringLiteral("Die Verbindung zur Datenbank soll auf Anforderung getrennt werden.~~"
                          "Sie haben noch Änderungen, die nicht gespeichert sind. Bitte speichern oder verwerfen Sie "
                          "diese; danach wird die Verbindung getrennt.");
}

void TShared_DM::setDisconnectPollInterval(int milliseconds) { m_disconnectWait->setInterval(milliseconds); }

QString TShared_DM::connectionUser() { return m_lastParams ? m_lastParams->user : QString(); }

TAccSSO TShared_DM::SSOAccount(const QString& adminPassword)
{
    TAccSSO none;
    QString path, database;
    try {
        IConfigPtr cfg = Config();
        const IConfig::Database db = cfg->FirstDatabase();
        database = db.section;
        path = db.path;
        WriteLog(this, QStringLiteral("SSO Connection to ") + path);
        fb::ConnectParams p;
        p.database = path;
        p.user = QStringLiteral("SYSDBA");
        p.password = adminPassword;
        Connect(p);
    } catch (const std::exception&) {
        WriteLog(this, QStringLiteral("SSO Connection failed"));
        return none;
    }
    QString computer, user;
    try {
        computer = WorkstationComputerName();
        user = WorkstationUserName();
    } catch (...) {
        WriteLog(this, QStringLiteral("SSO Param failed."));
    }
    try {
        return SSOAccountFrom(*m_db, adminPassword, database, computer, user);
    } catch (const std::exception& e) {
        WriteLog(this, QStringLiteral("SSO lookup failed: ") + QString::fromUtf8(e.what()));
        return none;
    }
}

QString TShared_DM::SqlText(const Dataset& dataset, bool full)
{
    QString text = full ? dataset.effectiveSql() : dataset.sql();
    const QVariantMap params = dataset.effectiveParams();
    if (!params.isEmpty()) {
        text += QStringLiteral("\n\nParameter:");
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            text += QStringLiteral("\n%1 = %2").arg(it.key(), it.value().isNull() ? QStringLiteral("NULL") : it.value().toString());
    }
    return text;
}

void TShared_DM::ShowSQL(Dataset& dataset, bool full, QWidget* parent)
{
    const std::optional<QString> edited = Prompts().EditText(QStringLiteral("SQL-Text"), SqlText(dataset, full), false, parent);
    if (!edited)
        return;
    // The parameter listing is information only.
    QString sql = *edited;
    const qsizetype p = sql.indexOf(QStringLiteral("\n\nParameter:"));
    if (p >= 0)
        sql.truncate(p);
    dataset.close();
    dataset.setReadOnly(true);
    dataset.setMaster(nullptr, {});
    dataset.setSql(sql);
    dataset.prepare();
    dataset.open();
}

QString TShared_DM::BriefSearchCriteria(QWidget* window, TOBK_DataSource* source, bool withTitle)
{
    if (!source || !source->dataset())
        return {};
    Dataset& ds = *source->dataset();
    if (!ds.isActive())
        ds.open();
    const QMap<QString, QString> criteria = ds.criteria();
    QString out;
    for (auto it = criteria.cbegin(); it != criteria.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        Field* f = ds.findField(it.key());
        if (!f)
            continue;
        // Only criteria that a control of the window shows count.
        bool shown = !window;
        if (window)
            for (const QWidget* w : window->findChildren<QWidget*>())
                if (w->property("dataField").toString().compare(it.key(), Qt::CaseInsensitive) == 0)
                    shown = true;
        if (!shown)
            continue;
        if (withTitle)
            if (auto* q = qobject_cast<TOBK_Query*>(&ds))
                out += q->TableName() + QStringLiteral(": ");
        out += (f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel) + u'=' + it.value() + u'\n';
    }
    return out;
}

bool TShared_DM::RequestUpdateStatus(const QString& text) { return m_messenger->RequestUpdateStatus(text); }
bool TShared_DM::RequestUpdate(const QString& message) { return m_messenger->RequestUpdate(message); }
QString TShared_DM::LocalAddress() const { return m_messenger->LocalAddress(); }

bool TShared_DM::EditColumnText(const QString& column, TOBK_DataSource* source, QWidget* parent)
{
    if (!source || !source->dataset())
        return false;
    Dataset& ds = *source->dataset();
    Field& f = ds.fieldByName(column);
    // Read-only unless the row is being edited.
    const bool editing = ds.isEditing();
    const std::optional<QString> text =
        Prompts().EditText(f.displayLabel.isEmpty() ? column : f.displayLabel, f.asString(), !editing, parent);
    if (!text || !editing)
        return false;
    f.setValue(*text);
    return true;
}

QColor TShared_DM::GridFocusColor(TOBK_DataSource* source) const
{
    const bool focused = source && source->isFocused();
    return fromBgr(focused ? m_connection->GridFocusedColor : m_connection->GridUnFocusedColor);
}

void TShared_DM::SetFocusColor(QWidget* control, bool focused) const
{
    if (!control)
        return;
    QPalette p = control->palette();
    p.setColor(QPalette::Window, fromBgr(focused ? m_connection->GridFocusedColor : m_connection->GridUnFocusedColor));
    control->setAutoFillBackground(true);
    control->setPalette(p);
}

void TShared_DM::showStatus(int kind, const QString& text)
{
    if (onStatus)
        onStatus(kind, text);
}

void TShared_DM::notify(const QString& header, const QString& text, int milliseconds)
{
    if (onNotify)
        onNotify(header, text, milliseconds);
    else
        WriteLogAs(QStringLiteral("TShared_DM"), header + QStringLiteral(": ") + text);
}

QString TShared_DM::applicationTitle()
{
    return applicationTitleProvider ? applicationTitleProvider() : QStringLiteral("Kordavent");
}

QStringList TShared_DM::openWindowCaptions() { return windowCaptionsProvider ? windowCaptionsProvider() : QStringList(); }

void TShared_DM::applyDictionary(Field& f)
{
    applyDictionary(f, ColumnDictionary::instance().lookup(
                           f.relation(), f.originName().isEmpty() ? f.fieldName() : f.originName(), f.domain()));
}

void TShared_DM::applyDictionary(Field& f, const ColumnSettings& s)
{
    if (!s.label.isEmpty())
        f.displayLabel = s.label;
    if (!s.displayFormat.isEmpty())
        f.displayFormat = s.displayFormat;
    if (s.displayWidth > 0)
        f.displayWidth = s.displayWidth;
    if (s.leftAligned)
        f.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    if (s.hidden)
        f.visible = false;
    if (s.readOnly)
        f.readOnly = true;
    if (s.upperCase)
        f.upperCase = true;
    if (s.checkBox) {
        f.checkBox = true;
        f.checkedValue = s.checkedValue;
        f.uncheckedValue = s.uncheckedValue;
        f.required = f.required || s.required;
    }
    if (!s.searchColumn.isEmpty())
        f.searchColumn = s.searchColumn;
    if (s.defaultValue.isValid())
        f.defaultValue = s.defaultValue;
    f.dateOnly = f.dateOnly || s.dateOnly;
    f.timeOnly = f.timeOnly || s.timeOnly;
}

QString TShared_DM::damageReport(const fb::FbError& error, const fb::ConnectParams& params)
{
    if (!fb::IsDatabaseDamageError(error.codes()))
        return {};
    if (m_validatedDatabase != params.database) {
        WriteLog(this, QStringLiteral("Database error that means damage (%1); validating %2")
                           .arg(error.message(), params.database), LogKind::Warning);
        m_validatedDatabase = params.database;
        m_damageMessage.clear();
        // The engine validates only a file no other attachment of this process holds.
        const bool wasConnected = Connected() && m_db->params().database == params.database;
        if (wasConnected) {
            try {
                Disconnect();
            } catch (const fb::FbError& e) {
                m_db->detach();
                WriteLog(this, QStringLiteral("Disconnect before the validation: ") + e.message(), LogKind::Warning);
            }
        }
        fb::ValidationResult result;
        try {
            result = fb::validateDatabase(params);
            WriteLog(this, QStringLiteral("Validation: ") + (result.damaged ? QStringLiteral("damaged: ") : QStringLiteral("no damage: "))
                               + result.findings.join(QStringLiteral(" | ")), result.damaged ? LogKind::Error : LogKind::Info);
        } catch (const fb::FbError& e) {
            WriteLog(this, QStringLiteral("Validation could not run: ") + e.message(), LogKind::Warning);
        }
        // A page of the wrong kind, read by the engine itself, is damage also when the validation
        // passes it (the engine's validation now and then misses a broken pointer page).
        if (!result.damaged && fb::IsPageDamageError(error.codes()))
            result = fb::DamageSeenByEngine(error);
        if (result.damaged)
            m_damageMessage = fb::damagedDatabaseMessage(params.database, result);
        // No damage found: the work goes on with the error as it is, on a connection again.
        if (wasConnected && m_damageMessage.isEmpty()) {
            try {
                Connect(params);
            } catch (const fb::FbError& e) {
                WriteLog(this, QStringLiteral("Reconnect after the validation failed: ") + e.message(), LogKind::Error);
            }
        }
    }
    return m_damageMessage;
}

ErrorAction TShared_DM::handleError(const fb::FbError& error)
{
    const QString damaged = m_lastParams ? damageReport(error, *m_lastParams) : QString();
    TranslatedError t = TranslateDatabaseError(error.code(), error.lines());
    if (!damaged.isEmpty())
        t = {ErrorOutcome::EndProgram, ErrorBox::Error, damaged};  // working on would spread the damage
    if (t.outcome == ErrorOutcome::Raise)
        return ErrorAction::Raise;
    if (t.box == ErrorBox::Warning)
        AlertForm()->Warning(t.message);
    else if (t.box == ErrorBox::Error)
        AlertForm()->Error(t.message);
    if (t.outcome == ErrorOutcome::EndProgram) {
        WriteLog(this, QStringLiteral("Database connection unusable: ") + error.message());
        if (onFatalError)
            onFatalError(t.message);
        else if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(3); }, Qt::QueuedConnection);
    }
    return ErrorAction::Abort;
}

} // namespace kv
