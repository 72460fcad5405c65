/*
 * Holds a query result as a list of row slots that are fetched from a Firebird cursor one page at
 * a time. Rows far from the current one are evicted down to their key (the update table's key or
 * RDB$DB_KEY) and read back by that key when needed again. The SQL is kept as parsed parts.
 * Filter, master-link and search conditions are added to it when prepare runs. prepare builds the
 * fields and resolves the keys; startRows then opens the cursor and reads the first page. Changing
 * the SQL, where, ordering, filter, search or master invalidates the statement, so the next open
 * or refresh prepares again. Edits go through an edit buffer that is posted by generated or custom
 * statements, with an optional pessimistic row lock. Rows deleted elsewhere are marked and later
 * taken out by purgeGone, and database errors go through the connection's raise.
 */
#include "platform/dataset/Dataset.h"

#include "platform/dataset/Connection.h"
#include "base/Prompts.h"
#include "platform/dataset/SearchCriteria.h"
#include "platform/firebird/FbError.h"
#include "platform/firebird/Generator.h"
#include "platform/firebird/Transaction.h"

#include <QRegularExpression>

namespace kv {

using kv::fb::FbError;
using kv::fb::SqlType;

// The row lock of a pessimistic edit. With automatic commit the lock and the post run in a
// transaction of their own (the window's transaction would commit the lock away at once).
class LockHolder {
public:
    // Null when the dataset's transaction has no automatic commit: the lock then lives in that
    // transaction and ends with its commit or rollback.
    std::unique_ptr<kv::fb::Transaction> own;
};

namespace {

// Parameter name prefixes followed by a running number. Master link values bind as KV_M0, KV_M1 …
// by link index.
const QString kMasterPrefix = QStringLiteral("KV_M");
// Search criteria parameters, numbered by buildSearchCondition.
const QString kSearchPrefix = QStringLiteral("KV_S");
// Key parameters of the read-back statements in reload and rereadCurrent.
const QString kKeyPrefix = QStringLiteral("KV_K");

// A null equals only a null. Values of the same type compare by QVariant equality, strings
// optionally ignoring case. Mixed types compare as doubles when both convert, otherwise as text.
// Example: int 5 and double 5.0 both convert, 5 == 5, so they are equal.
bool sameValue(const QVariant& a, const QVariant& b, bool caseInsensitive = false)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.metaType() == b.metaType()) {
        if (caseInsensitive && a.metaType().id() == QMetaType::QString)
            return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
        return a == b;
    }
    // Mixed types (an int typed into a numeric column): compare as numbers or texts.
    bool okA = false, okB = false;
    const double da = a.toDouble(&okA), db = b.toDouble(&okB);
    if (okA && okB) return da == db;
    return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

// Splits at the last dot: "T.COL" returns "COL" and sets table to "T"; a name without a dot
// returns itself with an empty table.
QString stripQualifier(const QString& name, QString* table = nullptr)
{
    const QString n = name.trimmed();
    const int dot = n.lastIndexOf(u'.');
    if (table) *table = dot < 0 ? QString() : n.left(dot);
    return dot < 0 ? n : n.mid(dot + 1);
}

// Whether the from list (not the select list) names `relation`.
bool fromListNames(const SqlParts& parts, const QString& relation)
{
    // The relation must appear as a whole word (no identifier character on either side) somewhere
    // after the top-level FROM, so a name inside a join condition also counts.
    const int from = findTopLevelKeyword(parts.select, QStringLiteral("FROM"), false);
    if (from < 0) return false;
    const QRegularExpression& re = CachedPattern(QStringLiteral("(?<![A-Za-z0-9_$])")
                                                 + QRegularExpression::escape(relation)
                                                 + QStringLiteral("(?![A-Za-z0-9_$])"));
    return re.match(parts.select.mid(from)).hasMatch();
}

// Reads NAME=value lines: the name is trimmed and upper-cased, the value kept as it is. Lines with
// no '=' or starting with '=' are skipped, and a repeated name keeps its last value.
QMap<QString, QString> nameValueMap(const QStringList& lines)
{
    QMap<QString, QString> out;
    for (const QString& l : lines) {
        const int eq = l.indexOf(u'=');
        if (eq > 0) out.insert(l.left(eq).trimmed().toUpper(), l.mid(eq + 1));
    }
    return out;
}

// Text fields search as text. Any field with a positive scale searches as a number, whatever its
// stored type. A timestamp shown as a date only searches as a date.
SearchKind searchKindOf(const Field& f)
{
    if (f.isText()) return SearchKind::Text;
    if (f.scale() > 0) return SearchKind::Number;
    switch (f.type()) {
    case SqlType::SmallInt: case SqlType::Integer: case SqlType::BigInt: return SearchKind::Integer;
    case SqlType::Float: case SqlType::Double: return SearchKind::Number;
    case SqlType::Date: return SearchKind::Date;
    case SqlType::Time: return SearchKind::Time;
    case SqlType::Timestamp: return f.dateOnly ? SearchKind::Date : SearchKind::DateTime;
    default: return SearchKind::Text;
    }
}

} // namespace

// Without a transaction the connection's default one is used. The dataset registers with it so
// that the transaction's commit or rollback can reach this dataset.
Dataset::Dataset(TOBK_Connection& connection, TOBK_Transaction* transaction, QObject* parent)
    : QObject(parent), m_connection(connection),
      m_transaction(transaction ? transaction : &connection.defaultTransaction())
{
    // Registers DatasetState with the Qt meta-type system so it can travel in QVariant and through
    // queued connections.
    qRegisterMetaType<kv::DatasetState>();
    m_transaction->attach(this);
}

// The cursor reads through the statement, so it is released before it; the lock holder goes first.
Dataset::~Dataset()
{
    m_lock.reset();
    m_cursor.reset();
    m_statement.reset();
    if (m_transaction) m_transaction->detach(this);
}

// ------------------------------------------------------------------ SQL

void Dataset::setSql(const QString& sql)
{
    // The old result closes before the text changes. The new text is split into parts that later
    // have conditions composed onto them.
    close();
    m_sqlText = sql;
    m_parts = SqlParts::parse(sql);
    invalidateStatement();
}

void Dataset::setSqlWhere(const QString& condition)
{
    // Replaces only the designed where; the next prepare composes it with the filter, master and
    // search conditions.
    m_parts.where = condition;
    invalidateStatement();
}

void Dataset::setOrderBy(const QString& columns)
{
    // The ordering is pasted into the SQL text, so only a plain ordering is accepted; anything
    // else throws before the parts change.
    if (!isPlainOrdering(columns)) throw kv::Error(QStringLiteral("Ungültige Sortierung: %1").arg(columns));
    m_parts.orderBy = columns;
    invalidateStatement();
}

void Dataset::setFilterWhere(const QString& condition)
{
    // Kept apart from the designed where and added to it by effectiveSql on the next prepare.
    m_filterWhere = condition;
    invalidateStatement();
}

// Builds one equality per master link, qualifying the detail column with the qualifier the query
// gives its table. Example: link "ORDERS.ORDER_ID=ID" at index 0, where qualifierFor gives O,
// becomes "O.ORDER_ID = :KV_M0".
QStringList Dataset::masterConditions() const
{
    QStringList out;
    for (int i = 0; i < m_linksQualified.size(); ++i) {
        const auto& [table, column] = m_linksQualified[i];
        QString q = table.isEmpty() ? QString() : m_parts.qualifierFor(table);
        const QString expr = q.isEmpty() ? column : q + u'.' + column;
        out << QStringLiteral("%1 = :%2%3").arg(expr, kMasterPrefix).arg(i);
    }
    return out;
}

// withOrder false drops the ordering, which the count statement does not need.
QString Dataset::effectiveSql(bool withOrder) const
{
    QStringList extra;
    extra << m_filterWhere << masterConditions() << m_searchWhere;
    return m_parts.compose(extra, withOrder);
}

void Dataset::setParam(const QString& name, const QVariant& value)
{
    // Stored upper case without a leading colon, so ":id" and "ID" set the same parameter that
    // lookups find by name.toUpper().
    QString n = name;
    if (n.startsWith(u':')) n.remove(0, 1);
    m_params.insert(n.toUpper(), value);
}

QVariantMap Dataset::effectiveParams() const
{
    // Search parameters override user parameters of the same name.
    QVariantMap p = m_params;
    for (auto it = m_searchParams.begin(); it != m_searchParams.end(); ++it) p.insert(it.key(), it.value());
    if (m_master) {
        for (int i = 0; i < m_links.size(); ++i) {
            QVariant v;
            // Each link binds by index. The value is an empty QVariant when the master is closed,
            // has no current row or lacks the column.
            if (m_master->isActive() && m_master->currentRow() >= 0) {
                if (Field* f = m_master->findField(m_links[i].second)) v = f->value();
            }
            p.insert(kMasterPrefix + QString::number(i), v);
        }
    }
    return p;
}

// ------------------------------------------------------------------ updating

QStringList Dataset::keyFields() const { return m_resolvedKey.isEmpty() ? m_keyFields : m_resolvedKey; }

