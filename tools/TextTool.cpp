/*
 * Picks and drags existing text, or places new text where nothing was picked. The press decides
 * which: it stores the picked figure's id and its offset from the pointer, or leaves the offset at
 * noOffset. Moves and the release read that offset, so a drag shifts the figure while a release
 * without a pick asks for the text. The drag's undo step opens on the first effective move and is
 * committed on release.
 */
#include "tools/TextTool.h"

#include "core/DirectorWindow.h"
#include "core/Hub.h"
#include "core/SceneNotices.h"
#include "core/ToolEditStep.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "widgets/TextPopup.h"

namespace {

const QPointF noOffset(-1.0, -1.0);

// Returned by reference so that setTextRunner can assign through it; while a runner is set it
// replaces the popup, and an empty one brings the popup back.
TextTool::TextRunner& textRunner() {
    static TextTool::TextRunner runner;
    return runner;
}

std::optional<QString> askText(QWidget* parent) {
    if (textRunner())
        return textRunner()(parent);
    TextPopup popup(parent);
    popup.setText(StyleService::placeholderText());
    if (popup.exec() != QDialog::Accepted)
        return std::nullopt;
    return popup.text();
}

} // namespace

void TextTool::setTextRunner(TextRunner runner) {
    textRunner() = std::move(runner);
}

bool TextTool::press(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    // A step a gesture ended elsewhere left open is not this gesture's.
    moveStep.end(*hub);
    SelectionService& selection = hub->selection();
    selection.clearPick();
    dragOffset = noOffset;
    pickedFigureId = -1;
    // Falls back to the shared instance when the hub has no utilities of its own.
    Utilities& shapes = hub->utilities ? *hub->utilities : Utilities::instance();
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    const PickResult segment = shapes.pickAt(event.position);
    const PickResult text = shapes.pickTextFigureAt(event.position, false);
    const Figure* textFigure = key ? key->findFigure(text.figureId) : nullptr;
    const Figure* segmentFigure = key ? key->findFigure(segment.figureId) : nullptr;
    // A text figure found by the text pick wins; the segment pick counts only if its figure holds
    // text. Without a key frame both are null and nothing is picked.
    const Figure* picked = textFigure                                          ? textFigure
                           : segmentFigure && !segmentFigure->text().isEmpty() ? segmentFigure
                                                                               : nullptr;
    if (picked) {
        selection.pickFigure(picked->id);
        pickedFigureId = picked->id;
        // With the pointer at (120, 80) and the text at (100, 50) the offset is (20, 30); moving
        // the pointer to (150, 90) then puts the text at (130, 60).
        dragOffset = event.position - picked->location;
    } else if (!segmentFigure) {
        hub->canvasInput().clearDrawingStrokeEditAnchor();
    }
    hub->updateProperties();
    hub->updateTopBar();
    hub->redrawCanvasAndTimeline();
    return true;
}

bool TextTool::move(const ToolPointerEvent& event) {
    if (!hub || dragOffset == noOffset)
        return false;
    const int current = hub->playback().currentKey;
    Frame* key = keyAt(hub->layers, hub->currentLayer, current);
    // Looked up by id on each move, so a figure that has left the frame is skipped and no step is
    // opened for it.
    Figure* figure = key ? key->findFigure(pickedFigureId) : nullptr;
    if (!figure)
        return true;
    // The picked text keeps its offset from the pointer; one undo step a drag.
    moveStep.open(*hub, current);
    figure->location = event.position - dragOffset;
    hub->buildFigure(*key, hub->currentLayer, pickedFigureId);
    hub->redrawCanvas();
    return true;
}

bool TextTool::release(const ToolPointerEvent& event) {
    if (!hub)
        return false;
    if (dragOffset != noOffset) {
        // The step is open only if a move shifted the figure; a plain click on text selects it and
        // records nothing.
        if (moveStep.isOpen()) {
            hub->updateThumbnail(hub->playback().currentKey);
            if (moveStep.commit(*hub))
                hub->markModified(keyContentChange(hub->currentLayer, hub->playback().currentKey));
        }
        dragOffset = noOffset;
        pickedFigureId = -1;
        hub->redrawCanvasAndTimeline();
        return true;
    }
    const std::optional<QString> text = askText(hub->mainWindow.data());
    // A dismissed popup gives no value and places nothing, unlike an accepted empty one.
    if (!text)
        return true;
    // An accepted popup left empty still places a text, as the text field does.
    hub->styles().createTextFigure(event.position,
                                   text->isEmpty() ? StyleService::placeholderText() : *text);
    return true;
}

// Dropping the offset as well makes later moves do nothing until a new press picks a text.
void TextTool::deactivate() {
    if (hub)
        moveStep.end(*hub);
    dragOffset = noOffset;
    pickedFigureId = -1;
}
