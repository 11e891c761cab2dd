/*
 * Drives a real main window and checks what comes out: commands are fetched by id from the shared
 * Commands registry and triggered, or key and mouse events are sent, and the results are read from
 * the Director singleton, the top bar and the actions' own states. The fixture tests start from a
 * shown window with the move tool current, while the ShortcutStore tests build a window themselves
 * so that they control what exists before it. Director and the application object outlive a
 * window, so a test that changes them beyond what the fixture resets puts the old value back
 * before it ends. The icon, style and title tests need no window and compare pixels or strings
 * directly.
 */
#include "app/MainWindow.h"
#include "MainWindowFixture.h"
#include "app/DimmedIconStyle.h"
#include "app/PaintedIcons.h"
#include "canvas/Viewer.h"
#include "core/CommandCatalogue.h"
#include "core/Commands.h"
#include "core/Director.h"
#include "core/ToolIds.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "panels/Controls.h"
#include "panels/Properties.h"
#include "panels/ShortcutStore.h"
#include "panels/StatusBar.h"
#include "panels/TopBar.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"
#include "timeline/FrameViewer.h"
#include "timeline/Timeline.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Callers that use the result straight away rely on the id being registered. A loop over ids that
// may be absent has to test for null first, as checkedToolCount does.
QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

int checkedToolCount() {
    int count = 0;
    // An id without an action adds 0. The tool tests expect a total of 1, which proves both that
    // the new tool is checked and that the previous one lost its check.
    for (const char* id : toolActionIds)
        count += action(id) && action(id)->isChecked() ? 1 : 0;
    return count;
}

// Reads the current layer afresh on each call, so it can be compared before and after a command.
// Most tests compare it with an earlier count rather than with a fixed number.
int keyCount() {
    const Director* hub = Director::instance();
    return int(hub->layers.at(std::size_t(hub->currentLayer)).frames.size());
}

// ---- The action catalogue
// ------------------------------------------------------------------------

TEST_F(MainWindowTest, RegistersEveryCommandInCatalogueOrder) {
    const QList<QAction*> registered = Commands::instance()->allActions();
    const std::vector<CommandEntry>& catalogue = commandCatalogue();
    // Stops here on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(registered.size(), qsizetype(catalogue.size()));
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        EXPECT_EQ(registered[qsizetype(i)]->objectName(), QLatin1String(catalogue[i].id));
        // Lookup by id and position must give the same object. Two actions sharing an id would
        // fail here, since a lookup can return only one of them.
        EXPECT_EQ(action(catalogue[i].id), registered[qsizetype(i)]);
    }
    // The first half ends with the segment flags, the second begins with the timeline switch.
    EXPECT_EQ(registered[0]->objectName(), QStringLiteral("play"));
    // Positions 0 to 121 make up the first 122 entries. A command inserted among them shifts this
    // pair of indexes and the settings index below.
    EXPECT_EQ(registered[121]->objectName(), QStringLiteral("toggle_anchor"));
    EXPECT_EQ(registered[122]->objectName(), QStringLiteral("advanced_timeline"));
    // The whole catalogue: 272 commands; later commands come after the settings.
    EXPECT_EQ(registered.size(), 272);
    // With 272 entries the last index is 271, right after settings at 270. Appending another
    // command changes the total and this name but leaves index 270 alone.
    EXPECT_EQ(registered.last()->objectName(), QStringLiteral("import_scene"));
    QAction* settings = registered[270];
    EXPECT_EQ(settings->objectName(), QStringLiteral("settings"));
    // The Preferences keys differ between platforms, so the expectation is Qt's own list and not a
    // fixed string.
    EXPECT_EQ(settings->shortcuts(), QKeySequence::keyBindings(QKeySequence::Preferences));
    // On macOS Qt uses the menu role to move an action into the application menu, so the role
    // matters beyond its label.
    EXPECT_EQ(settings->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(action("about")->menuRole(), QAction::AboutRole);
}

// The expected state of one action; ActionsCarryTheirRows compares each field with the live
// QAction or with the registry.
struct RegistryRow {
    const char* id;
    int category;
    // In portable text and in order: the first entry is the primary shortcut, so {"Ctrl+,",
    // "Home"} and {"Home", "Ctrl+,"} are different rows.
    QStringList shortcuts;
    bool checkable;
    // Whether the action is in the window's own action list. This is separate from having a key:
    // "play" and "move_tool" have shortcuts and are expected outside that list.
    bool added;
    bool repeat;
};

