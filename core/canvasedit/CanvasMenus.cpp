// The canvas's right-click menu: the registered actions that fit what lies
// under the pointer, a figure, one of its segments, its images or nothing.
#include "core/Hub.h"

#include "core/CanvasView.h"
#include "core/Clipboard.h"
#include "core/Commands.h"
#include "core/MorphServices.h"
#include "core/Tool.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasMenus.h"
#include "core/canvasedit/PressEdits.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingSegments.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>

#include <algorithm>
#include <initializer_list>

namespace {

// An id with no registered action is skipped silently, so a misspelt id shows up only as a missing
// entry. The menu shows the entries in the order of the ids.
void addActions(QMenu& menu, std::initializer_list<const char*> ids) {
    for (const char* id : ids)
        if (QAction* action = Commands::instance()->find(QString::fromLatin1(id)))
            menu.addAction(action);
}

// The result points into the hub's own list and is good only until that list changes. Null covers
// both a segment without an image group and an id that no group carries.
const ImageGroup* groupOf(const Hub& hub, const Segment& segment) {
    if (segment.imageGroupId == -1)
        return nullptr;
    const auto group = std::find_if(
        hub.imageGroups.begin(), hub.imageGroups.end(),
        [&segment](const ImageGroup& each) { return each.groupId == segment.imageGroupId; });
    return group == hub.imageGroups.end() ? nullptr : &*group;
}

// The image the segment holds is a stop-motion capture; unknown counts as not.
bool holdsCapture(const Hub& hub, const Segment& segment) {
    const ImageGroup* group = groupOf(hub, segment);
    // A negative image index counts as the first image, while one past the end ends in false.
    const int index = std::max(segment.imageIndex, 0);
    if (!group || index >= int(group->imageIds.size()))
        return false;
    const int id = group->imageIds[std::size_t(index)];
    return std::any_of(hub.images.begin(), hub.images.end(), [id](const Image& image) {
        return image.id == id && !image.captureFileName.isEmpty();
    });
}

// Stepping needs at least two images, so a segment without a group or with a single image gets no
// next or previous entry.
bool steppable(const Hub& hub, const Segment& segment) {
    const ImageGroup* group = groupOf(hub, segment);
    return group && group->imageIds.size() >= 2;
}

} // namespace

CanvasMenus::CanvasMenus(Hub& hub)
    : m_hub(hub) {}

