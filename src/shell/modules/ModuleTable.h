#pragma once
// The module dispatch table as data (one line per number or range) and the registry of
// window factories by class name. Business folders register their windows at start-up.
#include <QString>
#include <QVariantMap>

#include <functional>

class QWidget;

namespace kv {

class ISplash;
class IModuleHost;
class TMdiChildForm;

enum class ModuleAction {
    Window,       // a module window of `className`
    LogInAnew,    // 1
    Disconnect,   // 2
    ShowInfo,     // 3
    Removed,      // 21
    NewsWizard,   // 4001, modeless
    PriceUpdate,  // 5010
};

struct ModuleLine {
    int from;
    int to;
    const char* className;
    ModuleAction action;
};

// The line serving `number` for OpenModule, or nullptr (the number does nothing).
const ModuleLine* ModuleLineOf(int number);
const ModuleLine* ModuleLines(int* count);

// Creating a window and running its opening steps; `progress` shows the parts as they open.
struct ModuleOpenContext {
    QWidget* owner = nullptr;
    int module = 0;
    QString caption;
    IModuleHost* host = nullptr;
    ISplash* progress = nullptr;
    QVariantMap args; // e.g. the news wizard's customer and contact numbers
};
using ModuleFactory = std::function<TMdiChildForm*(const ModuleOpenContext&)>;

void RegisterModuleFactory(const QString& className, ModuleFactory factory);
void UnregisterModuleFactory(const QString& className);
ModuleFactory ModuleFactoryOf(const QString& className);

} // namespace kv