TEST_F(MainWindowTest, ActionsCarryTheirRows) {
    const RegistryRow rows[] = {
        {"play", 0, {"Space"}, false, false, false},
        {"loop", 0, {}, true, false, false},
        {"pick_across_layers", 6, {}, true, false, false},
        {"stopmotion_path_circle", 3, {}, true, true, true},
        {"first_frame", 0, {"Ctrl+,", "Home"}, false, true, true},
        {"snap_left", 1, {"Shift+Left"}, false, true, false},
        {"nudge_big_up", 1, {"Ctrl+Alt+Up"}, false, true, true},
        {"jump_camera", 3, {}, false, true, true},
        {"save", 4, {"Ctrl+S"}, false, true, false},
        {"redo", 1, {"Ctrl+Shift+Z", "Ctrl+Y"}, false, true, false},
        {"delete", 1, {"Del", "Backspace"}, false, true, false},
        {"ripple_delete", 1, {"Shift+Del", "Shift+Backspace"}, false, true, false},
        {"enter_action", 0, {"Return", "Enter"}, false, true, false},
        {"move_tool", 2, {"V"}, true, false, false},
        {"bind_tool", 2, {}, true, false, false},
        {"shape_star", 2, {}, true, false, true},
        {"fx_preview", 3, {"'"}, true, true, false},
        {"show_dot_handles", 3, {"`"}, true, true, false},
        {"dot_handles_tiny", 3, {}, true, false, true},
        {"pan_tool", 2, {"Z"}, true, false, false},
        {"toggle_anchor", 2, {"Alt+A"}, false, true, false},
    };
    for (const RegistryRow& row : rows) {
        QAction* a = action(row.id);
        // The lines below dereference the action, so a missing one has to end the test here,
        // naming its id.
        ASSERT_NE(a, nullptr) << row.id;
        EXPECT_EQ(Commands::instance()->categoryOf(QLatin1String(row.id)), row.category) << row.id;
        QStringList shortcuts;
        // Portable text spells keys the same way on each platform and in each language, which
        // keeps the table valid everywhere.
        for (const QKeySequence& s : a->shortcuts())
            shortcuts.append(s.toString(QKeySequence::PortableText));
        EXPECT_EQ(shortcuts, row.shortcuts) << row.id;
        EXPECT_EQ(a->isCheckable(), row.checkable) << row.id;
        EXPECT_EQ(window->actions().contains(a), row.added) << row.id;
        EXPECT_EQ(a->autoRepeat(), row.repeat) << row.id;
    }
    // The fixture pressed the move tool last, so its action must already carry the check.
    EXPECT_TRUE(action("move_tool")->isChecked());
    EXPECT_FALSE(action("handles_tool")->isVisible());
    EXPECT_FALSE(action("handles_tool")->isEnabled());
    EXPECT_FALSE(action("stopmotion_capture")->isEnabled());
    // This label ends in the single ellipsis character and the next one in three dots. The
    // comparison is exact, so the two spellings can't be swapped.
    EXPECT_EQ(action("export_animation")->text(), QString::fromUtf8("Export Animation\u2026"));
    EXPECT_EQ(action("save_as")->text(), QStringLiteral("Save As..."));
}

TEST_F(MainWindowTest, TooltipsShowTheCurrentShortcuts) {
    // A tooltip is the text followed by the shortcuts in brackets, joined by a comma; without a
    // shortcut, as for bind_tool, no brackets are added. Brackets that are part of the text stay:
    // "(hold for variants)" and "(Enter / NumPad Enter)" are kept, in line with KeyHints, where
    // neither counts as a shortcut hint.
    const std::pair<const char*, const char*> tooltips[] = {
        {"redo", "Redo (Ctrl+Shift+Z, Ctrl+Y)"},
        {"short_play", "Play last 10 frames (Shift+Space)"},
        {"stopmotion_delete_last_capture",
         "Delete the most recent capture and park the camera after the new last frame by Expose "
         "as"},
        {"stopmotion_capture",
         "Capture the current live view / camera frame (Enter / NumPad Enter)"},
        {"show_dot_handles", "Show Dot Handles (click-and-hold for size options) (`)"},
        {"shape_tool", "Shape tool (hold for variants) (U)"},
        {"bind_tool", "Edit the bones of an image or clip"},
        {"move_tool", "Move Tool (V)"},
    };
    for (const auto& [id, tooltip] : tooltips)
        EXPECT_EQ(action(id)->toolTip(), QString::fromUtf8(tooltip)) << id;
}

TEST(ShortcutStore, OverridesSkipProtectedCommandsAndEscape) {
    const QString path = ShortcutStore::overridesFilePath();
    ASSERT_FALSE(path.isEmpty());
    // The folder may not exist yet, and opening a file for writing doesn't create it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Each entry covers one case: "save" takes its new key, blank text leaves "open" without a
    // key, and Esc is refused so "new" keeps Ctrl+N. The delete commands and "cancel" keep their
    // defaults whatever the file says, "no_such" matches no command, and the number given for
    // "play" leaves it without a key.
    file.write(R"({"version": 1, "shortcuts": {"save": "Ctrl+K", "open": "  ", "new": "Esc",
                 "delete": "X", "ripple_delete": "", "cancel": "F12", "no_such": "F3",
                 "play": 5}})");
    // Closing flushes the text to disk; the window built next has to find the whole file.
    file.close();
    {
        // The window must be built after the file is written, since the overrides are expected on
        // its actions from the start. The inner scope destroys it before the file is removed.
        MainWindow window;
        EXPECT_EQ(action("save")->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
        EXPECT_TRUE(action("open")->shortcuts().isEmpty());
        EXPECT_EQ(action("new")->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        // Both default keys, Del and Backspace, are still there, so the "X" from the file neither
        // replaced them nor joined them.
        EXPECT_EQ(action("delete")->shortcuts().size(), 2);
        EXPECT_EQ(action("ripple_delete")->shortcuts().size(), 2);
        EXPECT_EQ(action("cancel")->shortcut(), QKeySequence(Qt::Key_Escape));
        EXPECT_TRUE(action("play")->shortcuts().isEmpty());
        EXPECT_EQ(action("save")->toolTip(), QStringLiteral("Save (Ctrl+K)"));
        // The factory default stays what the catalogue says.
        EXPECT_EQ(ShortcutStore::defaultShortcuts().value(QStringLiteral("save")),
                  QStringLiteral("Ctrl+S"));
    }
    // Windows built by later tests expect the default keys, so the file must not stay behind.
    QFile::remove(path);
}

TEST(ShortcutStore, TheLivePreviewTooltipFollowsItsCommandsShortcut) {
    MainWindow window;
    auto* panel = window.findChild<Properties*>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->livePreviewButton, nullptr);
    const QString text = QStringLiteral(
        "Move the figure on the stage to test these settings. Does not change keys. Escape turns "
        "it off.");
    EXPECT_EQ(panel->livePreviewButton->toolTip(), text + QStringLiteral(" (Ctrl+P)"));
    QAction* live = action("toggle_live_dynamics");
    const QList<QKeySequence> before = live->shortcuts();
    // The empty second sequence must leave no trace: the tooltip expected below lists one key,
    // with no trailing comma.
    live->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+L")), QKeySequence()});
    // The button isn't the action's own widget text, so it is brought up to date by this call
    // after the shortcuts change.
    window.refreshShortcutTooltips();
    EXPECT_EQ(panel->livePreviewButton->toolTip(), text + QStringLiteral(" (Ctrl+Shift+L)"));
    live->setShortcuts({});
    window.refreshShortcutTooltips();
    // With no shortcut left, the bracketed part goes altogether, including the space before it.
    EXPECT_EQ(panel->livePreviewButton->toolTip(), text);
    // Puts back the list taken above, so the action doesn't keep the empty one.
    live->setShortcuts(before);
}

