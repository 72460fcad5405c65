/*
 * Keeps the batch commands in one name-keyed map that lives for the whole run, and reads "--name
 * value" options from a command's option list. Option names match exactly, case included, at their
 * first occurrence. Every problem is reported by throwing BadInput, so a command that checks its
 * options first fails before it changes anything.
 */
#include "data/batch/BatchCommand.h"

#include <QMap>

#include <algorithm>

namespace kv::batch {

namespace {
QMap<QString, Command>& registry()
{
    // A function-local static is built on first use, so any registration call can add commands
    // without depending on static initialisation order.
    static QMap<QString, Command> commands;
    return commands;
}

int indexOfOption(const QStringList& options, const QString& name)
{
    return int(options.indexOf(name));
}
} // namespace

void AddCommand(Command command)
{
    registry().insert(command.name, std::move(command));
}

void RemoveCommand(const QString& name)
{
    registry().remove(name);
}

const Command* FindCommand(const QString& name)
{
    auto it = registry().constFind(name);
    // The pointer stays valid only until the map is next changed by AddCommand or RemoveCommand.
    return it == registry().constEnd() ? nullptr : &*it;
}

QList<Command> Commands()
{
    return registry().values(); // QMap keeps them sorted by name
}

bool HasOption(const QStringList& options, const QString& name)
{
    return indexOfOption(options, name) >= 0;
}

QString TextOption(const QStringList& options, const QString& name, const QString& fallback)
{
    const int i = indexOfOption(options, name);
    if (i < 0)
        return fallback;
    // A following item that starts with "--" counts as the next option, not as a value: "--jahr
    // --anwart KZ" throws for "--jahr".
    if (i + 1 >= options.size() || options[i + 1].startsWith(QStringLiteral("--")))
        throw BadInput(QStringLiteral("Option %1 ohne Wert.").arg(name));
    return options[i + 1];
}

QString RequiredOption(const QStringList& options, const QString& name)
{
    if (!HasOption(options, name))
        throw BadInput(QStringLiteral("Option %1 fehlt.").arg(name));
    return TextOption(options, name);
}

int IntOption(const QStringList& options, const QString& name)
{
    const QString text = RequiredOption(options, name);
    bool ok = false;
    // Surrounding spaces are allowed: " 12 " gives 12, while "12x" throws.
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw BadInput(QStringLiteral("'%1' ist keine ganze Zahl (Option %2).").arg(text, name));
    return value;
}

void RefuseUnknownOptions(const QStringList& options, const QStringList& known)
{
    for (int i = 0; i < options.size(); ++i) {
        const QString& o = options[i];
        if (known.contains(o)) {
            // The item after a known option is taken as its value and is not checked itself.
            ++i; // its value
            continue;
        }
        throw BadInput(QStringLiteral("Unbekannte Option: %1").arg(o));
    }
}

} // namespace kv::batch
