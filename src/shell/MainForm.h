#pragma once
// The MDI main window.
#include <QMainWindow>
#include <functional>

class QMdiArea;
class QLabel;

namespace kv {

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);

    // Runs once after the login, then clears itself (the application object hides its splash).
    std::function<void()> OnLoginDone;
    // The "Programminfo" command.
    std::function<void()> OnShowInfo;

    QMdiArea* mdiArea() const { return m_mdi; }
    void loginDone();

private:
    void showDatabase();

    QMdiArea* m_mdi = nullptr;
    QLabel* m_database = nullptr;
};

} // namespace kv