TEST(ShortcutStore, KeyHints) {
    EXPECT_TRUE(ShortcutStore::looksLikeShortcutHint(QStringLiteral("Ctrl + Shift + Z")));
    EXPECT_TRUE(ShortcutStore::looksLikeShortcutHint(QStringLiteral("7")));
    EXPECT_FALSE(ShortcutStore::looksLikeShortcutHint(QStringLiteral("hold for variants")));
    // The slash is what rules this out, as it isn't among the characters a hint may hold. The
    // tooltip of stopmotion_capture depends on this answer to keep its brackets.
    EXPECT_FALSE(ShortcutStore::looksLikeShortcutHint(QStringLiteral("Enter / NumPad Enter")));
    EXPECT_EQ(ShortcutStore::stripShortcutHint(QStringLiteral("Undo (Ctrl + Z)")),
              QStringLiteral("Undo"));
    // Stripping would leave nothing here, so a text that consists only of a hint is returned
    // unchanged.
    EXPECT_EQ(ShortcutStore::stripShortcutHint(QStringLiteral("(A)")), QStringLiteral("(A)"));
    // The same answers as the key pattern the hints are written in.
    const QRegularExpression pattern(
        QStringLiteral("^((Ctrl|Shift|Alt|Meta)(\\s*\\+\\s*)?)*"
                       "([A-Za-z0-9.+,\\-\\s]|Backspace|Delete|Escape|Space)+$"),
        QRegularExpression::CaseInsensitiveOption);
    // The expected answer is computed from the pattern plus a limit of 48 characters. "A/B" fails
    // on the slash, "" because at least one character is needed, and " " passes because spaces are
    // allowed. The last text matches the pattern, so only its length turns it down.
    for (const char* hint :
         {"Ctrl+Alt+Delete", "Shift + ,", "F12", "Space", "Ctrl +", "-", " ", "", "Ctrl+É", "A/B",
          "Esc (hold)", "Meta+Tab", "1,2,3", "x_y", "Backspace or Delete",
          "Ctrl+Shift+Alt+Meta+Escape and then some "
          "more keys to go past the length"})
        EXPECT_EQ(ShortcutStore::looksLikeShortcutHint(QString::fromUtf8(hint)),
                  QString::fromUtf8(hint).size() <= 48 &&
                      pattern.match(QString::fromUtf8(hint)).hasMatch())
            << hint;
}

// ---- Triggering commands
// ---------------------------------------------------------------------------

QAction* menuEntry(TopBar* bar, const QString& menuTitle, const char* id) {
    // Searches one level below the menu with exactly this title; entries inside submenus aren't
    // found. Callers get nullptr when the title or the id has no match.
    for (QAction* menu : bar->menuBar()->actions()) {
        if (menu->text() != menuTitle || !menu->menu())
            continue;
        for (QAction* entry : menu->menu()->actions()) {
            // Entries are matched by object name, which is the command id, so a changed label
            // doesn't break the lookup.
            if (entry->objectName() == QLatin1String(id))
                return entry;
        }
    }
    return nullptr;
}

TEST_F(MainWindowTest, ShortcutsAndMenusRunTheSameCommands) {
    // The later counts are relative to this one, so the test doesn't depend on how many frames a
    // fresh scene holds.
    const int before = keyCount();
    keyClick(Qt::Key_A);
    EXPECT_EQ(keyCount(), before + 1);
    QAction* addFrame = menuEntry(window->topBar(), QStringLiteral("Scene"), "new_frame");
    // The menu must hold the registered action itself and not a copy; that is why the key and the
    // menu can't drift apart.
    ASSERT_EQ(addFrame, action("new_frame"));
    addFrame->trigger();
    EXPECT_EQ(keyCount(), before + 2);

    // From before + 2, undo gives before + 1, redo before + 2 and the menu's undo before + 1
    // again. The steps build on each other, so none can be moved or dropped alone.
    keyClick(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(keyCount(), before + 1);
    keyClick(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(keyCount(), before + 2);
    menuEntry(window->topBar(), QStringLiteral("Edit"), "undo")->trigger();
    EXPECT_EQ(keyCount(), before + 1);

    // Home is the second shortcut of first_frame, so this also shows that a secondary key works.
    keyClick(Qt::Key_Home);
    EXPECT_EQ(Director::instance()->playback().currentKey, 0);

    // Tools answer their single keys while the tools bar is shown.
    keyClick(Qt::Key_B);
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Draw);
    keyClick(Qt::Key_V);
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Move);
}