void Dataset::setKeyGenerator(const QString& field, const QString& generator)
{
    // The name goes into SQL text through genId, so only a plain identifier is accepted. An empty
    // name turns key generation off, which insert checks for.
    if (!generator.isEmpty() && !kv::fb::isPlainIdentifier(generator))
        throw kv::Error(QStringLiteral("Ungültiger Generatorname: %1").arg(generator));
    m_keyGenField = field;
    m_keyGenerator = generator;
}

bool Dataset::canModify() const
{
    // Modifiable only when not read-only and some way of writing exists: an update table for
    // generated statements, or any custom statement.
    return !m_readOnly && (!m_updateTable.isEmpty() || !m_editSql.isEmpty() || !m_insertSql.isEmpty() ||
                           !m_deleteSql.isEmpty());
}

// ------------------------------------------------------------------ life cycle

void Dataset::setState(DatasetState s)
{
    // Signals only on a real change.
    if (m_state == s) return;
    m_state = s;
    Q_EMIT stateChanged(s);
}

void Dataset::prepare()
{
    // A no-op while a statement exists; invalidateStatement is what forces a fresh prepare.
    if (m_statement) return;
    if (m_parts.select.isEmpty()) throw kv::Error(QStringLiteral("Keine SQL-Anweisung angegeben."));
    auto st = std::make_unique<kv::fb::Statement>(m_transaction->fb());
    // Without an update table there are no key columns: the tables' RDB$DB_KEY come along in
    // the one prepare.
    m_dbKeys = 0;
    // With no update table the db_key columns are planned now so they are prepared together with
    // the statement.
    if (m_updateTable.isEmpty())
        planDbKeys();
    try {
        st->prepare(withDbKeyColumns(effectiveSql()));
    } catch (const FbError& e) {
        // Without db_key columns the failure is the statement's own, so it goes straight to the
        // user.
        if (m_dbKeys == 0)
            m_connection.raise(e);
        // A view of aggregates, a selectable procedure …: the statement as written, and the
        // user sees its own error if it has one.
        qInfo("No RDB$DB_KEY for eviction, rows stay resident: %s", qPrintable(e.message()));
        // Zero db_keys makes buildFields and readRow treat every column as a field again.
        m_dbKeys = 0;
        st = std::make_unique<kv::fb::Statement>(m_transaction->fb());
        try {
            st->prepare(effectiveSql());
        } catch (const FbError& plain) {
            m_connection.raise(plain);
        }
    }
    m_statement = std::move(st);
    // Fields come first: resolveRowKey needs the resolved key fields and fieldCount.
    buildFields();
    resolveRowKey();
}

// Keeps the existing Field objects when the field count and the names (ignoring case) and types of
// the plain columns still match, so settings already applied to them survive a re-prepare.
// Otherwise it rebuilds the column fields, appends the calculated ones, resolves the key, looks up
// domains and runs the dictionary hook.
void Dataset::buildFields()
{
    const QList<kv::fb::Column>& cols = m_statement->columns();
    // Example: 5 statement columns of which 2 are db_keys give 3 column fields.
    const int plain = int(cols.size()) - m_dbKeys; // the db_key columns are no fields
    bool same = int(m_fields.size()) == plain + m_calcNames.size();
    for (int i = 0; same && i < plain; ++i) {
        const QString n = cols[i].alias.isEmpty() ? cols[i].name : cols[i].alias;
        same = m_fields[i]->fieldName().compare(n, Qt::CaseInsensitive) == 0 && m_fields[i]->type() == cols[i].type;
    }
    // Unchanged fields also keep their resolved key, domains and dictionary settings.
    if (same) return;
    m_fields.clear();
    for (int i = 0; i < plain; ++i)
        m_fields.push_back(std::make_unique<Field>(this, i, cols[i]));
    for (int i = 0; i < m_calcNames.size(); ++i) {
        kv::fb::Column c;
        c.name = c.alias = m_calcNames[i];
        c.type = m_calcTypes[i];
        // Calculated fields are indexed after the columns; readRow reserves a null for each of
        // them there.
        auto f = std::make_unique<Field>(this, int(m_fields.size()), c);
        f->m_calculated = true;
        f->readOnly = true;
        m_fields.push_back(std::move(f));
    }
    resolveKey();
    try {
        for (auto& f : m_fields)
            if (!f->relation().isEmpty()) f->m_domain = m_connection.domainOf(f->relation(), f->originName());
    } catch (const FbError& e) {
        m_connection.raise(e);
    }
    for (auto& f : m_fields) {
        if (m_connection.fieldDictionary) m_connection.fieldDictionary(*f);
    }
}

// Declared key fields win; otherwise the update table's primary key is used. Each key column is
// matched first to a field of the update table by origin name, then by field name. The key counts
// only when every column is found; otherwise it stays empty and statements that need a key refuse.
void Dataset::resolveKey()
{
    m_resolvedKey.clear();
    if (m_updateTable.isEmpty()) return;
    QStringList key = m_keyFields;
    if (key.isEmpty()) {
        try {
            key = m_connection.primaryKey(m_updateTable);
        } catch (const FbError& e) {
            m_connection.raise(e);
        }
    }
    for (const QString& k : key) {
        Field* match = nullptr;
        for (auto& f : m_fields) {
            if (f->isCalculated()) continue;
            if (f->relation().compare(m_updateTable, Qt::CaseInsensitive) == 0 &&
                f->originName().compare(k, Qt::CaseInsensitive) == 0) {
                match = f.get();
                break;
            }
        }
        if (!match) match = findField(k);
        if (match) {
            match->m_isKey = true;
            m_resolvedKey << match->fieldName();
        }
    }
    if (m_resolvedKey.size() != key.size()) m_resolvedKey.clear(); // key not fully selected
}

// Picks the row key used for eviction and read-back: the db_key columns, or else the resolved key
// fields with their qualified origin names, or else nothing. Db_key indices start after all
// fields, calculated ones included, matching readRow's layout. Example: 3 columns, 1 calculated
// field and 2 db_keys give indices 4 and 5.
void Dataset::resolveRowKey()
{
    m_rowKeyIndex.clear();
    if (m_dbKeys > 0) {
        for (int i = 0; i < m_dbKeys; ++i)
            m_rowKeyIndex << fieldCount() + i;
        return;
    }
    m_rowKeyExpr.clear();
    if (!m_resolvedKey.isEmpty()) {
        const QString q = m_parts.qualifierFor(m_updateTable);
        for (const QString& k : m_resolvedKey) {
            const Field& f = fieldByName(k);
            m_rowKeyIndex << f.index();
            m_rowKeyExpr << (q.isEmpty() ? f.originName() : q + u'.' + f.originName());
        }
        return;
    }
    if (m_updateTable.isEmpty())
        return; // the prepare tried the db_keys already
    // An update table whose key is not selected (or that has none): prepared once more with
    // the db_keys.
    planDbKeys();
    if (m_dbKeys == 0)
        return;
    // The current statement has no db_key columns, so this is the plain column count.
    const int plain = int(m_statement->columns().size());
    try {
        auto st = std::make_unique<kv::fb::Statement>(m_transaction->fb());
        st->prepare(withDbKeyColumns(effectiveSql()));
        // The fields were built from the old statement, so the new one is taken only when it has
        // exactly the db_key columns added after them.
        if (st->columns().size() == plain + m_dbKeys) {
            m_statement = std::move(st);
            for (int i = 0; i < m_dbKeys; ++i)
                m_rowKeyIndex << fieldCount() + i;
            return;
        }
    } catch (const FbError& e) {
        qInfo("No RDB$DB_KEY for eviction, rows stay resident: %s", qPrintable(e.message()));
    }
    // Any failure leaves no row key, and evictFar then keeps every row.
    m_dbKeys = 0;
    m_rowKeyExpr.clear();
}

void Dataset::planDbKeys()
{
    // RDB$DB_KEY of each table of the from list. A db_key is the record's slot; the slot of a
    // row deleted elsewhere is given to a new row only after garbage collection, which the
    // engine (3.0) holds back while a transaction older than the delete is active, read
    // committed with commit retaining included. So within the dataset's transaction a db_key
    // names one row; none outlives it (its commit or rollback reopens the dataset).
    m_rowKeyExpr.clear();
    for (const QString& q : dbKeyQualifiers())
        m_rowKeyExpr << q + QStringLiteral(".RDB$DB_KEY");
    // Zero when dbKeyQualifiers refuses the from list.
    m_dbKeys = int(m_rowKeyExpr.size());
}

