/*
 * Reads and writes report definitions stored as XML in two tables: t_wa_report for layouts and
 * t_lms_report for report-centre reports. Every value is passed through bound statement
 * parameters. The loaders throw ReportError when the row is missing or its XML column is empty,
 * and they use the row number as the name when the name column is empty. The savers check the
 * affected row count, so an update of a missing number raises an error instead of silently doing
 * nothing.
 */
#include "platform/report/ReportStore.h"

#include "platform/report/ReportError.h"

#include "platform/firebird/Statement.h"

namespace kv::report {

namespace {

ReportDefinition loadBlob(kv::fb::Transaction& tr, const QString& sql, int nr, const QString& what)
{
    kv::fb::Statement st(tr, sql);
    st.setParam(0, nr);
    st.execute();
    if (!st.hasRow())
        throw ReportError(QStringLiteral("%1 Nr. %2 nicht gefunden.").arg(what).arg(nr));
    const QByteArray xml = st.asBytes(0);
    if (xml.isEmpty())
        throw ReportError(QStringLiteral("%1 Nr. %2 enthält keine Berichtsdefinition.").arg(what).arg(nr));
    // Column 0 is the XML and column 1 the name; an empty name becomes the number, so row 12 is
    // named "12".
    return ReportDefinition::fromXml(xml, st.asString(1).isEmpty() ? QString::number(nr) : st.asString(1));
}

} // namespace

ReportDefinition LoadWaReport(kv::fb::Transaction& transaction, int nr)
{
    return loadBlob(transaction, QStringLiteral("select report, reportname from t_wa_report where nr = ?"), nr,
                    QStringLiteral("Etikettenlayout"));
}

int SaveWaReport(kv::fb::Transaction& transaction, const ReportDefinition& definition, const QString& formTyp, int nr)
{
    kv::fb::Statement st(transaction);
    // Parameter 3 exists only in the update; both statements share the first three parameters,
    // which are bound below.
    if (nr > 0) {
        st.prepare(QStringLiteral("update t_wa_report set report = ?, reportname = ?, form_typ = ? where nr = ?"));
        st.setParam(3, nr);
    } else {
        st.prepare(QStringLiteral("insert into t_wa_report (report, reportname, form_typ) values (?, ?, ?) returning nr"));
    }
    st.setParam(0, definition.toXml());
    st.setParam(1, definition.name);
    st.setParam(2, formTyp);
    st.execute();
    if (nr > 0) {
        if (st.rowsAffected() != 1)
            throw ReportError(QStringLiteral("Etikettenlayout Nr. %1 nicht gefunden.").arg(nr));
        return nr;
    }
    // The insert's returning clause yields the new nr as column 0.
    return int(st.asInt64(0));
}

ReportForm LoadLmsReportForm(kv::fb::Transaction& transaction, int nr)
{
    kv::fb::Statement st(transaction, QStringLiteral("select dfm, kurztext from t_lms_report where nr = ?"));
    st.setParam(0, nr);
    st.execute();
    if (!st.hasRow())
        throw ReportError(QStringLiteral("Report Nr. %1 nicht gefunden.").arg(nr));
    const QByteArray xml = st.asBytes(0);
    if (xml.isEmpty())
        throw ReportError(QStringLiteral("Report Nr. %1 enthält keine Berichtsdefinition.").arg(nr));
    return ReportForm::fromXml(xml, st.asString(1).isEmpty() ? QString::number(nr) : st.asString(1));
}

ReportDefinition LoadLmsReport(kv::fb::Transaction& transaction, int nr)
{
    ReportForm form = LoadLmsReportForm(transaction, nr);
    if (!form.definition)
        throw ReportError(QStringLiteral("Report Nr. %1 enthält keine Berichtsdefinition.").arg(nr));
    // Returns a copy of the definition held by the form.
    return *form.definition;
}

void SaveLmsReport(kv::fb::Transaction& transaction, int nr, const ReportDefinition& definition)
{
    kv::fb::Statement st(transaction, QStringLiteral("update t_lms_report set dfm = ? where nr = ?"));
    st.setParam(0, definition.toXml());
    st.setParam(1, nr);
    st.execute();
    // Only the dfm column is written; the name and other columns of the row stay as they are.
    if (st.rowsAffected() != 1)
        throw ReportError(QStringLiteral("Report Nr. %1 nicht gefunden.").arg(nr));
}

} // namespace kv::report
