#pragma once

#include "core/HubService.h"
#include "model/ToolId.h"

struct ThickCubic;

// The current tool, the tool objects and switching between them.
class ToolService : public HubService {
    Q_OBJECT

public:
    explicit ToolService(Hub& hub);
    // The current tool and its modes are the user's.
    void clearSceneState() override {}
    ~ToolService() override;

    // ---- Tool switching and the selected drawing stroke --------------------------------------
    void setActiveTool(int tool);
    bool cancelStrokeBuild();
    // The id of the selected drawing stroke and its segment (-1 when none).
    QString activeDrawingStrokeId(int* segmentId = nullptr) const;
    // Selects again the stroke with that id after its frame was replaced.
    void restoreActiveDrawingStroke(int segmentId, const QString& strokeId);
    int multiStrokeTargetSegment() const;
    // Control, alt and shift, as held now.
    static std::array<bool, 3> currentModifiers();

    // ---- Tool registry ---------------------------------------------------------------------
    // The registry object of a tool id; null for ids without one.
    Tool* toolObject(int toolId) const;
    // Deactivates the current tool object and activates the one of the id.
    void switchToolObject(int toolId);

    // ---- What the canvas overlays show -----------------------------------------------------
    // The shape tool's outline of a type fitted into the rectangle, with the
    // current rounding and star options.
    std::vector<ThickCubic> shapePathForTool(int type, const QRectF& rect) const;
    // The outline thickness of a shape dragged out to the rectangle.
    double shapeStrokeThickness(const QRectF& rect) const;

    int activeTool = ToolId::Move;
    // Canvas handles: shown, their size (0 normal, 1 half, 2 quarter), the bend
    // handles, and the edit tool's mode (2 hides the handles, 1 the stroke edit).
    bool handlesShown = true;
    int handleSize = 0;
    bool bendHandlesShown = true;
    int editToolMode = 0;
    // What the shape tool draws: 0 ellipse, 1 rectangle, 2 diamond, 3 star, 4 heart.
    int shapeKind = 0;
    // The IK tool's registry object, whose drags the canvas input drives.
    IKTool* ikTool = nullptr;
    std::unordered_map<int, std::unique_ptr<Tool>> toolRegistry;
    Tool* activeToolObject = nullptr;
    // Takes the left presses on the canvas that neither the current tool nor
    // the canvas input took: the Control and Shift lasso.
    std::unique_ptr<Tool> lassoFallback;
    // Smooths the pointer of a stroke being drawn with the string method.
    StringStabilizer stringStabilizer;
    std::array<bool, 3> moveDragMode{false, false, false};
    bool attachFigureModeActive = false;
    bool joinFiguresModeActive = false;
    // Tool-bar flags, not saved: see topBarSegmentInheritChanged and
    // topBarShapeRelativeThicknessChanged.
    bool segmentInherit = false;
    bool shapeRelativeThickness = false;

    int editSelectionMode = 0;

public slots:
    void cancel(bool checked = false);
    // Return: leaves a numeric field, or closes a polyfill or a pen path.
    void enterCommand();

signals:
    // Escape cancelled what was in progress: the library panel's search goes too.
    void cancelled();

private:
};
