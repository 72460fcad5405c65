/*
 * Pairs a line edit with a narrow "..." button; the edit's text changes become this widget's own
 * signal, and the button runs the query's lookup between the optional before and after callbacks.
 */
#include "platform/dbwidgets/TOBK_LookupEdit.h"

#include "platform/dbwidgets/Lookup.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace kv {

TOBK_LookupEdit::TOBK_LookupEdit(QWidget* parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_button = new QToolButton(this);
    m_button->setText(QStringLiteral("..."));
    m_button->setFixedWidth(16);
    m_button->setFocusPolicy(Qt::NoFocus);
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_edit);
    l->addWidget(m_button);
    setFocusProxy(m_edit);
    // Gives the button the edit's preferred height so the two sit flush in the zero-spacing row.
    m_button->setFixedHeight(m_edit->sizeHint().height());
    connect(m_button, &QToolButton::clicked, this, [this] { buttonClick(); });
    connect(m_edit, &QLineEdit::textChanged, this, &TOBK_LookupEdit::textChanged);
}

QString TOBK_LookupEdit::text() const { return m_edit->text(); }

void TOBK_LookupEdit::setText(const QString& text) { m_edit->setText(text); }

bool TOBK_LookupEdit::buttonClick()
{
    if (BeforeButtonClick) BeforeButtonClick(*this);
    // With no query, or one already destroyed so the QPointer reads null, LookupCall is skipped
    // and chosen is false; AfterButtonClick still runs.
    const bool chosen = Query && LookupCall(*Query, this);
    if (AfterButtonClick) AfterButtonClick(*this, chosen);
    return chosen;
}

} // namespace kv
