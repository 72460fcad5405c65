/*
 * Holds the rules of the price update without widgets. The SQL texts are static, so the same text
 * can serve as the key for a prepared statement and as the line of a readable script. The article
 * query is reopened for each customer, and marks are a set of article numbers that SetCustomer and
 * a successful Execute clear. Execute checks the inputs and asks for confirmation. Plan then reads
 * the scales in its own transaction and turns each marked article into archive, end and new-scale
 * statements, and Execute runs them all in one transaction. Settings move between the config
 * section and the public fields through ReadSettings/ApplySettings and Settings/WriteSettings.
 */
#include "sales/priceupdate/PreisKalkData.h"

#include "base/Error.h"
#include "core/Config.h"
#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "platform/dataset/Field.h"
#include "platform/dataset/TOBK_Query.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "sales/common/Rules.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <memory>

namespace kv::sales::priceupdate {

using kv::fb::Decimal;

namespace {

// Used for the stored settings, the readable script and the confirmation text.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Columns the article list may be ordered by; a stored ordering is only ever one of these.
const QStringList kArticleOrderings{QStringLiteral("ARTIKELNR"), QStringLiteral("NR"),     QStringLiteral("LDATUM"),
                                    QStringLiteral("LAENGE"),    QStringLiteral("BREITE"), QStringLiteral("HOEHE")};
// Checked against this list because the ordering is appended to the SQL text.
const QStringList kCustomerOrderings{QStringLiteral("NR"), QStringLiteral("NAME")};

// Periods are stored as timestamps at midnight.
QDateTime Day(const QDate& d)
{
    return QDateTime(d, QTime(0, 0));
}

// Turns a bound value into an SQL literal for Readable. For example, the text O'Neil becomes
// 'O''Neil', a datetime keeps only its date in quotes, and a double keeps 15 significant digits.
QString Rendered(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    // Tested before the switch, because otherwise a Decimal would fall through to the default
    // branch and be quoted as text.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return u'\'' + v.toDateTime().date().toString(kDateFormat) + u'\'';
    case QMetaType::QDate:
        return u'\'' + v.toDate().toString(kDateFormat) + u'\'';
    default:
        return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }
}

// A number column as its declared scale holds it; dialect 1 keeps wide NUMERIC columns as
// doubles, which carry the declared scale in their description.
Decimal ColumnValue(const kv::fb::Row& row, const QString& name)
{
    const int i = row.indexOrThrow(name);
    const kv::fb::Column& column = row.columns()[i];
    // Double and float columns are converted at the column's declared scale; every other type is
    // rescaled to it.
    if (column.type == kv::fb::SqlType::Double || column.type == kv::fb::SqlType::Float)
        return Decimal::fromDouble(row.asDouble(i), column.scale);
    return row.asDecimal(i).rescaled(column.scale);
}

// Returns 1 for n <= 0.
__int128 Pow10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

} // namespace

QString TPreisKalkData::CustomersSql()
{
    // Only customers numbered below 900000 are offered.
    return QStringLiteral("select nr,name,name2,strasse,lkz,plz,ort from t_kunden where nr<900000");
}

QString TPreisKalkData::ArticlesSql()
{
    // LDATUM is the newest archive date of each special price; :kdnr is bound by Reopen.
    return QStringLiteral(
        "select sp.kdnr,sp.nr,(select max(datum) from t_preisakt pa where pa.sonpr_nr=sp.nr) as ldatum,"
        " sp.artikelnr,sp.laenge,sp.breite,sp.hoehe from t_sonderpreise sp where sp.kdnr=:kdnr");
}

QString TPreisKalkData::ScalesSql()
{
    // Two positional parameters: the article's special-price number and the day the scale must
    // still be valid on.
    return QStringLiteral("select * from t_sonder_preise where id=? and gueltig_bis>=? order by nr");
}

QString TPreisKalkData::ArchiveSql()
{
    return QStringLiteral("insert into t_preisakt (sonpr_nr,datum,notiz,differenz,archiv) values (?,?,?,?,?)");
}

QString TPreisKalkData::EndScaleSql()
{
    return QStringLiteral("update t_sonder_preise set gueltig_bis=? where nr=?");
}

