#pragma once
// TShared_DM: the one shared connection of the process with its default transaction,
// the column dictionary and error translation on every dataset, the workstation
// messages, single sign-on and the text services windows call.
#include "data/SSO.h"
#include "data/WorkstationMessages.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class QTimer;
class QWidget;

namespace kv {

namespace fb { class Connection; struct ConnectParams; class FbError; }
class Dataset;
class Field;
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Transaction;
struct ColumnSettings;
enum class ErrorAction;

class TShared_DM : public QObject, public IWorkstationHost {
    Q_OBJECT
public:
    explicit TShared_DM(WorkstationSettings udp = {}, QObject* parent = nullptr);
    ~TShared_DM() override;

    // The one instance of the program (created by main, tests make their own).
    static TShared_DM* instance();

    TOBK_Connection& IB_Connection1();
    TOBK_Transaction& IB_TransactionDefault();
    fb::Connection& database();

    // Attaches the shared connection (the database's schema cache is cleared).
    void Connect(const fb::ConnectParams& params);
    void Disconnect();
    bool Connected() const;

    // Single sign-on: the administrator connection to the first database of the
    // configuration, then the account of the workstation's user. Failures only log.
    TAccSSO SSOAccount(const QString& adminPassword);

    // "Label=value" lines of the active search criteria of the data source's dataset.
    QString BriefSearchCriteria(QWidget* window, TOBK_DataSource* source, bool withTitle);
    // The dataset's SQL (with "Parameter:" lines) in an editable text; OK runs the new text.
    void ShowSQL(Dataset& dataset, bool full, QWidget* parent = nullptr);
    static QString SqlText(const Dataset& dataset, bool full);

    bool RequestUpdateStatus(const QString& text);
    bool RequestUpdate(const QString& message);
    QString LocalAddress() const;
    TWorkstationMessenger& messenger() { return *m_messenger; }

    // The column's text in a text window: editable while the row is edited (true when the new
    // text was written back), read-only otherwise.
    bool EditColumnText(const QString& column, TOBK_DataSource* source, QWidget* parent = nullptr);

    // The current-row colour of a grid bound to `source`.
    QColor GridFocusColor(TOBK_DataSource* source) const;
    void SetFocusColor(QWidget* control, bool focused) const;

    // Filled by the main window.
    std::function<void(int kind, const QString& text)> onStatus;
    std::function<QString()> applicationTitleProvider;
    std::function<QStringList()> windowCaptionsProvider;
    // Called when an error leaves the connection unusable; default: the program ends.
    std::function<void(const QString& message)> onFatalError;
    // Shows a workstation notification (the main window's desktop alert); unset: logged.
    std::function<void(const QString& header, const QString& text, int milliseconds)> onNotify;

    // IWorkstationHost
    bool isConnected() override { return Connected(); }
    void connectShared() override;
    // Waits (with a notice to the user) while edits are unsaved, then disconnects.
    void disconnectShared() override;
    bool disconnectPending() override;
    QString connectionUser() override;
    void showStatus(int kind, const QString& text) override;
    void notify(const QString& header, const QString& text, int milliseconds) override;
    QString applicationTitle() override;
    QStringList openWindowCaptions() override;

    // The dictionary settings of one field (used on every dataset that opens).
    static void applyDictionary(Field& field);
    static void applyDictionary(Field& field, const ColumnSettings& settings);
    // Translates and shows a database error; the answer for the dataset layer.
    ErrorAction handleError(const fb::FbError& error);

    // The notice while a requested disconnect waits for unsaved edits.
    static QString DisconnectWaitNotice();
    // How often the waiting disconnect looks at the edits again.
    void setDisconnectPollInterval(int milliseconds);

private:
    void loadMainPlant();
    void disconnectWhenSettled();
    // The damaged-database message when `error` means damage and validating the file confirms
    // it; empty otherwise. Each database is validated once a session (it can take minutes).
    QString damageReport(const fb::FbError& error, const fb::ConnectParams& params);

    std::unique_ptr<fb::Connection> m_db;
    std::unique_ptr<TOBK_Connection> m_connection;
    std::unique_ptr<TWorkstationMessenger> m_messenger;
    std::unique_ptr<fb::ConnectParams> m_lastParams;
    QTimer* m_disconnectWait = nullptr;
    // The dictionary's settings per column ("TABLE.COLUMN:DOMAIN") as this connection's
    // datasets asked for them; made anew on every connect (the plant label follows the database).
    QHash<QString, std::shared_ptr<const ColumnSettings>> m_dictionary;
    QString m_validatedDatabase;
    QString m_damageMessage;
};

} // namespace kv
