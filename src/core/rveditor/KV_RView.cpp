/*
 * Implements the mail and letter editor on a QTextDocument. TRVEditor owns the document for its
 * whole life and only shows it in a QTextEdit once Place is called, so loading, merging and
 * exporting need no widget. Load reads the raw bytes, detects their kind by content, then decodes
 * them as UTF-8 or Latin-1. SetFields replaces merge fields inside one undo block. Html patches
 * the title and author into Qt's HTML output; Export writes that HTML through a save file, or
 * prints the document to an A4 PDF. KV_RViewIntf returns one static factory that makes a new
 * editor on each call.
 */
#include "core/rveditor/KV_RView.h"

#include "base/Error.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPageSize>
#include <QPdfWriter>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace kv {

namespace {

enum class Kind { Html, Text, Rtf, OldEditor };

Kind detect(const QByteArray& bytes)
{
    // Detection looks only at the first 512 bytes, trimmed of surrounding whitespace.
    const QByteArray head = bytes.left(512).trimmed();
    if (head.startsWith("{\\rtf"))
        return Kind::Rtf;
    // The old editor's files start with a numeric header line ("-8 1 ...") or are binary.
    if (QRegularExpression(QStringLiteral("^-?\\d+ -?\\d+ ")).match(QString::fromLatin1(head.left(20))).hasMatch()
        || head.contains('\0'))
        return Kind::OldEditor;
    // This test comes after the RTF and old-editor tests, so those kinds never load as HTML.
    if (Qt::mightBeRichText(QString::fromUtf8(head)) || head.startsWith("<!DOCTYPE") || head.startsWith("<html"))
        return Kind::Html;
    // Anything that is not recognised loads as plain text.
    return Kind::Text;
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    // A single invalid UTF-8 sequence anywhere makes the whole file decode as Latin-1 instead of
    // UTF-8.
    const QString text = utf8.decode(bytes);
    // Older files were written in the Windows code page.
    return utf8.hasError() ? QStringDecoder(QStringDecoder::Latin1).decode(bytes) : text;
}

class TRVEditor final : public IRVEditor {
public:
    // The document has no Qt parent and is deleted only in the destructor.
    TRVEditor() : m_doc(new QTextDocument) {}
    ~TRVEditor() override
    {
        // The document is detached first, then the edit is deleted, then the document. If the
        // parent has already deleted the edit, the guarded pointer is null and both steps are
        // skipped.
        if (m_edit)
            m_edit->setDocument(nullptr);
        delete m_edit.data();
        delete m_doc;
    }

    void Place(QWidget* parent, int height, int width) override
    {
        // The first Place creates the edit on the shared document; later calls only reparent it.
        // Each call resizes and shows it, taking height before width.
        if (!m_edit) {
            m_edit = new QTextEdit(parent);
            m_edit->setDocument(m_doc);
        } else if (m_edit->parentWidget() != parent) {
            m_edit->setParent(parent);
        }
        m_edit->resize(width, height);
        m_edit->show();
    }

