// Opening the Settings dialog with every command of the program registered.
//
// Targets, as ratios within one run:
// - Settings/openFirst (the dialog built and shown, as the first Ctrl+, of a
//   session does) takes at most 2x Settings/plainTable (a plain QDialog whose
//   table shows the same rows as text, built and shown).
// - Settings/reopen (the kept dialog hidden and shown again, every later
//   open) takes at most 1x Settings/plainTable: nothing on it changed.
#include "core/CommandCatalogue.h"
#include "core/Commands.h"
#include "panels/SettingsWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QTableWidget>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The command catalogue made into actions once, as the main window does.
int registeredCommands() {
    static QObject owner;
    static const int count = [] {
        int made = 0;
        for (const CommandEntry& entry : commandCatalogue()) {
            auto* action =
                new QAction(QString::fromUtf8(entry.text ? entry.text : entry.id), &owner);
            QList<QKeySequence> keys;
            for (const char* shortcut : entry.shortcuts) {
                if (shortcut)
                    keys.append(QKeySequence::fromString(QString::fromUtf8(shortcut),
                                                         QKeySequence::PortableText));
            }
            action->setShortcuts(keys);
            Commands::instance()->registerAction(action, entry.id, entry.category);
            ++made;
        }
        return made;
    }();
    return count;
}

void shown(QDialog& dialog) {
    dialog.show();
    QCoreApplication::processEvents();
}

void plainTable(benchmark::State& state) {
    const int rows = registeredCommands();
    const QList<QAction*> actions = Commands::instance()->allActions();
    for (auto _ : state) {
        QDialog dialog;
        dialog.resize(800, 520);
        auto* table = new QTableWidget(rows, 2, &dialog);
        for (int row = 0; row < rows && row < actions.size(); ++row) {
            table->setItem(row, 0, new QTableWidgetItem(actions[row]->text()));
            table->setItem(row, 1, new QTableWidgetItem(actions[row]->shortcut().toString()));
        }
        (new QVBoxLayout(&dialog))->addWidget(table);
        shown(dialog);
    }
    state.counters["rows"] = rows;
}

void openFirst(benchmark::State& state) {
    registeredCommands();
    for (auto _ : state) {
        SettingsWindow dialog(nullptr);
        shown(dialog);
    }
}

void reopen(benchmark::State& state) {
    registeredCommands();
    SettingsWindow dialog(nullptr);
    shown(dialog);
    for (auto _ : state) {
        dialog.hide();
        shown(dialog);
    }
}

} // namespace

BENCHMARK(plainTable)->Name("Settings/plainTable")->Unit(benchmark::kMillisecond);
BENCHMARK(openFirst)->Name("Settings/openFirst")->Unit(benchmark::kMillisecond);
BENCHMARK(reopen)->Name("Settings/reopen")->Unit(benchmark::kMillisecond);
