#pragma once
// Edits bound to a column of a data source's dataset. Each control names its column in the
// dynamic property "dataField", shows the current row's value, writes what the user types
// into the edit buffer (starting an edit when the dataset browses) and takes the state
// colour of the dataset (editing, inserting, searching). While the dataset searches, typed
// text becomes the column's search criterion instead.
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dataset/Dataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

namespace kv {

class Field;
class TOBK_DataSource;

// The binding shared by all data-aware edits.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget* control, std::function<void()> show);

    void bind(TOBK_DataSource* source, const QString& field);
    TOBK_DataSource* dataSource() const { return m_source; }
    QString fieldName() const;
    Dataset* dataset() const;
    Field* field() const; // null when the dataset has no such column (or is closed)

    // Writes a value typed by the user; returns false when the dataset refused it.
    bool write(const QVariant& value);
    // Search text of the column (while searching).
    void writeSearch(const QString& text);
    bool searching() const;
    bool updating() const { return m_updating; }

private:
    void refresh();
    void rebind();
    QWidget* m_control;
    std::function<void()> m_show;
    QPointer<TOBK_DataSource> m_source;
    QPointer<Dataset> m_dataset;
    QList<QMetaObject::Connection> m_conns;
    bool m_updating = false;
};

// Line edit with optional input mask; numbers and dates in German notation.
class TOBK_DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TOBK_DBEdit(QWidget* parent = nullptr);
    void setDataField(TOBK_DataSource* source, const QString& field);
    FieldLink& link() { return *m_link; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    virtual void showValue();
    virtual bool storeText();

    FieldLink* m_link;
};

// Numbers: German separators, right aligned, the field's display format when not editing.
class TOBK_DBNumEdit : public TOBK_DBEdit {
    Q_OBJECT
public:
    explicit TOBK_DBNumEdit(QWidget* parent = nullptr);

protected:
    void showValue() override;
    bool storeText() override;
};

// Dates "dd.mm.yyyy" with an input mask.
class TOBK_DBDateEdit : public TOBK_DBEdit {
    Q_OBJECT
public:
    explicit TOBK_DBDateEdit(QWidget* parent = nullptr);

protected:
    void showValue() override;
    bool storeText() override;
};

class TOBK_DBMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TOBK_DBMemo(QWidget* parent = nullptr);
    void setDataField(TOBK_DataSource* source, const QString& field);
    FieldLink& link() { return *m_link; }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    FieldLink* m_link;
};

// Check box storing the field's checked/unchecked values (1/0 or 1/2).
class TOBK_DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit TOBK_DBCheckBox(const QString& text = {}, QWidget* parent = nullptr);
    void setDataField(TOBK_DataSource* source, const QString& field);
    FieldLink& link() { return *m_link; }

private:
    FieldLink* m_link;
};

// Combo box of fixed items, each with the value it stores (item data); without item
// data the text is stored.
class TOBK_DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TOBK_DBComboBox(QWidget* parent = nullptr);
    void setDataField(TOBK_DataSource* source, const QString& field);
    FieldLink& link() { return *m_link; }

private:
    FieldLink* m_link;
};

// Applies a state colour to a control's base colour (window colour when invalid).
void setControlColor(QWidget* control, const QColor& color);

} // namespace kv
