#include "app/MainWindow.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/StyleService.h"
#include "core/motion/MotionService.h"
#include "library/Library.h"
#include "library/LibraryService.h"
#include "lipsync/LipSyncService.h"
#include "motion/MotionPanel.h"
#include "panels/TopBar.h"
#include "physics/PhysicsService.h"
#include "rig/RigService.h"
#include "stopmotion/StopMotionService.h"

#include <QAction>

#include <functional>

namespace {

QAction* findAction(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

} // namespace

// The brush-size, export, layer-dim, physics, segment, frame-range, rig,
// clip, image, import, lip-sync, motion and cap-style commands.
void MainWindow::bindContentActions() {
    Hub* director = Hub::instance();
    const auto onTrigger = [](const char* id, QObject* receiver, std::function<void()> slot) {
        connect(findAction(id), &QAction::triggered, receiver, std::move(slot));
    };

    for (const auto& [id, direction] :
         {std::pair{"decrease_brush_size", -1}, std::pair{"increase_brush_size", 1}}) {
        onTrigger(id, this, [this, direction = direction] {
            if (m_topBar)
                m_topBar->stepThickness(direction);
        });
    }
    onTrigger("frame_to_background", this, [director] { director->exports().frameToBackground(); });
    onTrigger("export_frame", this, [director] { director->exports().exportCurrentFrame(); });
    onTrigger("export_stopmotion_sequence", this,
              [director] { director->exports().exportStopMotionSequence(); });
    onTrigger("dim", this, [this] { dimLayers(); });

    onTrigger("generate_physics_frames", this,
              [director] { director->physics().generatePhysicsFrames(); });
    onTrigger("toggle_live_physics", this, [director] { director->physics().toggleLivePhysics(); });
    onTrigger("toggle_live_dynamics", this,
              [director] { director->physics().toggleLiveDynamics(); });
    onTrigger("bake_live_physics", this, [director] { director->physics().bakeLivePhysics(); });
    onTrigger("physics_start_marker", this,
              [director] { director->physics().setPhysicsStartMarker(); });
    onTrigger("physics_end_marker", this,
              [director] { director->physics().setPhysicsEndMarker(); });

    onTrigger("change_curve_type", this, [director] { director->figures().changeCurveType(); });
    onTrigger("change_segment_type", this, [director] { director->figures().changeSegmentType(); });
    for (const auto& [id, mode] :
         {std::pair{"apply_rig_selection", 0}, std::pair{"apply_rig_layer", 1},
          std::pair{"apply_rig_following", 2}}) {
        onTrigger(id, this, [director, mode = mode] { director->rig().applyRig(mode); });
    }
    onTrigger("convert_selection_to_image", this,
              [director] { director->imageCommands().convertSelectionToImage(); });
    onTrigger("frame_range_movie_clip", this,
              [director] { director->libraries().frameRangeMovieClip(); });
    onTrigger("all_frame_movie_clip", this,
              [director] { director->libraries().allFrameMovieClip(); });
    onTrigger("split_segment", this, [director] { director->figures().splitSegment(); });
    onTrigger("make_rubber_limb", this, [director] { director->figures().makeRubberLimb(); });
    onTrigger("replace_with_clip", this, [director] { director->clips().replaceWithClip(); });

    onTrigger("remove_images", this, [director] { director->imageCommands().removeImage(); });
    onTrigger("import_images", this, [director] { director->imageCommands().importImages(); });
    onTrigger("import_image_sequence", this,
              [director] { director->exports().importImageSequence(); });
    onTrigger("rebuild_stopmotion_from_folder", this,
              [director] { director->stopMotion().rebuildStopMotionFromFolder(); });
    onTrigger("import_video", this, [director] { director->exports().importVideo(); });
    onTrigger("import_scene", this, [director] { director->exports().importScene(); });
    onTrigger("clear_images", this, [director] { director->imageCommands().clearSegmentImages(); });
    onTrigger("remove_image_background", this,
              [director] { director->imageCommands().toggleImageBackground(); });
    onTrigger("scale_image_to_canvas", this,
              [director] { director->imageCommands().scaleImageToCanvas(); });
    onTrigger("rotate_image_ccw", this, [director] { director->imageCommands().rotateImage(-90); });
    onTrigger("rotate_image_cw", this, [director] { director->imageCommands().rotateImage(90); });
    onTrigger("add_images", this, [director] { director->imageCommands().addImages(); });
    onTrigger("next_image", this, [director] { director->imageCommands().nextImage(); });
    onTrigger("previous_image", this, [director] { director->imageCommands().previousImage(); });

    onTrigger("lip_sync", this, [director] { director->lipSync().lipSyncCommand(); });
    onTrigger("capture_action", this, [this] { ensureMotionPanel()->captureAction(); });
    onTrigger("save_timeline_action", this,
              [director] { director->motion().saveActionFromFrames(); });
    onTrigger("import_to_library", this, [director] {
        if (director->library)
            director->library->importToLibrary();
    });
    onTrigger("change_all_cap_types0", this, [director] { director->styles().setAllCapsRound(); });
    onTrigger("change_all_cap_types1", this, [director] { director->styles().setAllCapsBlock(); });
    onTrigger("change_all_cap_types2", this, [director] { director->styles().setAllCapsSquare(); });
}

// Layers other than the current one fade while "dim" is checked.
void MainWindow::dimLayers() {
    const QAction* dim = findAction("dim");
    m_viewer->dimOtherLayers = dim && dim->isChecked();
    m_viewer->invalidateOnionSkins();
    m_viewer->update();
}
