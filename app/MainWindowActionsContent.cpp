/*
 * Connects the content commands to the hub's services and handles layer dimming on the viewer
 * itself. Each handler is a small function without arguments that fetches its service when the
 * command is used, so nothing is looked up in advance except the action. The actions must be
 * registered under their ids before bindContentActions runs. Related commands that differ by one
 * number share a loop that pairs the id with that number.
 */
#include "app/MainWindow.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/StyleService.h"
#include "library/Library.h"
#include "library/LibraryService.h"
#include "lipsync/LipSyncService.h"
#include "motion/MotionPanel.h"
#include "motion/MotionService.h"
#include "panels/TopBar.h"
#include "physics/PhysicsService.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionService.h"

#include <QAction>

#include <functional>

namespace {

// Searches the registry by id; dimLayers allows for a null result.
QAction* findAction(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

} // namespace

// The brush-size, export, layer-dim, physics, segment, frame-range, rig,
// clip, image, import, lip-sync, motion and cap-style commands.
void MainWindow::bindContentActions() {
    Hub* hub = Hub::instance();
    // Any callable without arguments fits here, and the check state sent by triggered is not
    // passed on. A handler that needs the state has to read it from the action, as dimLayers does.
    const auto onTrigger = [](const char* id, QObject* receiver, std::function<void()> slot) {
        connect(findAction(id), &QAction::triggered, receiver, std::move(slot));
    };

    // The number is the step direction, so "decrease_brush_size" passes -1 to stepThickness. It is
    // copied into the handler by name, because a structured binding cannot be captured directly
    // before C++20.
    for (const auto& [id, direction] :
         {std::pair{"decrease_brush_size", -1}, std::pair{"increase_brush_size", 1}}) {
        onTrigger(id, this, [this, direction = direction] {
            // Checked when the command is used, so without a top bar the key does nothing.
            if (m_topBar)
                m_topBar->stepThickness(direction);
        });
    }
    onTrigger("frame_to_background", this, [hub] { hub->exports().frameToBackground(); });
    onTrigger("export_frame", this, [hub] { hub->exports().exportCurrentFrame(); });
    onTrigger("export_stopmotion_sequence", this,
              [hub] { hub->exports().exportStopMotionSequence(); });
    onTrigger("dim", this, [this] { dimLayers(); });

    onTrigger("generate_physics_frames", this, [hub] { hub->physics().generatePhysicsFrames(); });
    onTrigger("toggle_live_physics", this, [hub] { hub->physics().toggleLivePhysics(); });
    onTrigger("toggle_live_dynamics", this, [hub] { hub->physics().toggleLiveDynamics(); });
    onTrigger("bake_live_physics", this, [hub] { hub->physics().bakeLivePhysics(); });
    onTrigger("physics_start_marker", this, [hub] { hub->physics().setPhysicsStartMarker(); });
    onTrigger("physics_end_marker", this, [hub] { hub->physics().setPhysicsEndMarker(); });

    onTrigger("change_curve_type", this, [hub] { hub->figures().changeCurveType(); });
    onTrigger("change_segment_type", this, [hub] { hub->figures().changeSegmentType(); });
    // The id selects the mode given to applyRig: 0 for the selection, 1 for the layer and 2 for
    // the following case. The ids differ in length, but std::pair turns each literal into a const
    // char*, so the list has a single element type.
    for (const auto& [id, mode] :
         {std::pair{"apply_rig_selection", 0}, std::pair{"apply_rig_layer", 1},
          std::pair{"apply_rig_following", 2}}) {
        onTrigger(id, this, [hub, mode = mode] { hub->rig().applyRig(mode); });
    }
    onTrigger("convert_selection_to_image", this,
              [hub] { hub->imageCommands().convertSelectionToImage(); });
    onTrigger("frame_range_movie_clip", this, [hub] { hub->libraries().frameRangeMovieClip(); });
    onTrigger("all_frame_movie_clip", this, [hub] { hub->libraries().allFrameMovieClip(); });
    onTrigger("split_segment", this, [hub] { hub->figures().splitSegment(); });
    onTrigger("make_rubber_limb", this, [hub] { hub->figures().makeRubberLimb(); });
    onTrigger("replace_with_clip", this, [hub] { hub->clips().replaceWithClip(); });

    onTrigger("remove_images", this, [hub] { hub->imageCommands().removeImage(); });
    onTrigger("import_images", this, [hub] { hub->imageCommands().importImages(); });
    onTrigger("import_image_sequence", this, [hub] { hub->exports().importImageSequence(); });
    onTrigger("rebuild_stopmotion_from_folder", this,
              [hub] { hub->stopMotion().rebuildStopMotionFromFolder(); });
    onTrigger("import_video", this, [hub] { hub->exports().importVideo(); });
    onTrigger("import_scene", this, [hub] { hub->exports().importScene(); });
    onTrigger("clear_images", this, [hub] { hub->imageCommands().clearSegmentImages(); });
    onTrigger("remove_image_background", this,
              [hub] { hub->imageCommands().toggleImageBackground(); });
    onTrigger("scale_image_to_canvas", this, [hub] { hub->imageCommands().scaleImageToCanvas(); });
    // Angles are in degrees, and the sign carries the direction: -90 for counter-clockwise and 90
    // for clockwise.
    onTrigger("rotate_image_ccw", this, [hub] { hub->imageCommands().rotateImage(-90); });
    onTrigger("rotate_image_cw", this, [hub] { hub->imageCommands().rotateImage(90); });
    onTrigger("add_images", this, [hub] { hub->imageCommands().addImages(); });
    onTrigger("next_image", this, [hub] { hub->imageCommands().nextImage(); });
    onTrigger("previous_image", this, [hub] { hub->imageCommands().previousImage(); });

    onTrigger("lip_sync", this, [hub] { hub->lipSync().lipSyncCommand(); });
    // The panel is obtained through ensureMotionPanel at the moment of use, and its result is used
    // without a test.
    onTrigger("capture_action", this, [this] { ensureMotionPanel()->captureAction(); });
    onTrigger("save_timeline_action", this,
              [hub] { hub->motion().timelineActions().saveActionFromFrames(); });
    onTrigger("import_to_library", this, [hub] {
        // The hub's library pointer may be null, and the command then does nothing.
        if (hub->library)
            hub->library->importToLibrary();
    });
    // The digit at the end of the id stands for the cap style: 0 is round, 1 is block and 2 is
    // square.
    onTrigger("change_all_cap_types0", this, [hub] { hub->styles().setAllCapsRound(); });
    onTrigger("change_all_cap_types1", this, [hub] { hub->styles().setAllCapsBlock(); });
    onTrigger("change_all_cap_types2", this, [hub] { hub->styles().setAllCapsSquare(); });
}

// Layers other than the current one fade while "dim" is checked.
void MainWindow::dimLayers() {
    // Qt flips the check mark before it emits triggered, so this reads the new state. If the
    // action is not registered, the layers are not dimmed.
    const QAction* dim = findAction("dim");
    m_viewer->dimOtherLayers = dim && dim->isChecked();
    // The onion skins are dropped after the flag is set and before the repaint is requested, so
    // the next paint does not show skins made under the old setting.
    m_viewer->invalidateOnionSkins();
    m_viewer->update();
}
