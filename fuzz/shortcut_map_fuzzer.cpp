// An imported shortcut map, as JSON and as CSV, read and applied to a few
// registered commands the way the settings window imports it; the built-in
// keys come back after each input.
#include "FuzzEnvironment.h"

#include "core/Commands.h"
#include "panels/ShortcutMapFiles.h"

#include <QAction>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Runs one input through both map formats against the same four commands, undoing each import
// before the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    // Built on the first input and kept for the whole run: registerAction is given raw pointers,
    // so this vector must go on owning the actions while later inputs are applied.
    static std::vector<std::unique_ptr<QAction>> actions = [] {
        std::vector<std::unique_ptr<QAction>> made;
        const struct {
            const char* id;
            int category;
            const char* keys;
        } commands[] = {{"t_play", PlaybackCategory, "Space"},
                        {"t_redo", EditingCategory, "Ctrl+Y; Ctrl+Shift+Z"},
                        {"t_bracket", DrawingCategory, "Shift+["},
                        {"delete", EditingCategory, "Del; Backspace"}};
        for (const auto& command : commands) {
            auto action = std::make_unique<QAction>(QString::fromLatin1(command.id));
            // listFromString splits at the semicolons, so t_redo gets two shortcuts.
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(command.keys)));
            Commands::instance()->registerAction(action.get(), command.id, command.category);
            made.push_back(std::move(action));
        }
        // Captured once the four commands have their keys and before an import can change them,
        // since restoreDefaults goes back to this state.
        ShortcutStore::setDefaultShortcuts(ShortcutStore::captureShortcuts());
        return made;
    }();
    static QTemporaryDir folder;
    const QByteArray bytes = fuzzInput(data, size);
    for (const char* name : {"map.json", "map.csv"}) {
        const QString path = folder.filePath(QString::fromLatin1(name));
        writeFuzzFile(path, bytes);
        // A fresh map for each name keeps entries read as JSON out of the CSV pass.
        ShortcutStore::ShortcutMap map;
        // An empty string means the file was read without error; the map of a refused file is not
        // applied.
        if (ShortcutStore::readShortcutMapFile(path, map).isEmpty())
            ShortcutStore::importShortcuts(map);
        ShortcutStore::restoreDefaults();
    }
    return 0;
}
