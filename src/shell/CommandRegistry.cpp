#include "shell/CommandRegistry.h"

#include <QHash>

#include "shell/MainWindow.h"

namespace shell {

namespace {

QHash<QString, Command>& registry() {
    static QHash<QString, Command> r;
    return r;
}

}  // namespace

void SetCommand(const QString& name, Command procedure) {
    if (procedure)
        registry().insert(name, std::move(procedure));
    else
        registry().remove(name);
    if (MainWindow* m = Main()) m->CommandsChanged();
}

void SetCommand(const QString& name, std::function<void()> procedure) {
    if (!procedure) {
        ClearCommand(name);
        return;
    }
    SetCommand(name, Command([p = std::move(procedure)](int) { p(); }));
}

void ClearCommand(const QString& name) { SetCommand(name, Command()); }

bool HasCommand(const QString& name) { return registry().contains(name); }

bool RunCommand(const QString& name, int arg) {
    const auto it = registry().constFind(name);
    if (it == registry().constEnd()) return false;
    // A copy: the procedure may install or remove commands while it runs.
    const Command procedure = it.value();
    procedure(arg);
    return true;
}

}  // namespace shell
