/*
 * Provides the common base of business windows. Each window deletes itself on close and receives
 * its parts through SetupConventions: tool and ground panel, main query, search edits, buttons and
 * transaction. From these it gets shared behaviour: the tool panel moves into the main window,
 * search edits are highlighted, zoom is kept per window class, and deep links and Zeige_Fenster
 * position the main query. Closing is checked against the window's transaction. A single static
 * IChildHost, set through SetHost, supplies the main-window services; without one, windows keep
 * their tool panel and skip scaling and settings.
 */
#include "shell/window/MdiChildForm.h"

#include "core/IniFile.h"
#include "base/Error.h"
#include "core/helpers/Alerts.h"
#include "platform/dataset/Connection.h"
#include "shell/window/ChildGeometry.h"
#include "core/Log.h"
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include "platform/dbwidgets/BgrColor.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QWindowStateChangeEvent>
#include <QToolBar>
#include <QVBoxLayout>

namespace kv {

namespace {
// Shared by every window, and every use tests it for null first.
IChildHost* g_host = nullptr;
constexpr const char* kZoomKey = "FormZoomScaleFactor";
}

void TMdiChildForm::SetHost(IChildHost* host) { g_host = host; }
IChildHost* TMdiChildForm::Host() { return g_host; }

TMdiChildForm::TMdiChildForm(QWidget* parent)
    : QWidget(parent) {
    // Closing deletes the window, so pointers held elsewhere need guarding, as m_toolPanelGuard
    // does for the tool panel.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint);
}

TMdiChildForm::~TMdiChildForm() {
    // Take the tool panel back from the main window so it goes with this window (unless the
    // main window's tool panel went first and took it along).
    if (m_toolPanelGuard && m_toolPanelGuard->parentWidget() != this) {
        m_toolPanelGuard->hide();
        delete m_toolPanelGuard.data();
    }
    m_picture = QPixmap();
    // The host hears of the destruction only after the tool panel has been dealt with.
    if (g_host)
        g_host->ChildDestroyed(this);
}

TOBK_Transaction& TMdiChildForm::WindowTransaction(TOBK_Connection& connection) {
    // Created lazily on the first request and kept for the window's life; later calls return that
    // first transaction.
    if (!m_windowTransaction) {
        fb::TransactionOptions o;
        o.isolation = fb::Isolation::ReadCommitted;
        o.autoCommit = true;
        // Read-committed with auto-commit, so each statement is committed on its own and committed
        // changes of others become visible on re-reading.
        o.wait = false; // a row another user holds is reported at once, as on the default transaction
        m_windowTransaction = std::make_unique<TOBK_Transaction>(connection, o);
    }
    return *m_windowTransaction;
}

void TMdiChildForm::SetupConventions(WindowParts parts) {
    // Initialized is cleared here; the subclass sets it again once it is fully built, as
    // TStammdaten does.
    Initialized = false;
    m_imageIndex = 0;
    m_parts = std::move(parts);
    // The QPointer tells the destructor whether the reparented tool panel still exists.
    m_toolPanelGuard = m_parts.toolPanel;
    // Scaling stays off for the window's life if the host had it off when the window was set up.
    m_noScaling = g_host && !g_host->ScalingOn();

    if (auto* ground = GroundPanel()) {
        if (auto* frame = qobject_cast<QFrame*>(ground)) {
            frame->setFrameShape(QFrame::Box);
            frame->setLineWidth(1);
        }
    }

    if (QWidget* tool = m_parts.toolPanel) {
        tool->hide();
        // The panel becomes a fixed 27 px strip, and each direct child is capped at 24 px, or at
        // its own smaller maximum.
        tool->setFixedHeight(27);
        for (auto* w : tool->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            w->setFixedHeight(qMin(24, w->maximumHeight()));
        if (auto* bar = qobject_cast<QToolBar*>(tool)) {
            bar->setMovable(false);
            bar->setFloatable(false);
        }
        // With a host panel, the tool panel leaves this window's widget tree and is left hidden;
        // showing it is up to the host.
        if (g_host && g_host->ToolPanelHost()) {
            QWidget* target = g_host->ToolPanelHost();
            tool->setParent(target);
            if (target->layout())
                target->layout()->addWidget(tool);
        } else {
            tool->show(); // no main window tool panel to move into: it stays in the window
        }
    }
    PrepSuche();
    LoadZoom();
    // The box index maps to percent as 50 + index × 10: index 0 is 50 %, 5 is 100 % and 15 is 200
    // %. An index that only echoes the current zoom is ignored, which ends the loop when
    // SetZoomFactor sets the index itself.
    if (FormZoomBox)
        connect(FormZoomBox, &QComboBox::currentIndexChanged, this, [this](int index) {
            if (index >= 0 && 50 + index * 10 != m_zoom)
                SetZoomFactor(50 + index * 10);
        });
}

bool TMdiChildForm::focusable(QWidget* w) const {
    if (!w || !w->isEnabled())
        return false;
    QWidget* parent = w->parentWidget();
    // Only the widget and its direct parent are checked, not ancestors further up.
    if (parent && !parent->isEnabled())
        return false;
    // Visible in the sense of "not hidden by the window itself", so a window still opening counts.
    return !w->isHidden() && !(parent && parent->isHidden());
}

void TMdiChildForm::druck() {
    if (m_parts.printButton)
        m_parts.printButton->click();
}

void TMdiChildForm::Suche() {
    QLineEdit* e1 = m_parts.searchEdits.value(0);
    QLineEdit* e2 = m_parts.searchEdits.value(1);
    // With two search edits, the search key alternates: from the first edit it moves to the
    // second, and from anywhere else it goes to the first. The button is clicked only when there
    // are no edits. An edit that cannot take focus still ends the call.
    if (e1 && e1 == e1->window()->focusWidget() && e2) {
        if (focusable(e2))
            e2->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (e1) {
        if (focusable(e1))
            e1->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    if (m_parts.searchButton)
        m_parts.searchButton->click();
}

void TMdiChildForm::PrepSuche() {
    for (QLineEdit* e : std::as_const(m_parts.searchEdits)) {
        if (!e)
            continue;
        // Removing the filter before installing it keeps it installed only once when PrepSuche
        // runs again on the same edits.
        e->removeEventFilter(this);
        e->installEventFilter(this);
    }
}

bool TMdiChildForm::eventFilter(QObject* watched, QEvent* event) {
    // This branch handles state changes of the parent sub window when this form is installed as
    // that widget's filter.
    if (watched == parentWidget() && event->type() == QEvent::WindowStateChange) {
        // Minimising hides the window; it stays in the window list.
        auto* sub = parentWidget();
        if (sub->windowState() & Qt::WindowMinimized)
            QTimer::singleShot(0, sub, [sub] {
                if (sub->windowState() & Qt::WindowMinimized)
                    sub->hide();
            });
        // A window restored from its first, maximised state comes back where it was created,
        // above the top edge; bring it into sight. Qt sets the old geometry after this event.
        constexpr Qt::WindowStates kMinMax = Qt::WindowMinimized | Qt::WindowMaximized;
        // Restored means the old state was minimised or maximised and the new state is neither.
        const bool restored = (static_cast<QWindowStateChangeEvent*>(event)->oldState() & kMinMax) && !(sub->windowState() & kMinMax);
        if (auto* mdiSub = qobject_cast<QMdiSubWindow*>(sub); mdiSub && restored)
            QTimer::singleShot(0, mdiSub, [mdiSub] { PlaceRestoredChild(mdiSub); });
    }
    if (auto* e = qobject_cast<QLineEdit*>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            QPalette p = e->palette();
            // The focused search edit takes the host's searching colour, or a fixed fallback
            // without a host; when focus leaves, it gets the window's palette back.
            p.setColor(QPalette::Base, g_host ? g_host->SearchingColor() : QColor(255, 255, 192));
            e->setPalette(p);
        } else if (event->type() == QEvent::FocusOut) {
            e->setPalette(palette());
        }
    }
    // Returning the base result lets every event still reach the watched widget.
    return QWidget::eventFilter(watched, event);
}

void TMdiChildForm::CloseForm() {
    // CanClose may refuse the close, but the host's toolbars are rebound 500 ms later either way.
    // The timer has no context object, so it also fires after the window is gone.
    close();
    QTimer::singleShot(500, [] {
        if (g_host)
            g_host->RebindToolbars();
    });
}

bool TMdiChildForm::CanClose() {
    // A window without a transaction always closes. Otherwise closeQuery decides. A DatasetAbort
    // means the user was told already, another Error is shown here, and both keep the window open.
    if (!m_parts.transaction)
        return true;
    try {
        return m_parts.transaction->closeQuery();
    } catch (const DatasetAbort&) {
        return false; // the refusal was shown already
    } catch (const Error& e) {
        AlertForm(this)->Error(e.message());
        return false;
    }
}

void TMdiChildForm::closeEvent(QCloseEvent* event) {
    if (!CanClose()) {
        // Ignoring the event keeps the window open and, despite WA_DeleteOnClose, undeleted.
        event->ignore();
        return;
    }
    WriteLog(this, QStringLiteral("Closing module."));
    QWidget::closeEvent(event);
}

void TMdiChildForm::keyPressEvent(QKeyEvent* event) {
    // Return and Enter that reach the form itself are consumed, so they go no further.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape cancels a pending edit or insert on the focused data source's dataset; in any
        // other state the key passes on to the base handler.
        if (auto* src = TOBK_DataSource::focused()) {
            Dataset* d = src->dataset();
            if (d && (d->state() == DatasetState::Edit || d->state() == DatasetState::Insert)) {
                d->cancel();
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}

void TMdiChildForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The same deferred hide as in eventFilter, applied to the form's own state: inside an MDI
    // area the sub window is hidden, otherwise the form itself.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized)) {
        // A minimised business window is hidden; it stays in the window list.
        QTimer::singleShot(0, this, [this] {
            if (windowState() & Qt::WindowMinimized) {
                if (auto* sub = parentWidget(); sub && sub->inherits("QMdiSubWindow"))
                    sub->hide();
                else
                    hide();
            }
        });
    }
}

void TMdiChildForm::SetZoomFactor(int factor) {
    // The factor is clamped to 50..200, so 250 becomes 200 at box index 15. It is saved under the
    // window's class name only when the window has a zoom box, scaling is on and there are user
    // settings.
    m_zoom = qBound(50, factor, 200);
    if (FormZoomBox)
        FormZoomBox->setCurrentIndex((m_zoom - 50) / 10);
    if (FormZoomBox && !m_noScaling && g_host && g_host->UserSettings())
        g_host->UserSettings()->writeInteger(FormClassName(this), QString::fromLatin1(kZoomKey), m_zoom);
    ApplyZoom();
}

void TMdiChildForm::ApplyZoom() {
    if (m_noScaling || !g_host || !g_host->ScalingOn())
        return;
    QVariant base = property("kvBasePointSize");
    // The first call stores the font's point size as a base property, so every zoom scales from
    // that base and not from the last result. For example, a 9 pt base at 120 gives 10.8 pt, and
    // back at 100 it returns to 9 pt.
    if (!base.isValid()) {
        if (font().pointSizeF() <= 0)
            return; // a pixel-sized font is left alone
        base = font().pointSizeF();
        setProperty("kvBasePointSize", base);
    }
    const qreal size = base.toReal() * m_zoom / 100.0;
    if (qFuzzyCompare(font().pointSizeF(), size))
        return;
    QFont f = font();
    f.setPointSizeF(size);
    setFont(f);
}

void TMdiChildForm::LoadZoom() {
    if (!FormZoomBox || m_noScaling || !g_host || !g_host->UserSettings())
        return;
    // Reads the saved factor for this class, defaulting to the current one. LoadZoom runs before
    // SetupConventions connects the box, so setting the index here calls no SetZoomFactor.
    const int f = g_host->UserSettings()->readInteger(FormClassName(this), QString::fromLatin1(kZoomKey), m_zoom);
    m_zoom = qBound(50, f, 200);
    FormZoomBox->setCurrentIndex((m_zoom - 50) / 10);
}

QString TMdiChildForm::keyColumn(Dataset& q) const {
    // Returns the first key field, otherwise the first field, and an empty string when the query
    // has neither.
    const QStringList keys = q.keyFields();
    if (!keys.isEmpty())
        return keys.first();
    return q.fieldCount() > 0 ? q.field(0).fieldName() : QString();
}

namespace {
// Stored criteria replace those in force; the query is reopened with them.
void applyCriteria(Dataset& q, const QStringList& crit) {
    // An open edit is cancelled first, which discards its unposted changes.
    if (q.isEditing())
        q.cancel();
    q.clearCriteria();
    // Links come from outside: only columns of the query count, values are bound by the search.
    q.restoreCriteria(crit, [&q](const QString& component) { return q.findField(component) ? component : QString(); });
    try {
        q.applySearch();
    } catch (const kv::Error&) {
        // A refused criterion does not stay in force (nor the search state): the list shows all
        // again, then the refusal goes on to the caller.
        q.cancelSearch();
        q.clearCriteria();
        q.applySearch();
        throw;
    }
}
} // namespace

// Builds the tail of a deep link: "/KEY=value" from the current row and "/?filter=" with the
// stored criteria joined by "||". For example, key NR on row 42 gives "/NR=42". A missing or
// inactive query gives an empty string.
QString TMdiChildForm::LinkArguments(bool withKey, bool withFilter) {
    Dataset* q = MainQuery();
    if (!q || !q->isActive())
        return {};
    QString out;
    const QString key = keyColumn(*q);
    if (withKey && !key.isEmpty())
        out += QLatin1Char('/') + key + QLatin1Char('=') + q->value(key).toString();
    if (withFilter) {
        const QStringList crit = q->storeCriteria(FormClassName(this), [](const QString& f) { return f; });
        const QString text = crit.join(QStringLiteral("||"));
        if (!text.isEmpty())
            out += QStringLiteral("/?filter=") + text;
    }
    return out;
}

void TMdiChildForm::OpenFromLink(const QStringList& lines) {
    Dataset* q = MainQuery();
    if (!q)
        return;
    QString keyName, keyValue, filter;
    // Lines take the form name=value; lines without "=" or starting with it are skipped. Besides
    // ?filter, only the first pair counts as the key.
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (name.compare(QStringLiteral("?filter"), Qt::CaseInsensitive) == 0)
            filter = value;
        else if (keyName.isEmpty()) {
            keyName = name;
            keyValue = value;
        }
    }
    // Criteria replace the search and reopen the query; without criteria the query is just opened.
    // A key that is not found falls back to the first row, and an unknown key column leaves the
    // position alone.
    const QStringList crit = filter.split(QStringLiteral("||"), Qt::SkipEmptyParts);
    if (!crit.isEmpty()) {
        applyCriteria(*q, crit);
    } else if (!q->isActive()) {
        q->open();
    }
    if (!keyName.isEmpty() && q->findField(keyName)) {
        if (!q->locate({keyName}, {keyValue}, true))
            q->first();
    }
}

bool TMdiChildForm::ShowRecord(int /*kind*/, const QStringList& lines) {
    Dataset* q = MainQuery();
    if (!q)
        return false;
    QStringList crit;
    // Lines starting with "CTL." are search criteria and take precedence, and the result is
    // whether any row matches. Otherwise the first line is a key value in keyColumn, and an empty
    // or missing first line just opens the query and succeeds.
    for (const QString& l : lines)
        if (l.startsWith(QStringLiteral("CTL.")))
            crit << l;
    if (!crit.isEmpty()) {
        applyCriteria(*q, crit);
        return !q->isEmpty();
    }
    if (!q->isActive())
        q->open();
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return true;
    const QString key = keyColumn(*q);
    return !key.isEmpty() && q->locate({key}, {lines.first().trimmed()}, true);
}

QString TMdiChildForm::HelpPage() const {
    // A window's own help context wins; otherwise the host's documentation address is used, and
    // the result is empty without a host.
    if (!m_parts.helpContext.isEmpty())
        return m_parts.helpContext;
    return g_host ? g_host->DocumentationAddress() : QString();
}

QString FormClassName(const QObject* form) {
    // Namespaces are stripped, so "kv::TStammdaten" gives "TStammdaten"; the result serves as the
    // settings section and the criteria name.
    const QString name = QString::fromLatin1(form->metaObject()->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

QString BillingBannerText(const QDateTime& now) {
    return QStringLiteral("[%1] Fakturierung aktiv: Bitte Bearbeitung temporär pausieren, um Zugriffskonflikte zu vermeiden. Danke.")
        .arg(now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")));
}

QWidget* CreateBillingBanner(QWidget* parent, const QDateTime& now) {
    // The banner goes to the top of the parent: first in a box layout, otherwise over the top edge
    // at the parent's width. Its label is bold and 4 points larger than the parent's font,
    // counting from 9 pt when that font is pixel-sized. The caller decides when to remove it.
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("BillingBanner"));
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, fromBgr(14723676));
    panel->setPalette(p);
    auto* label = new QLabel(BillingBannerText(now), panel);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont f = parent ? parent->font() : label->font();
    f.setBold(true);
    f.setPointSizeF((f.pointSizeF() > 0 ? f.pointSizeF() : 9) + 4);
    label->setFont(f);
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(lp);
    auto* lay = new QVBoxLayout(panel);
    lay->addWidget(label);
    if (parent) {
        if (auto* box = qobject_cast<QBoxLayout*>(parent->layout()))
            box->insertWidget(0, panel);
        else
            panel->setGeometry(0, 0, parent->width(), panel->sizeHint().height());
    }
    panel->show();
    return panel;
}

} // namespace kv