// Returns one qualifier per relation of the from list: its alias when one follows, otherwise its
// name. An empty list means no db_keys at all.
QStringList Dataset::dbKeyQualifiers() const
{
    // Only a plain from list of tables and views: after distinct, union or grouping a result row
    // is no stored row, and a derived table or procedure has no db_key.
    const QString& sel = m_parts.select;
    // Any of these at the top level refuses every db_key.
    for (const char* kw : {"DISTINCT", "UNION", "GROUP BY"})
        if (findTopLevelKeyword(sel, QString::fromLatin1(kw), false) >= 0)
            return {};
    int at = findTopLevelKeyword(sel, QStringLiteral("FROM"), false);
    if (at < 0)
        return {};
    // Adding 4 skips the keyword FROM itself.
    QString list = sel.mid(at + 4);
    // A PLAN clause is cut off so its names are not taken for relations.
    const int plan = findTopLevelKeyword(list, QStringLiteral("PLAN"), false);
    if (plan >= 0)
        list.truncate(plan);
    // Tokens at depth zero: names, "(", ")" and ","; quoted texts and comments are skipped.
    QStringList tokens;
    int depth = 0;
    for (int i = 0; i < list.size();) {
        const QChar c = list[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        // Skips a quoted text up to its closing quote; a doubled quote stays inside, so 'it''s' is
        // skipped whole.
        if (c == u'\'') {
            int j = i + 1;
            while (j < list.size()) {
                if (list[j] == u'\'' && j + 1 < list.size() && list[j + 1] == u'\'')
                    j += 2;
                else if (list[j] == u'\'')
                    break;
                else
                    ++j;
            }
            i = j + 1;
            continue;
        }
        // A line comment runs to the newline; without a newline the scan ends.
        if (c == u'-' && list.mid(i, 2) == QStringLiteral("--")) {
            i = int(list.indexOf(u'\n', i));
            if (i < 0)
                break;
            continue;
        }
        if (c == u'/' && list.mid(i, 2) == QStringLiteral("/*")) {
            const int e = list.indexOf(QStringLiteral("*/"), i + 2);
            i = e < 0 ? int(list.size()) : e + 2;
            continue;
        }
        // Any other character is a one-character token, such as "=" or ",".
        int j = i + 1;
        // A quoted identifier stays one token with its quotes; an unclosed one runs to the end.
        if (c == u'"') {
            j = list.indexOf(u'"', i + 1);
            j = j < 0 ? int(list.size()) : j + 1;
        } else if (c.isLetterOrNumber() || c == u'_' || c == u'$') {
            while (j < list.size()
                   && (list[j].isLetterOrNumber() || list[j] == u'_' || list[j] == u'$' || list[j] == u'.'))
                ++j;
        }
        const QString t = list.mid(i, j - i);
        // Only the outermost "(" is kept as a token so that a derived table or procedure call can
        // be recognised. Everything inside the parentheses is dropped.
        if (t == u"(") {
            if (depth++ == 0)
                tokens << t;
        } else if (t == u")") {
            --depth;
        } else if (depth == 0)
            tokens << t;
        i = j;
    }
    // Words that may follow a relation without being its alias.
    static const QStringList notAlias = {QStringLiteral("JOIN"),  QStringLiteral("LEFT"),  QStringLiteral("RIGHT"),
                                         QStringLiteral("INNER"), QStringLiteral("OUTER"), QStringLiteral("FULL"),
                                         QStringLiteral("ON"),    QStringLiteral("CROSS"), QStringLiteral("NATURAL"),
                                         QStringLiteral("USING"), QStringLiteral("ROWS"),  QStringLiteral("HAVING")};
    QStringList out;
    bool expectRelation = true;
    // Example: "ORDERS O join CUSTOMERS C on O.CID = C.ID, ITEMS" gives O, C and ITEMS; the tokens
    // of the join condition are skipped because no relation is expected there.
    for (int i = 0; i < tokens.size(); ++i) {
        const QString up = tokens[i].toUpper();
        // After a comma or JOIN a relation is expected; everything else until then (LEFT, ON,
        // condition tokens) is skipped.
        if (up == u"," || up == u"JOIN") {
            expectRelation = true;
            continue;
        }
        if (!expectRelation)
            continue;
        // A "(" where a relation belongs, or a name followed by "(", is a derived table or
        // procedure call, and the whole list is refused.
        if (up == u"(" || (i + 1 < tokens.size() && tokens[i + 1] == u"("))
            return {}; // derived table, procedure
        QString q = tokens[i];
        int next = i + 1;
        // An optional AS before the alias is skipped.
        if (next < tokens.size() && tokens[next].toUpper() == u"AS")
            ++next;
        if (next < tokens.size() && tokens[next] != u"," && !notAlias.contains(tokens[next].toUpper())) {
            q = tokens[next];
            i = next;
        }
        out << q;
        expectRelation = false;
    }
    return out;
}

// Inserts the db_key expressions before the top-level FROM. Example: "select * from ORDERS O" with
// qualifier O becomes "select O.* , O.RDB$DB_KEY from ORDERS O".
QString Dataset::withDbKeyColumns(QString sql) const
{
    if (m_dbKeys == 0)
        return sql;
    QStringList tables;
    // The qualifiers come back by cutting ".RDB$DB_KEY" off each expression.
    for (const QString& e : m_rowKeyExpr)
        tables << e.left(e.size() - int(qstrlen(".RDB$DB_KEY")));
    // "select *, t.rdb$db_key" is refused: the star becomes the tables' stars.
    static const QRegularExpression bareStar(QStringLiteral("^\\s*select\\s+\\*"),
                                             QRegularExpression::CaseInsensitiveOption);
    const auto m = bareStar.match(sql);
    if (m.hasMatch())
        sql.replace(m.capturedEnd() - 1, 1, tables.join(QStringLiteral(".*, ")) + QStringLiteral(".*"));
    const int from = findTopLevelKeyword(sql, QStringLiteral("FROM"), false);
    sql.insert(from, QStringLiteral(", ") + m_rowKeyExpr.join(QStringLiteral(", ")) + u' ');
    return sql;
}

void Dataset::addCalculatedField(const QString& name, SqlType type)
{
    m_calcNames << name;
    m_calcTypes << type;
    invalidateStatement();
    // Clearing the fields makes buildFields rebuild them on the next prepare, so the new field
    // gets its place after the columns.
    m_fields.clear();
}

Field* Dataset::findField(const QString& name) const
{
    // The qualifier is ignored and case does not matter; the first field with the name wins.
    const QString n = stripQualifier(name);
    for (const auto& f : m_fields)
        if (f->fieldName().compare(n, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& Dataset::fieldByName(const QString& name) const
{
    if (Field* f = findField(name)) return *f;
    // Unlike findField, an unknown name throws.
    throw kv::Error(QStringLiteral("Feld %1 nicht gefunden.").arg(name));
}

void Dataset::openCursor()
{
    // Each statement parameter is bound from effectiveParams by its upper-case name; a name
    // without a value gets an empty QVariant.
    const QVariantMap params = effectiveParams();
    for (const QString& name : m_statement->paramNames())
        m_statement->setParam(name, params.value(name.toUpper()));
    m_cursor = std::make_unique<kv::fb::Cursor>(*m_statement);
    // The master values of this cursor are remembered so followMaster can tell whether the master
    // row really changed.
    m_lastMasterValues.clear();
    for (int i = 0; m_master && i < m_links.size(); ++i)
        m_lastMasterValues << params.value(kMasterPrefix + QString::number(i));
}

void Dataset::closeCursor()
{
    if (m_cursor) {
        try {
            m_cursor->close();
        } catch (const FbError& e) {
            // The cursor goes anyway; a server that refused the close has nothing left to keep.
            qWarning("Cursor not closed: %s", qPrintable(e.message()));
        }
        m_cursor.reset();
    }
}

void Dataset::invalidateStatement()
{
    // The cursor reads through the statement: it goes first. The rows stay until refreshed.
    detachCursor();
    m_statement.reset();
}

void Dataset::detachCursor()
{
    // m_eof makes fetchRows stop without a cursor; the rows already read stay.
    closeCursor();
    m_eof = true;
}

// Replaces every row with the first page of a fresh cursor and resets the eviction and gone-row
// counters. The current row becomes the first, or -1 when there are no rows. Used by open, refresh
// and followMaster.
void Dataset::startRows()
{
    closeCursor();
    try {
        openCursor();
    } catch (const FbError& e) {
        m_connection.raise(e);
    }
    m_slots.clear();
    m_gone = 0;
    m_resident = 0;
    m_lowMark = 0;
    m_eof = false;
    fetchRows(m_pageSize);
    m_current = m_slots.empty() ? -1 : 0;
    m_bof = true;
    m_eofFlag = m_slots.empty();
}

void Dataset::open()
{
    if (isActive()) return;
    // The hook runs before prepare, so it can still change SQL or parameters.
    if (beforeOpen) beforeOpen(*this);
    doBeforeOpen();
    prepare();
    // The query's own lists win over the dictionary.
    const auto labels = nameValueMap(fieldsDisplayLabel), formats = nameValueMap(fieldsDisplayFormat),
               widths = nameValueMap(fieldsDisplayWidth), aligns = nameValueMap(fieldsAlignment),
               visible = nameValueMap(fieldsVisible), ro = nameValueMap(fieldsReadOnly),
               trims = nameValueMap(fieldsTrimming);
    for (auto& f : m_fields) {
        const QString n = f->fieldName().toUpper();
        if (labels.contains(n)) f->displayLabel = labels[n];
        if (formats.contains(n)) f->displayFormat = formats[n];
        if (widths.contains(n)) f->displayWidth = widths[n].toInt();
        if (aligns.contains(n)) {
            const QString a = aligns[n].trimmed().toUpper();
            // R means right, C centred, and any other value left.
            f->alignment = a == u"R" ? Qt::AlignRight | Qt::AlignVCenter
                         : a == u"C" ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter;
        }
        // A field stays visible unless the value is "false"; readOnly is set only by "true".
        if (visible.contains(n)) f->visible = visible[n].trimmed().compare(u"false", Qt::CaseInsensitive) != 0;
        if (ro.contains(n)) f->readOnly = ro[n].trimmed().compare(u"true", Qt::CaseInsensitive) == 0;
        if (trims.contains(n)) f->trimming = trims[n].toInt();
    }
    startRows();
    setState(DatasetState::Browse);
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
    if (afterOpen) afterOpen(*this);
    if (afterScroll) afterScroll(*this);
}

void Dataset::close()
{
    if (!isActive()) return;
    // A pending edit is cancelled, not posted.
    if (isEditing()) cancel();
    // A search returns to the state before it; if that state was inactive, nothing else remains to
    // close.
    if (m_state == DatasetState::Search) {
        m_criteria = m_criteriaBefore;
        m_state = m_stateBeforeSearch;
        if (!isActive()) { setState(DatasetState::Inactive); return; }
    }
    if (beforeClose) beforeClose(*this);
    doBeforeClose();
    closeCursor();
    m_slots.clear();
    m_resident = 0;
    m_current = -1;
    m_eof = true;
    setState(DatasetState::Inactive);
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(-1);
    if (afterClose) afterClose(*this);
}

void Dataset::refresh()
{
    // An inactive dataset simply opens.
    if (!isActive()) { open(); return; }
    // An open edit is posted, so a refused post throws and keeps the old rows.
    if (isEditing()) post();
    const Bookmark mark = bookmark();
    closeCursor();
    // Prepares again only if the statement was invalidated.
    prepare();
    startRows();
    Q_EMIT rowsReset();
    // When the bookmark cannot be found the first row from startRows stays current, and the signal
    // and hook are sent here.
    if (!mark.isValid() || !gotoBookmark(mark)) {
        Q_EMIT currentRowChanged(m_current);
        if (afterScroll) afterScroll(*this);
    }
}

// ------------------------------------------------------------------ rows

QVariantList Dataset::readRow(const kv::fb::Row& row) const
{
    // Lays out every slot the same way: column values, one null per calculated field, then the
    // db_key values. Example: 3 columns, 1 calculated field and 1 db_key give [c0, c1, c2, null,
    // key].
    QVariantList v;
    v.reserve(int(m_fields.size()));
    const int n = row.columnCount() - m_dbKeys;
    for (int i = 0; i < n; ++i) v << row.value(i);
    for (int i = 0; i < m_calcNames.size(); ++i) v << QVariant();
    for (int i = 0; i < m_dbKeys; ++i)
        v << row.value(n + i);
    return v;
}

void Dataset::calcFields(QVariantList& values)
{
    // While onCalcFields runs, fieldValue and setFieldValue act on this row instead of the current
    // one. m_calculating stops nested runs, and the target is cleared on every exit, exceptions
    // included.
    if (!onCalcFields || m_calcNames.isEmpty() || m_calculating) return;
    m_calculating = true;
    m_calcTarget = &values;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_calculating = false;
        m_calcTarget = nullptr;
        throw;
    }
    m_calculating = false;
    m_calcTarget = nullptr;
}

// Appends up to count rows, computing the calculated fields of each. At the end of data or on an
// error the cursor is dropped and m_eof is set. rowsAppended reports the new range before eviction
// runs. Returns whether any row came.
bool Dataset::fetchRows(int count)
{
    if (m_eof || !m_cursor || count <= 0) return false;
    const int first = rowCount();
    try {
        while (count-- > 0) {
            if (!m_cursor->next()) {
                m_eof = true;
                m_cursor.reset();
                break;
            }
            auto values = std::make_shared<QVariantList>(readRow(*m_cursor));
            calcFields(*values);
            m_slots.push_back({std::move(values), {}});
            ++m_resident;
        }
    } catch (const FbError& e) {
        m_eof = true;
        m_cursor.reset();
        m_connection.raise(e);
    }
    const int last = rowCount() - 1;
    if (last >= first) Q_EMIT rowsAppended(first, last);
    evictFar();
    return last >= first;
}

void Dataset::evictFar()
{
    // Without a key an evicted row could only be found by its place, which another station's
    // insert or delete shifts: such results stay whole.
    if (m_resident <= m_maxResident || m_rowKeyIndex.isEmpty())
        return;
    // Evicts down to three quarters of the limit, keeping a window from a quarter of the limit
    // before the current row to half after it. Example: limit 1000, current 5000 gives target 750
    // and keeps rows 4750..5500.
    const int target = m_maxResident - m_maxResident / 4;
    const int keepLo = m_current - m_maxResident / 4;
    const int keepHi = m_current + m_maxResident / 2;
    auto evict = [this](int i) {
        Slot& s = m_slots[i];
        // Skips a slot that is already evicted and the row being inserted.
        if (!s.values || (m_state == DatasetState::Insert && i == m_insertRow))
            return;
        QVariant key = rowKey(*s.values);
        if (!key.isValid())
            return; // a row without its key yet stays
        s.key = std::move(key);
        s.values.reset();
        --m_resident;
    };
    // The forward scan resumes where the last one stopped; reload, insert and purgeGone lower this
    // mark when rows below it change.
    int i = qMax(0, m_lowMark);
    for (; i < keepLo && i < rowCount() && m_resident > target; ++i)
        evict(i);
    m_lowMark = i;
    // Then scans backwards from the end, down to the kept window.
    for (int j = rowCount() - 1; j > keepHi && m_resident > target; --j)
        evict(j);
}

// A single key column gives the value itself, several give a QVariantList. A null single value, or
// a list of nulls only, gives an invalid QVariant, so such a row is never evicted. Single nulls
// inside a list stay.
QVariant Dataset::rowKey(const QVariantList& values) const
{
    if (m_rowKeyIndex.size() == 1) {
        const QVariant& v = values.value(m_rowKeyIndex.first());
        return v.isNull() ? QVariant() : v;
    }
    QVariantList key;
    bool any = false;
    for (int i : m_rowKeyIndex) {
        key << values.value(i);
        any = any || !key.last().isNull();
    }
    return any ? QVariant(key) : QVariant();
}

namespace {

bool sameKey(const QVariant& a, const QVariant& b)
{
    // Lists are compared element by element with sameValue.
    if (a.metaType().id() != QMetaType::QVariantList)
        return sameValue(a, b);
    const QVariantList x = a.toList(), y = b.toList();
    if (x.size() != y.size())
        return false;
    for (int i = 0; i < x.size(); ++i)
        if (!sameValue(x[i], y[i]))
            return false;
    return true;
}

// Keys bound in one re-read statement; the engine's IN list takes at most 1500 values.
constexpr int kReadBackChunk = 250;

} // namespace

void Dataset::reload(int row)
{
    // Reads the evicted rows of the block that holds `row` by their keys, all values bound. The
    // designed where stays (it may join tables); filter and search conditions do not: a row
    // changed elsewhere shows its new values, like a posted one.
    const int start = row - row % m_pageSize;
    const int end = qMin(rowCount(), start + m_pageSize);
    std::vector<int> wanted;
    for (int i = start; i < end; ++i)
        if (!m_slots[i].values && m_slots[i].key.isValid())
            wanted.push_back(i);
    // One key column gives "key in (:KV_K0,:KV_K1…)"; several give "(a = :KV_K0 and b = :KV_K1) or
    // (…)". Parameter numbers start at 0 again in each chunk.
    const bool single = m_rowKeyExpr.size() == 1;
    for (size_t from = 0; from < wanted.size(); from += kReadBackChunk) {
        const size_t to = std::min(wanted.size(), from + kReadBackChunk);
        QVariantMap params = effectiveParams();
        QStringList terms;
        int n = 0;
        for (size_t w = from; w < to; ++w) {
            const QVariant& key = m_slots[wanted[w]].key;
            const QVariantList parts = single ? QVariantList{key} : key.toList();
            QStringList conds;
            for (int c = 0; c < parts.size(); ++c) {
                if (parts[c].isNull()) {
                    conds << m_rowKeyExpr[c] + QStringLiteral(" is null"); // the missing side of an outer join
                    continue;
                }
                const QString name = kKeyPrefix + QString::number(n++);
                params.insert(name, parts[c]);
                conds << (single ? u':' + name : QStringLiteral("%1 = :%2").arg(m_rowKeyExpr[c], name));
            }
            terms << (single ? conds.first() : u'(' + conds.join(QStringLiteral(" and ")) + u')');
        }
        const QString cond = single ? QStringLiteral("%1 in (%2)").arg(m_rowKeyExpr.first(), terms.join(u','))
                                    : terms.join(QStringLiteral(" or "));
        std::vector<bool> found(to - from, false);
        try {
            // Only the key condition is added to the designed parts, so neither filter nor search
            // apply. The db_key columns come along so rowKey can match each row.
            SqlParts p = m_parts;
            kv::fb::Statement st(m_transaction->fb());
            st.prepare(withDbKeyColumns(p.compose({cond}, false)));
            for (const QString& name : st.paramNames())
                st.setParam(name, params.value(name.toUpper()));
            kv::fb::Cursor c(st);
            while (c.next()) {
                auto values = std::make_shared<QVariantList>(readRow(c));
                const QVariant key = rowKey(*values);
                // Each fetched row fills the first wanted slot with an equal key that is not yet
                // filled; the slot's key is cleared once its values are back.
                for (size_t w = from; w < to; ++w) {
                    Slot& s = m_slots[wanted[w]];
                    if (found[w - from] || !sameKey(s.key, key))
                        continue;
                    calcFields(*values);
                    s.values = std::move(values);
                    s.key = QVariant();
                    found[w - from] = true;
                    ++m_resident;
                    break;
                }
            }
        } catch (const FbError& e) {
            m_connection.raise(e);
        }
        // Not there any more: deleted by another station. Taken out by purgeGone, never
        // replaced by a neighbour.
        for (size_t w = from; w < to; ++w) {
            if (found[w - from])
                continue;
            // A slot with neither values nor key is what purgeGone takes out.
            m_slots[wanted[w]].key = QVariant();
            ++m_gone;
        }
    }
    m_lowMark = qMin(m_lowMark, start); // the eviction scan must see the block read here
}

// Removes the slots that have neither values nor key and returns where the tracked index lands.
// Example: rows 2 and 5 gone and track 5 gives 4 moving forwards (the old row 6) and 3 moving
// backwards (the old row 4).
int Dataset::purgeGone(int track, bool backwards)
{
    if (m_gone == 0)
        return track;
    const int oldCurrent = m_current;
    int removed = 0, before = 0;
    bool trackGone = false;
    // From the end, so that each rowRemoved names a row the model still has.
    for (int i = rowCount() - 1; i >= 0; --i) {
        const Slot& s = m_slots[i];
        if (s.values || s.key.isValid())
            continue;
        m_slots.erase(m_slots.begin() + i);
        ++removed;
        if (i < track)
            ++before;
        else if (i == track)
            trackGone = true;
        if (i < m_current)
            --m_current;
        if (i < m_insertRow)
            --m_insertRow;
        if (i < m_lowMark)
            --m_lowMark;
        Q_EMIT rowRemoved(i);
    }
    m_gone = 0;
    // The current row is clamped to the last row, or -1 when nothing is left.
    m_current = qMin(m_current, rowCount() - 1);
    if (removed > 0) {
        const QString note = removed == 1
            ? QStringLiteral("1 Datensatz wurde inzwischen von einer anderen Station gelöscht.")
            : QStringLiteral("%1 Datensätze wurden inzwischen von anderen Stationen gelöscht.").arg(removed);
        Q_EMIT rowsDeletedElsewhere(removed, note);
        // The same note goes to the signal and to the connection's status line.
        if (m_connection.statusNote)
            m_connection.statusNote(note);
    }
    if (m_current != oldCurrent)
        Q_EMIT currentRowChanged(m_current);
    if (track < 0)
        return track;
    // The tracked row's place now; a gone one gives the next row, or the one before it when
    // moving backwards.
    return track - before - (trackGone && backwards ? 1 : 0);
}

// Reads back the block of an evicted row first. A row gone elsewhere returns a row of nulls, and a
// single purge is queued to run after the caller has returned.
QVariantList& Dataset::rowValues(int row)
{
    Slot& s = m_slots[row];
    if (!s.values && s.key.isValid())
        reload(row);
    if (s.values)
        return *s.values;
    // Gone elsewhere: empty until it is taken out, which must not happen under a caller
    // walking the rows (a grid painting them).
    if (!m_purgeQueued) {
        m_purgeQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_purgeQueued = false;
                purgeGone();
            },
            Qt::QueuedConnection);
    }
    // Sized like a real row (fields plus db_keys) so callers can index it the same way.
    m_goneValues = QVariantList();
    for (int k = 0; k < fieldCount() + m_dbKeys; ++k)
        m_goneValues.append(QVariant());
    return m_goneValues;
}

const QVariantList* Dataset::currentValues() const
{
    // Null when there is no current row.
    if (m_current < 0 || m_current >= rowCount()) return nullptr;
    return &const_cast<Dataset*>(this)->rowValues(m_current);
}

int Dataset::fetchMore(int rows)
{
    const int before = rowCount();
    fetchRows(rows);
    return rowCount() - before;
}

void Dataset::fetchAll()
{
    while (!m_eof) fetchRows(m_pageSize);
}

// Counts on the server over the effective SQL without ordering, so rows not yet fetched are
// included; an inactive dataset gives 0.
qint64 Dataset::recordCount()
{
    if (!isActive()) return 0;
    try {
        kv::fb::Statement st(m_transaction->fb());
        st.prepare(QStringLiteral("select count(*) from (") + effectiveSql(false) + u')');
        const QVariantMap params = effectiveParams();
        for (const QString& name : st.paramNames()) st.setParam(name, params.value(name.toUpper()));
        st.execute();
        return st.hasRow() ? st.asInt64(0) : 0;
    } catch (const FbError& e) {
        m_connection.raise(e);
    }
}

// Fetches pages until the row exists and posts an open edit before moving. An evicted target is
// read back, and gone rows are purged while following the tracked index, until it lands on a
// resident row or runs past the end. Search mode and negative rows refuse.
bool Dataset::setCurrentRow(int row)
{
    if (!isActive() || m_state == DatasetState::Search || row < 0) return false;
    while (row >= rowCount() && !m_eof) fetchRows(m_pageSize);
    if (row >= rowCount()) return false;
    // The same row returns true without hooks or signals.
    if (row == m_current) return true;
    if (isEditing()) post();
    while (!m_slots[row].values) {
        // Its block is read again first: rows there may have gone elsewhere meanwhile, and the
        // user lands on a row that exists (the one taking the place may be evicted and gone too).
        reload(row);
        // Moving backwards lands on the row before a gone target, moving forwards on the one after
        // it.
        row = purgeGone(row, row < m_current);
        while (row >= rowCount() && !m_eof)
            fetchRows(m_pageSize);
        if (row < 0 || row >= rowCount())
            return false;
    }
    if (beforeScroll) beforeScroll(*this);
    m_current = row;
    m_bof = false;
    m_eofFlag = false;
    // The window of kept rows has moved with the current row.
    evictFar();
    Q_EMIT currentRowChanged(m_current);
    if (afterScroll) afterScroll(*this);
    return true;
}

bool Dataset::next()
{
    if (!isActive()) return false;
    // A failed step sets the end flag; the current row stays.
    if (!setCurrentRow(m_current + 1)) {
        m_eofFlag = true;
        return false;
    }
    return true;
}

bool Dataset::prior()
{
    if (!isActive()) return false;
    if (m_current <= 0 || !setCurrentRow(m_current - 1)) {
        m_bof = true;
        return false;
    }
    return true;
}

bool Dataset::last()
{
    // Everything is fetched first so the true last row is known.
    fetchAll();
    return setCurrentRow(rowCount() - 1);
}

// Scans from the first row, fetching and reading back as needed, and moves to the first row whose
// fields all equal the values by sameValue. Gone rows are skipped. An unknown field name throws
// through fieldByName.
bool Dataset::locate(const QStringList& fields, const QVariantList& values, bool caseInsensitive)
{
    if (!isActive() || fields.size() != values.size()) return false;
    QList<int> idx;
    for (const QString& n : fields) idx << fieldByName(n).index();
    for (int row = 0;; ++row) {
        if (row >= rowCount()) {
            if (m_eof) return false;
            fetchRows(m_pageSize);
            if (row >= rowCount()) return false;
        }
        Slot& s = m_slots[row];
        if (!s.values && s.key.isValid())
            reload(row);
        if (!s.values)
            continue; // gone elsewhere
        const QVariantList& v = *s.values;
        bool match = true;
        for (int k = 0; match && k < idx.size(); ++k) match = sameValue(v[idx[k]], values[k], caseInsensitive);
        if (match)
            return setCurrentRow(purgeGone(row));
    }
}

Bookmark Dataset::bookmark() const
{
    // Holds the key values when a key is resolved, otherwise the row index.
    Bookmark b;
    if (m_current < 0) return b;
    const QStringList key = keyFields();
    if (!m_resolvedKey.isEmpty()) {
        const QVariantList* v = currentValues();
        for (const QString& k : key) b.key << v->at(fieldByName(k).index());
    } else {
        b.row = m_current;
    }
    return b;
}

bool Dataset::gotoBookmark(const Bookmark& mark)
{
    // A key bookmark is looked up again by value, so it still finds the row after a refresh has
    // moved it.
    if (!mark.key.isEmpty() && !m_resolvedKey.isEmpty()) return locate(m_resolvedKey, mark.key);
    // The row may lie beyond the rows fetched so far; past the end the last row is taken.
    if (mark.row >= 0) return setCurrentRow(mark.row) || setCurrentRow(qMax(0, rowCount() - 1));
    return false;
}

QVariant Dataset::valueAt(int row, int field)
{
    if (row < 0 || row >= rowCount() || field < 0 || field >= fieldCount()) return {};
    // The row being edited shows its buffer.
    if (row == m_current && isEditing()) return m_editBuffer.value(field);
    return rowValues(row).value(field);
}

QVariant Dataset::fieldValue(int index) const
{
    // Order: the row being calculated, then the search criterion text, then the edit buffer, then
    // the current row.
    if (m_calcTarget) return m_calcTarget->value(index);
    if (m_state == DatasetState::Search) return m_criteria.value(m_fields[index]->fieldName().toUpper());
    if (isEditing()) return m_editBuffer.value(index);
    const QVariantList* v = currentValues();
    return v ? v->value(index) : QVariant();
}

bool Dataset::isModified() const { return !changedFields().isEmpty(); }

// In an insert every non-null value counts as changed, defaults included. In an edit a field
// counts when it differs from its original by sameValue. Calculated fields never count.
QStringList Dataset::changedFields() const
{
    QStringList out;
    if (!isEditing()) return out;
    for (const auto& f : m_fields) {
        if (f->isCalculated()) continue;
        const int i = f->index();
        const QVariant& before = m_state == DatasetState::Insert ? QVariant() : m_editOriginal.value(i);
        if (!sameValue(m_editBuffer.value(i), before) || (m_state == DatasetState::Insert && !m_editBuffer.value(i).isNull()))
            out << f->fieldName();
    }
    return out;
}

// ------------------------------------------------------------------ editing

void Dataset::setFieldValue(Field& f, const QVariant& value)
{
    // During a calculation only calculated fields may be set, and only into the row being
    // calculated.
    if (m_calcTarget) {
        if (!f.isCalculated()) throw kv::Error(QStringLiteral("Feld %1 ist kein berechnetes Feld.").arg(f.fieldName()));
        (*m_calcTarget)[f.index()] = value;
        return;
    }
    if (m_state == DatasetState::Search) {
        // In search mode the value's text becomes the field's criterion.
        setCriterion(f.fieldName(), value.toString());
        return;
    }
    if (!isEditing())
        throw kv::Error(QStringLiteral("Datensatz ist nicht im Bearbeitungsmodus."));
    if (f.readOnly || f.isCalculated())
        throw kv::Error(QStringLiteral("Feld %1 kann nicht geändert werden.").arg(f.displayLabel));
    QVariant v = value;
    // Text input is upper-cased when the field asks for it, and empty text for a non-text field
    // becomes null.
    if (v.metaType().id() == QMetaType::QString) {
        if (f.upperCase) v = v.toString().toUpper();
        if (v.toString().isEmpty() && !f.isText()) v = QVariant();
    }
    // The value is validated before it is stored; a throw there leaves the buffer unchanged.
    if (f.onValidate) f.onValidate(f, v);
    m_editBuffer[f.index()] = v;
    // Calculated fields are computed again after every change.
    calcFields(m_editBuffer);
    if (f.onChange) f.onChange(f);
    Q_EMIT fieldChanged(m_current, f.index());
    Q_EMIT rowChanged(m_current);
}

void Dataset::edit()
{
    // Already editing is a no-op; otherwise a current row in browse mode is required.
    if (m_state == DatasetState::Edit || m_state == DatasetState::Insert) return;
    if (m_state != DatasetState::Browse || m_current < 0)
        throw kv::Error(QStringLiteral("Kein Datensatz zum Bearbeiten vorhanden."));
    if (!canModify()) throw kv::Error(QStringLiteral("Die Daten können nicht bearbeitet werden."));
    if (beforeEdit) beforeEdit(*this);
    // The lock is taken before the row is copied, so a refused lock stays in browse mode.
    if (m_pessimisticLock) lockCurrent();
    // The original serves for the changed-field test, OLD_ parameters and the update's where.
    m_editOriginal = rowValues(m_current);
    m_editBuffer = m_editOriginal;
    setState(DatasetState::Edit);
    if (afterEdit) afterEdit(*this);
}

void Dataset::insert()
{
    if (isEditing()) post();
    if (m_state != DatasetState::Browse) throw kv::Error(QStringLiteral("Die Datenmenge ist nicht geöffnet."));
    if (!canModify()) throw kv::Error(QStringLiteral("Die Daten können nicht bearbeitet werden."));
    if (beforeInsert) beforeInsert(*this);
    // The new row goes at the current position, or 0 when there are no rows, and is resident at
    // once.
    m_insertRow = m_current < 0 ? 0 : m_current;
    if (m_insertRow > rowCount()) m_insertRow = rowCount();

    QVariantList buffer;
    for (const auto& f : m_fields) buffer << f->defaultValue;
    // New detail rows belong to the master's current row.
    if (m_master) {
        const QVariantMap p = effectiveParams();
        for (int i = 0; i < m_links.size(); ++i)
            if (Field* f = findField(m_links[i].first)) buffer[f->index()] = p.value(kMasterPrefix + QString::number(i));
    }
    if (!m_keyGenerator.isEmpty()) {
        Field& kf = fieldByName(m_keyGenField);
        try {
            // The key comes from the generator in the dataset's transaction before the row is
            // shown.
            buffer[kf.index()] = kv::fb::genId(m_transaction->fb(), m_keyGenerator, 1);
        } catch (const FbError& e) {
            m_connection.raise(e);
        }
    }
    auto slotValues = std::make_shared<QVariantList>(buffer);
    m_slots.insert(m_slots.begin() + m_insertRow, Slot{slotValues, {}});
    ++m_resident;
    m_editOriginal = buffer;
    m_editBuffer = buffer;
    m_current = m_insertRow;
    // Moves the eviction scan's mark down so it covers the shifted rows.
    m_lowMark = qMin(m_lowMark, m_insertRow);
    setState(DatasetState::Insert);
    Q_EMIT rowInserted(m_insertRow);
    Q_EMIT currentRowChanged(m_current);
    // onNewRecord sees defaults, master values and the generated key already in the buffer.
    if (onNewRecord) onNewRecord(*this);
    calcFields(m_editBuffer);
    if (afterInsert) afterInsert(*this);
}

void Dataset::append()
{
    if (isEditing()) post();
    const int before = m_current;
    if (m_state == DatasetState::Browse) {
        // All rows are fetched so that the new row lands after the true last one; insert caps its
        // position at rowCount().
        fetchAll();
        m_current = rowCount(); // insert() takes the position after the last row
    }
    try {
        insert();
    } catch (...) {
        // A refused insert leaves the current row where it was, not past the last one.
        if (m_state == DatasetState::Browse) m_current = before;
        throw;
    }
}

void Dataset::refuse(const QString& message)
{
    // The edit stays open; DatasetAbort ends the operation after the warning.
    Tell(PromptKind::Warning, PromptLineBreaks(message));
    throw DatasetAbort();
}

void Dataset::post()
{
    if (!isEditing()) throw kv::Error(QStringLiteral("Datensatz ist nicht im Bearbeitungsmodus."));
    if (beforePost) beforePost(*this);
    // Required fields of the written table must not be null.
    for (const auto& f : m_fields) {
        // A column of another table (a joined name, a plant) is shown, never written: required
        // or not, the user cannot fill it here.
        const bool written = m_updateTable.isEmpty() || f->relation().compare(m_updateTable, Qt::CaseInsensitive) == 0;
        if (f->required && written && !f->isCalculated() && m_editBuffer.value(f->index()).isNull())
            refuse(QStringLiteral("Bitte füllen Sie das Feld \"%1\" aus.").arg(f->displayLabel));
    }
    const bool inserting = m_state == DatasetState::Insert;
    // An edit that changed nothing writes nothing; its lock is still released, by rollback.
    const bool changed = inserting || isModified();
    if (changed) {
        try {
            runPost();
        } catch (const FbError& e) {
            // The edit stays open; the row lock stays with it.
            m_connection.raise(e);
        }
        // Has no effect with automatic commit.
        m_transaction->markChanged();
    }
    // The lock's own transaction commits only when something was written.
    releaseLock(changed);
    // The key comes from the buffer, which a "returning" clause may have just filled.
    if (changed) rereadCurrent(keyValues(m_editBuffer));
    setState(DatasetState::Browse);
    Q_EMIT rowChanged(m_current);
    if (afterPost) afterPost(*this);
}

void Dataset::cancel()
{
    if (!isEditing()) return;
    if (beforeCancel) beforeCancel(*this);
    releaseLock(false);
    // An inserted row leaves the slots again, and the current row becomes the one now at its
    // place, or the last row.
    if (m_state == DatasetState::Insert) {
        const int row = m_insertRow;
        m_slots.erase(m_slots.begin() + row);
        --m_resident;
        m_editBuffer.clear();
        setState(DatasetState::Browse);
        Q_EMIT rowRemoved(row);
        m_current = qMin(row, rowCount() - 1);
        Q_EMIT currentRowChanged(m_current);
    } else {
        m_editBuffer.clear();
        setState(DatasetState::Browse);
        Q_EMIT rowChanged(m_current);
    }
    if (afterCancel) afterCancel(*this);
}

// Cancels any edit and asks for confirmation when a text is set. It then deletes by custom SQL or
// by key from the update table. The row leaves the slots only after the server delete succeeded.
void Dataset::deleteRecord()
{
    if (isEditing()) cancel();
    if (m_state != DatasetState::Browse || m_current < 0)
        throw kv::Error(QStringLiteral("Kein Datensatz zum Löschen vorhanden."));
    if (!canModify()) throw kv::Error(QStringLiteral("Die Daten können nicht bearbeitet werden."));
    if (!m_deleteConfirmation.isEmpty()) {
        if (Ask(PromptKind::Confirmation, PromptLineBreaks(m_deleteConfirmation), PromptButtons::YesNo) != PromptAnswer::Yes)
            return;
    }
    if (beforeDelete) beforeDelete(*this);
    const QVariantList values = rowValues(m_current);
    try {
        if (!m_deleteSql.isEmpty()) {
            runCustom(m_deleteSql, values);
        } else {
            if (m_resolvedKey.isEmpty()) throw kv::Error(QStringLiteral("Die Tabelle %1 hat keinen Schlüssel.").arg(m_updateTable));
            QStringList cond;
            for (const QString& k : m_resolvedKey) cond << fieldByName(k).originName() + QStringLiteral(" = ?");
            kv::fb::Statement st(m_transaction->fb());
            st.prepare(QStringLiteral("delete from %1 where %2").arg(m_updateTable, cond.join(QStringLiteral(" and "))));
            const QVariantList key = keyValues(values);
            for (int i = 0; i < key.size(); ++i) st.setParam(i, key[i]);
            st.execute();
        }
    } catch (const FbError& e) {
        m_connection.raise(e);
    }
    m_transaction->markChanged();
    const int row = m_current;
    // The resident count drops only for a slot that held values.
    if (m_slots[row].values) --m_resident;
    m_slots.erase(m_slots.begin() + row);
    Q_EMIT rowRemoved(row);
    m_current = qMin(row, rowCount() - 1);
    // When the last loaded row went and more remain on the server, one page is fetched.
    if (m_current < 0 && !m_eof) {
        fetchRows(m_pageSize);
        m_current = rowCount() > 0 ? 0 : -1;
    }
    Q_EMIT currentRowChanged(m_current);
    if (afterDelete) afterDelete(*this);
    if (afterScroll) afterScroll(*this);
}

QVariantList Dataset::keyValues(const QVariantList& values) const
{
    QVariantList key;
    // In resolved key order; empty when no key is resolved.
    for (const QString& k : m_resolvedKey) key << values.value(fieldByName(k).index());
    return key;
}

void Dataset::runPost()
{
    const bool inserting = m_state == DatasetState::Insert;
    const QString& custom = inserting ? m_insertSql : m_editSql;
    // A custom statement wins over the generated one.
    if (!custom.isEmpty()) {
        runCustom(custom, m_editBuffer);
        return;
    }
    if (m_updateTable.isEmpty()) throw kv::Error(QStringLiteral("Keine Tabelle zum Speichern angegeben."));
    if (inserting) runGeneratedInsert();
    else runGeneratedUpdate();
}

// Example: ":PRICE" binds the field's new value and ":OLD_PRICE" its value before the edit; names
// that are not fields fall back to the user parameters. With a lock of its own, the write runs in
// that transaction so it ends together with the lock.
void Dataset::runCustom(const QString& sql, const QVariantList& values)
{
    // ":COLUMN" binds the new value, ":OLD_COLUMN" the value before the edit.
    kv::fb::Transaction& tr = (m_lock && m_lock->own) ? *m_lock->own : m_transaction->fb();
    kv::fb::Statement st(tr);
    st.prepare(sql);
    for (const QString& name : st.paramNames()) {
        QString n = name;
        const bool old = n.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive);
        if (old) n = n.mid(4);
        Field* f = findField(n);
        QVariant v;
        if (f) v = old ? m_editOriginal.value(f->index()) : values.value(f->index());
        else v = m_params.value(name.toUpper());
        st.setParam(name, v);
    }
    st.execute();
}