TEST_F(MainWindowTest, FileMenuListsTheProjectCommands) {
    QMenu* file = nullptr;
    for (QAction* menu : window->topBar()->menuBar()->actions()) {
        if (menu->text() == QStringLiteral("File"))
            file = menu->menu();
    }
    ASSERT_NE(file, nullptr);
    QStringList entries;
    // Separators become "-", submenus give their title because they are told apart by label, and
    // plain entries give their command id.
    for (QAction* entry : file->actions())
        entries.append(entry->isSeparator() ? QStringLiteral("-")
                       : entry->menu()      ? entry->text()
                                            : entry->objectName());
    // Compares the first ten entries only, so commands further down the menu can change without
    // touching this list.
    EXPECT_EQ(entries.mid(0, 10), (QStringList{"new", "-", "open", "Open Recent", "save", "save_as",
                                               "-", "recover", "open_backups", "-"}));

    // The recent list belongs to Director's project service and not to the window, so it is
    // emptied here to bring up the placeholder. The menu is then filled by hand from the empty
    // list.
    Director::instance()->projectFiles().recentFiles.clear();
    window->topBar()->populateRecentScenesMenu();
    const QList<QAction*> recent = window->topBar()->recentScenesMenu()->actions();
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->text(), QStringLiteral("(No Recent Scenes)"));
    EXPECT_FALSE(recent[0]->isEnabled());
}

// ---- Tool switching
// -------------------------------------------------------------------------------

struct ToolCase {
    // One step of the tool test: the action to trigger, the tool that must then be active and the
    // top bar rows that must show.
    const char* id;
    int toolId;
    // Listed in ascending order, because pageRows returns them that way and the lists are compared
    // element by element.
    QList<int> rows; // the page's rows, gaps and the move rows left out
};

// The visible rows of the bar before the move rows, gaps left out, in order.
QList<int> pageRows(TopBar* bar) {
    // Gaps are recognised by widget pointer, because bar->row() can return a gap for some numbers.
    QSet<QWidget*> gaps;
    for (int number = 1; number <= 25; ++number)
        gaps.insert(bar->gap(number));
    QList<int> rows;
    for (int number = 1; number < 86; ++number) {
        // isHidden() asks whether the row itself was hidden, so the answer doesn't change when a
        // parent widget isn't on screen, as isVisible() would.
        if (!gaps.contains(bar->row(number)) && !bar->row(number)->isHidden())
            rows.append(number);
    }
    return rows;
}

TEST_F(MainWindowTest, EachToolLeavesOneToolCheckedAndShowsItsPage) {
    const ToolCase tools[] = {
        {"edit_tool", ToolId::Edit, {3, 5, 6, 7}},
        {"line_tool", ToolId::Line, {8, 9, 23, 24, 26}},
        {"circle_tool", ToolId::Circle, {8, 9, 23, 24, 26, 66, 67, 68}},
        {"draw_tool", ToolId::Draw, {2, 8, 9, 10, 11, 14, 15, 23, 24, 52, 54, 56, 66, 67, 68}},
        {"fill_tool", ToolId::Fill, {23, 24, 70, 71, 72}},
        {"text_tool", ToolId::Text, {}},
        {"camera_tool", ToolId::Camera, {}},
        {"pan_tool", ToolId::Pan, {}},
        {"ik_tool", ToolId::IK, {17, 18}},
        {"tween_tool", ToolId::Tween, {}},
        {"bucket_tool", ToolId::Bucket, {2, 54, 59, 61, 63, 64, 67, 68}},
        {"eraser_tool", ToolId::Eraser, {8, 9, 10, 11, 44, 46, 47, 52}},
        {"blob_tool", ToolId::Blob, {2, 8, 9, 10, 11, 14, 15, 23, 24, 52, 54}},
        {"sculpt_tool", ToolId::Sculpt, {8, 9, 12, 13, 48}},
        {"shape_tool", ToolId::Shape, {8, 9, 23, 24, 28, 66, 67, 68}},
        {"pencil_tool", ToolId::Pencil, {8, 9, 10, 11, 23, 24, 50, 54, 66, 67, 68}},
        {"pen_tool", ToolId::Pen, {2, 8, 9, 23, 24, 30, 32, 33, 66, 67, 68}},
        {"width_tool", ToolId::Width, {8, 9, 12, 13}},
        {"move_tool", ToolId::Move, {}},
    };
    TopBar* bar = window->topBar();
    for (const ToolCase& tool : tools) {
        // Taken before the trigger so that the difference belongs to this one switch.
        const int relayouts = bar->relayoutCount();
        action(tool.id)->trigger();
        EXPECT_EQ(Director::instance()->tools().activeTool, tool.toolId) << tool.id;
        EXPECT_EQ(checkedToolCount(), 1) << tool.id;
        EXPECT_TRUE(action(tool.id)->isChecked()) << tool.id;
        // The tools run one after another in the same window, so a row left over from the previous
        // page shows up here. An empty list, as for text_tool, means the old page was cleared.
        EXPECT_EQ(pageRows(bar), tool.rows) << tool.id;
        // A switch may show and hide many rows but must lay the bar out exactly once. The depth
        // check below confirms that each batch opened for it was closed again.
        EXPECT_EQ(bar->relayoutCount(), relayouts + 1) << tool.id;
        EXPECT_EQ(bar->batchDepth(), 0);
    }

    // Pressing the current tool's button again keeps it checked.
    action("draw_tool")->trigger();
    // The repeat press. A checkable action that isn't in an exclusive group flips its check on
    // each trigger, so it would end up unchecked if nothing held it.
    action("draw_tool")->trigger();
    EXPECT_TRUE(action("draw_tool")->isChecked());
    EXPECT_EQ(window->statusBarWidget()->infoText(),
              QStringLiteral("Draw Tool: Draw with brushes on the canvas              Ctrl + "
                             "Click - Pick a stroke to replace              Alt + Click - Add "
                             "strokes to a drawing              Ctrl + Alt + Click - Pick a "
                             "color"));
}