QString TPreisKalkData::NewScaleSql()
{
    // Ten parameters, in the order Plan supplies them.
    return QStringLiteral("insert into t_sonder_preise"
                          " (id,menge,preis,freihauspreis,rabatt,wrg,vermerk,kein_rabatt,gueltig_von,gueltig_bis)"
                          " values (?,?,?,?,?,?,?,?,?,?)");
}

// PricesAndArchive, and any value outside the enum, give "Preise+Archiv".
QString TPreisKalkData::ActionText(PriceAction action)
{
    switch (action) {
    case PriceAction::ArchiveOnly:
        return QStringLiteral("Nur Archiv");
    case PriceAction::PricesOnly:
        return QStringLiteral("Nur Preise");
    case PriceAction::PricesAndArchive:
        break;
    }
    return QStringLiteral("Preise+Archiv");
}

// Take price 12.34 (1234, scale 2), percent 3.50 (350, scale 2) and target scale 2. Then base is
// 10000, num is 1234*10350 = 12771900 and den is 10000. That gives q = 1277 with remainder 1900,
// and 3800 < 10000 does not round, so the result is 12.77.
Decimal TPreisKalkData::Scaled(const Decimal& price, const Decimal& percent, int scale)
{
    // price * (100 * 10^p + percent units) / (100 * 10^p), exact, then rounded once.
    const __int128 base = 100 * Pow10(percent.scale);
    __int128 num = __int128(price.units) * (base + percent.units);
    __int128 den = base;
    if (scale >= price.scale)
        num *= Pow10(scale - price.scale);
    else
        den *= Pow10(price.scale - scale);
    // Division truncates toward zero, and the remainder takes num's sign. The remainder is
    // compared in absolute value, so a half step moves away from zero in both directions.
    __int128 q = num / den;
    const __int128 r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        q += (num < 0) ? -1 : 1;
    // The exact result must fit into the 64-bit units of a Decimal; otherwise the whole run fails
    // with this error.
    if (q > std::numeric_limits<qint64>::max() || q < std::numeric_limits<qint64>::min())
        throw kv::Error(QStringLiteral("Der neue Preis ist zu groß."));
    return Decimal{qint64(q), scale};
}

QString TPreisKalkData::Readable(const QList<PlannedStatement>& statements)
{
    QStringList lines;
    for (const PlannedStatement& s : statements) {
        QString text;
        int next = 0;
        // Each '?' takes the next value in order; once the values run out, the remaining '?' stay
        // as they are.
        for (const QChar c : s.sql)
            text += (c == u'?' && next < s.values.size()) ? Rendered(s.values[next++]) : QString(c);
        lines << text + u';';
    }
    return lines.join(u'\n') + u'\n';
}

// The query is created read-only, keyed by NR and already ordered, but it is not opened until a
// customer is set. The clipboard hook is replaceable so that tests can capture the script.
TPreisKalkData::TPreisKalkData(TOBK_Connection& connection, QObject* parent) : QObject(parent), m_connection(connection)
{
    m_articles = new TOBK_Query(connection, nullptr, this);
    m_articles->setObjectName(QStringLiteral("IB_QueryArtikel"));
    m_articles->setSql(ArticlesSql());
    m_articles->setKeyFields({QStringLiteral("NR")});
    m_articles->setReadOnly(true);
    m_articles->FieldsVisualFix = true;
    m_articles->setOrderBy(m_articleOrdering);
    toClipboard = [](const QString& text) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
    };
}

TPreisKalkData::~TPreisKalkData() = default;

// The label and date-only display are set after each open, on the field the opened query returns;
// if there is no LDATUM field, nothing is changed.
void TPreisKalkData::Reopen()
{
    m_articles->close();
    m_articles->setParam(QStringLiteral("kdnr"), m_kdnr);
    m_articles->open();
    if (Field* f = m_articles->findField(QStringLiteral("LDATUM"))) {
        f->displayLabel = QStringLiteral("Letzte Preisakt.");
        f->dateOnly = true;
    }
}

