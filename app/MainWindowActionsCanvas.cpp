/*
 * Connects the commands that act on the canvas: arrow moves, clip and group editing, characters,
 * stacking order and a few figure switches. Nothing is created here; the actions are fetched by
 * id, so they must be registered before bindCanvasCommandActions runs. Most handlers fetch their
 * service from the hub at the click, while the arrow commands are tied straight to the figure
 * service.
 */
#include "app/MainWindow.h"

#include "core/Commands.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/StyleService.h"

#include <QAction>

#include <functional>
#include <utility>

namespace {

QAction* findAction(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// The arrow commands and their slots; left and right decide themselves
// whether they act on the canvas or on the timeline's keys.
// clang-format off
const std::pair<const char*, void (FigureEditService::*)(bool)> arrowCommands[] = {
    {"snap_left", &FigureEditService::snapLeft},
    {"snap_right", &FigureEditService::snapRight},
    {"snap_up", &FigureEditService::snapUp},
    {"snap_down", &FigureEditService::snapDown},
    {"slide_small_left", &FigureEditService::slideSmallLeft},
    {"slide_small_right", &FigureEditService::slideSmallRight},
    {"slide_small_up", &FigureEditService::slideSmallUp},
    {"slide_small_down", &FigureEditService::slideSmallDown},
    {"nudge_small_left", &FigureEditService::nudgeSmallLeft},
    {"nudge_small_right", &FigureEditService::nudgeSmallRight},
    {"nudge_small_up", &FigureEditService::nudgeSmallUp},
    {"nudge_small_down", &FigureEditService::nudgeSmallDown},
    {"nudge_left", &FigureEditService::nudgeLeft},
    {"nudge_right", &FigureEditService::nudgeRight},
    {"nudge_up", &FigureEditService::nudgeUp},
    {"nudge_down", &FigureEditService::nudgeDown},
    {"nudge_big_left", &FigureEditService::nudgeBigLeft},
    {"nudge_big_right", &FigureEditService::nudgeBigRight},
    {"nudge_big_up", &FigureEditService::nudgeBigUp},
    {"nudge_big_down", &FigureEditService::nudgeBigDown},
};
// clang-format on

} // namespace

void MainWindow::bindCanvasCommandActions() {
    Hub* hub = Hub::instance();
    // The wrapper takes functions without arguments, so the check state sent by triggered is
    // dropped. The receiver sets the lifetime: once it is destroyed, Qt removes the connection and
    // the stored function with it.
    const auto onTrigger = [](const char* id, QObject* receiver, std::function<void()> slot) {
        connect(findAction(id), &QAction::triggered, receiver, std::move(slot));
    };

    // These slots take the bool from triggered, so they are connected directly and not through the
    // wrapper, which would lose it.
    for (const auto& [id, slot] : arrowCommands)
        connect(findAction(id), &QAction::triggered, &hub->figures(), slot);

    // The argument tells the two ways out apart: false finishes the clip edit and true cancels it.
    onTrigger("finalize_edit_group", this, [hub] { hub->clips().endClipEdit(false); });
    onTrigger("cancel_edit_group", this, [hub] { hub->clips().endClipEdit(true); });
    onTrigger("edit_group", this, [hub] { hub->clips().editGroup(); });
    onTrigger("create_group", this, [hub] { hub->clips().createGroup(); });
    onTrigger("new_blank_clip", this, [hub] { hub->clips().createBlankGroup(); });
    onTrigger("character_add_figure_clips", this, [this, hub] {
        // The workspace is switched before the clips are added, and only when it is not already
        // mode 2. The stage command below follows the same pattern with mode 0.
        if (m_workspaceMode != 2)
            setWorkspaceMode(2);
        hub->characterCommands().addCharacterClipsFromSelectedFigure();
    });
    onTrigger("character_add_to_stage", this, [this, hub] {
        if (m_workspaceMode != 0)
            setWorkspaceMode(0);
        hub->characterCommands().addActiveCharacterToStage();
    });
    onTrigger("split_clip", this, [hub] { hub->clips().splitClip(); });
    onTrigger("make_unique_clip", this, [hub] { hub->clips().makeUniqueClip(); });
    onTrigger("export_animation", this, [hub] { hub->exports().exportAnimation(); });
    onTrigger("back_fx", this, [this] { toggleFx(); });

    // The ids are easy to mix up: "move_backward" calls sendBackward, while "move_back" calls
    // sendBack.
    onTrigger("move_backward", this, [hub] { hub->figures().sendBackward(); });
    onTrigger("bring_forward", this, [hub] { hub->figures().bringForward(); });
    onTrigger("move_back", this, [hub] { hub->figures().sendBack(); });
    onTrigger("bring_front", this, [hub] { hub->figures().bringFront(); });
    onTrigger("center_figure", this, [hub] { hub->figures().centerFigure(); });
    onTrigger("toggle_fill", this, [hub] { hub->styles().toggleFillCommand(); });
    onTrigger("toggle_static", this, [hub] { hub->figures().toggleStatic(); });
    onTrigger("toggle_anchor", this, [hub] { hub->figures().toggleAnchor(); });
}