TEST_F(MainWindowTest, StopMotionShowsNoToolPage) {
    // Stop Motion opens on saved projects only.
    QTemporaryDir folder;
    // Only the path is set and no file is written; having a path is enough for the mode to open.
    Director::instance()->projectFiles().projectPath =
        folder.filePath(QStringLiteral("shoot.vxproj"));
    window->setWorkspaceMode(1);
    // Were the mode refused, the empty page below would be tested in the wrong workspace, so the
    // test stops here.
    ASSERT_EQ(window->workspaceMode(), 1);
    action("draw_tool")->trigger();
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Draw);
    // The tool did change to Draw, yet its rows stay hidden: the active tool and the page shown
    // are separate things in this mode.
    EXPECT_TRUE(pageRows(window->topBar()).isEmpty());
    window->setWorkspaceMode(0);
    window->switchTopBarToActiveTool();
    // Row 9 is one of the Draw rows in the table of the tool test, so it shows that the page came
    // back.
    EXPECT_TRUE(pageRows(window->topBar()).contains(9));
    // The path lives on Director and would outlast this window; "Untitled" is also the name the
    // title test expects.
    Director::instance()->projectFiles().projectPath = QStringLiteral("Untitled");
}

TEST_F(MainWindowTest, ShapeVariantPicksTheShapeAndTheTool) {
    action("shape_star")->trigger();
    EXPECT_EQ(Director::instance()->tools().shapeKind, 3);
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Shape);
    EXPECT_TRUE(action("shape_star")->isChecked());
    EXPECT_FALSE(action("shape_ellipse")->isChecked());
    action("shape_ellipse")->trigger();
    EXPECT_EQ(Director::instance()->tools().shapeKind, 0);
}

TEST_F(MainWindowTest, BoneToolWithoutTargetKeepsTheOldTool) {
    action("draw_tool")->trigger();
    // Nothing in the fresh scene has been selected for the bones, so the request is turned down
    // with a warning. The check must return to Draw as well, since triggering bind_tool may
    // already have moved it.
    action("bind_tool")->trigger();
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Draw);
    EXPECT_FALSE(action("bind_tool")->isChecked());
    EXPECT_TRUE(action("draw_tool")->isChecked());
    // The fixture's warning runner records titles instead of opening a dialog. Comparing the whole
    // list also proves that the warning came once.
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Bone Tool")});
}

TEST_F(MainWindowTest, HandlesAndCameraFollowTheWorkspace) {
    action("draw_tool")->trigger();
    // Called directly because the action is disabled, and trigger() does nothing on a disabled
    // action.
    window->handlesToolPressed();
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Move);
    EXPECT_TRUE(action("move_tool")->isChecked());

    window->setWorkspaceMode(2);
    const int toolInCharacter = Director::instance()->tools().activeTool;
    window->cameraToolPressed();
    EXPECT_EQ(Director::instance()->tools().activeTool, toolInCharacter);
    // The equality above would also hold if the camera had been active before the call; this rules
    // that out.
    EXPECT_NE(Director::instance()->tools().activeTool, ToolId::Camera);
    window->setWorkspaceMode(0);
}

TEST_F(MainWindowTest, CharacterWithoutPartDisablesDrawingToolsAndFallsBackToMove) {
    Director* hub = Director::instance();
    action("draw_tool")->trigger();
    hub->characterCommands().characterWorkspaceActive = true;
    hub->activeCharacterPart = -1;
    // The two fields are set directly, so the window is told to look at them again by this call.
    window->syncDrawingToolAvailability();
    int disabled = 0;
    // Relies on the tool ids from Move to Bind being consecutive and each having an action; a new
    // id in that range changes the total.
    for (int toolId = ToolId::Move; toolId <= ToolId::Bind; ++toolId)
        disabled += action(toolActionId(toolId))->isEnabled() ? 0 : 1;
    EXPECT_EQ(disabled, 13 + 1); // the drawing tools and the hidden clip handles
    EXPECT_EQ(hub->tools().activeTool, ToolId::Move);
    EXPECT_EQ(checkedToolCount(), 1);
    EXPECT_TRUE(action("move_tool")->isEnabled());

    hub->activeCharacterPart = 0;
    window->syncDrawingToolAvailability();
    EXPECT_TRUE(action("draw_tool")->isEnabled());
    // Draw can be used again, but it isn't picked again: the earlier fall back to Move stays until
    // the user chooses a tool.
    EXPECT_EQ(hub->tools().activeTool, ToolId::Move);
}

TEST_F(MainWindowTest, EraserShortcutSelectsTheEraser) {
    action("toggle_draw_eraser")->trigger();
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Eraser);
    // Despite its id, a second trigger doesn't go back to the previous tool; the eraser stays.
    action("toggle_draw_eraser")->trigger();
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Eraser);
}

// ---- Temporary pan
// ---------------------------------------------------------------------------------

TEST_F(MainWindowTest, HeldPanKeyPansAndComesBackWhenUsed) {
    Director* hub = Director::instance();
    action("draw_tool")->trigger();
    // Press and release are sent separately, because keyClick would do both at once and leave no
    // time during which the key is held.
    QTest::keyPress(window.get(), Qt::Key_Z);
    EXPECT_EQ(hub->tools().activeTool, ToolId::Pan);
    EXPECT_TRUE(window->temporaryPanActive());
    // This mark decides what the release does: with it the old tool returns, and without it, as in
    // the next test, the pan tool stays.
    window->noteTemporaryToolUsed();
    QTest::keyRelease(window.get(), Qt::Key_Z);
    EXPECT_EQ(hub->tools().activeTool, ToolId::Draw);
    EXPECT_EQ(checkedToolCount(), 1);
    EXPECT_FALSE(window->temporaryPanActive());
}

