/*
 * Keeps the report centre's state apart from its widgets: the login with its admin and see-all
 * rights, the list of report nodes the account may see, and the current report with its parsed
 * form plus one query and data source per form query. GotoReport reloads all of that and emits
 * reportLoaded. RunReport checks the parameters, runs the report script on copies of form and
 * definition, reopens each query with the script's parameters, ordering and search, and lets the
 * report engine walk them. Control values travel as Path=value lines for links and automatic
 * starts, and every message goes through tell().
 */
#include "reports/KordaReportData.h"

#include "base/Prompts.h"
#include "core/helpers/Alerts.h"
#include "data/rights/LoadRights.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/SqlParts.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Connection.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/Engine.h"
#include "platform/report/ReportError.h"
#include "reports/DatasetSource.h"
#include "reports/ReportScript.h"

#include <QPixmap>
#include <QRegularExpression>

namespace kv::reports {

using report::ControlKind;
using report::FormControl;

namespace {

// Separates an error message from the SQL it came from.
const QString kStars = QStringLiteral("********************");

// Only these kinds carry a value kept in value lines, links and batch parameters; every other kind
// is left out.
bool isParameterControl(const FormControl& c)
{
    switch (c.kind) {
    case ControlKind::Edit:
    case ControlKind::CurrencyEdit:
    case ControlKind::DatePicker:
    case ControlKind::DbEdit:
    case ControlKind::LookupEdit:
    case ControlKind::ComboBox:
    case ControlKind::PlainCombo:
    case ControlKind::CheckBox:
        return true;
    default:
        return false;
    }
}

// Visible as the user sees it: itself and every container it sits in.
bool shown(const report::ReportForm& form, const FormControl& c)
{
    const FormControl* at = &c;
    // The walk up the owner chain stops after as many steps as there are controls, so an owner
    // cycle ends and counts as visible; an owner name that resolves to no control ends the chain.
    for (int guard = 0; at && guard <= form.controls.size(); ++guard) {
        if (!at->visible)
            return false;
        at = at->owner.isEmpty() ? nullptr : form.control(at->owner);
    }
    return true;
}

// Gives the text form of a value: a date as dd.MM.yyyy or empty when unset, an amount with two
// decimals and a point, a combo as its item index, a check box as 1 or 0.
QString lineValue(const FormControl& c)
{
    switch (c.kind) {
    case ControlKind::DatePicker:
        return c.date.isValid() ? c.date.toString(QStringLiteral("dd.MM.yyyy")) : QString();
    case ControlKind::CurrencyEdit:
        return QString::number(c.number, 'f', 2);
    case ControlKind::ComboBox:
    case ControlKind::PlainCombo:
        return QString::number(c.itemIndex);
    case ControlKind::CheckBox:
        return c.checked ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return c.text;
    }
}

// Reverses lineValue: "12,5" and "12.5" both give 12.5; a combo index that is not a number or lies
// outside the items becomes -1, nothing selected; only "1" checks a box.
void setLineValue(FormControl& c, const QString& value)
{
    switch (c.kind) {
    case ControlKind::DatePicker:
        c.date = QDate::fromString(value, QStringLiteral("dd.MM.yyyy"));
        break;
    case ControlKind::CurrencyEdit:
        c.number = QString(value).replace(u',', u'.').toDouble();
        break;
    case ControlKind::ComboBox:
    case ControlKind::PlainCombo: {
        bool ok = false;
        const int index = value.toInt(&ok);
        c.itemIndex = ok && index >= 0 && index < c.items.size() ? index : -1;
        break;
    }
    case ControlKind::CheckBox:
        c.checked = value == QLatin1String("1");
        break;
    default:
        c.text = value;
    }
}

// One row of the list statement.
ReportNode readNode(const kv::fb::Cursor& c)
{
    ReportNode n;
    n.nr = int(c.asInt64(QStringLiteral("NR")));
    n.id = c.asString(QStringLiteral("ID"));
    // A null parent puts the node at the top level, number 0; a FORMULAR other than 1, or null,
    // makes it a folder.
    n.parent = c.isNull(QStringLiteral("KNOTEN_NR")) ? 0 : int(c.asInt64(QStringLiteral("KNOTEN_NR")));
    n.folder = c.isNull(QStringLiteral("FORMULAR")) || c.asInt64(QStringLiteral("FORMULAR")) != 1;
    n.kurztext = c.asString(QStringLiteral("KURZTEXT"));
    n.dateiname = c.asString(QStringLiteral("DATEINAME"));
    if (!c.isNull(QStringLiteral("DATEI_DATUM")))
        n.dateiDatum = c.asDateTime(QStringLiteral("DATEI_DATUM"));
    return n;
}

// Matches the full owner path of a control, case-insensitively; the first match wins.
const FormControl* controlByPath(const report::ReportForm& form, const QString& path)
{
    for (const FormControl& c : form.controls)
        if (form.ownerPath(c).compare(path, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

} // namespace

TKordaReportData::TKordaReportData(kv::fb::Connection& connection, QObject* parent)
    : QObject(parent), m_connection(connection), m_queryConnection(std::make_unique<TOBK_Connection>(connection))
{
    // No error hook: a failing report query is collected with its SQL and shown once.
}

TKordaReportData::~TKordaReportData()
{
    clearDatasets();
}

void TKordaReportData::SetFieldDictionary(std::function<void(Field&)> dictionary)
{
    m_queryConnection->fieldDictionary = std::move(dictionary);
}

// Names compare case-insensitively and the first match wins; the result is null when none matches.
TOBK_Query* TKordaReportData::Query(const QString& name) const
{
    for (const auto& q : m_queries)
        if (q->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return q.get();
    return nullptr;
}

TOBK_DataSource* TKordaReportData::DataSource(const QString& name) const
{
    for (const auto& s : m_sources)
        if (s->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return s.get();
    return nullptr;
}

TOBK_DataSource* TKordaReportData::MainSource() const
{
    // The dataset named by the first search panel component that resolves wins; otherwise the
    // fixed source name is used.
    if (m_form)
        for (const report::FormComponent& c : std::as_const(m_form->components))
            if (c.className.compare(QLatin1String("TOBK_SearchPanel"), Qt::CaseInsensitive) == 0)
                if (TOBK_DataSource* s = DataSource(c.dataset))
                    return s;
    return DataSource(QStringLiteral("IB_DataSource1"));
}

TOBK_Query* TKordaReportData::MainQuery() const
{
    if (TOBK_DataSource* s = MainSource())
        if (auto* q = qobject_cast<TOBK_Query*>(s->dataset()))
            return q;
    // Falls back to the query by its fixed name when the main source has no query behind it.
    return Query(QStringLiteral("OBK_Query1"));
}

void TKordaReportData::clearDatasets()
{
    // Sources are cleared before the queries they point at.
    m_sources.clear();
    m_queries.clear();
}

// One dataset per query of the window and one data source per component that names one.
// Nothing is read here: a run opens them, and the rows come page by page as the report
// walks them.
void TKordaReportData::buildDatasets()
{
    for (const report::FormQuery& fq : std::as_const(m_form->queries)) {
        auto q = std::make_unique<TOBK_Query>(*m_queryConnection);
        q->setObjectName(fq.name);
        q->setSql(fq.sql);
        if (fq.table.isEmpty())
            q->setReadOnly(true);
        else
            q->setTableName(fq.table);
        m_queries.push_back(std::move(q));
    }
    // A component gets a data source only when its dataset names a query of the form; several
    // components may share one query.
    for (const report::FormComponent& c : std::as_const(m_form->components))
        if (TOBK_Query* q = Query(c.dataset)) {
            auto s = std::make_unique<TOBK_DataSource>(q);
            s->setObjectName(c.name);
            m_sources.push_back(std::move(s));
        }
}

kv::fb::Transaction& TKordaReportData::tx()
{
    // One transaction serves every statement of this object; it is created on first use, and
    // start() runs on each call.
    if (!m_tx)
        m_tx = std::make_unique<kv::fb::Transaction>(m_connection, kv::fb::TransactionOptions{kv::fb::Isolation::ReadCommitted, true, false});
    m_tx->start();
    return *m_tx;
}

// Folders are listed for everyone (the tree keeps its shape); reports need a grant to the
// account or one of its groups, or the right to see all.
QString TKordaReportData::ListSql()
{
    // Parameters in order are the filter text, the account number twice and the see-all flag as 1
    // or 0. CONTAINING compares case-insensitively, and an empty filter matches every report.
    return QStringLiteral(
        "select fr.nr as ReportNr, fr.nr, fr.id, fr.knoten_nr, fr.formular, fr.kurztext, fr.dateiname, fr.datei_datum "
        "from t_lms_report fr where (formular = 0) or ((formular = 1) and kurztext containing ? and "
        "( exists( select * from t_lms_reportperm pe where pe.report_nr=fr.nr and ((pe.account_nr = ?) or "
        "(pe.account_nr in (select acc_master from t_lms_member where acc_child = ?))) ) or cast(? as integer) = 1 )) "
        "or fr.nr = 999 order by id");
}

void TKordaReportData::SetLogin(const ReportLogin& login)
{
    m_login = login;
    m_hasLogin = true;
    // SYSDBA in any case is admin without a query; other accounts are checked only when their
    // number is positive. Admins see all; others see all only when a see-all policy is configured
    // and granted to them.
    m_admin = login.userName.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0
              || (login.accountNr > 0 && rights::IsAdminGroupMember(tx(), login.accountNr));
    m_seeAll = m_admin
               || (!m_seeAllPolicy.isEmpty() && login.accountNr > 0
                   && rights::GrantedPolicyIds(tx(), login.accountNr).contains(m_seeAllPolicy));
}

QList<ReportNode> TKordaReportData::ReportList(const QString& filter)
{
    QList<ReportNode> nodes;
    kv::fb::Cursor c(tx(), ListSql(), {filter, m_login.accountNr, m_login.accountNr, m_seeAll ? 1 : 0});
    while (c.next()) {
        nodes.append(readNode(c));
    }
    // Children works on this cached list, so the tree shows the last listing.
    m_list = nodes;
    return nodes;
}

QList<ReportNode> TKordaReportData::Children(int parent) const
{
    QList<ReportNode> out;
    // Node number 0 and a node naming itself as parent are skipped, so the root cannot be listed
    // under itself.
    for (const ReportNode& n : m_list)
        if (n.parent == parent && n.nr > 0 && n.nr != parent)
            out.append(n);
    return out;
}

bool TKordaReportData::GotoReport(int nr, bool callerGranted)
{
    // Deep links, link texts and automatic starts go through the list statement too, so a
    // report the user may not see is not found.
    std::optional<ReportNode> found;
    {
        // ListSql becomes a derived table filtered by number, with its order clause removed before
        // wrapping. The empty filter matches every title, and callerGranted sets the see-all flag
        // for this lookup only.
        kv::fb::Cursor c(tx(), QStringLiteral("select * from (") + ListSql().replace(QLatin1String(" order by id"), QString())
                                   + QStringLiteral(") where nr = ?"),
                         {QString(), m_login.accountNr, m_login.accountNr, m_seeAll || callerGranted ? 1 : 0, nr});
        if (c.next())
            found = readNode(c);
    }
    if (!found)
        return false;
    // m_current must be set first, because loadCurrent reads its folder flag and title.
    m_current = found;
    loadCurrent(nr);
    return true;
}

void TKordaReportData::loadCurrent(int nr)
{
    // Everything of the previous report goes before loading, so a failed or missing row leaves an
    // empty report, not the old one.
    clearDatasets();
    m_form.reset();
    m_langtext.clear();
    m_script.clear();
    QByteArray dfm;
    {
        kv::fb::Cursor c(tx(), QStringLiteral("select langtext, script, dfm from t_lms_report where nr = ?"), {nr});
        if (c.next()) {
            m_langtext = c.asString(QStringLiteral("LANGTEXT"));
            m_script = c.asString(QStringLiteral("SCRIPT"));
            dfm = c.asBytes(QStringLiteral("DFM"));
        }
    }
    // A blob of 100 bytes or less holds no window: the header only.
    if (!m_current->folder && dfm.size() > 100) {
        try {
            // A parse failure is reported as an error and the form stays empty; reportLoaded is
            // still emitted, so the window shows the header without a panel.
            m_form = std::make_unique<report::ReportForm>(report::ReportForm::fromXml(dfm, m_current->kurztext));
        } catch (const kv::Error& e) {
            tell(QStringLiteral("Der Bericht \"%1\" (Nr. %2) kann nicht geladen werden:\n%3")
                                   .arg(m_current->kurztext)
                                   .arg(nr)
                                   .arg(e.message()),
                 true);
            m_form.reset();
        }
        if (m_form) {
            prepareWindow();
            buildDatasets();
        }
    }
    Q_EMIT reportLoaded();
}

void TKordaReportData::prepareWindow()
{
    // Year selectors: the years 2000 up to the current year plus two, none selected.
    const int last = today().year() + 2;
    for (FormControl& c : m_form->controls) {
        if (c.kind != ControlKind::ComboBox || !c.visible)
            continue;
        // Only visible combos whose items contain the run 2001,2002,2003 are taken for year
        // selectors; with today in year Y they get 2000 to Y+2.
        if (!c.items.join(u',').contains(QLatin1String("2001,2002,2003")))
            continue;
        c.items.clear();
        for (int year = 2000; year <= last; ++year)
            c.items << QString::number(year);
        c.itemIndex = -1;
    }
    // A user bound to a plant gets that plant, locked.
    if (m_form->option && !m_form->option->werksComboBox.isEmpty() && m_login.werksFilter > 0)
        if (FormControl* werk = m_form->control(m_form->option->werksComboBox)) {
            // The item index is the plant number minus the control's tag, so tag 1 and plant 3
            // select the third item; out of range selects none, but the control is locked either
            // way.
            const int index = m_login.werksFilter - werk->tag;
            werk->itemIndex = index >= 0 && index < werk->items.size() ? index : -1;
            werk->enabled = false;
        }
}

QString TKordaReportData::HeaderText() const
{
    if (!m_current)
        return {};
    // Admins also see number, id and file name, as in "[12] TITLE (ID - FILE)".
    if (m_admin)
        return QStringLiteral("[%1] %2 (%3 - %4)").arg(m_current->nr).arg(m_current->kurztext, m_current->id, m_current->dateiname);
    return m_current->kurztext;
}

QString TKordaReportData::LastChangeText() const
{
    if (!m_current)
        return {};
    return QStringLiteral("Letzte Änderung am Report: ")
           + (m_current->dateiDatum.isValid() ? m_current->dateiDatum.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : QString());
}

bool TKordaReportData::SaveDescription(const QString& richText)
{
    if (!m_admin || !m_current)
        return false;
    kv::fb::Statement st(tx(), QStringLiteral("update t_lms_report set langtext = ? where nr = ?"));
    st.setParam(0, richText);
    st.setParam(1, m_current->nr);
    st.execute();
    // m_langtext takes the new text before the row count is checked; the result is true only when
    // exactly one row changed.
    m_langtext = richText;
    return st.rowsAffected() == 1;
}

bool TKordaReportData::CheckRun()
{
    if (!CanRun())
        return false;
    // Every combo the user can see, through all its containers, needs a selection; the first
    // without one gets the focus and stops the check.
    for (const FormControl& c : std::as_const(m_form->controls))
        if (c.kind == ControlKind::ComboBox && shown(*m_form, c) && c.itemIndex < 0) {
            if (onFocus)
                onFocus(c.name);
            tell(QStringLiteral("Bitte alle notwendigen Werte ausfüllen!"));
            return false;
        }
    for (const FormControl& c : std::as_const(m_form->controls)) {
        // A lookup edit with text must match a declared parameter of some query or, in upper case,
        // one of its QueryParamNames. The longest declared size bounds the text, so size 20
        // refuses 25 characters and size 0 bounds nothing. An unmatched name is reported but does
        // not stop the run.
        if (c.kind != ControlKind::LookupEdit || c.text.isEmpty())
            continue;
        bool known = false;
        int size = 0;
        for (const report::FormQuery& q : std::as_const(m_form->queries)) {
            for (const report::FormParam& p : q.params)
                if (p.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    known = true;
                    size = std::max(size, p.size);
                }
            if (!known && QueryParamNames(q).contains(c.name.toUpper()))
                known = true;
        }
        if (!known) {
            tell(QStringLiteral("Reportfehler: Falsche Zuordnung der Parameternamen!"));
            continue;
        }
        if (size > 0 && c.text.size() > size) {
            if (onFocus)
                onFocus(c.name);
            tell(QStringLiteral("Filterausdruck ist zu lang!"));
            return false;
        }
    }
    return true;
}

std::optional<report::PreparedReport> TKordaReportData::RunReport()
{
    if (!CheckRun())
        return std::nullopt;
    // The progress window lasts until this function returns, or until it is reset before a
    // message.
    auto progress = Prompts().Progress(nullptr, QStringLiteral("Der Report wird erstellt..."), {}, true);

    // Works on copies so the script cannot change the loaded form for the next run.
    report::ReportForm form = *m_form;
    // Bands of its own: the script's changes (LS, LA, SC, positions, logo) belong to this run.
    report::ReportDefinition definition = form.definition->clone();
    definition.title = m_current->kurztext;
    // Data-bound edits hand on the value of their row.
    for (FormControl& c : form.controls)
        if (c.kind == ControlKind::DbEdit && !c.dataField.isEmpty())
            if (TOBK_DataSource* s = DataSource(c.dataSource); s && s->dataset() && s->dataset()->isActive()
                                                             && s->dataset()->currentRow() >= 0)
                if (const Field* f = s->dataset()->findField(c.dataField))
                    c.text = f->asString();
    // Errors are collected (message and SQL) and shown together; the run stops.
    QString collected;
    auto collect = [&collected](const QString& message, const QString& sql) {
        if (!collected.isEmpty())
            collected += u'\n';
        // Each failure adds message, star line and SQL, separated from the previous one by a
        // newline.
        collected += message + u'\n' + kStars + u'\n' + sql;
    };
    bool aborted = false; // a message was shown already
    ScriptRun run{form, definition, m_current->dateiname};
    run.searchCriteria = [&]() -> QString {
        // The summary may open the main query to learn its fields.
        try {
            return searchCriteria ? searchCriteria() : QString();
        } catch (const DatasetAbort&) {
            aborted = true;
        } catch (const kv::Error& e) {
            const TOBK_Query* main = MainQuery();
            collect(e.message(), main ? main->effectiveSql() : QString());
        }
        return {};
    };
    // The form's own script lines run before the stored script; carriage returns are dropped.
    QStringList lines = form.option ? form.option->reportScript : QStringList();
    lines << m_script.split(u'\n');
    for (QString& l : lines)
        l.remove(u'\r');
    RunScript(lines, run);

    // Every query of the window opens with the parameters the script gave it, the chosen
    // ordering and the search criteria typed for it (bound conditions). The report then walks
    // the rows as it lays out the pages; nothing is read up front.
    std::optional<report::PreparedReport> prepared;
    {
        report::Report engine(definition);
        for (const report::FormQuery& fq : std::as_const(form.queries)) {
            TOBK_Query* q = Query(fq.name);
            if (!q)
                continue;
            try {
                // The query is closed first so that ordering, parameters and search apply to its
                // next open.
                q->close();
                // orderingItemNo counts from 1, so value 2 with three orderings picks the second;
                // 0 or too high keeps the designed order by. The order is only set when it
                // differs.
                const QString ordering = fq.orderingItemNo > 0 && fq.orderingItemNo <= fq.orderings.size()
                                             ? fq.orderings.at(fq.orderingItemNo - 1)
                                             : SqlParts::parse(fq.sql).orderBy;
                if (ordering != q->sqlParts().orderBy)
                    q->setOrderBy(ordering);
                // Script parameters are keyed by the upper-case query name; a parameter the script
                // did not set is bound as null.
                const QMap<QString, QVariant> values = run.params.value(fq.name.toUpper());
                for (const QString& p : QueryParamNames(fq))
                    q->setParam(p, values.value(p));
                q->applySearch();
            } catch (const DatasetAbort&) {
                aborted = true;
            } catch (const kv::Error& e) {
                // A refused criterion leaves the query searching: back to where it was, the
                // typed criteria kept for the user to mend.
                if (q->state() == DatasetState::Search)
                    q->cancelSearch();
                // The designed text, unless an ordering or search criteria changed what was sent.
                const bool designed = q->searchWhere().isEmpty() && q->sqlParts().orderBy == SqlParts::parse(fq.sql).orderBy;
                collect(e.message(), designed ? fq.sql : q->effectiveSql());
            }
            // The engine gets a source for every query found, even one that failed; components
            // naming the query share that source under their own names.
            engine.addDataSource(fq.name, std::make_unique<DatasetDataSource>(*q));
            for (const report::FormComponent& ds : std::as_const(form.components))
                if (ds.dataset.compare(fq.name, Qt::CaseInsensitive) == 0)
                    engine.setDataSource(ds.name, engine.dataSource(fq.name));
        }
        // Any collected error or abort stops before the engine runs; an abort alone returns
        // silently.
        if (!collected.isEmpty() || aborted) {
            progress.reset();
            if (!collected.isEmpty())
                tell(QStringLiteral("Der Report kann nicht erstellt werden:\n\n") + collected, true);
            return std::nullopt;
        }
        for (auto it = run.variables.cbegin(); it != run.variables.cend(); ++it)
            engine.setVariable(it.key(), it.value());
        if (onPage)
            engine.setPageBeginHook([this](report::PageContext& page) {
                // Only the final pass reports pages, so each page is announced once even when the
                // engine lays out more than once.
                if (page.finalPass)
                    onPage(page.page);
            });
        try {
            prepared = engine.prepare();
        } catch (const kv::Error& e) {
            progress.reset();
            tell(e.message(), true);
        }
    }
    // The report walked the queries; a window of its own does not keep their rows.
    if (closeQueriesAfterRun)
        for (const auto& q : m_queries)
            q->close();
    // The queries were closed above also when prepare failed; without a prepared report nothing is
    // recorded.
    if (!prepared)
        return std::nullopt;
    prepared->title = m_current->kurztext;
    // Usage is counted only for a report that was prepared.
    recordUsage(m_current->nr, m_current->kurztext);
    return prepared;
}

void TKordaReportData::recordUsage(int nr, const QString& title)
{
    // Report runs are counted beside the module usage (type 3).
    kv::fb::Statement up(tx(), QStringLiteral("update t_kv_coverage set cov_count = cov_count + 1, cov_name = ?, "
                                              "cov_datum = current_timestamp where cov_typ = 3 and cov_nr = ?"));
    // Titles are cut to 200 characters in both the update and the insert.
    up.setParam(0, title.left(200));
    up.setParam(1, nr);
    up.execute();
    // When no row was updated, this is the first counted run of the report, so a row starting at
    // count 1 is inserted.
    if (up.rowsAffected() == 0) {
        kv::fb::Statement ins(tx(), QStringLiteral("insert into t_kv_coverage (cov_typ, cov_nr, cov_name, cov_count) "
                                                   "values (3, ?, ?, 1)"));
        ins.setParam(0, nr);
        ins.setParam(1, title.left(200));
        ins.execute();
    }
}

void TKordaReportData::tell(const QString& text, bool error) const
{
    // onMessage replaces the dialogs completely, for plain notices as well as errors.
    if (onMessage)
        onMessage(text, error);
    else if (error)
        AlertForm()->Error(text);
    else
        AlertForm()->Msg(text);
}

QStringList TKordaReportData::ControlValueLines() const
{
    QStringList lines;
    if (!m_form)
        return lines;
    // Writes one line per value control: its owner path, '=', then lineValue.
    for (const FormControl& c : m_form->controls)
        if (isParameterControl(c))
            lines << m_form->ownerPath(c) + u'=' + lineValue(c);
    return lines;
}

void TKordaReportData::ApplyControlValues(const QStringList& lines)
{
    if (!m_form)
        return;
    FormControl* last = nullptr;
    QString lastValue;
    for (const QString& line : lines) {
        const int eq = int(line.indexOf(u'='));
        // A path is tried first; a plain name without a dot falls back to a lookup by name.
        const FormControl* c = eq > 0 ? controlByPath(*m_form, line.left(eq)) : nullptr;
        if (!c && eq > 0 && !line.left(eq).contains(u'.'))
            c = m_form->control(line.left(eq));
        if (c && isParameterControl(*c)) {
            last = const_cast<FormControl*>(c);
            lastValue = line.mid(eq + 1);
        } else if (last) {
            // A line that names no control continues the value before it.
            lastValue += u'\n' + line;
        } else {
            continue;
        }
        // The value is applied again after each continuation line, so ["Memo=a", "b"] leaves Memo
        // holding "a\nb"; lines before the first known control are skipped.
        setLineValue(*last, lastValue);
    }
    // Emitted once, even when no line matched.
    Q_EMIT valuesChanged();
}

QStringList TKordaReportData::LookupValues(const QString& control)
{
    QStringList values;
    const FormControl* c = m_form ? m_form->control(control) : nullptr;
    const report::FormQuery* q = c ? m_form->query(c->lookupQuery) : nullptr;
    if (!q)
        return values;
    try {
        kv::fb::Statement st(tx(), q->sql);
        // Only the parameter named like the control gets its text; all others are bound null.
        for (const QString& p : st.paramNames())
            st.setParam(p, p.compare(c->name, Qt::CaseInsensitive) == 0 ? QVariant(c->text) : QVariant());
        kv::fb::Cursor cursor(st);
        // Collects at most 500 distinct values from the first column, in query order.
        while (values.size() < 500 && cursor.next()) {
            const QString v = cursor.asString(0);
            if (!values.contains(v))
                values << v;
        }
    } catch (const kv::Error& e) {
        tell(e.message() + u'\n' + kStars + u'\n' + q->sql, true);
    }
    return values;
}

bool TKordaReportData::SetControlValue(const QString& nameOrPath, const QString& value)
{
    if (!m_form)
        return false;
    // A path wins over a plain name.
    const FormControl* c = controlByPath(*m_form, nameOrPath);
    if (!c)
        c = m_form->control(nameOrPath);
    if (!c || !isParameterControl(*c))
        return false;
    setLineValue(*const_cast<FormControl*>(c), value);
    Q_EMIT valuesChanged();
    return true;
}

QString TKordaReportData::LinkText(bool withFilter) const
{
    if (!m_current)
        return {};
    // Gives "/?name=TITLE/Nr=12"; with filter, "/?filter=" follows with the value lines joined by
    // "||".
    QString link = QString::asprintf("%s%s=%s%sNr=%d", "/", "?name", m_current->kurztext.toUtf8().constData(), "/",
                                     m_current->nr);
    if (withFilter && m_form && m_form->hasWindow) {
        QString values = ControlValueLines().join(u'\n');
        values.remove(u'\r');
        values.replace(u'\n', QLatin1String("||"));
        link += QStringLiteral("/%1=%2").arg(QStringLiteral("?filter"), values);
    }
    return link;
}

bool TKordaReportData::OpenLink(const QString& link)
{
    static const QRegularExpression nrPart(QStringLiteral("/Nr=(\\d+)"));
    const int filterAt = int(link.indexOf(QLatin1String("/?filter=")));
    const QString head = filterAt >= 0 ? link.left(filterAt) : link;
    QRegularExpressionMatch m;
    // The last /Nr= before the filter part wins, so a title containing "/Nr=5" does not override
    // the real number that follows it.
    for (auto it = nrPart.globalMatch(head); it.hasNext();)
        m = it.next();
    if (!m.hasMatch() || !GotoReport(m.captured(1).toInt()))
        return false;
    // The offset of 9 skips "/?filter=", and "||" splits the value lines back apart.
    if (filterAt >= 0)
        ApplyControlValues(link.mid(filterAt + 9).split(QStringLiteral("||")));
    return true;
}

QStringList TKordaReportData::AutoStartList(const QString& value) const
{
    // AutoStart reads this layout back: the number at index 2, the caller's value at 3, and
    // control lines from 4.
    QStringList list{QStringLiteral("AUTO"), QStringLiteral("KORDAREPORT"),
                     m_current ? QString::number(m_current->nr) : QString(), value};
    list << ControlValueLines();
    return list;
}

bool TKordaReportData::AutoStart(const QStringList& lines)
{
    bool ok = false;
    // A missing or non-numeric number line refuses the start before anything is loaded.
    const int nr = lines.value(2).trimmed().toInt(&ok);
    if (!ok || !GotoReport(nr))
        return false;
    m_autoValue = lines.value(3);
    ApplyControlValues(lines.mid(4));
    return true;
}

} // namespace kv::reports
