#pragma once
// TOBK_LookupEdit: an edit with a 16-pixel ellipsis button that is bound to no dataset. It
// names a lookup field of a TOBK_Query that holds the lookup definition; the button runs
// the lookup and puts the chosen text into the edit.
#include "platform/dataset/TOBK_Query.h"
#include <QPointer>
#include <QWidget>

#include <functional>

class QLineEdit;
class QToolButton;

namespace kv {

class TOBK_Query;

class TOBK_LookupEdit : public QWidget {
    Q_OBJECT
public:
    explicit TOBK_LookupEdit(QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QToolButton* button() const { return m_button; }
    QString text() const;
    void setText(const QString& text);

    QString LookupFieldName;
    QPointer<TOBK_Query> Query;
    std::function<void(TOBK_LookupEdit&)> BeforeButtonClick;
    std::function<void(TOBK_LookupEdit&, bool chosen)> AfterButtonClick;

    // The button's action; true when a value was chosen.
    bool buttonClick();

Q_SIGNALS:
    void textChanged(const QString& text);

private:
    QLineEdit* m_edit;
    QToolButton* m_button;
};

} // namespace kv