TEST_F(MainWindowTest, TappedPanKeyKeepsThePanTool) {
    action("draw_tool")->trigger();
    QTest::keyPress(window.get(), Qt::Key_Z);
    QTest::keyRelease(window.get(), Qt::Key_Z);
    EXPECT_EQ(Director::instance()->tools().activeTool, ToolId::Pan);
    EXPECT_TRUE(action("pan_tool")->isChecked());
}

TEST_F(MainWindowTest, ChoosingAToolDuringAHeldPanCancelsIt) {
    Director* hub = Director::instance();
    action("draw_tool")->trigger();
    window->beginTemporaryPan(Qt::Key_Z);
    // Pan is already active for the time being, so the tool doesn't change here. What changes is
    // that it no longer has a tool to return to.
    action("pan_tool")->trigger(); // the pan tool chosen on purpose
    EXPECT_FALSE(window->temporaryPanActive());
    // A late end, such as the key being released after the choice, must not bring Draw back.
    window->endTemporaryPan();
    EXPECT_EQ(hub->tools().activeTool, ToolId::Pan);

    window->beginTemporaryPan(Qt::Key_Z);
    action("edit_tool")->trigger();
    EXPECT_FALSE(window->temporaryPanActive());
    window->endTemporaryPan();
    EXPECT_EQ(hub->tools().activeTool, ToolId::Edit);
}

TEST_F(MainWindowTest, PanKeyReleasedDuringADragEndsWithTheDrag) {
    Director* hub = Director::instance();
    action("draw_tool")->trigger();
    window->beginTemporaryPan(Qt::Key_Z);
    QTest::mousePress(window->viewer(), Qt::LeftButton);
    QTest::keyRelease(window.get(), Qt::Key_Z);
    // The key is up but the mouse button is still down, so the return is put off. Switching at
    // once would change the tool in the middle of the drag.
    EXPECT_TRUE(window->temporaryPanReleasePending());
    EXPECT_EQ(hub->tools().activeTool, ToolId::Pan);
    QTest::mouseRelease(window->viewer(), Qt::LeftButton);
    // Draw comes back without this test calling noteTemporaryToolUsed, unlike the held key test
    // above.
    EXPECT_EQ(hub->tools().activeTool, ToolId::Draw);
}

// ---- Title, command line, close
// --------------------------------------------------------------------

TEST(MainWindowTitle, NamesTheProject) {
    // The name is cut at its first dot, so "my.scene.vxproj" gives "my" and not "my.scene".
    EXPECT_EQ(MainWindow::windowTitleFor(QStringLiteral("/a/my.scene.vxproj"), false),
              QStringLiteral("Vexlora - my"));
    EXPECT_EQ(MainWindow::windowTitleFor(QStringLiteral("/a/my.scene.vxproj"), true),
              QStringLiteral("Vexlora - my*"));
    EXPECT_EQ(MainWindow::windowTitleFor(QStringLiteral("Untitled"), false),
              QStringLiteral("Vexlora - Untitled"));
}

TEST(MainWindowArguments, OpensTheFirstProjectArgumentOnly) {
    // The first argument is the program itself and is skipped even when it ends in .vxproj. After
    // that the first match wins, the suffix must be lower case, and other arguments such as
    // "-style" and "x" are passed over.
    const std::pair<QStringList, QString> cases[] = {
        {{"vexlora"}, {}},
        {{}, {}},
        {{"vexlora", "scene.VXPROJ"}, {}},
        {{"vexlora", "a.vxproj", "b.vxproj"}, "a.vxproj"},
        {{"vexlora", "-style", "x", "b.vxproj"}, "b.vxproj"},
        {{"program.vxproj"}, {}},
    };
    for (const auto& [arguments, expected] : cases)
        EXPECT_EQ(MainWindow::projectArgument(arguments), expected)
            << arguments.join(' ').toStdString();
}

TEST_F(MainWindowTest, TitleFollowsTheModifiedMark) {
    Director* hub = Director::instance();
    hub->markModified();
    // The title is brought up to date by this signal, so the test sends it and doesn't depend on
    // markModified doing so.
    emit hub->updateTitle();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vexlora - Untitled*"));
    EXPECT_TRUE(window->showStartupDialog());
}

TEST_F(MainWindowTest, ClosingAsksForUnsavedWorkAndWaitsForASave) {
    Director* hub = Director::instance();
    hub->modified = true;
    promptChoice = ProjectPromptAnswer::Cancel;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.size(), 1);
    EXPECT_TRUE(window->isVisible());

    // A value other than 0 makes close() refuse while a save is awaited. The prompt count stays at
    // 1, because the user can't be asked about work that is still being written.
    hub->projectFiles().userSaveGeneration = 7;
    EXPECT_FALSE(window->close());
    EXPECT_EQ(prompts.size(), 1); // refused before any question
    // Must be 0 again before the last attempt, or that one would be refused too, whatever the
    // prompt answers.
    hub->projectFiles().userSaveGeneration = 0;

    promptChoice = ProjectPromptAnswer::Discard;
    // Closing the last window would otherwise ask the application to quit, and the tests that
    // follow still need its event loop. The setting is global, so it is turned back on afterwards.
    qApp->setQuitOnLastWindowClosed(false);
    EXPECT_TRUE(window->close());
    qApp->setQuitOnLastWindowClosed(true);
}

// ---- The window
// --------------------------------------------------------------------------------------

