#pragma once
// TKordaReportData: the rules of the report centre without widgets. The tree of the reports
// the user may see, the loaded report (its parameter window as a description whose controls
// hold the entered values), the checks and steps of a run, the report script, link texts and
// automatic start lists. Messages go through kv::Prompts().
#include "platform/report/Prepared.h"
#include "platform/report/ReportForm.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kv::fb { class Connection; class Transaction; }
namespace kv {
class Field;
class TOBK_Connection;
class TOBK_DataSource;
class TOBK_Query;
}

namespace kv::reports {

struct ReportNode {
    int nr = 0;
    QString id;
    int parent = 0;                 // KNOTEN_NR
    bool folder = true;             // FORMULAR 0
    QString kurztext;
    QString dateiname;
    QDateTime dateiDatum;
};

// Who looks: taken from the login state on first activation, or set by a caller (the
// administration's preview shows the centre as another account would see it).
struct ReportLogin {
    QString userName;
    int accountNr = -1;
    QString vertreterFilter;
    int werksFilter = 0;
};

class TKordaReportData : public QObject {
    Q_OBJECT
public:
    explicit TKordaReportData(kv::fb::Connection& connection, QObject* parent = nullptr);
    ~TKordaReportData() override;

    // The list statement; parameters: filter text, account twice, see-all flag.
    static QString ListSql();

    void SetLogin(const ReportLogin& login);
    bool HasLogin() const { return m_hasLogin; }
    const ReportLogin& Login() const { return m_login; }
    // Administrators (SYSDBA or members of ADMIN) see every report; so does who holds this
    // policy when one is named (none by default).
    void SetSeeAllPolicy(const QString& policyId) { m_seeAllPolicy = policyId; }
    bool SeesAll() const { return m_seeAll; }
    bool IsAdmin() const { return m_admin; }

    // The visible nodes in list order ("order by id"); the filter is bound.
    QList<ReportNode> ReportList(const QString& filter = {});
    // Nodes of the last list below `parent` (0: the roots).
    QList<ReportNode> Children(int parent) const;

    // Positions on the node and loads it. False (nothing loaded) when the node does not exist
    // or the user may not see it; a business window's call (callerGranted) runs under the
    // calling window's right instead.
    bool GotoReport(int nr, bool callerGranted = false);
    const std::optional<ReportNode>& Current() const { return m_current; }
    report::ReportForm* Form() { return m_form ? m_form.get() : nullptr; }
    bool HasWindow() const { return m_form && m_form->hasWindow; }
    bool CanRun() const { return m_form && m_form->definition.has_value(); }

    // "[%d] %s (%s - %s)" for administrators, else the short text.
    QString HeaderText() const;
    QString Description() const { return m_langtext; }
    QString LastChangeText() const;
    // "S": the description as rich text into LANGTEXT (administrators only).
    bool SaveDescription(const QString& richText);

    // The checks of a run; on a failure the offending control's name goes to onFocus.
    bool CheckRun();
    // Checks, script, queries, usage statistics and layout. Nothing when a check failed or a
    // query failed (the message was shown).
    std::optional<report::PreparedReport> RunReport();

    // "/?name=<caption>/Nr=<nr>", with "/?filter=<values>" when asked.
    QString LinkText(bool withFilter) const;
    bool OpenLink(const QString& link);
    // Lines "path=value" of the parameter controls (edits: text, date pickers: the date,
    // combo boxes: the item index, check boxes: 1/0).
    QStringList ControlValueLines() const;
    // Writes "path=value" lines back into the controls of the same names.
    void ApplyControlValues(const QStringList& lines);
    // The values a lookup edit offers: the first column of its lookup query, run with the
    // edit's text in the parameter of the edit's name (bound), at most 500 distinct values.
    QStringList LookupValues(const QString& control);
    // One parameter control by name or owner path; false when the window has none.
    bool SetControlValue(const QString& nameOrPath, const QString& value);
    // "AUTO", "KORDAREPORT", number, value, then the control lines.
    QStringList AutoStartList(const QString& value) const;
    // A list whose third line is the report number and fourth an optional value.
    bool AutoStart(const QStringList& lines);
    QString AutoValue() const { return m_autoValue; }

    // The queries of the loaded window as datasets and the data sources that name them. The
    // search panel and data-bound edits bind to these; a run opens them with the script's
    // parameters and the typed search criteria (bound) and the report walks their rows.
    TOBK_Query* Query(const QString& name) const;
    TOBK_DataSource* DataSource(const QString& name) const;
    // The data source the search panel names (else IB_DataSource1) and its query.
    TOBK_DataSource* MainSource() const;
    TOBK_Query* MainQuery() const;
    // Labels of the queries' fields: the program's column dictionary.
    void SetFieldDictionary(std::function<void(Field&)> dictionary);
    // The queries are closed after a run (the centre as a window of its own); the dialog
    // form keeps them open for the calling window.
    bool closeQueriesAfterRun = true;

    // The days the year selectors count from (tests pin it).
    std::function<QDate()> today = [] { return QDate::currentDate(); };
    // The main data source's search criteria as text (the window sets it).
    std::function<QString()> searchCriteria;
    // A run check names the control that gets the focus.
    std::function<void(const QString& control)> onFocus;
    // Each page the run begins (1-based; progress).
    std::function<void(int page)> onPage;
    // Where messages go; unset: kv::Prompts() (Msg for notices, Error for failures).
    std::function<void(const QString& text, bool error)> onMessage;

Q_SIGNALS:
    void reportLoaded();            // a new report (or none) is current
    void valuesChanged();           // control values were written by a link or automatic start

private:
    kv::fb::Transaction& tx();
    void loadCurrent(int nr);
    void prepareWindow();
    void buildDatasets();
    void clearDatasets();
    void recordUsage(int nr, const QString& title);
    void tell(const QString& text, bool error = false) const;

    kv::fb::Connection& m_connection;
    std::unique_ptr<kv::fb::Transaction> m_tx;
    // Declared in this order so sources go before their queries and queries before the
    // connection.
    std::unique_ptr<TOBK_Connection> m_queryConnection;
    std::vector<std::unique_ptr<TOBK_Query>> m_queries;
    std::vector<std::unique_ptr<TOBK_DataSource>> m_sources;
    ReportLogin m_login;
    bool m_hasLogin = false;
    bool m_admin = false;
    bool m_seeAll = false;
    QString m_seeAllPolicy;
    QList<ReportNode> m_list;
    std::optional<ReportNode> m_current;
    std::unique_ptr<report::ReportForm> m_form;
    QString m_langtext;
    QString m_script;
    QString m_autoValue;
};

} // namespace kv::reports