    void Load(const QString& fileName) override
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly))
            throw Error(QStringLiteral("Das Dokument \"%1\" kann nicht geöffnet werden.").arg(fileName));
        const QByteArray bytes = f.readAll();
        switch (detect(bytes)) {
        case Kind::Rtf:
            throw Error(QStringLiteral("Das Dokument \"%1\" ist im RTF-Format. RTF kann nicht geladen werden; "
                                       "bitte die Vorlage als HTML speichern.").arg(QFileInfo(fileName).fileName()));
        case Kind::OldEditor:
            throw Error(QStringLiteral("Das Dokument \"%1\" ist im Format des alten Editors gespeichert und kann nicht "
                                       "geladen werden; bitte die Vorlage als HTML speichern.").arg(QFileInfo(fileName).fileName()));
        case Kind::Html:
            m_doc->setHtml(decode(bytes));
            break;
        case Kind::Text:
            m_doc->setPlainText(decode(bytes));
            break;
        }
        // The file's absolute path becomes the document URL, which QTextDocument uses as the base
        // for relative resource names.
        m_doc->setMetaInformation(QTextDocument::DocumentUrl, QFileInfo(fileName).absoluteFilePath());
        // Loading replaces the content; a title set earlier is applied again, so it wins over a
        // title from the file.
        if (!m_title.isEmpty())
            m_doc->setMetaInformation(QTextDocument::DocumentTitle, m_title);
    }

    void SetTitle(const QString& title) override
    {
        m_title = title;
        // The title is also kept in m_title so it can be applied again after Load and used for PDF
        // metadata.
        m_doc->setMetaInformation(QTextDocument::DocumentTitle, title);
    }

    void SetAuthor(const QString& author) override { m_author = author; }

    void SetFields(const QString& lines) override
    {
        QHash<QString, QString> values;
        // Only lines with "=" after at least one character count. The name is trimmed but the
        // value is not, so spaces and non-breaking spaces survive. For a duplicate name, the last
        // line wins.
        for (const QString& line : lines.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts)) {
            const qsizetype eq = line.indexOf(u'=');
            if (eq > 0)
                values.insert(line.left(eq).trimmed(), line.mid(eq + 1));
        }
        if (values.isEmpty())
            return;
        // The «» form allows any characters except guillemets and newlines and is trimmed later,
        // so "« Name »" finds "Name". The brace form takes only identifier characters, as in
        // "{Kunde_1}".
        static const QRegularExpression field(QStringLiteral("«([^«»\\n]+)»|\\{([A-Za-z_][A-Za-z0-9_]*)\\}"));
        QTextCursor edit(m_doc);
        // All replacements form one edit block, so a single undo reverts them.
        edit.beginEditBlock();
        QTextCursor at(m_doc);
        while (true) {
            // Each search starts at the cursor's selection. After insertText the cursor sits
            // behind the inserted value, so a value that contains a field pattern is not replaced
            // again.
            at = m_doc->find(field, at);
            if (at.isNull())
                break;
            // find returns only a cursor, so the selected text is matched again to get its groups.
            const QRegularExpressionMatch m = field.match(at.selectedText());
            const QString name = (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).trimmed();
            const auto it = values.constFind(name);
            if (it == values.constEnd())
                continue;  // unknown field: left for the reader to see
            // insertText keeps the character format of the selection's start.
            at.insertText(it.value());
        }
        edit.endEditBlock();
    }

    void Export(const QString& fileName) override
    {
        const QString ext = QFileInfo(fileName).suffix().toLower();
        // The extension is compared in lowercase, so "Brief.PDF" exports as PDF.
        if (ext == u"html" || ext == u"htm")
            exportHtml(fileName);
        else if (ext == u"pdf")
            exportPdf(fileName);
        else
            throw Error(QStringLiteral("Export nach \"%1\" nicht möglich: nur .html und .pdf werden unterstützt.").arg(fileName));
    }

    QString Html() const override
    {
        QString html = m_doc->toHtml();
        // Qt writes the title unescaped; document names may hold "<" or "&".
        const QString title = m_doc->metaInformation(QTextDocument::DocumentTitle);
        if (!title.isEmpty())
            html.replace(QStringLiteral("<title>") + title + QStringLiteral("</title>"),
                         QStringLiteral("<title>") + title.toHtmlEscaped() + QStringLiteral("</title>"));
        if (!m_author.isEmpty()) {
            // The author meta tag goes directly after the first "<head>" (6 characters).
            const qsizetype head = html.indexOf(QStringLiteral("<head>"));
            if (head >= 0)
                html.insert(head + 6, QStringLiteral("<meta name=\"author\" content=\"%1\" />").arg(m_author.toHtmlEscaped()));
        }
        return html;
    }

    QWidget* Widget() const override { return m_edit; }

private:
    void exportHtml(const QString& fileName)
    {
        QSaveFile f(fileName);
        // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
        // as it was.
        if (!f.open(QIODevice::WriteOnly) || f.write(Html().toUtf8()) < 0 || !f.commit())
            throw Error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(fileName));
    }

    void exportPdf(const QString& fileName)
    {
        {
            QPdfWriter pdf(fileName);
            pdf.setPageSize(QPageSize(QPageSize::A4));
            // A4 with a 20 mm left margin and 15 mm on the other sides.
            pdf.setPageMargins(QMarginsF(20, 15, 15, 15), QPageLayout::Millimeter);
            pdf.setTitle(m_title);
            pdf.setCreator(QStringLiteral("Kordavent"));
            // The XMP block is written only when there is an author or a title.
            if (!m_author.isEmpty() || !m_title.isEmpty())
                pdf.setDocumentXmpMetadata(xmp());
            m_doc->print(&pdf);
        }
        // The writer reports no error itself, so a file of size 0, or one that does not exist,
        // counts as a failed write.
        if (QFileInfo(fileName).size() == 0)
            throw Error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden.").arg(fileName));
    }

    // Title and author in the PDF's XMP metadata (its Info dictionary has no author from Qt).
    QByteArray xmp() const
    {
        // Title and author are escaped so they cannot break the XML packet.
        const QString title = m_title.toHtmlEscaped();
        const QString author = m_author.toHtmlEscaped();
        return QStringLiteral(
                   "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
                   "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                   "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                   "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>"
                   "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                   "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>")
            .arg(title, author)
            .toUtf8();
    }

    QTextDocument* m_doc;
    QPointer<QTextEdit> m_edit;
    QString m_title;
    QString m_author;
};

class TKV_RView final : public IKV_RView {
public:
    // Each call returns a separate editor with its own document.
    IRVEditorPtr Editor() override { return std::make_shared<TRVEditor>(); }
};

} // namespace

IKV_RView& KV_RViewIntf()
{
    // A function-local static, created on first use and shared by every caller.
    static TKV_RView view;
    return view;
}

} // namespace kv