// Fills the menu for one figure, with the selected segment deciding between two sets of entries. A
// segment id that is not in this figure gives index -1 and so the entries for the whole figure.
// canvasContextMenu therefore has to set the selection before calling this.
void CanvasMenus::buildFigureMenu(QMenu& menu, const Figure& figure) {
    const SelectionService& selection = m_hub.selection();
    const int segmentIndex =
        selection.selectedSegment == -1 ? -1 : figure.segmentIndex(selection.selectedSegment);
    const Segment* s = segmentIndex < 0 ? nullptr : &figure.segments[std::size_t(segmentIndex)];
    const bool stopMotionLayer = m_hub.currentLayer >= 0 &&
                                 m_hub.currentLayer < int(m_hub.layers.size()) &&
                                 m_hub.layers[std::size_t(m_hub.currentLayer)].role == 1;
    const bool hasText = !figure.text().isEmpty();
    addActions(menu, {"cut", "copy", "copy_to_all_frames", "copy_to_frames",
                      "copy_position_to_frames", "replace_in_frames", "delete_from_frames"});
    menu.addSeparator();
    addActions(menu, {"tween_from_frame", "tween_pos_from_frame", "create_cycle"});
    menu.addSeparator();
    addActions(menu,
               {"center_figure", "move_back", "move_backward", "bring_front", "bring_forward"});
    if (!hasText) {
        addActions(menu, {"flip_h", "flip_v"});
        menu.addSeparator();
        addActions(menu, {"save_library"});
    }
    const Segment* first = figure.segments.empty() ? nullptr : &figure.segments.front();
    // With no segment selected, the first one stands for the figure in the image entries. Scaling
    // to the canvas also asks that it be the only segment.
    if (!s && first) {
        if (steppable(m_hub, *first))
            addActions(menu, {"next_image", "previous_image"});
        if (first->imageGroupId != -1 && !stopMotionLayer)
            addActions(menu, {"add_images", "clear_images"});
        if (first->imageGroupId != -1 && figure.segments.size() == 1)
            addActions(menu, {"scale_image_to_canvas"});
    }
    if (s) {
        const bool image = s->imageGroupId != -1;
        if (!image)
            addActions(menu, {"create_mouth", "create_eyes", "change_segment_type"});
        if (s->type == Segment::Line)
            addActions(menu, {"change_curve_type"});
        if (!image)
            addActions(menu, {"split_segment"});
        addActions(menu, {"make_rubber_limb"});
        if (!image)
            addActions(menu, {"flip_seg_h", "mirror_branch", "duplicate_segment",
                              "duplicate_branch", "dup_and_mirror_branch"});
        if (steppable(m_hub, *s))
            addActions(menu, {"next_image", "previous_image"});
        menu.addSeparator();
        addActions(menu, {"link_tips", "unlink_tips"});
        if (image || s->segGroupId != -1)
            addActions(menu, {"lip_sync"});
        const int clip = m_hub.clips().getGroupIndex(s->segGroupId);
        // Frames to morph come from the clip if the segment has one, otherwise from its image
        // group, and two are needed in either case. The clip index is tested before it is used,
        // since a clip id may have no entry in the list.
        const bool framesToMorph =
            s->segGroupId != -1 ? clip >= 0 && m_hub.groups[std::size_t(clip)].frameCount() >= 2
                                : steppable(m_hub, *s);
        const bool editingParts =
            m_hub.clips().clipEditActive ||
            (m_hub.characterCommands().characterWorkspaceActive && m_hub.activeCharacterPart >= 0);
        // This entry is made on the spot rather than looked up among the registered commands.
        // Passing this as the context ties the connection to the life of the CanvasMenus object.
        if (editingParts && framesToMorph)
            menu.addAction(tr("Morph from Frames"), this,
                           [] { morphServices().morphFromFrames(); });
        // One place in the menu, two meanings: a segment without a clip can be replaced by one,
        // and a segment with a clip can have it made unique.
        addActions(menu, {s->segGroupId == -1 ? "replace_with_clip" : "make_unique_clip"});
        if (!stopMotionLayer)
            addActions(menu, {"add_images"});
        if (image) {
            addActions(menu, {"remove_images"});
            if (!stopMotionLayer)
                addActions(menu, {"clear_images"});
            addActions(menu, {"remove_image_background"});
            // Rotation is left out for stop-motion captures; an image that cannot be found is
            // treated as an ordinary one and keeps the entries.
            if (!holdsCapture(m_hub, *s))
                addActions(menu, {"rotate_image_cw", "rotate_image_ccw"});
            if (figure.segments.size() == 1)
                addActions(menu, {"scale_image_to_canvas"});
        }
    }
    // Looks at every segment, not just the selected one, so the rig entries appear wherever in the
    // figure the menu was opened.
    if (std::any_of(figure.segments.begin(), figure.segments.end(),
                    [](const Segment& each) { return !each.skinBones().empty(); })) {
        menu.addSeparator();
        addActions(menu, {"apply_rig_selection", "apply_rig_layer", "apply_rig_following"});
    }
    menu.addSeparator();
    addActions(menu, {"delete"});
}