// Sets only the changed columns of the update table and finds the row by its original key values,
// so a changed key column is updated too. Example: PRICE changed on key ID 7 gives "update T set
// PRICE = ? where ID = ?" with the new price and 7.
void Dataset::runGeneratedUpdate()
{
    if (m_resolvedKey.isEmpty()) throw kv::Error(QStringLiteral("Die Tabelle %1 hat keinen Schlüssel.").arg(m_updateTable));
    QStringList sets;
    QVariantList vals;
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->relation().compare(m_updateTable, Qt::CaseInsensitive) != 0) continue;
        const int i = f->index();
        if (sameValue(m_editBuffer.value(i), m_editOriginal.value(i))) continue;
        sets << f->originName() + QStringLiteral(" = ?");
        vals << m_editBuffer.value(i);
    }
    if (sets.isEmpty()) return; // only columns of other tables changed
    QStringList cond;
    for (const QString& k : m_resolvedKey) cond << fieldByName(k).originName() + QStringLiteral(" = ?");
    vals << keyValues(m_editOriginal);
    kv::fb::Transaction& tr = (m_lock && m_lock->own) ? *m_lock->own : m_transaction->fb();
    kv::fb::Statement st(tr);
    st.prepare(QStringLiteral("update %1 set %2 where %3")
                   .arg(m_updateTable, sets.join(QStringLiteral(", ")), cond.join(QStringLiteral(" and "))));
    for (int i = 0; i < vals.size(); ++i) st.setParam(i, vals[i]);
    st.execute();
}

