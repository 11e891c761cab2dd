#pragma once

#include "core/Tool.h"

#include <QPointF>

#include <functional>

class QAction;
class QMenu;

// The bone tool: picks the picture or clip whose rig it edits, pulls bones
// out of its joints, moves joints and binds segments as bones. Every gesture
// is one rig edit, committed on release or when the tool is left.
class BindTool : public Tool {
public:
    using Tool::Tool;
    bool press(const ToolPointerEvent& event) override;
    bool move(const ToolPointerEvent& event) override;
    bool release(const ToolPointerEvent& event) override;
    bool contextMenu(const ToolPointerEvent& event) override;
    // The rigidity brush follows the pointer between strokes too.
    bool followsHover() const override { return true; }
    void activate() override;
    void deactivate() override;

    struct JointHit {
        int boneId = -1;
        bool isStart = false;
        bool isRoot = false;
        QPointF point;
        double distance = 0.0;
    };
    // The joint (or, unless jointsOnly, the bone body) within the hit radius.
    JointHit pickJoint(QPointF point, bool jointsOnly) const;
    // The nearest segment of the target figure within the hit radius, or -1.
    int pickSegment(QPointF point) const;
    // 14 screen pixels, at least 8 units.
    double hitRadius() const;

    using MenuRunner = std::function<QAction*(QMenu& menu, QPoint at)>;
    static void setMenuRunner(MenuRunner runner);

    // 0 none, 1 moving a joint, 2 pulling out a new bone, 4 painting rigidity,
    // 5 dragging a curve control point.
    int gesture = 0;
    int boneId = -1;
    bool fromStartJoint = false;
    bool rootJoint = false;
    QPointF anchor;
    bool moved = false;
    bool painted = false;

private:
    void startRubberBand(int bone, bool fromStart, QPointF joint, QPointF pointer);
    void setDragging(bool on);
};
