/*
 * Fills context menus with the shared command actions, looked up by id, and decides from the
 * scene, selection and clipboard which of them appear. Entries that make no sense are mostly left
 * out; a few are greyed instead, which changes the shared action for as long as the menu is open.
 * The larger builders call the smaller ones for moves and markers, so a change to those shows up
 * in both timelines' menus. The builders read the state once, so the selection must be settled
 * before they are called.
 */
#include "timeline/FrameCommandMenus.h"

#include "core/Clipboard.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"

#include <QAction>
#include <QMenu>

namespace {

// An id without a registered command adds nothing and returns null, so the menu simply lacks that
// entry.
QAction* addCommand(QMenu* menu, const char* id) {
    QAction* action = Commands::instance()->find(QString::fromLatin1(id));
    if (action)
        menu->addAction(action);
    return action;
}

// The entry's enabled state holds while the menu is open. A menu hides before
// it triggers the chosen entry, so the shared action gets its state back only
// once that trigger has run.
void addCommand(QMenu* menu, const char* id, bool enabled) {
    QAction* action = addCommand(menu, id);
    if (!action || action->isEnabled() == enabled)
        return;
    // The check above leaves only actions whose state differs from the wanted one, so the old
    // state is known to be the opposite. That is why the lambda can restore it without a saved
    // copy.
    action->setEnabled(enabled);
    QObject::connect(
        menu, &QMenu::aboutToHide, action, [action, enabled] { action->setEnabled(!enabled); },
        Qt::ConnectionType(Qt::SingleShotConnection | Qt::QueuedConnection));
}

} // namespace

void addPlayRangeActions(QMenu* menu, Hub* hub) {
    PlaybackService& playback = hub->playback();
    // A negative start means that no range is set. Equal start and end pass the test, as that is a
    // range of one key.
    if (playback.playRangeStart < 0 || playback.playRangeEnd < playback.playRangeStart)
        return;
    // This entry is created for the menu and belongs to it, unlike the command actions, which are
    // merely shown in it.
    menu->addAction(QObject::tr("Clear Play Range"), menu,
                    [&playback] { playback.clearPlayRange(); });
    menu->addSeparator();
}

void addMarkerActions(QMenu* menu, Hub* hub) {
    addCommand(menu, "toggle_marker");
    QMenu* colors = menu->addMenu(QObject::tr("Set Marker Color"));
    for (const char* id :
         {"next_marker_color", "green_marker", "red_marker", "blue_marker", "yellow_marker",
          "cyan_marker", "magenta_marker", "gray_marker", "black_marker", "white_marker"})
        addCommand(colors, id);
    // Without markers there is nothing to step to or clear, so these entries are left out.
    if (!hub->hasMarkers)
        return;
    for (const char* id : {"previous_marker", "next_marker", "clear_all_markers"})
        addCommand(menu, id);
}

void addFrameEditActions(QMenu* menu, Hub* hub) {
    const bool hasSelection = !hub->selection().selectedFrames.empty();
    const int keyCount = hub->frames().getMaxKeyCount();
    const int layer = hub->currentLayer;
    const int currentIndex = hub->frames().keyIndexOf(layer, hub->playback().currentKey);

    addCommand(menu, "cut", hasSelection);
    addCommand(menu, "copy", hasSelection);
    const Clipboard* clipboard = Clipboard::instance();
    if (clipboard->contentKind == Clipboard::Frames && !clipboard->frames.empty()) {
        for (const char* id : {"paste", "paste_insert", "paste_after"})
            addCommand(menu, id);
    }
    menu->addSeparator();
    for (const char* id : {"new_frame", "duplicate", "blank_frame"})
        addCommand(menu, id);
    if (keyCount > 1) {
        menu->addSeparator();
        for (const char* id : {"tween_frame", "custom_tween_frame", "insert_tweened_frames"})
            addCommand(menu, id);
        // The layer is checked before it is indexed. The current key must also be a key of this
        // layer before its in-betweens are counted.
        const bool onKey = hub->isValidLayer(layer) &&
                           hub->layers[std::size_t(layer)].hasFrame(hub->playback().currentKey);
        if (onKey && hub->frames().getTweenFrameCount(hub->playback().currentKey, layer) >= 1)
            addCommand(menu, "explode_tweens");
    }
    if (keyCount >= 1) {
        menu->addSeparator();
        addCommand(menu, "select_all_frames");
        // With a keyCount of 5, index 0 greys the first of these two entries and index 4 greys the
        // second.
        addCommand(menu, "select_frames_to_beginning", currentIndex > 0);
        addCommand(menu, "select_frames_to_end", currentIndex < keyCount - 1);
    }
    // Brings its own separator and adds nothing without a selection, so no check is needed here.
    addFrameMoveActions(menu, hub);
    if (keyCount >= 1) {
        menu->addSeparator();
        addCommand(menu, "delete", hasSelection);
        addCommand(menu, "ripple_delete", hasSelection);
    }
    menu->addSeparator();
    addMarkerActions(menu, hub);
}

void addFrameMoveActions(QMenu* menu, Hub* hub) {
    if (hub->selection().selectedFrames.empty())
        return;
    // The ripple retime entries are greyed unless exactly one key is selected. This holds in the
    // strip's menu as well, since it uses the same builder.
    const bool single = hub->selection().selectedFrames.size() == 1;
    menu->addSeparator();
    addCommand(menu, "frame_move_left");
    addCommand(menu, "frame_move_right");
    addCommand(menu, "frame_ripple_retime_left", single);
    addCommand(menu, "frame_ripple_retime_right", single);
}

void addStripFrameActions(QMenu* menu, Hub* hub, int keyIndex, bool marksHidden) {
    const int layer = hub->currentLayer;
    addCommand(menu, "copy");
    if (!Clipboard::instance()->frames.empty()) {
        for (const char* id : {"paste", "paste_insert", "paste_after"})
            addCommand(menu, id);
    }
    menu->addSeparator();
    addCommand(menu, "duplicate");
    // The tween commands need a second key in the current layer; a lone key gets none of these
    // entries.
    if (hub->isValidLayer(layer) && hub->layers[std::size_t(layer)].frames.size() >= 2) {
        for (const char* id : {"tween_frame", "custom_tween_frame", "insert_tweened_frames"})
            addCommand(menu, id);
        const int key = hub->frames().keyAtIndex(layer, keyIndex);
        if (hub->frames().getTweenFrameCount(key, layer) > 0)
            addCommand(menu, "explode_tweens");
    }
    menu->addSeparator();
    addFrameMoveActions(menu, hub);
    addCommand(menu, "delete");
    menu->addSeparator();
    addMarkerActions(menu, hub);
    // When the camera entries are left out, this separator ends the menu. QMenu hides trailing
    // separators by default, so no stray line is shown.
    menu->addSeparator();
    if (marksHidden)
        return;
    // A key that already has a camera key can change its tween or clear it; other keys are offered
    // a new camera key.
    if (hub->sceneKeys().hasCameraKeyAt(keyIndex)) {
        QMenu* tweens = menu->addMenu(QStringLiteral("Camera Tween"));
        for (const char* id :
             {"set_camera_tween_none", "set_camera_tween_linear", "set_camera_tween_ease_in",
              "set_camera_tween_ease_out", "set_camera_tween_ease_in_out"})
            addCommand(tweens, id);
        addCommand(menu, "clear_camera_frame");
    } else {
        addCommand(menu, "set_camera_frame");
    }
}