void Dataset::runGeneratedInsert()
{
    QStringList cols, marks;
    QVariantList vals;
    for (const auto& f : m_fields) {
        if (f->isCalculated() || f->relation().compare(m_updateTable, Qt::CaseInsensitive) != 0) continue;
        const QVariant& v = m_editBuffer.value(f->index());
        // Null columns are left out so the server's defaults and triggers fill them.
        if (v.isNull()) continue;
        cols << f->originName();
        marks << QStringLiteral("?");
        vals << v;
    }
    // A key the server assigns (trigger) comes back through "returning".
    QStringList missing;
    for (const QString& k : m_resolvedKey)
        if (m_editBuffer.value(fieldByName(k).index()).isNull()) missing << fieldByName(k).originName();
    // When every column is null the row is inserted with default values only.
    QString sql = cols.isEmpty()
        ? QStringLiteral("insert into %1 default values").arg(m_updateTable)
        : QStringLiteral("insert into %1 (%2) values (%3)")
              .arg(m_updateTable, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (!missing.isEmpty()) sql += QStringLiteral(" returning ") + missing.join(QStringLiteral(", "));
    kv::fb::Statement st(m_transaction->fb());
    st.prepare(sql);
    for (int i = 0; i < vals.size(); ++i) st.setParam(i, vals[i]);
    st.execute();
    // Key values the server returned go into the buffer, which post then uses to read the row
    // again.
    if (!missing.isEmpty() && st.hasRow()) {
        for (const QString& k : m_resolvedKey) {
            Field& f = fieldByName(k);
            const int col = st.indexOf(f.originName());
            if (col >= 0) m_editBuffer[f.index()] = st.value(col);
        }
    }
}

// Reads the posted row again by its key, with the designed where cleared and no filter or search
// added, so values made by the server show. Without a key or a returned row the edit buffer is
// kept. Calculated fields are then computed again.
void Dataset::rereadCurrent(const QVariantList& key)
{
    QVariantList fresh = m_editBuffer;
    bool found = false;
    if (!m_resolvedKey.isEmpty() && !key.isEmpty()) {
        const QString q = m_parts.qualifierFor(m_updateTable);
        QStringList cond;
        for (int i = 0; i < m_resolvedKey.size(); ++i) {
            const QString col = fieldByName(m_resolvedKey[i]).originName();
            cond << QStringLiteral("%1%2 = :%3%4").arg(q.isEmpty() ? QString() : q + u'.', col, kKeyPrefix).arg(i);
        }
        // Only the key decides: a new row need not match the filter to be shown.
        SqlParts p = m_parts;
        p.where.clear();
        try {
            kv::fb::Statement st(m_transaction->fb());
            st.prepare(p.compose({cond.join(QStringLiteral(" and "))}, false));
            QVariantMap params = m_params;
            for (int i = 0; i < key.size(); ++i) params.insert(kKeyPrefix + QString::number(i), key[i]);
            for (const QString& name : st.paramNames()) st.setParam(name, params.value(name.toUpper()));
            st.execute();
            if (st.hasRow()) {
                fresh = readRow(st);
                found = true;
            }
        } catch (const FbError& e) {
            m_connection.raise(e);
        }
    }
    if (!found) {
        // Stale calculated values of the buffer are cleared before they are computed again.
        for (int i = 0; i < fresh.size(); ++i) if (m_fields[i]->isCalculated()) fresh[i] = QVariant();
    }
    calcFields(fresh);
    Slot& s = m_slots[m_current];
    // A slot that was evicted becomes resident again.
    if (!s.values) ++m_resident;
    s.values = std::make_shared<QVariantList>(fresh);
    m_editBuffer.clear();
}

// Takes the row lock with a no-op update of the first key column, such as "update T set ID = ID
// where ID = ?". Other transactions' writes to that row then conflict until this transaction ends.
void Dataset::lockCurrent()
{
    if (m_resolvedKey.isEmpty()) throw kv::Error(QStringLiteral("Die Tabelle %1 hat keinen Schlüssel.").arg(m_updateTable));
    auto holder = std::make_unique<LockHolder>();
    kv::fb::Transaction* tr = &m_transaction->fb();
    // With automatic commit a separate transaction, without automatic commit and without waiting,
    // holds the lock; a row already locked elsewhere then fails at once.
    if (m_transaction->autoCommit()) {
        kv::fb::TransactionOptions o = m_transaction->fb().options();
        o.autoCommit = false;
        o.wait = false;
        holder->own = std::make_unique<kv::fb::Transaction>(m_transaction->fb().connection(), o);
        tr = holder->own.get();
    }
    const QVariantList key = keyValues(rowValues(m_current));
    QStringList cond;
    for (const QString& k : m_resolvedKey) cond << fieldByName(k).originName() + QStringLiteral(" = ?");
    const QString first = fieldByName(m_resolvedKey.first()).originName();
    try {
        kv::fb::Statement st(*tr);
        st.prepare(QStringLiteral("update %1 set %2 = %2 where %3").arg(m_updateTable, first, cond.join(QStringLiteral(" and "))));
        for (int i = 0; i < key.size(); ++i) st.setParam(i, key[i]);
        st.execute();
    } catch (const FbError& e) {
        // A failed lock rolls its own transaction back, and the holder is dropped.
        if (holder->own) {
            try {
                holder->own->rollback();
            } catch (const FbError& rollbackError) {
                // The lock's own failure below is the one the user sees.
                qWarning("Lock transaction not rolled back: %s", qPrintable(rollbackError.message()));
            }
        }
        m_connection.raise(e);
    }
    // Stored only after the lock succeeded.
    m_lock = std::move(holder);
}

void Dataset::releaseLock(bool commit)
{
    if (!m_lock) return;
    // The lock is cleared first, so a failing commit or rollback leaves no lock behind.
    auto lock = std::move(m_lock);
    if (!lock->own) return; // locks of an explicit transaction end with it
    try {
        if (commit) lock->own->commit();
        else lock->own->rollback();
    } catch (const FbError& e) {
        m_connection.raise(e);
    }
}

// ------------------------------------------------------------------ search

void Dataset::enterSearch()
{
    // An open edit is posted, and the statement is prepared so that fields exist to take criteria.
    if (m_state == DatasetState::Search) return;
    if (isEditing()) post();
    prepare();
    // The state and criteria from before are kept for cancelSearch and close.
    m_stateBeforeSearch = m_state;
    m_criteriaBefore = m_criteria;
    setState(DatasetState::Search);
}

void Dataset::setCriterion(const QString& field, const QString& text)
{
    const QString key = stripQualifier(field).toUpper();
    // Blank text removes the criterion; keys are unqualified and upper case.
    if (text.trimmed().isEmpty()) m_criteria.remove(key);
    else m_criteria.insert(key, text);
}

QString Dataset::criterion(const QString& field) const { return m_criteria.value(stripQualifier(field).toUpper()); }

void Dataset::clearCriteria() { m_criteria.clear(); }

QString Dataset::columnExpr(const Field& f) const
{
    // The real column a computed one shows, as the query names it; only a plain (optionally
    // qualified) column name, so the condition stays a test of that column.
    static const QRegularExpression columnName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*(\\.[A-Za-z_][A-Za-z0-9_$]*)?$"));
    // A real column named in fieldsRealColumn wins over the field's own source.
    const QString real = nameValueMap(fieldsRealColumn).value(f.fieldName().toUpper()).trimmed();
    if (!real.isEmpty() && columnName.match(real).hasMatch())
        return real;
    // An expression has no table; a sub-select names the table it reads, which the from list
    // may not have (the bare column would then name another table's column, or none).
    if (f.relation().isEmpty() || !fromListNames(m_parts, f.relation()))
        throw kv::Error(QStringLiteral("Nach dem Feld %1 kann nicht gesucht werden.").arg(f.displayLabel));
    const QString q = m_parts.qualifierFor(f.relation());
    const QString col = f.searchColumn.isEmpty() ? f.originName() : stripQualifier(f.searchColumn);
    return q.isEmpty() ? col : q + u'.' + col; // bare: e.g. a selectable procedure's output
}

// Turns each criterion into a condition, with KV_S parameters numbered from one shared counter so
// their names never collide. Criteria that yield no SQL are dropped, and the rest are joined with
// "and". An unsearchable field throws from columnExpr.
void Dataset::rebuildSearchWhere()
{
    QStringList conds;
    QVariantMap params;
    int counter = 0;
    for (auto it = m_criteria.begin(); it != m_criteria.end(); ++it) {
        Field* f = findField(it.key());
        if (!f) continue; // criteria of columns this query does not have
        SearchColumn col;
        col.expr = columnExpr(*f);
        col.kind = searchKindOf(*f);
        col.shadow = !f->searchColumn.isEmpty();
        const SearchCondition c = buildSearchCondition(col, it.value(), kSearchPrefix, &counter);
        if (c.sql.isEmpty()) continue;
        conds << c.sql;
        for (auto p = c.params.begin(); p != c.params.end(); ++p) params.insert(p.key().toUpper(), p.value());
    }
    m_searchWhere = conds.join(QStringLiteral(" and "));
    m_searchParams = params;
}

void Dataset::applySearch()
{
    if (m_state != DatasetState::Search) enterSearch();
    // Prepares so the fields exist for findField.
    prepare();
    rebuildSearchWhere(); // a bad criterion throws and leaves the search open
    // The next prepare then composes the new search where.
    invalidateStatement();
    // The state goes back without a signal; stateChanged follows once the rows are read, since
    // setState would see no change.
    m_state = m_stateBeforeSearch;
    if (isActive()) {
        closeCursor();
        // Browse is set directly, so refresh finds no edit to post.
        m_state = DatasetState::Browse;
        refresh();
        Q_EMIT stateChanged(m_state);
    } else {
        m_state = DatasetState::Inactive;
        open();
    }
}

void Dataset::cancelSearch()
{
    if (m_state != DatasetState::Search) return;
    // The criteria from before the search come back.
    m_criteria = m_criteriaBefore;
    setState(m_stateBeforeSearch);
}

QStringList Dataset::storeCriteria(const QString& form, const std::function<QString(const QString&)>& componentOf) const
{
    QStringList out;
    for (auto it = m_criteria.begin(); it != m_criteria.end(); ++it) {
        Field* f = findField(it.key());
        const QString component = componentOf(f ? f->fieldName() : it.key());
        if (component.isEmpty()) continue;
        // Each line reads "CTL.<form>.<component>=<text>"; criteria without a component are
        // skipped.
        out << QStringLiteral("CTL.%1.%2=%3").arg(form, component, it.value());
    }
    return out;
}

void Dataset::restoreCriteria(const QStringList& lines, const std::function<QString(const QString&)>& fieldOf)
{
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("CTL."), Qt::CaseInsensitive)) continue;
        const int eq = line.indexOf(u'=');
        if (eq < 0) continue;
        const QString path = line.left(eq); // CTL.<form>.<component>
        // Everything after the second dot: "CTL.F1.edName=abc" gives component "edName" and text
        // "abc".
        const QString component = path.section(u'.', 2);
        const QString field = fieldOf(component);
        if (!field.isEmpty()) setCriterion(field, line.mid(eq + 1));
    }
}

