#pragma once
// The navigation, update and search bars. Each binds to one data source, or follows the
// data source that has the focus (the main window's bars).
#include "platform/dataset/DataSource.h"
#include "platform/dataset/Dataset.h"
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QHBoxLayout;

namespace kv {

class Dataset;
class TOBK_DataSource;

class TOBK_DataBar : public QWidget {
    Q_OBJECT
public:
    explicit TOBK_DataBar(QWidget* parent = nullptr);

    void setDataSource(TOBK_DataSource* source);
    TOBK_DataSource* dataSource() const { return m_source; }
    // Binds to whichever data source has the focus from now on.
    void followFocus(bool on);
    Dataset* dataset() const;
    QToolButton* button(const QString& name) const;

protected:
    QToolButton* addButton(const QString& name, const QString& text, const QString& tip, std::function<void()> action);
    virtual void updateButtons() = 0;
    // The rows were read anew, or one was added or removed.
    virtual void rowsChanged() {}
    void run(const std::function<void(Dataset&)>& step);
    QHBoxLayout* m_layout;

private:
    void rebind();
    QPointer<TOBK_DataSource> m_source;
    QPointer<Dataset> m_dataset;
    QList<QMetaObject::Connection> m_conns;
    QMetaObject::Connection m_focusConn;
};

// First, page back, prior, next, page forward, last.
class TOBK_NavigationBar : public TOBK_DataBar {
    Q_OBJECT
public:
    explicit TOBK_NavigationBar(QWidget* parent = nullptr);

protected:
    void updateButtons() override;
};

// Edit/post, insert, delete, cancel, refresh.
class TOBK_UpdateBar : public TOBK_DataBar {
    Q_OBJECT
public:
    explicit TOBK_UpdateBar(QWidget* parent = nullptr);

protected:
    void updateButtons() override;
};

// Search mode, apply, cancel, clear, sort, count, quick search.
class TOBK_SearchBar : public TOBK_DataBar {
    Q_OBJECT
public:
    explicit TOBK_SearchBar(QWidget* parent = nullptr);
    QLineEdit* quickSearch() const { return m_quick; }
    QLabel* countLabel() const { return m_count; }
    // Column of the quick search (the first text column when empty).
    QString QuickSearchField;

protected:
    void updateButtons() override;
    void rowsChanged() override;

private:
    void showCount();
    void sortMenu();
    QLineEdit* m_quick;
    QLabel* m_count;
};

} // namespace kv