// Marks and name are cleared first, so marks never carry over from one customer to the next. An
// unknown number sets the customer to 0, and the list is reopened for 0.
bool TPreisKalkData::SetCustomer(int kdnr)
{
    m_marked.clear();
    m_customerName.clear();
    kv::fb::Transaction tx(m_connection.database());
    kv::fb::Statement st(tx, QStringLiteral("select name from t_kunden where nr=?"));
    Run(st, {kdnr});
    const bool found = st.hasRow();
    if (found)
        m_customerName = st.asString(QStringLiteral("NAME"));
    tx.commit();
    m_kdnr = found ? kdnr : 0;
    Reopen();
    return found;
}

QList<std::pair<int, QString>> TPreisKalkData::CustomerChoices() const
{
    // An unknown ordering falls back to NR, because it is concatenated into the SQL.
    const QString ordering = kCustomerOrderings.contains(customerOrdering) ? customerOrdering : QStringLiteral("NR");
    QList<std::pair<int, QString>> rows;
    kv::fb::Transaction tx(m_connection.database());
    kv::fb::Cursor c(tx, CustomersSql() + QStringLiteral(" order by ") + ordering);
    while (c.next())
        rows.append({int(c.asInt64(QStringLiteral("NR"))),
                     QStringLiteral("%1  %2, %3")
                         .arg(c.asInt64(QStringLiteral("NR")))
                         .arg(c.asString(QStringLiteral("NAME")), c.asString(QStringLiteral("ORT")))});
    tx.commit();
    return rows;
}

void TPreisKalkData::ToggleRow(int row)
{
    if (row < 0 || !m_articles->isActive())
        return;
    // A row with a NULL NR is ignored.
    const QVariant nr = m_articles->valueAt(row, m_articles->fieldByName(QStringLiteral("NR")).index());
    if (!nr.isNull())
        SetMarked(nr.toInt(), !IsMarked(nr.toInt()));
}

void TPreisKalkData::SetMarked(int sonprNr, bool on)
{
    if (on)
        m_marked.insert(sonprNr);
    else
        m_marked.remove(sonprNr);
}

bool TPreisKalkData::IsRowMarked(int row) const
{
    // Out-of-range rows and a closed query count as unmarked.
    if (row < 0 || !m_articles->isActive() || row >= m_articles->rowCount())
        return false;
    return IsMarked(m_articles->valueAt(row, m_articles->fieldByName(QStringLiteral("NR")).index()).toInt());
}

void TPreisKalkData::MarkAll()
{
    if (!m_articles->isActive())
        return;
    // Fetches every row first, so rows not yet loaded are marked too; existing marks stay.
    m_articles->fetchAll();
    const int nr = m_articles->fieldByName(QStringLiteral("NR")).index();
    for (int row = 0; row < m_articles->rowCount(); ++row)
        m_marked.insert(m_articles->valueAt(row, nr).toInt());
}

void TPreisKalkData::UnmarkAll()
{
    m_marked.clear();
}

int TPreisKalkData::ListedCount() const
{
    if (!m_articles->isActive())
        return 0;
    // Fetches every row first, so the count covers the whole list and not only the rows loaded so
    // far.
    m_articles->fetchAll();
    return m_articles->rowCount();
}

QString TPreisKalkData::CountText() const
{
    return QStringLiteral("%1 von %2 Artikeln ausgewählt.").arg(MarkedCount()).arg(ListedCount());
}

void TPreisKalkData::SetArticleOrdering(const QString& column)
{
    const QString c = column.toUpper();
    // Case-insensitive; an unknown column falls back to ARTIKELNR. The list is only refreshed when
    // it is already open.
    m_articleOrdering = kArticleOrderings.contains(c) ? c : QStringLiteral("ARTIKELNR");
    m_articles->setOrderBy(m_articleOrdering);
    if (m_articles->isActive())
        m_articles->refresh();
}

QString TPreisKalkData::PercentText() const
{
    // Uses at least two decimals and a comma: 3.5 becomes "3,50", while 3.125 stays "3,125".
    return percent.rescaled(std::max(2, percent.scale)).toString().replace(u'.', u',');
}

