#pragma once
// The rich text editor for mail bodies and letters of mailings.
//
// Documents are loaded by content, whatever their extension (mailings store their
// templates as "Mailbody <name>.rvf"): HTML and plain text load natively; RTF and
// the old binary editor format are refused with a German message, since no
// converter for them is part of the system.
//
// Merge fields: "«Name»" and "{Name}" in the document text are replaced by the
// value of the line "Name=Wert" passed to SetFields; names match exactly (case
// matters), the replacement keeps the formatting of the field, and fields without
// a value stay as they are. Values may hold a non-breaking space.
#include <QString>

#include <memory>

class QWidget;

namespace kv {

class IRVEditor {
public:
    virtual ~IRVEditor() = default;
    // Embeds the editor into the parent widget at the given size (GUI thread only).
    virtual void Place(QWidget* parent, int height, int width) = 0;
    // Throws kv::Error with a German message when the file cannot be read or its format is not supported.
    virtual void Load(const QString& fileName) = 0;
    virtual void SetTitle(const QString& title) = 0;
    virtual void SetAuthor(const QString& author) = 0;
    // "name=value" lines; fills the document's merge fields.
    virtual void SetFields(const QString& lines) = 0;
    // ".html"/".htm" or ".pdf" by the extension; throws kv::Error otherwise.
    virtual void Export(const QString& fileName) = 0;
    // The document as HTML (what Export writes for ".html").
    virtual QString Html() const = 0;
    // The editor widget once placed, else null.
    virtual QWidget* Widget() const = 0;
};

using IRVEditorPtr = std::shared_ptr<IRVEditor>;

class IKV_RView {
public:
    virtual ~IKV_RView() = default;
    // A new editor. Without Place it works without widgets, also on worker threads.
    virtual IRVEditorPtr Editor() = 0;
};

IKV_RView& KV_RViewIntf();

} // namespace kv
