/*
 * Writes data as CSV or XLSX files in two ways. ExportCsv and ExportXlsx walk an IReportDataSource
 * row by row with one column per field. ExportPagesCsv and ExportPagesXlsx take the text items of
 * an already prepared report and group them into rows by their top position. The CSV writers share
 * csvField for quoting and write a UTF-8 byte order mark, semicolon separators and CRLF line ends.
 * The XLSX writers use libxlsxwriter, which writes the file when the workbook is closed; every
 * failure throws ReportError naming the path.
 */
#include "platform/report/DataExport.h"

#include "platform/report/Expression.h"
#include "platform/report/ReportError.h"

#include <QDateTime>
#include <QFile>

#include <xlsxwriter.h>

namespace kv::report {

namespace {

QString csvField(const QVariant& v)
{
    QString text = DisplayText(v);
    // A value needs quotes only if it holds the separator, a quote or a line break. Quotes inside
    // are doubled, so 5" ; 6 becomes "5"" ; 6".
    if (text.contains(QLatin1Char(';')) || text.contains(QLatin1Char('"')) || text.contains(QLatin1Char('\n'))
        || text.contains(QLatin1Char('\r')))
        text = QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    return text;
}

} // namespace

void ExportCsv(IReportDataSource& source, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, f.errorString()));
    // Rewinds the source before the field names are read and the rows are walked, so earlier use
    // of the source does not shorten the export.
    source.first();
    const QStringList fields = source.fields();
    // The byte order mark lets readers tell that the file is UTF-8.
    QByteArray out("\xEF\xBB\xBF");
    QStringList header;
    for (const QString& name : fields)
        header << csvField(name);
    out += header.join(QLatin1Char(';')).toUtf8() + "\r\n";
    // The whole file is built in memory and written in one call, and a short write is reported as
    // an error.
    for (; !source.eof(); source.next()) {
        QStringList line;
        for (const QString& name : fields)
            line << csvField(source.value(name));
        out += line.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    if (f.write(out) != out.size())
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, f.errorString()));
}

void ExportXlsx(IReportDataSource& source, const QString& path, const QString& sheetName)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden.").arg(path));
    // Column headers go to row 0 in bold, so data starts at row 1.
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd.mm.yyyy");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    source.first();
    const QStringList fields = source.fields();
    for (int c = 0; c < fields.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), fields[c].toUtf8().constData(), bold);
    lxw_row_t row = 1;
    for (; !source.eof(); source.next(), ++row) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = source.value(fields[c]);
            const lxw_col_t col = lxw_col_t(c);
            // A null value leaves its cell empty rather than writing text.
            if (v.isNull())
                continue;
            switch (v.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::Short:
            case QMetaType::UInt: case QMetaType::ULongLong: case QMetaType::Float:
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            case QMetaType::QDate:
            case QMetaType::QDateTime: {
                // A QDate becomes a QDateTime at midnight. With the dd.mm.yyyy format the cell
                // shows only the date, even when a time is stored.
                const QDateTime dt = v.toDateTime();
                lxw_datetime d{dt.date().year(), dt.date().month(), dt.date().day(), dt.time().hour(), dt.time().minute(),
                               double(dt.time().second())};
                worksheet_write_datetime(sheet, row, col, &d, dateFormat);
                break;
            }
            default:
                worksheet_write_string(sheet, row, col, DisplayText(v).toUtf8().constData(), nullptr);
            }
        }
    }
    // workbook_close writes the file and frees the workbook, so write errors only appear here.
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, QString::fromUtf8(lxw_strerror(rc))));
}

} // namespace kv::report

#include "platform/report/Prepared.h"

#include <map>

namespace kv::report {

namespace {

// Rows of text per page, by top position rounded to 0.5 mm, cells by x.
std::vector<QStringList> pageRows(const PreparedReport& report)
{
    std::vector<QStringList> rows;
    for (const PreparedPage& page : report.pages) {
        std::map<long, std::vector<const PreparedItem*>> lines;
        // Only text items with non-blank text count; other item kinds are skipped.
        for (const PreparedItem& i : page.items)
            if (i.kind == ObjectKind::Text && !i.text.trimmed().isEmpty())
                lines[std::lround(i.rect.top() * 2)].push_back(&i);
        for (auto& [top, items] : lines) {
            // Cells run left to right, and items with the same left edge keep their order on the
            // page.
            std::stable_sort(items.begin(), items.end(),
                             [](const PreparedItem* a, const PreparedItem* b) { return a->rect.left() < b->rect.left(); });
            QStringList cells;
            for (const PreparedItem* i : items)
                cells << i->text;
            // Rows of all pages follow one another with no gap between pages.
            rows.push_back(cells);
        }
    }
    return rows;
}

} // namespace

// Writes the rows from pageRows in the same CSV layout as ExportCsv, but without a header line.
// Each line has as many cells as its row has texts.
void ExportPagesCsv(const PreparedReport& report, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, f.errorString()));
    QByteArray out("\xEF\xBB\xBF");
    for (const QStringList& cells : pageRows(report)) {
        QStringList line;
        for (const QString& c : cells)
            line << csvField(c);
        out += line.join(QLatin1Char(';')).toUtf8() + "\r\n";
    }
    if (f.write(out) != out.size())
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, f.errorString()));
}

void ExportPagesXlsx(const PreparedReport& report, const QString& path)
{
    lxw_workbook* book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht angelegt werden.").arg(path));
    // A null sheet name leaves libxlsxwriter's default sheet name.
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_row_t row = 0;
    // Rows start at 0 with no header, one cell per text from left to right.
    for (const QStringList& cells : pageRows(report)) {
        for (int c = 0; c < cells.size(); ++c)
            worksheet_write_string(sheet, row, lxw_col_t(c), cells[c].toUtf8().constData(), nullptr);
        ++row;
    }
    const lxw_error rc = workbook_close(book);
    if (rc != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, QString::fromUtf8(lxw_strerror(rc))));
}

} // namespace kv::report
