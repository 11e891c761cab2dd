#include "app/MainWindow.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "core/ImportExportService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/KeyDragService.h"
#include "core/frames/PlaybackService.h"

#include <QAction>

#include <functional>

namespace {

QAction* findAction(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// An arrow command: a canvas move (a snap, or a nudge keeping or changing
// segment lengths) and, for the left and right ones, what it does to frames
// while the frame strip has the keys.
struct ArrowCommand {
    const char* id;
    double dx;
    double dy;
    bool snap;
    bool keepLength;
    void (*frameStep)(Director&);
};

// clang-format off
const ArrowCommand arrowCommands[] = {
    {"snap_left", -1, 0, true, false, nullptr},
    {"snap_right", 1, 0, true, false, nullptr},
    {"snap_up", 0, -1, true, false, nullptr},
    {"snap_down", 0, 1, true, false, nullptr},
    {"slide_small_left", -1, 0, false, false, [](Director& d) { d.keyDrags().nudgeSelectedKeys(-1); }},
    {"slide_small_right", 1, 0, false, false, [](Director& d) { d.keyDrags().nudgeSelectedKeys(1); }},
    {"slide_small_up", 0, -1, false, false, nullptr},
    {"slide_small_down", 0, 1, false, false, nullptr},
    {"nudge_small_left", -1, 0, false, true, [](Director& d) { d.playback().prevFrame(); }},
    {"nudge_small_right", 1, 0, false, true, [](Director& d) { d.playback().nextFrame(); }},
    {"nudge_small_up", 0, -1, false, true, nullptr},
    {"nudge_small_down", 0, 1, false, true, nullptr},
    {"nudge_left", -0.2, 0, false, true, nullptr},
    {"nudge_right", 0.2, 0, false, true, nullptr},
    {"nudge_up", 0, -0.2, false, true, nullptr},
    {"nudge_down", 0, 0.2, false, true, nullptr},
    {"nudge_big_left", -10, 0, false, true, [](Director& d) { d.keyDrags().rippleNudgeKey(-1); }},
    {"nudge_big_right", 10, 0, false, true, [](Director& d) { d.keyDrags().rippleNudgeKey(1); }},
    {"nudge_big_up", 0, -10, false, true, nullptr},
    {"nudge_big_down", 0, 10, false, true, nullptr},
};
// clang-format on

} // namespace

void MainWindow::bindCanvasCommandActions() {
    Director* director = Director::instance();
    const auto onTrigger = [](const char* id, QObject* receiver, std::function<void()> slot) {
        connect(findAction(id), &QAction::triggered, receiver, std::move(slot));
    };

    for (const ArrowCommand& command : arrowCommands) {
        onTrigger(command.id, director, [director, &command] {
            // The frame strip takes left and right while it holds the keys
            // and no text field has the keyboard.
            if (command.frameStep && director->selection().arrowKeysTargetFrames())
                command.frameStep(*director);
            else if (command.snap)
                director->figures().snap(command.dx, command.dy);
            else
                director->figures().nudge(command.dx, command.dy, command.keepLength);
        });
    }

    onTrigger("finalize_edit_group", director,
              [director] { director->clips().endClipEdit(false); });
    onTrigger("cancel_edit_group", director, [director] { director->clips().endClipEdit(true); });
    onTrigger("edit_group", director, [director] { director->clips().editGroup(); });
    onTrigger("create_group", director, [director] { director->clips().createGroup(); });
    onTrigger("new_blank_clip", director, [director] { director->clips().createBlankGroup(); });
    onTrigger("character_add_figure_clips", director, [this, director] {
        if (m_workspaceMode != 2)
            setWorkspaceMode(2);
        director->clips().addSelectedFigureClipsToCharacter();
    });
    onTrigger("character_add_to_stage", director, [this, director] {
        if (m_workspaceMode != 0)
            setWorkspaceMode(0);
        director->clips().addActiveCharacterToStage();
    });
    onTrigger("split_clip", director, [director] { director->clips().splitClip(); });
    onTrigger("make_unique_clip", director, [director] { director->clips().makeUniqueClip(); });
    onTrigger("export_animation", director, [director] { director->exports().exportAnimation(); });
    onTrigger("back_fx", this, [this] { toggleFx(); });

    onTrigger("move_backward", director, [director] { director->figures().sendBackward(); });
    onTrigger("bring_forward", director, [director] { director->figures().bringForward(); });
    onTrigger("move_back", director, [director] { director->figures().sendBack(); });
    onTrigger("bring_front", director, [director] { director->figures().bringFront(); });
    onTrigger("center_figure", director, [director] { director->figures().centerFigure(); });
    onTrigger("toggle_fill", director, [director] { director->styles().toggleFillCommand(); });
    onTrigger("toggle_static", director, [director] { director->figures().toggleStatic(); });
    onTrigger("toggle_anchor", director, [director] { director->figures().toggleAnchor(); });
}
