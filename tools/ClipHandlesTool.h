#pragma once

#include "core/Tool.h"

#include "model/Frame.h"

#include <QPointF>

#include <functional>
#include <map>
#include <optional>

class QAction;
class QMenu;

// In the character workspace, drags the start and end handles of the active
// part's clip, sets them to presets from a context menu, and makes another
// part the active one by a press on it. Outside the workspace the canvas
// handles the input.
class ClipHandlesTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    bool contextMenu(const ToolPointerEvent& event) override;
    // A press on another part switches to it; the locked part stays as it is.
    bool pressOnLockedPart(const ToolPointerEvent& event) override;
    void activate() override;
    void deactivate() override;

    struct PartHandles {
        int clipId = -1;
        QPointF start;
        QPointF end;
    };
    // The active part's clip and its handles on the stage.
    std::optional<PartHandles> activePartHandles() const;
    // A stage point in the clip's normalised coordinates, clamped to 0..1 when asked.
    QPointF toClipCoordinates(int clipId, QPointF point, bool clamp) const;
    // The pick radius of the handles: 12 screen pixels, at least 8 units.
    double hitRadius() const;
    // Runs the presets menu at the point; the chosen action or null.
    using MenuRunner = std::function<QAction*(QMenu& menu, QPoint at)>;
    static void setMenuRunner(MenuRunner runner);

    // 0 none, 1 the start handle, 2 the end handle.
    int dragHandle = 0;
    // 0 one handle, 1 the whole part (Shift on the start handle), 2 a
    // rotation preview (Shift on the end handle).
    int dragMode = 0;
    int clipId = -1;
    // The clip's handles at the press.
    QPointF savedStart;
    QPointF savedEnd;
    QPointF pressPoint;
    QPointF startAtPress;
    QPointF endAtPress;
    QPointF partPositionAtPress;
    // The part view's first layer at the press, for the Shift drags.
    std::map<int, Frame> frameSnapshot;
    bool moved = false;

private:
    // Ends a drag as the release does: a change of the handles or a moved
    // part is one undo step; a rotation preview is put back.
    void finishDrag();
    void reset();
    // Every move of a Shift drag starts again from the press.
    void restoreSnapshot();
};

// Moves the moving handle so that it stays at least 0.04 from the fixed one,
// within 0..1; returns the distance it ends at.
double keepHandlesApart(QPointF& moving, QPointF fixed);
