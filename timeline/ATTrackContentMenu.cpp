// The right-click menu of the track area: the clicked item's own entries,
// then the shared frame or marker commands.
#include "timeline/ATTrackContent.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/DirectorWindow.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionSession.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameCommandMenus.h"
#include "timeline/TimelineRows.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

#include <algorithm>

// Maps the click to a row and a frame, lets playback prepare for them, and builds the entries
// afterwards, because that call can change the current layer the entries act on. A false result
// from it means no menu.
void ATTrackContent::contextMenuEvent(QContextMenuEvent* event) {
    Hub& hub = *m_hub;
    if (hub.playback().playing)
        return;
    const int index = event->pos().y() / timelineRowHeight;
    const TimelineRow row = timelineRowAt(index, m_timeline);
    const bool layerMenu = row.kind == TimelineRowKind::Layer ||
                           row.kind == TimelineRowKind::LayerOpacity ||
                           isLayerChildRow(index, m_timeline);
    const bool sceneMenu = !layerMenu && row.kind != TimelineRowKind::None;
    if (!layerMenu && !sceneMenu)
        return;
    // With cells 16 pixels wide, x = 40 gives frame 2, and a negative x counts as frame 0. There
    // is no upper limit, so the frame can lie past the end of the layer.
    const int frame = std::max(event->pos().x() / timelineCellWidth, 0);
    clickedFrame = frame;
    const int layerBefore = hub.currentLayer;
    const int rowLayer = layerMenu ? rowLayerIndex(index, m_timeline) : -1;
    if (!hub.playback().prepareFrameContextMenu(frame, rowLayer, nullptr))
        return;
    if (hub.currentLayer != layerBefore) {
        update();
        emit activeLayerChanged();
    }

    QMenu menu(hub.mainWindow ? static_cast<QWidget*>(hub.mainWindow) : this);
    const int layer = hub.currentLayer;
    // The order of the tests matters: the key is selected only after the frame is known to hold a
    // clip-only change.
    if (row.kind == TimelineRowKind::Layer && hub.frames().isClipOnlyChangeKey(layer, frame) &&
        hub.timelineCells().selectClipChangeKey(layer, frame)) {
        connect(menu.addAction(tr("Delete Clip Change")), &QAction::triggered, this,
                [&hub, layer, frame] { hub.keyDrags().deleteClipChangeKey(layer, frame); });
        menu.addSeparator();
    }
    if (row.kind == TimelineRowKind::SoundClip) {
        // Copied into the handler by value; a negative id makes the entry do nothing.
        const int clipId = row.soundClipId;
        connect(menu.addAction(tr("Delete Sound")), &QAction::triggered, this, [&hub, clipId] {
            if (clipId >= 0)
                hub.sound().deleteSoundClip(clipId);
        });
        menu.addSeparator();
    }
    // Becomes null if the action is destroyed while the menu is open, which is why it is tested
    // again before its state is restored.
    QPointer<QAction> split;
    bool splitWasEnabled = true;
    if (layerMenu) {
        addFrameEditActions(&menu, &hub);
        StopMotionSession::instance()->addCameraActions(&menu);
    } else {
        const bool soundRow =
            row.kind == TimelineRowKind::SoundClip ||
            (row.kind == TimelineRowKind::SceneTrack && row.sceneTrack == SceneTrack::Sound);
        if (soundRow) {
            split = Commands::instance()->find(QStringLiteral("split_audio"));
            if (split) {
                menu.addAction(split);
                // Saved before the next line overrides it: the entry is enabled just where a sound
                // clip covers the clicked frame, and the action is shared with the rest of the
                // program.
                splitWasEnabled = split->isEnabled();
                split->setEnabled(!hub.sound().soundClipsAtFrame(frame).empty());
                menu.addSeparator();
            }
        }
        addMarkerActions(&menu, &hub);
    }
    hub.canvasInput().menus().runMenu(menu, event->globalPos());
    // The shared action keeps its own state outside this menu.
    if (split)
        split->setEnabled(splitWasEnabled);
    event->accept();
}
