#pragma once
// What a subsystem folder adds to the program: its window factories, the Zeige_Fenster
// kinds it serves, its services for other subsystems and its kordavent-batch subcommands.
// Each folder exports one call `void Register(Subsystem&)` and names it in its
// CMakeLists.txt with kv_subsystem(); the program, kordavent-batch and the window tests
// run every such call once through RegisterSubsystems().
#include "data/batch/BatchCommand.h"
#include "data/services/ServiceRegistry.h"
#include "shell/modules/ModuleTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kv {

class TMdiChildForm;

// One Zeige_Fenster kind: the module window that shows it and how it is positioned.
struct ShowKind {
    int module = 0;          // the module number opened (its right decides)
    QString className;       // the window class registered with AddWindow
    bool allowSecond = false; // a further window even when one is open
    // Positions the opened window on the key; unset: TMdiChildForm::ShowRecord(kind, lines).
    std::function<void(TMdiChildForm& window, int kind, const QString& key)> show;
};

class Subsystem {
public:
    void AddWindow(const QString& className, ModuleFactory factory);
    // Kind `kind` (or every kind from..to) opens `how`.
    void AddShowKind(int kind, ShowKind how);
    void AddShowKinds(int from, int to, const ShowKind& how);
    template <class I>
    void AddService(std::shared_ptr<I> service) { services::Provide<I>(std::move(service)); }
    void AddBatchCommand(batch::Command command);
};

// The kind's registration, or nullptr.
const ShowKind* ShowKindOf(int kind);
void RemoveShowKind(int kind);

// Runs the registration call of every subsystem the build knows (a generated list); the
// second call does nothing.
void RegisterSubsystems();

} // namespace kv