// The active tool is asked first and can handle the request entirely. Otherwise the pick under the
// pointer updates the selection, and the menu is built from the selection. A click that hits
// nothing leaves the selection alone, so figures selected earlier still get their menu.
void CanvasMenus::canvasContextMenu(QPointF scenePoint, QPointF screenPoint) {
    ToolPointerEvent request;
    request.position = scenePoint;
    request.contextRequest = true;
    if (m_hub.tools().activeToolObject && m_hub.tools().activeToolObject->contextMenu(request))
        return;
    const Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
    if (!key)
        return;
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    SelectionService& selection = m_hub.selection();
    PickResult pick = shapes.pickAt(scenePoint);
    // A body hit counts as well as a joint, topmost figure first. A drawing's
    // body is its ink, not the segment laid along it.
    const int inkFigure = pick.figureId == -1 ? drawingStrokeFigureAt(m_hub, *key, scenePoint) : -1;
    // Runs from the back of the list, where the topmost figure is, and stops at the first hit. It
    // does not run at all when pickAt has already found something.
    for (auto figure = key->figures.rbegin(); pick.figureId == -1 && figure != key->figures.rend();
         ++figure) {
        if (figureHasDrawingStrokes(*figure)) {
            if (figure->id == inkFigure)
                pick = {figure->id, -1};
        } else if (const int segment = shapes.pickSegmentAt(scenePoint, *figure); segment != -1) {
            pick = {figure->id, segment};
        }
    }
    if (pick.figureId != -1) {
        // A figure among several picked keeps them picked for the menu.
        if (std::find(selection.selectedFigureIds.begin(), selection.selectedFigureIds.end(),
                      pick.figureId) == selection.selectedFigureIds.end())
            selection.pickFigure(pick.figureId);
        // Set even when the figure was already selected, because buildFigureMenu reads the segment
        // from here. A value left from an earlier click would offer entries for the wrong segment.
        selection.selectedSegment = pick.segmentId;
        // Text figures come last, tried only when neither a joint, a body nor ink was hit.
        selection.primaryFigureId = pick.figureId;
    } else if (const PickResult text = shapes.pickTextFigureAt(scenePoint, false);
               text.figureId != -1) {
        selection.pickFigure(text.figureId);
    }

    QMenu menu(QApplication::activeWindow());
    const Figure* figure = selection.selectedFigureIds.empty()
                               ? nullptr
                               : key->findFigure(selection.selectedFigureIds.front());
    if (selection.selectedFigureIds.empty()) {
        if (!key->figures.empty()) {
            addActions(menu, {"copy_layer"});
            menu.addSeparator();
        }
        const QMimeData* system = QApplication::clipboard()->mimeData();
        // Paste is offered for figures copied in the program or for an image on the system
        // clipboard, whose data may be null.
        if (!Clipboard::instance()->figures.empty() || (system && system->hasImage()))
            addActions(menu, {"paste"});
    } else {
        m_hub.playback().setSelectionMode(2);
        if (figure)
            buildFigureMenu(menu, *figure);
    }
    // One list: each call of actions() is a copy of its own.
    const QList<QAction*> entries = menu.actions();
    // Also true for an empty list, so a menu with no entries or with nothing but separators is
    // never opened.
    if (std::all_of(entries.begin(), entries.end(),
                    [](const QAction* action) { return action->isSeparator(); }))
        return;
    // The redraw comes before the menu because exec blocks until it closes; the new selection is
    // then already requested for display.
    m_hub.redrawCanvasAndTimeline();
    if (CanvasView* canvas = CanvasView::shown(m_hub))
        canvas->resetGestureState();
    runMenu(menu, QPoint(int(screenPoint.x()), int(screenPoint.y())));
    // Gesture state is reset again after the menu closes, as events can be handled while it is
    // open. The canvas is looked up afresh instead of keeping the earlier pointer, since it may no
    // longer be the one shown.
    if (CanvasView* canvas = CanvasView::shown(m_hub))
        canvas->resetGestureState();
}

void CanvasMenus::setCanvasMenuRunner(CanvasMenuRunner runner) {
    canvasMenuRunner = std::move(runner);
}

// A runner that has been set replaces exec completely and receives the finished menu. The menu is
// a local of canvasContextMenu, so the runner must not keep the reference after it returns.
void CanvasMenus::runMenu(QMenu& menu, QPoint screenPoint) {
    if (canvasMenuRunner)
        canvasMenuRunner(menu, screenPoint);
    else
        menu.exec(screenPoint);
}
