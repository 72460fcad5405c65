/*
 * Moves report forms between files and the t_lms_report table. LoadDefinition parses a file,
 * derives the wf/vf flags and updates one row. UpdateAll reloads every row whose stored file name
 * still points to an existing file. SaveDefinition writes a stored form back out, and
 * MarkEditedReport flags an edited row for transfer. All database work runs on the transaction
 * given at construction. File and conversion failures are shown through the alert form and turn
 * into a false result.
 */
#include "shell/admin/ReportMaintenance.h"

#include "platform/dataset/Dataset.h"
#include "platform/firebird/Statement.h"
#include "platform/firebird/Transaction.h"
#include "platform/report/Definition.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportForm.h"
#include "platform/report/ReportStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>

namespace kv::admin {

namespace {

// A bare definition offers a plant selector or a representative filter when it declares the
// parameter of that name; a parameter window says so in its report option (RO).
bool declares(const report::ReportDefinition& d, const QString& name)
{
    // Names match case-insensitively, so a parameter spelled werk counts as WERK; an empty
    // parameter list gives false.
    for (const QString& p : d.parameters)
        if (p.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

QString ReportFileFilter()
{
    // Qt file dialog filter: two entries separated by ;;, with the XML forms offered first.
    return QStringLiteral("Berichtsformulare (*.xml);;alle Dateien (*)");
}

bool TReportMaintenance::LoadDefinition(int reportNr, const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is reported with its path, and the table is not touched.
    if (!file.open(QIODevice::ReadOnly)) {
        prompts().Error(QStringLiteral("Fehler beim Lesen der Datei: ") + path);
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    report::ReportForm form;
    try {
        // fromXml reports conversion failures by throwing ReportError. A parsed form without a
        // definition is turned into the same error, so both cases share one message and return
        // false.
        form = report::ReportForm::fromXml(bytes, QFileInfo(path).fileName());
        if (!form.definition)
            throw report::ReportError(QStringLiteral("Das Formular enthält keine Berichtsdefinition (frReport1)."));
    } catch (const report::ReportError& e) {
        prompts().Error(QStringLiteral("Report wird nicht aktualisiert wegen Problem bei der Konvertierung: ") + path
                        + QStringLiteral("\n") + e.message());
        return false;
    }
    bool wf = false, vf = false;
    // With a parameter window, the flags follow whether its option has a non-empty plant selector
    // and representative edit; no option at all gives 0 for both. A bare definition is asked for
    // the parameters WERK and VERTRETERFILTER instead.
    if (form.hasWindow) {
        wf = form.option && !form.option->werksComboBox.isEmpty();
        vf = form.option && !form.option->vertreterEdit.isEmpty();
    } else {
        wf = declares(*form.definition, QStringLiteral("WERK"));
        vf = declares(*form.definition, QStringLiteral("VERTRETERFILTER"));
    }
    // The form is stored re-serialised by toXml, not as the raw file bytes. It is stored with the
    // native-separator path and the file's modification time, which UpdateAll later compares
    // against; update_needed=1 marks the row for transfer.
    kv::fb::Statement st(m_tx, QStringLiteral("update t_lms_report set dfm=:dfm, dateiname=:name, datei_datum=:dt, "
                                              "wf=:wf, vf=:vf, update_needed=1 where nr=:nr"));
    st.setParam(QStringLiteral("dfm"), form.toXml());
    st.setParam(QStringLiteral("name"), QDir::toNativeSeparators(path));
    st.setParam(QStringLiteral("dt"), QFileInfo(path).lastModified());
    st.setParam(QStringLiteral("wf"), wf ? 1 : 0);
    st.setParam(QStringLiteral("vf"), vf ? 1 : 0);
    st.setParam(QStringLiteral("nr"), reportNr);
    st.execute();
    // True only when exactly one row took the update, so an unknown report number gives false
    // without any message.
    return st.rowsAffected() == 1;
}

int TReportMaintenance::UpdateAll()
{
    const PromptAnswer a = prompts().YesNoCancel(QStringLiteral("Nur aktualisierte Reports berücksichtigen?"));
    // Cancel ends before anything is read and counts 0 reloads. No reloads every existing file
    // whatever its time.
    if (a == PromptAnswer::Cancel)
        return 0;
    const bool onlyNewer = a == PromptAnswer::Yes;
    struct Stored { int nr; QString file; QDateTime time; };
    QList<Stored> reports;
    {
        // The rows are collected inside this block so the cursor is gone before LoadDefinition
        // runs its updates on the same transaction. A null file time becomes an invalid QDateTime.
        kv::fb::Cursor c(m_tx, QStringLiteral("select nr, dateiname, datei_datum from t_lms_report where dateiname is "
                                              "not null order by nr"));
        while (c.next())
            reports.append({int(c.asInt64(QStringLiteral("NR"))), c.asString(QStringLiteral("DATEINAME")),
                            c.isNull(QStringLiteral("DATEI_DATUM")) ? QDateTime() : c.asDateTime(QStringLiteral("DATEI_DATUM"))});
    }
    int done = 0;
    for (const Stored& r : std::as_const(reports)) {
        const QFileInfo info(QDir::fromNativeSeparators(r.file));
        // A stored name that is empty or no longer names a regular file is skipped silently and
        // not counted.
        if (r.file.isEmpty() || !info.isFile())
            continue;
        // The stored time has whole seconds at most; a file of the same second is not newer.
        if (onlyNewer && r.time.isValid() && info.lastModified().toSecsSinceEpoch() <= r.time.toSecsSinceEpoch())
            continue;
        // Example: stored 10:15:30 and a file time of 10:15:30.8 are equal in seconds and skipped,
        // while 10:15:31 is reloaded. An invalid stored time always reloads, and only loads that
        // return true are counted.
        if (LoadDefinition(r.nr, info.filePath()))
            ++done;
    }
    return done;
}

bool TReportMaintenance::SaveDefinition(int reportNr, const QString& path)
{
    try {
        // The stored form as it is: a parameter window with its definition, or a bare one.
        const QByteArray xml = report::LoadLmsReportForm(m_tx, reportNr).toXml();
        QFile file(path);
        // An open failure and a short write both count as failure; Truncate drops the rest of a
        // longer old file.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(xml) != xml.size())
            throw report::ReportError(QStringLiteral("Berichtsdatei \"%1\" kann nicht geschrieben werden: %2")
                                          .arg(path, file.errorString()));
    } catch (const kv::Error& e) {
        // Errors of type kv::Error, from loading the stored form or from writing, are shown and
        // give false.
        prompts().Error(e.message());
        return false;
    }
    return true;
}

QString TReportMaintenance::StoredFileName(int reportNr)
{
    kv::fb::Cursor c(m_tx, QStringLiteral("select dateiname from t_lms_report where nr=:nr"), {reportNr});
    // Without a row for the number the result is an empty string.
    return c.next() ? c.asString(0) : QString();
}

void TReportMaintenance::MarkEditedReport(Dataset& reports, bool adminMode)
{
    // Only an edit of an existing row in admin mode qualifies; inserts and edits outside admin
    // mode are left as they are.
    if (!adminMode || reports.state() != DatasetState::Edit)
        return;
    // A change of UPDATE_NEEDED made in this edit, to either value, wins. Otherwise the flag is
    // forced to 1 before the post.
    if (!reports.changedFields().contains(QStringLiteral("UPDATE_NEEDED"), Qt::CaseInsensitive))
        reports.setValue(QStringLiteral("UPDATE_NEEDED"), 1);
}

} // namespace kv::admin