// Marks are sorted, so statements follow ascending article numbers. This transaction only reads;
// Execute does all the writing.
QList<PlannedStatement> TPreisKalkData::Plan()
{
    QList<int> marked(m_marked.cbegin(), m_marked.cend());
    std::sort(marked.begin(), marked.end());
    const bool archive = action != PriceAction::PricesOnly;
    const bool prices = action != PriceAction::ArchiveOnly;
    const QString note = PercentText() + QStringLiteral("% ") + comment;

    QList<PlannedStatement> plan;
    kv::fb::Transaction tx(m_connection.database());
    kv::fb::Statement scales(tx, ScalesSql());
    for (const int nr : marked) {
        if (onStatus)
            onStatus(QStringLiteral("Bearbeite Preisnr: %1").arg(nr));
        // The archive row records the percentage as the difference. Its archiv flag is 1 only when
        // prices change as well.
        if (archive)
            plan.append({ArchiveSql(),
                         {nr, Day(firstDay), comment, QVariant::fromValue(percent),
                          action == PriceAction::PricesAndArchive ? 1 : 0}});
        if (!prices)
            continue;
        scales.setParam(0, nr);
        scales.setParam(1, Day(firstDay));
        kv::fb::Cursor c(scales);
        while (c.next()) {
            // A NULL price stays NULL; any other price is scaled to its column's own scale.
            auto scaled = [&](const char* column) -> QVariant {
                const QString name = QString::fromLatin1(column);
                if (c.isNull(name))
                    return {};
                const int scale = c.columns()[c.indexOrThrow(name)].scale;
                return QVariant::fromValue(Scaled(ColumnValue(c, name), percent, scale));
            };
            // Every scale still valid on firstDay is ended the day before firstDay. A successor
            // then covers firstDay to lastDay, with the same ID, quantity, discount and currency.
            plan.append({EndScaleSql(), {Day(firstDay.addDays(-1)), c.asInt64(QStringLiteral("NR"))}});
            plan.append({NewScaleSql(),
                         {c.asInt64(QStringLiteral("ID")), c.value(QStringLiteral("MENGE")), scaled("PREIS"),
                          scaled("FREIHAUSPREIS"), c.value(QStringLiteral("RABATT")), c.value(QStringLiteral("WRG")),
                          note, c.value(QStringLiteral("KEIN_RABATT")), Day(firstDay), Day(lastDay)}});
        }
    }
    tx.commit();
    return plan;
}

int TPreisKalkData::Execute()
{
    auto alert = AlertForm();
    // lastDay must lie strictly after firstDay, so a single-day range is rejected.
    if (!firstDay.isValid() || !lastDay.isValid() || lastDay <= firstDay) {
        alert->Error(QStringLiteral("Korrigieren Sie bitte das Gültigkeitsdatum!"));
        return 0;
    }
    const QString head = QStringLiteral("Für Kunden \"%1\" folgende Aktionen durchführen:\n\n").arg(m_customerName);
    if (m_marked.isEmpty()) {
        alert->Warning(head + QStringLiteral("Keine passenden Artikel zum Ändern gefunden."));
        return 0;
    }
    const QString question = head + QStringLiteral("- Preisdifferenz: ") + PercentText() + QStringLiteral(" %\n- ")
        + ActionText(action) + QStringLiteral("\n- Änderung ab: ") + firstDay.toString(kDateFormat)
        + QStringLiteral("\n- %1 von %2 Artikeln aktualisieren").arg(MarkedCount()).arg(ListedCount());
    if (!MessageYesNo(question))
        return 0;

    const QList<PlannedStatement> plan = Plan();
    // The plan can be empty, for example when prices change and no marked article has a scale
    // valid on firstDay.
    if (plan.isEmpty()) {
        alert->Warning(QStringLiteral("Die Aktualisierung hat keine Preise betroffen!"));
        return 0;
    }
    if (adminMode) {
        if (toClipboard)
            toClipboard(Readable(plan));
        if (!MessageYesNo(QStringLiteral("Script ist in der Zwischenablage. Ausführen?")))
            return 0;
    }

    // One transaction: either every statement holds or none does.
    kv::fb::TransactionOptions options;
    options.wait = false;
    kv::fb::Transaction tx(m_connection.database(), options);
    try {
        // Statements are cached by SQL text, so each distinct text is prepared once per run. The
        // cache is cleared before the commit, which releases the statements while the transaction
        // is still open.
        QHash<QString, std::shared_ptr<kv::fb::Statement>> prepared;
        for (const PlannedStatement& s : plan) {
            auto& st = prepared[s.sql];
            if (!st)
                st = std::make_shared<kv::fb::Statement>(tx, s.sql);
            Run(*st, s.values);
        }
        prepared.clear();
        tx.commit();
    } catch (const kv::Error& e) {
        // Rolls back only if the transaction is still active. The marks are kept, so the user can
        // retry.
        if (tx.isActive())
            tx.rollback();
        alert->Error(QStringLiteral("Die Preisaktualisierung ist fehlgeschlagen. Es wurden keine Preise geändert.\n\n")
                     + e.message());
        return 0;
    }

    // Marks are cleared only after a successful commit.
    m_marked.clear();
    if (m_articles->isActive())
        m_articles->refresh(); // keeps the row shown before
    alert->Info(QStringLiteral("%1 Preis-Aktionen erfolgreich durchgeführt.").arg(plan.size()));
    return int(plan.size());
}

