/*
 * Tests the document editor obtained from KV_RViewIntf. Each test loads a template, merges field
 * values and sets title and author, then exports to HTML or PDF. The output file is read back, and
 * PDF text is extracted with the external pdftotext tool. Further tests cover error messages and
 * embedding the editor in a widget. kTemplate marks fields with braces and with guillemets, and
 * kFields gives values for some of them, using both LF and CRLF line ends.
 */
#include "base/Error.h"
#include "core/rveditor/KV_RView.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QTextEdit>
#include <QWidget>
#include <QtConcurrent>
#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QString pdfText(const QString& path)
{
    QProcess p;
    // The '-' argument makes pdftotext write to stdout. The wait is at most 30 seconds, and an
    // empty string results if the tool cannot run.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

const QByteArray kTemplate =
    "<html><head><style>p { margin: 0 }</style></head><body>"
    "<p><b>«Anrede»</b>,</p>"
    "<p>{KundenName} in {Ort} – Ihr Kontakt: «KontaktName».</p>"
    "<p>Unbekannt bleibt: {Fehlt} und «Auch Fehlt».</p>"
    "</body></html>";

// KontaktName's value is itself a field reference, and Leer has an empty value.
const QString kFields = QStringLiteral("Anrede=Sehr geehrter Herr Müller\nKundenName=Beispiel & Söhne GmbH\r\nOrt=München\n"
                                       "KontaktName={Ort}\nLeer=\n");

TEST(RVEditor, MergeFieldsKeepFormattingAndExportHtml)
{
    kvtest::TempDir dir;
    const QString src = dir.write(QStringLiteral("Mailbody Frühjahr.rvf"), kTemplate);
    kv::IRVEditorPtr ed = kv::KV_RViewIntf().Editor();
    ed->Load(src);
    ed->SetFields(kFields);
    ed->SetTitle(QStringLiteral("Frühjahrsaktion <2027>"));
    ed->SetAuthor(QStringLiteral("Vertrieb \"Nord\""));
    const QString out = dir.file(QStringLiteral("body.html"));
    ed->Export(out);
    const QString html = QString::fromUtf8(readFile(out));

    // '<', '>' and quotes in the title and author become entities in the HTML head.
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Frühjahrsaktion &lt;2027&gt;</title>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("<meta name=\"author\" content=\"Vertrieb &quot;Nord&quot;\" />")));
    // The value takes the bold format of the field.
    EXPECT_TRUE(html.contains(QStringLiteral("font-weight:700;\">Sehr geehrter Herr Müller</span>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("Beispiel &amp; Söhne GmbH in München")));
    // A value is not merged again, unknown fields stay.
    EXPECT_TRUE(html.contains(QStringLiteral("Ihr Kontakt: {Ort}.")));
    EXPECT_TRUE(html.contains(QStringLiteral("Unbekannt bleibt: {Fehlt} und «Auch Fehlt».")));
    // Html() returns the same text that Export wrote for the .html target.
    EXPECT_EQ(ed->Html(), html);
}

TEST(RVEditor, PdfExportCarriesMergedTextAndMetadata)
{
    kvtest::TempDir dir;
    kv::IRVEditorPtr ed = kv::KV_RViewIntf().Editor();
    ed->Load(dir.write(QStringLiteral("a.rvf"), kTemplate));
    ed->SetFields(kFields);
    ed->SetTitle(QStringLiteral("Anschreiben"));
    ed->SetAuthor(QStringLiteral("Vertrieb Süd"));
    const QString out = dir.file(QStringLiteral("a.pdf"));
    ed->Export(out);
    const QByteArray bytes = readFile(out);
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    // The author is written in UTF-8 to the PDF's XMP metadata as dc:creator, so it is searched
    // for in the raw bytes.
    EXPECT_TRUE(bytes.contains("<dc:creator><rdf:Seq><rdf:li>Vertrieb S\xc3\xbc" "d</rdf:li>"));
    // simplified() folds the breaks and spacing from pdftotext, so phrases can be matched across
    // them.
    const QString text = pdfText(out).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Sehr geehrter Herr Müller,"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Beispiel & Söhne GmbH in München")));
}

