#pragma once

#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QCursor>
#include <QObject>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

class Hub;
class Figure;
class QFont;
class QMouseEvent;
class QPainter;
class Viewer;

// What an emitter handle shapes: the table order is the drawing order.
enum EmitterHandleKind {
    LightStart = 0,
    LightEnd = 1,
    ArcRadius = 2,
    PulseRadius = 3,
    OrbRadius = 4,
    ParticlePosition = 5,
    ParticleArea = 6,
    GroundLine = 7,
};

// One handle of the selected emitter, in scene coordinates; rebuilt on use.
struct EmitterHandle {
    int emitterId = -1;
    int kind = LightStart;
    QPointF position;
    // The emitter's location at the edit frame.
    QPointF anchor;
};

// A handle drag: the effect as it was at the press and as the drag left it.
struct EmitterDrag {
    bool active = false;
    bool modified = false;
    int emitterId = -1;
    int handle = LightStart;
    QPointF grabOffset;
    SceneFx startState;
    SceneFx currentState;
    QPointF lastPointer;
};

// An Energy effect's origin (kind 0) or end point (kind 1), in scene coordinates.
struct AuraHandle {
    int stackIndex = -1;
    int kind = 0;
    QPointF position;
};

// An Energy handle drag; startState is the effect before the press, which
// the release restores before it records the final value.
struct AuraDrag {
    bool active = false;
    bool modified = false;
    int stackIndex = -1;
    int handle = 0;
    QPointF grabOffset;
    FigureFx startState;
    FigureFx currentState;
};

// The particle or light effect of that emitter in the scene state resolved
// at the frame; none while no effect of the state is enabled and live.
std::optional<SceneFx> findEmitter(Hub* hub, int emitterId, int frame);
// A figure of the current key lies under the scene point: its origin or a
// segment end within 12 widget pixels (Manhattan), or the nearest-figure pick.
bool figureUnderCanvasPoint(Hub* hub, QPointF scenePoint);

// The on-canvas handles of the selected particle or light emitter and of the
// selected Energy effect, and the two one-shot segment picks. One per canvas,
// a child of it; the mouse, key and paint handlers of the canvas call it.
class EffectHandles : public QObject {
    Q_OBJECT

public:
    explicit EffectHandles(Viewer& viewer);
    // The canvas's handles, made on first use.
    static EffectHandles& of(Viewer& viewer);

    // ---- Emitter handles ----------------------------------------------------------------

    bool emitterHandlesEnabled() const;
    std::vector<EmitterHandle> emitterHandles() const;
    // The nearest handle within 11 widget pixels (a later one wins a tie); -1 when none.
    int emitterHandleAt(const std::vector<EmitterHandle>& handles, QPointF widgetPos) const;
    // The emitter whose body is under the widget point; -1 when none.
    int emitterAt(QPointF widgetPos) const;
    // The emitter's name label, in widget pixels.
    QRectF emitterLabelRect(const SceneFx& fx, int frame, const QFont& font) const;
    // Each returns true when it consumed the event.
    bool emitterPress(QMouseEvent* event);
    bool emitterMove(QMouseEvent* event);
    bool emitterRelease(QMouseEvent* event);
    bool beginEmitterDrag(const EmitterHandle& handle, int editFrame, QPointF pressScenePoint,
                          QMouseEvent* event);
    void dragEmitterHandle(QPointF scenePoint);
    void drawEmitterHandles(QPainter& painter);
    void overrideHandleCursor(Qt::CursorShape shape);
    void restoreHandleCursor();

    EmitterDrag emitterDrag;
    int hoveredEmitterId = -1;
    int hoveredEmitterHandle = -1;
    bool handleCursorOverridden = false;
    QCursor savedHandleCursor;

    // ---- Energy handles and segment picks -------------------------------------------------

    bool auraHandlesEnabled() const;
    // The selected figure of the current layer at the playhead and its effects.
    bool selectedFigureWithEffects(Figure& figure, std::vector<FigureFx>& stack) const;
    bool clipWindowPickFigure(Figure& figure) const;
    std::vector<AuraHandle> auraHandles(const Figure& figure,
                                        const std::vector<FigureFx>& stack) const;
    bool auraPress(QMouseEvent* event);
    bool auraMove(QMouseEvent* event);
    bool auraRelease(QMouseEvent* event);
    void drawAuraHandles(QPainter& painter);
    // Arming one pick ends the other; every end emits the pick's finished signal once.
    void beginAuraPick(int stackIndex);
    void beginClipWindowPick(int segmentId);
    void cancelAuraPick();
    void cancelClipWindowPick();

    AuraDrag auraDrag;
    bool auraPickActive = false;
    int auraPickStackIndex = -1;
    bool clipWindowPickActive = false;
    int clipWindowPickSegmentId = -1;

private:
    Viewer& viewer;
};