PriceUpdateSettings TPreisKalkData::Settings() const
{
    PriceUpdateSettings s;
    s.position = position;
    s.customerOrdering = customerOrdering;
    s.articleOrdering = m_articleOrdering;
    s.firstDay = firstDay;
    s.lastDay = lastDay;
    s.percent = percent;
    s.comment = comment;
    return s;
}

// Orderings are checked again here, so invalid values from a caller never reach the query.
void TPreisKalkData::ApplySettings(const PriceUpdateSettings& s)
{
    position = s.position;
    customerOrdering = kCustomerOrderings.contains(s.customerOrdering) ? s.customerOrdering : QStringLiteral("NR");
    SetArticleOrdering(s.articleOrdering);
    firstDay = s.firstDay;
    lastDay = s.lastDay;
    percent = s.percent;
    comment = s.comment;
}

// Without a config, every key reads as empty, so every value takes its default. The position needs
// both coordinates to parse. Without a stored end, lastDay is one year after firstDay minus one
// day.
PriceUpdateSettings TPreisKalkData::ReadSettings(IConfig* config, const QDate& today)
{
    const QString section = SettingsSection();
    auto read = [&](const char* key) {
        return config ? config->ReadUserIni(section, QString::fromLatin1(key)) : QString();
    };
    PriceUpdateSettings s;
    bool okX = false, okY = false;
    const int x = read("Left").toInt(&okX);
    const int y = read("Top").toInt(&okY);
    if (okX && okY)
        s.position = QPoint(x, y);
    if (const QString o = read("KundenSortierung").toUpper(); kCustomerOrderings.contains(o))
        s.customerOrdering = o;
    if (const QString o = read("ArtikelSortierung").toUpper(); kArticleOrderings.contains(o))
        s.articleOrdering = o;
    s.firstDay = QDate::fromString(read("GueltigVon"), kDateFormat);
    if (!s.firstDay.isValid())
        s.firstDay = today;
    s.lastDay = QDate::fromString(read("GueltigBis"), kDateFormat);
    if (!s.lastDay.isValid())
        s.lastDay = s.firstDay.addYears(1).addDays(-1);
    Decimal p;
    if (Decimal::parse(read("Prozent"), &p))
        s.percent = p.rescaled(2);
    s.comment = read("Kommentar");
    return s;
}

void TPreisKalkData::WriteSettings(IConfig& config, const PriceUpdateSettings& s)
{
    const QString section = SettingsSection();
    auto write = [&](const char* key, const QString& value) {
        config.WriteUserIni(section, QString::fromLatin1(key), value);
    };
    // The unset position (-1, -1) is never written, so it stays missing and reads back as unset.
    if (s.position.x() >= 0 && s.position.y() >= 0) {
        write("Left", QString::number(s.position.x()));
        write("Top", QString::number(s.position.y()));
    }
    write("KundenSortierung", s.customerOrdering);
    write("ArtikelSortierung", s.articleOrdering);
    write("GueltigVon", s.firstDay.toString(kDateFormat));
    write("GueltigBis", s.lastDay.toString(kDateFormat));
    // Written with "." through Decimal's own text, which ReadSettings parses back.
    write("Prozent", s.percent.toString());
    write("Kommentar", s.comment);
}

} // namespace kv::sales::priceupdate