TEST(RVEditor, WorksOnAWorkerThreadWithoutWidgets)
{
    // The mailing merges and exports on its send thread.
    kvtest::TempDir dir;
    const QString src = dir.write(QStringLiteral("b.rvf"), kTemplate);
    const QString out = dir.file(QStringLiteral("b.pdf"));
    // The editor is created, used and destroyed inside the worker lambda, and no widget is ever
    // placed.
    QFuture<QString> done = QtConcurrent::run([&] {
        kv::IRVEditorPtr ed = kv::KV_RViewIntf().Editor();
        ed->Load(src);
        ed->SetFields(kFields);
        ed->Export(out);
        return ed->Html();
    });
    done.waitForFinished();
    EXPECT_TRUE(done.result().contains(QStringLiteral("München")));
    EXPECT_TRUE(pdfText(out).contains(QStringLiteral("München")));
}

TEST(RVEditor, PlainTextInUtf8OrLatin1)
{
    kvtest::TempDir dir;
    kv::IRVEditorPtr ed = kv::KV_RViewIntf().Editor();
    // The content is not valid UTF-8, so it is read as Latin-1 plain text. Its angle brackets are
    // escaped in the export instead of being taken as tags.
    ed->Load(dir.write(QStringLiteral("t.txt"), "Gr\xfc\xdf" "e {Ort}\n<b>kein Markup</b>"));  // Latin-1
    ed->SetFields(QStringLiteral("Ort=Köln"));
    ed->Export(dir.file(QStringLiteral("t.html")));
    const QString html = QString::fromUtf8(readFile(dir.file(QStringLiteral("t.html"))));
    EXPECT_TRUE(html.contains(QStringLiteral("Grüße Köln"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;b&gt;kein Markup&lt;/b&gt;")));
}

TEST(RVEditor, UnsupportedInputAndTargetsGiveGermanErrors)
{
    kvtest::TempDir dir;
    struct Case {
        QString file;
        QByteArray content;
        QString error;
    };
    // Both files are refused with a message that names only the file, without its folder.
    const Case cases[] = {
        {QStringLiteral("brief.rtf"), "{\\rtf1\\ansi Hallo}",
         QStringLiteral("Das Dokument \"brief.rtf\" ist im RTF-Format. RTF kann nicht geladen werden; bitte die Vorlage als HTML speichern.")},
        {QStringLiteral("alt.rvf"), "-8 1 0\r\n0 0 0 0 0 0\r\n",
         QStringLiteral("Das Dokument \"alt.rvf\" ist im Format des alten Editors gespeichert und kann nicht geladen werden; bitte die Vorlage als HTML speichern.")},
    };
    for (const Case& c : cases) {
        kv::IRVEditorPtr ed = kv::KV_RViewIntf().Editor();
        try {
            ed->Load(dir.write(c.file, c.content));
            ADD_FAILURE() << c.file.toStdString();
        } catch (const kv::Error& e) {
            EXPECT_EQ(e.message(), c.error);
        }
    }
    kv::IRVEditorPtr ed = kv::KV_RViewIntf().Editor();
    try {
        ed->Load(dir.file(QStringLiteral("fehlt.rvf")));
        ADD_FAILURE();
    } catch (const kv::Error& e) {
        // A missing file is reported with the full path that was passed in.
        EXPECT_EQ(e.message(), QStringLiteral("Das Dokument \"%1\" kann nicht geöffnet werden.").arg(dir.file(QStringLiteral("fehlt.rvf"))));
    }
    // An unsupported export target throws before any file is created.
    EXPECT_THROW(ed->Export(dir.file(QStringLiteral("x.docx"))), kv::Error);
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("x.docx"))));
}

TEST(RVEditor, PlaceEmbedsTheEditorShowingTheDocument)
{
    kvtest::TempDir dir;
    QWidget parent;
    parent.resize(800, 600);
    kv::IRVEditorPtr ed = kv::KV_RViewIntf().Editor();
    EXPECT_EQ(ed->Widget(), nullptr);
    // Place takes the height before the width, so 300, 500 gives a 500x300 widget.
    ed->Place(&parent, 300, 500);
    ed->Load(dir.write(QStringLiteral("c.rvf"), kTemplate));
    ed->SetFields(kFields);
    auto* edit = qobject_cast<QTextEdit*>(ed->Widget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->parentWidget(), &parent);
    EXPECT_EQ(edit->size(), QSize(500, 300));
    EXPECT_TRUE(edit->toPlainText().startsWith(QStringLiteral("Sehr geehrter Herr Müller,")));
    // Dropping the last pointer deletes the embedded QTextEdit and leaves the parent without such
    // a child.
    ed.reset();  // the editor goes with its widget, the parent stays
    EXPECT_TRUE(parent.findChildren<QTextEdit*>().isEmpty());
}

} // namespace