TEST_F(MainWindowTest, WidgetTreeHoldsCanvasControlsAndTimeline) {
    // The three widgets are found by object name, so renaming one in the window breaks this test
    // even if the layout is unchanged.
    auto* pane = window->findChild<QWidget*>(QStringLiteral("ViewerPane"));
    auto* stack = window->findChild<QStackedWidget*>(QStringLiteral("ControlsStack"));
    auto* dock = window->findChild<QSplitter*>(QStringLiteral("DockSplitter"));
    // The pointers are used without further checks below, so a missing widget has to stop the
    // test.
    ASSERT_TRUE(pane && stack && dock);
    EXPECT_EQ(window->viewer()->parentWidget(), pane);
    EXPECT_EQ(stack->currentWidget(), window->playbackControls());
    EXPECT_TRUE(window->playbackControls()->isVisible());
    EXPECT_TRUE(pane->isAncestorOf(stack));
    EXPECT_TRUE(dock->isAncestorOf(pane));
    EXPECT_EQ(dock->count(), 2);
    EXPECT_TRUE(window->timeline()->isVisible());
    // The title bar spans the full width; closed, the side margins return.
    EXPECT_EQ(window->contentsMargins(), QMargins(0, 0, 0, 2));
    window->detachTitleBar();
    EXPECT_EQ(window->contentsMargins(), QMargins(4, 0, 4, 2));
    // QMainWindow would otherwise offer a menu for showing and hiding its tool bars and docks on a
    // right click; a null menu turns that off.
    EXPECT_EQ(window->createPopupMenu(), nullptr);

    // Space plays through the transport of the playback controls.
    EXPECT_NE(window->playbackControls()->findChild<QWidget*>(QStringLiteral("play_button")),
              nullptr);

    // A picture of the real window, styled as the program styles it, for a look by eye.
    QFile sheet(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    // Lets the event loop run so that the new style is applied and painted before the window is
    // grabbed.
    QTest::qWait(50);
    // Saved beside the test program, replacing the picture of the last run. The result isn't
    // checked, so a folder that can't be written to doesn't fail the test.
    window->grab().save(QCoreApplication::applicationDirPath() + "/main-window.png");
    // The style sheet applies to the whole application and would change the look and sizes in
    // later tests.
    qApp->setStyleSheet(QString());
}

TEST_F(MainWindowTest, PreviewsExcludeEachOther) {
    Viewer* viewer = window->viewer();
    // Each step starts from the state the last one left: frame on, then camera on with frame off,
    // then frame on with camera off. Both the viewer flag and the action's check are tested, since
    // either could lag behind the other.
    action("frame_preview")->trigger();
    EXPECT_TRUE(viewer->frameView.previewFrameShown);
    action("camera_preview")->trigger();
    EXPECT_TRUE(viewer->frameView.cameraPreviewShown);
    EXPECT_FALSE(viewer->frameView.previewFrameShown);
    EXPECT_FALSE(action("frame_preview")->isChecked());
    action("frame_preview")->trigger();
    EXPECT_FALSE(viewer->frameView.cameraPreviewShown);
    EXPECT_FALSE(action("camera_preview")->isChecked());
    // Frame preview is already on here; triggering it again must not bring the camera preview
    // back.
    action("frame_preview")->trigger();
    EXPECT_FALSE(action("camera_preview")->isChecked());

    // The trigger flips the action's check first, so a preview that doesn't start has to take the
    // check back, or the button would claim it is on.
    action("fx_preview")->trigger();
    EXPECT_FALSE(viewer->frameView.fxPreviewShown);
    EXPECT_FALSE(action("fx_preview")->isChecked());
}

TEST_F(MainWindowTest, LoopPickAndSoundFlipOnlyThroughTheirSlots) {
    Director* hub = Director::instance();
    EXPECT_FALSE(action("loop")->isChecked());
    action("loop")->trigger();
    EXPECT_TRUE(hub->playback().loopPlayback);
    EXPECT_TRUE(action("loop")->isChecked());
    // The second trigger proves a full round trip and also leaves loop playback off on Director.
    action("loop")->trigger();
    EXPECT_FALSE(hub->playback().loopPlayback);
    action("pick_across_layers")->trigger();
    EXPECT_TRUE(hub->selection().pickAcrossLayers);
    // The selection service outlives the window and the fixture doesn't reset this flag, so it is
    // cleared by hand.
    hub->selection().pickAcrossLayers = false;
    EXPECT_TRUE(window->isSoundOn());
    // The key and the action flip the same state, so one of each ends with the sound on again.
    keyClick(Qt::Key_M);
    EXPECT_FALSE(window->isSoundOn());
    action("mute")->trigger();
    EXPECT_TRUE(window->isSoundOn());
}

TEST_F(MainWindowTest, FocusCheckWithoutCameraPutsItsCheckBack) {
    QAction* focus = action("stopmotion_focus");
    // A disabled action ignores trigger(), and the check below would then pass without testing
    // anything.
    focus->setEnabled(true);
    focus->trigger();
    EXPECT_FALSE(focus->isChecked());
}

TEST_F(MainWindowTest, DeleteRemovesASelectedSoundClipOnly) {
    Director* hub = Director::instance();
    SoundKey key;
    // The returned id is how the clip is found from here on, both in the selection and after the
    // undo.
    const int clip = hub->soundClips.addClip(3, key);
    // The kind and the id go together: the kind says which sort of timeline row is selected, and
    // the id says which clip.
    hub->selection().timelineSelection.kind = TimelineRowSelection::SoundClip;
    hub->selection().timelineSelection.soundClipId = clip;
    keyClick(Qt::Key_Delete);
    EXPECT_EQ(hub->sound().soundClipById(clip), nullptr);
    EXPECT_TRUE(hub->modified);
    Undo::instance()->undoIt();
    // Found under its old id, so undo restores the same clip and not a new one with another id.
    EXPECT_NE(hub->sound().soundClipById(clip), nullptr);
    hub->soundClips.clear();
}

// ---- Icons
// ------------------------------------------------------------------------------------------

TEST(PaintedIcons, DotsAndMarkSitWhereDrawn) {
    // The second argument controls the corner mark: pixel (19, 19) is light grey with true here
    // and fully transparent with false below.
    const QImage normal = paintDotHandlesIcon(0, true).pixmap(20, 20).toImage();
    EXPECT_EQ(normal.pixelColor(6, 10).rgb(), QColor(45, 140, 255).rgb());
    EXPECT_EQ(normal.pixelColor(10, 6).rgb(), QColor(210, 0, 0).rgb());
    EXPECT_EQ(normal.pixelColor(19, 19), QColor(225, 225, 225));
    EXPECT_EQ(normal.pixelColor(0, 0).alpha(), 0);
    const QImage tiny = paintDotHandlesIcon(2, false).pixmap(20, 20).toImage();
    // A little alpha is allowed for the soft edge of the dot, hence below 10 and not exactly 0.
    EXPECT_LT(tiny.pixelColor(8, 10).alpha(), 10); // inside a normal dot, outside a tiny one
    EXPECT_EQ(tiny.pixelColor(19, 19).alpha(), 0);

    const QImage rect = paintShapeToolIcon(1, false).pixmap(20, 20).toImage();
    EXPECT_GT(rect.pixelColor(10, 2).alpha(), 100); // top edge of the square
    EXPECT_EQ(rect.pixelColor(10, 10).alpha(), 0);  // no fill
}

TEST(DimmedIconStyle, DisabledIconsKeepTheirColourAtFortyPercent) {
    DimmedIconStyle style(QStyleFactory::create(QStringLiteral("windows")));
    QPixmap opaque(4, 4);
    // Starts fully opaque, so the alpha read back is the dimming alone: 0.4 of 255 is 102. Red
    // must still read 225, which shows that the colour wasn't greyed.
    opaque.fill(QColor(225, 225, 225));
    const QImage disabled = style.generatedIconPixmap(QIcon::Disabled, opaque, nullptr).toImage();
    const QColor pixel = disabled.pixelColor(1, 1);
    EXPECT_NEAR(pixel.alphaF(), 0.4, 0.01);
    EXPECT_EQ(pixel.red(), 225);
    const QImage active = style.generatedIconPixmap(QIcon::Active, opaque, nullptr).toImage();
    EXPECT_EQ(active.pixelColor(1, 1).alpha(), 255);
}

// The buttons Qt makes while the window is built get their icons when first
// drawn, and they draw as the base style's; the style may go before them.
TEST(DimmedIconStyle, DeferredStandardIconsDrawAsTheBaseStyles) {
    QStyle* base = QStyleFactory::create(QStringLiteral("windows"));
    // A second, unwrapped instance gives the expected pictures, so the comparison doesn't go
    // through the style under test.
    QStyle* reference = QStyleFactory::create(QStringLiteral("windows"));
    auto* style = new DimmedIconStyle(base);
    QIcon icons[3];
    const QStyle::StandardPixmap kinds[3] = {QStyle::SP_ToolBarHorizontalExtensionButton,
                                             QStyle::SP_LineEditClearButton,
                                             QStyle::SP_TitleBarCloseButton};
    for (int i = 0; i < 3; ++i) {
        QStyleOption option;
        icons[i] = style->standardIcon(kinds[i], &option, nullptr);
        // The icon has to report that it has content before anything was drawn, or a caller
        // testing isNull() would leave the button empty.
        EXPECT_FALSE(icons[i].isNull()) << i;
        const QImage expected = reference->standardIcon(kinds[i]).pixmap(16, 16).toImage();
        EXPECT_EQ(icons[i].pixmap(16, 16).toImage(), expected) << i;
    }
    // Deliberately not drawn yet: its picture is first asked for after the style is deleted, when
    // there is nothing left to draw it with.
    const QIcon late = style->standardIcon(QStyle::SP_BrowserReload);
    delete style;
    EXPECT_TRUE(late.pixmap(16, 16).isNull()) << "no style, no picture, no crash";
    delete reference;
}

} // namespace