// ------------------------------------------------------------------ master-detail

void Dataset::setMaster(Dataset* master, const QStringList& keyLinks)
{
    // The old master's connections are dropped before the links change.
    if (m_master) {
        disconnect(m_masterScroll);
        disconnect(m_masterReset);
        disconnect(m_masterRow);
    }
    m_master = master;
    m_links.clear();
    m_linksQualified.clear();
    // Each link reads "DETAIL=MASTER". The table of the detail side is kept for qualifying, and
    // links with no '=' or a leading '=' are skipped.
    for (const QString& link : keyLinks) {
        const int eq = link.indexOf(u'=');
        if (eq <= 0) continue;
        QString table;
        const QString detail = stripQualifier(link.left(eq), &table);
        const QString masterCol = stripQualifier(link.mid(eq + 1));
        m_links.append({detail, masterCol});
        m_linksQualified.append({table, detail});
    }
    invalidateStatement();
    if (!master) return;
    // The details follow the master on scrolling, on a reset, and on its return to browse after a
    // post or cancel.
    m_masterScroll = connect(master, &Dataset::currentRowChanged, this, [this] { followMaster(); });
    m_masterReset = connect(master, &Dataset::rowsReset, this, [this] { followMaster(); });
    m_masterRow = connect(master, &Dataset::stateChanged, this, [this](DatasetState s) {
        if (s == DatasetState::Browse) followMaster();
    });
}

void Dataset::followMaster()
{
    // A dataset that is inactive, editing or searching keeps its details.
    if (!m_master || !isActive() || isEditing() || m_state == DatasetState::Search) return;
    // A new master row shows its (empty) details at once; an edited one keeps its details.
    if (m_master->state() == DatasetState::Edit) return;
    QVariantList now;
    const QVariantMap p = effectiveParams();
    for (int i = 0; i < m_links.size(); ++i) now << p.value(kMasterPrefix + QString::number(i));
    // The rows are read again only when the bound master values differ from those of the last
    // cursor.
    if (now.size() == m_lastMasterValues.size()) {
        bool same = true;
        for (int i = 0; same && i < now.size(); ++i) same = sameValue(now[i], m_lastMasterValues[i]);
        if (same) return;
    }
    startRows();
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(m_current);
    if (afterScroll) afterScroll(*this);
}

} // namespace kv