namespace {

TEST_F(MainWindowTest, AddFrameDuringASegmentDragSettlesTheDraggedSegment) {
    Director* hub = Director::instance();
    hub->newZelk();
    // These references point into the frame list, and adding a frame may move its storage. They
    // are used only before appendFrame; afterwards the figure is looked up again by id.
    Frame& key = hub->layers.at(std::size_t(hub->currentLayer)).frames.at(0);
    ASSERT_FALSE(key.figures.empty());
    Figure& figure = key.figures.front();
    ASSERT_GE(figure.segments.size(), 2u);
    Segment& segment = figure.segments[1];
    // 30 and 40 give a length of 50, since 900 + 1600 = 2500, which is the value expected once the
    // segment is settled.
    segment.setVector(QPointF(30, 40)); // moved, angle and length not yet in step
    hub->selection().selectedFigureIds = {figure.id};
    hub->selection().selectedSegment = segment.id;
    hub->tools().activeTool = ToolId::Edit;
    // Set by hand in place of a real mouse drag. Together with the selection and the edit tool it
    // makes up the state in which appendFrame has a dragged segment to settle.
    hub->canvasInput().canvasDragActive = true;
    hub->keys().appendFrame(false);
    // Cleared before the checks, because a failed assertion leaves the test at once and the flag
    // would stay set on Director.
    hub->canvasInput().canvasDragActive = false;
    const Figure* settled =
        hub->layers.at(std::size_t(hub->currentLayer)).frames.at(0).findFigure(figure.id);
    ASSERT_NE(settled, nullptr);
    // Read from frame 0, the one that was being dragged in, and not from the new frame.
    EXPECT_DOUBLE_EQ(settled->segments[1].length, 50.0);
    EXPECT_EQ(keyCount(), 2);
}

} // namespace
