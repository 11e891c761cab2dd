// The selected particle or light emitter on the canvas: its handles, the
// drags that shape it (live previews, one undo step at the release) and the
// clicks that select it.
#include "canvas/handles/EffectHandles.h"

#include "canvas/Viewer.h"
#include "core/DisplayService.h"
#include "core/ToolService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"
#include "core/frames/TimelineCellService.h"

#include "core/Hub.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/SceneState.h"
#include "fx/FxService.h"
#include "geometry/Utilities.h"
#include "model/EmitterKeys.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Looks at the whole stack and not at one emitter: a single effect of whatever kind that is both
// enabled and active is enough. findEmitter and emitterAt give up early when it fails.
bool anyEnabledAndLive(const ResolvedSceneState& state) {
    return std::any_of(state.fxStack.begin(), state.fxStack.end(),
                       [](const SceneFx& fx) { return fx.enabled && fx.active; });
}

// The distance stays squared to save the root, so limits compared with it are squares too: 121
// stands for 11 pixels and 196 for 14.
double squaredDistance(QPointF a, QPointF b) {
    const QPointF d = a - b;
    return QPointF::dotProduct(d, d);
}

// Tools that keep the emitter selected when the canvas is clicked: they draw.
bool keepsEmitterSelection(int tool) {
    return tool == ToolId::Draw || tool == ToolId::Eraser || tool == ToolId::Blob ||
           tool == ToolId::Pencil || tool == ToolId::Pen;
}

// Tools whose presses pick figures: a location handle over a figure yields to them.
bool picksFigures(int tool) {
    return tool == ToolId::Move || tool == ToolId::Edit || tool == ToolId::IK ||
           tool == ToolId::Tween;
}

// "Light" or "Particles", with a diamond when the emitter has motion keys.
QString emitterLabelText(const SceneFx& fx) {
    QString text = fx.kind == SceneFx::Light ? Viewer::tr("Light") : Viewer::tr("Particles");
    if (!fx.emitterMotion.empty())
        text += QStringLiteral("  \u25C6");
    return text;
}

// Measuring and drawing the label both go through here, so its clickable box fits the painted
// text. Size and weight are set outright, so applying it to a font that already has them changes
// nothing.
QFont labelFont(QFont font) {
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    return font;
}

QColor handleColour(int kind) {
    return kind == GroundLine ? QColor(255, 170, 40) : QColor(0, 220, 255);
}

} // namespace

// Hands out a copy taken from the state resolved for the frame, so changing it alters nothing in
// the scene; edits go through the effects service. A negative id means no selection and finds
// nothing.
std::optional<SceneFx> findEmitter(Hub* hub, int emitterId, int frame) {
    if (!hub || emitterId < 0)
        return std::nullopt;
    const ResolvedSceneState state = hub->sceneKeys().getResolvedSceneState(frame);
    if (!anyEnabledAndLive(state))
        return std::nullopt;
    // The first enabled emitter with the id wins; disabled ones are passed over as if they were
    // not there.
    for (const SceneFx& fx : state.fxStack)
        if (isEmitterFx(fx) && fx.enabled && fx.particleEmitterId == emitterId)
            return fx;
    return std::nullopt;
}

// Looks only at the current layer, at the key that playback names as current. The point is in
// canvas coordinates. Figure locations and segment points are tried first, the figures' shapes
// after them.
bool figureUnderCanvasPoint(Hub* hub, QPointF p) {
    if (!hub || !hub->isValidLayer(hub->currentLayer))
        return false;
    const Frame* key = keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    if (!key)
        return false;
    Utilities& utilities = hub->utilities ? *hub->utilities : Utilities::instance();
    // Twelve view pixels turned into canvas units keep the reach equal on screen at different
    // zooms. Without a viewer it is twelve canvas units.
    const double c = hub->viewer ? hub->viewer->viewToCanvasLength(12) : 12.0;
    // Adds the horizontal and vertical offsets, so the reach is a diamond and not a circle. With c
    // = 12, a point 7 across and 4 down (11) is near, while 6 and 6 (12) is not.
    const auto near = [&](QPointF q) {
        return std::abs(q.x() - p.x()) + std::abs(q.y() - p.y()) < c;
    };
    for (const Figure& figure : key->figures) {
        if (near(figure.location))
            return true;
        for (const Segment& segment : figure.segments)
            if (near(utilities.segmentPosition(figure, segment)))
                return true;
    }
    // Reached only when no location or segment point was near: now a hit on the shape of one of
    // the figures is enough.
    return std::any_of(key->figures.begin(), key->figures.end(), [&](const Figure& figure) {
        return utilities.pickInFigure(p, figure).distance < 20000.0;
    });
}

// The canvas is the QObject parent, so it deletes this object with itself, and the reference held
// here does not outlive it.
EffectHandles::EffectHandles(Viewer& canvas)
    : QObject(&canvas)
    , viewer(canvas) {}

// Gives each viewer one shared set of handles, made at the first call. The search goes by type
// among direct children, so the object made below is found again next time and is owned by the
// viewer.
EffectHandles& EffectHandles::of(Viewer& viewer) {
    if (auto* handles = viewer.findChild<EffectHandles*>(QString(), Qt::FindDirectChildrenOnly))
        return *handles;
    return *new EffectHandles(viewer);
}

// The common gate for showing, hovering and pressing: handles need scene effects switched on and
// an effect preview or preview frame on the canvas, and they stay away during playback, location
// picking, clip editing and the character workspace. A drag already under way does not ask it
// again.
bool EffectHandles::emitterHandlesEnabled() const {
    return viewer.hub && !viewer.frameView.playingSnapshot && !viewer.locationPickActive &&
           !viewer.hub->clips().clipEditActive &&
           !viewer.hub->characterCommands().characterWorkspaceActive &&
           viewer.hub->display().showSceneFx &&
           (viewer.frameView.fxPreviewShown || viewer.frameView.previewFrameShown);
}

// Builds the selected emitter's handles afresh on each call, in scene coordinates with the origin
// at the scene's centre. The order matters: emitterHandleAt prefers the later of two equally near
// handles, and drawing puts later ones on top.
std::vector<EmitterHandle> EffectHandles::emitterHandles() const {
    std::vector<EmitterHandle> handles;
    if (!emitterHandlesEnabled() || viewer.hub->selection().selectedEmitterId < 0)
        return handles;
    const int f = emitterEditFrame(*viewer.hub);
    const std::optional<SceneFx> found =
        findEmitter(viewer.hub, viewer.hub->selection().selectedEmitterId, f);
    // No handles without an effect key that owns the emitter at this frame. drawEmitterHandles
    // still paints the path and the label in that case.
    if (!found || findFxKeyframeOwningParticle(*viewer.hub, found->particleEmitterId, f) < 0)
        return handles;
    const SceneFx& fx = *found;
    const double W = viewer.frameView.sceneWidth;
    const double H = viewer.frameView.sceneHeight;
    // Sixteen view pixels in scene units: at two view pixels per unit, t is 8. The lower bound
    // keeps a vanishing zoom from dividing by zero.
    const double t = 16.0 / std::max(viewer.canvasToViewLength(1.0), 1e-6);
    const EmitterLocation c = emitterLocationAt(fx, f);
    // Locations are stored as fractions of half the scene. In a scene of 1920 by 1080, (0.5, -0.5)
    // becomes (480, -270).
    const QPointF C(c.x * W * 0.5, c.y * H * 0.5);
    const auto add = [&](int kind, QPointF position) {
        handles.push_back({fx.particleEmitterId, kind, position, C});
    };
    if (fx.kind == SceneFx::Light) {
        add(LightStart, C);
        if (lightHasEndPoint(fx))
            add(LightEnd, QPointF(c.x2 * W * 0.5, c.y2 * H * 0.5));
        bool hasRing = false;
        int ring = -1;
        // Fills hasRing and ring besides returning the radius. The ring number is added to
        // ArcRadius below, so the ring kinds of the enum must stay consecutive and in the order of
        // these numbers.
        const double r = lightRingRadius(fx, viewer.frameView.sceneWidth,
                                         viewer.frameView.sceneHeight, hasRing, ring);
        if (hasRing) {
            const int kind = ArcRadius + ring;
            // Minus 45 degrees, the resting place of the ring handle: it sits at about (0.707 R,
            // -0.707 R) from the centre.
            double a = -0.7853981633974483;
            // During its own drag the ring handle follows the pointer round the ring.
            const QPointF pointer = emitterDrag.lastPointer - C;
            // A pointer right on the centre gives no direction, so the resting angle is kept
            // there.
            if (emitterDrag.active && emitterDrag.emitterId == fx.particleEmitterId &&
                emitterDrag.handle == kind && std::hypot(pointer.x(), pointer.y()) > 1e-6)
                a = std::atan2(pointer.y(), pointer.x());
            // A ring smaller than t still gets its handle at distance t, clear of the location
            // handle in the centre.
            const double R = std::max(t, r);
            add(kind, C + QPointF(std::cos(a), std::sin(a)) * R);
        }
        return handles;
    }
    add(ParticlePosition, C);
    // The area is a fraction of the whole scene and the handle needs half of it: 0.5 of a width of
    // 1920 gives hw = 480. The sign is dropped, since only the extent counts.
    const QPointF area = emitterAreaAt(fx, f);
    const double hw = std::abs(area.x()) * W * 0.5;
    const double hh = std::abs(area.y()) * H * 0.5;
    double ex = hw;
    double ey = hh;
    // With t = 16, hw = 3 and hh = 0, both offsets become 11.3, which puts the corner 16 units
    // from the centre.
    if (std::hypot(hw, hh) < t) {
        // A small area keeps its corner handle clear of the location handle.
        ex = std::max(0.7071 * t, hw);
        ey = std::max(0.7071 * t, hh);
    }
    add(ParticleArea, C + QPointF(ex, ey));
    // Stands 1.5 t to the right of the area so that it does not cover the corner handle. Its x is
    // only for show: the drag reads y alone.
    if (fx.particleGroundEnabled)
        add(GroundLine, QPointF(C.x() + hw + 1.5 * t, fx.particleGroundY * H * 0.5));
    return handles;
}

// Returns an index into the list, or -1 when no handle lies within 11 pixels. In spite of its
// name, screenToScenePoint takes a scene point to widget coordinates here, so the reach does not
// change with the zoom.
int EffectHandles::emitterHandleAt(const std::vector<EmitterHandle>& handles,
                                   QPointF widgetPos) const {
    int best = -1;
    double bestDistance = 121.0;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const double d = squaredDistance(viewer.screenToScenePoint(handles[i].position), widgetPos);
        // An equal distance replaces the earlier find, so of two handles on one spot the later,
        // which is painted on top, is taken.
        if (d <= bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    return best;
}

// Searches all enabled emitters of the stack, selected or not, and returns an emitter id and not
// an index; -1 means nothing was hit. Points and lines have a reach of 14 pixels, while rings and
// particle areas count as a whole.
int EffectHandles::emitterAt(QPointF w) const {
    if (!emitterHandlesEnabled())
        return -1;
    const int f = emitterEditFrame(*viewer.hub);
    const ResolvedSceneState state = viewer.hub->sceneKeys().getResolvedSceneState(f);
    if (!anyEnabledAndLive(state))
        return -1;
    const double W = viewer.frameView.sceneWidth;
    const double H = viewer.frameView.sceneHeight;
    double best = 196.0;
    int result = -1;
    for (const SceneFx& fx : state.fxStack) {
        if (!isEmitterFx(fx) || !fx.enabled)
            continue;
        const int e = fx.particleEmitterId;
        // Keeps the nearest hit so far. On a tie the emitter later in the stack wins.
        const auto test = [&](double d) {
            if (d <= best) {
                best = d;
                result = e;
            }
        };
        const EmitterLocation c = emitterLocationAt(fx, f);
        const QPointF sceneLocation(c.x * W * 0.5, c.y * H * 0.5);
        const QPointF L = viewer.screenToScenePoint(sceneLocation);
        test(squaredDistance(w, L));
        if (fx.kind == SceneFx::Light) {
            // A light with an end point can be picked at that point and along the straight line
            // between the two.
            if (lightHasEndPoint(fx)) {
                const QPointF E =
                    viewer.screenToScenePoint(QPointF(c.x2 * W * 0.5, c.y2 * H * 0.5));
                test(squaredDistance(w, E));
                test(squaredLengthToSegment(w, L, E));
            }
            bool hasRing = false;
            int ring = -1;
            const double r = lightRingRadius(fx, viewer.frameView.sceneWidth,
                                             viewer.frameView.sceneHeight, hasRing, ring);
            if (hasRing) {
                // Anywhere inside the ring or just outside it selects the light.
                const double Rw = viewer.canvasToViewLength(r);
                const double D = std::sqrt(squaredDistance(w, L));
                // Being in the ring takes over the result even from a nearer hit of an earlier
                // emitter; best can only shrink. With Rw = 60 and D = 50, best falls to 100, so a
                // later point must lie within 10 pixels to win.
                if (D <= Rw + 14) {
                    result = e;
                    best = std::min(best, (D - Rw) * (D - Rw));
                }
            }
        } else {
            const QPointF area = emitterAreaAt(fx, f);
            const QPointF half(std::abs(area.x()) * W * 0.5, std::abs(area.y()) * H * 0.5);
            // The two corners are mapped one by one and may come out swapped, hence normalized,
            // without which contains could fail. The margin of 6 pixels leaves an area of zero
            // size a box of 12 by 12 to click.
            const QRectF box = QRectF(viewer.screenToScenePoint(sceneLocation - half),
                                      viewer.screenToScenePoint(sceneLocation + half))
                                   .normalized()
                                   .adjusted(-6, -6, 6, 6);
            // A best of 0 shuts out later points that are merely near, but a later area or ring
            // around the pointer still takes over. Among overlapping areas the last in the stack
            // is picked.
            if (box.contains(w)) {
                result = e;
                best = 0;
            }
        }
        // The location at every motion key can be clicked, not just the one at the edit frame.
        for (const EmitterMotionKey& key : fx.emitterMotion) {
            const EmitterLocation k = emitterLocationAt(fx, key.frame);
            test(squaredDistance(w,
                                 viewer.screenToScenePoint(QPointF(k.x * W * 0.5, k.y * H * 0.5))));
        }
        if (fx.kind == SceneFx::Particles && fx.particleGroundEnabled) {
            const double g = fx.particleGroundY * H * 0.5;
            // The line runs from -W to W, twice the scene's width, so it can also be clicked
            // beside the scene.
            test(squaredLengthToSegment(w, viewer.screenToScenePoint(QPointF(-W, g)),
                                        viewer.screenToScenePoint(QPointF(W, g))));
        }
    }
    return result;
}

// The label's box in widget coordinates, up and to the right of the location. Painting and
// pressing share it. The 14 pixels added to the text leave about 7 on either side.
QRectF EffectHandles::emitterLabelRect(const SceneFx& fx, int frame, const QFont& font) const {
    const EmitterLocation c = emitterLocationAt(fx, frame);
    const QPointF P = viewer.screenToScenePoint(
        QPointF(c.x * viewer.frameView.sceneWidth * 0.5, c.y * viewer.frameView.sceneHeight * 0.5));
    const double width = QFontMetricsF(labelFont(font)).boundingRect(emitterLabelText(fx)).width();
    return QRectF(P.x() + 12, P.y() - 22, width + 14, 18);
}

// Tries the label, then the handles, then other emitters, and last drops the selection. True means
// the press was used here. Clearing the selection still returns false, so the same press remains
// free for the active tool.
bool EffectHandles::emitterPress(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !emitterHandlesEnabled())
        return false;
    const QPointF w = event->position();
    // The press is needed in two systems: w in widget pixels for hit tests, p on the canvas for
    // figures and for the drag.
    const QPointF p = viewer.mapToCanvas(w - viewer.viewOffset);
    const int tool = viewer.hub->tools().activeTool;
    const bool figureUnder = picksFigures(tool) && figureUnderCanvasPoint(viewer.hub, p);
    const int f = emitterEditFrame(*viewer.hub);
    const std::optional<SceneFx> fx =
        findEmitter(viewer.hub, viewer.hub->selection().selectedEmitterId, f);
    if (fx && emitterLabelRect(*fx, f, viewer.font()).contains(w)) {
        // The label moves the emitter even over a figure.
        const EmitterLocation c = emitterLocationAt(*fx, f);
        const QPointF location(c.x * viewer.frameView.sceneWidth * 0.5,
                               c.y * viewer.frameView.sceneHeight * 0.5);
        const int kind = fx->kind == SceneFx::Light ? LightStart : ParticlePosition;
        // The label is not in the handle list, so a location handle is made up for it. From here
        // on the drag is the same as one begun on the real handle.
        return beginEmitterDrag({fx->particleEmitterId, kind, location, location}, f, p, event);
    }
    const std::vector<EmitterHandle> handles = emitterHandles();
    if (const int i = emitterHandleAt(handles, w); i >= 0) {
        const int kind = handles[std::size_t(i)].kind;
        // Only the location handles give way to a figure; area, ring and ground handles can be
        // grabbed over one. Returning here also leaves the emitter selected.
        if (figureUnder && (kind == LightStart || kind == LightEnd || kind == ParticlePosition))
            return false;
        return beginEmitterDrag(handles[std::size_t(i)], f, p, event);
    }
    if (!figureUnder) {
        if (const int e = emitterAt(w); e >= 0) {
            viewer.hub->timelineCells().setSelectedEmitter(e);
            event->accept();
            viewer.update();
            return true;
        }
    }
    // The press hit nothing of an emitter. The hover state goes together with the selection, since
    // the handle it names is no longer shown.
    if (viewer.hub->selection().selectedEmitterId >= 0 && !keepsEmitterSelection(tool)) {
        viewer.hub->timelineCells().clearSelectedEmitter();
        restoreHandleCursor();
        hoveredEmitterId = hoveredEmitterHandle = -1;
        viewer.update();
    }
    return false;
}

// Looks the emitter up again to get the state the drag starts from. If it is gone, nothing is
// changed and the press stays unused.
bool EffectHandles::beginEmitterDrag(const EmitterHandle& handle, int editFrame,
                                     QPointF pressScenePoint, QMouseEvent* event) {
    const std::optional<SceneFx> fx = findEmitter(viewer.hub, handle.emitterId, editFrame);
    if (!fx)
        return false;
    viewer.hub->timelineCells().setSelectedEmitter(handle.emitterId);
    // A fresh EmitterDrag clears what the last drag left behind, above all its modified flag.
    emitterDrag = EmitterDrag();
    emitterDrag.active = true;
    emitterDrag.emitterId = handle.emitterId;
    emitterDrag.handle = handle.kind;
    // Keeps the handle from jumping to the pointer: with the handle at x = 100 and the press at
    // 104 the offset is -4, so a pointer still at 104 gives 100 again.
    emitterDrag.grabOffset = handle.position - pressScenePoint;
    // startState stays untouched until the release, which needs it for the undo step; currentState
    // follows the drag.
    emitterDrag.startState = emitterDrag.currentState = *fx;
    emitterDrag.lastPointer = handle.position;
    overrideHandleCursor(Qt::ClosedHandCursor);
    event->accept();
    viewer.update();
    return true;
}

// A running drag comes first and takes the move. Hovering only sets highlight and cursor and
// returns false, so the move stays free for other uses.
bool EffectHandles::emitterMove(QMouseEvent* event) {
    const QPointF w = event->position();
    if (emitterDrag.active) {
        dragEmitterHandle(viewer.mapToCanvas(w - viewer.viewOffset) + emitterDrag.grabOffset);
        event->accept();
        return true;
    }
    int hoverId = -1;
    int hoverHandle = -1;
    std::optional<Qt::CursorShape> shape;
    // While a button is held without a handle drag nothing counts as hovered, so the highlight
    // goes out and the cursor is given back.
    if (event->buttons() == Qt::NoButton && emitterHandlesEnabled()) {
        const std::vector<EmitterHandle> handles = emitterHandles();
        if (const int i = emitterHandleAt(handles, w); i >= 0) {
            hoverId = handles[std::size_t(i)].emitterId;
            hoverHandle = handles[std::size_t(i)].kind;
            shape = Qt::OpenHandCursor;
        } else if (emitterAt(w) >= 0) {
            shape = Qt::PointingHandCursor;
        }
    }
    // Repaints only when another handle, or none, comes under the pointer, and not at every move.
    if (hoverId != hoveredEmitterId || hoverHandle != hoveredEmitterHandle) {
        hoveredEmitterId = hoverId;
        hoveredEmitterHandle = hoverHandle;
        viewer.update();
    }
    if (shape)
        overrideHandleCursor(*shape);
    else
        restoreHandleCursor();
    return false;
}

// Turns the handle's new scene position into a changed copy of the emitter and previews it if it
// differs. No undo step is recorded here; that waits for the release.
void EffectHandles::dragEmitterHandle(QPointF q) {
    emitterDrag.lastPointer = q;
    SceneFx u = emitterDrag.currentState;
    const int f = emitterEditFrame(*viewer.hub);
    const double W = viewer.frameView.sceneWidth;
    const double H = viewer.frameView.sceneHeight;
    EmitterLocation c = emitterLocationAt(u, f);
    const QPointF C(c.x * W * 0.5, c.y * H * 0.5);
    // Half the shorter side of the scene, the unit of the arc and pulse radii. At 1920 by 1080 it
    // is 540, so a distance of 270 gives a radius of 0.5. It cannot become zero.
    const double base = std::max(std::min(W, H), 1.0) * 0.5;
    const double d = std::hypot(q.x() - C.x(), q.y() - C.y());
    switch (emitterDrag.handle) {
    case LightStart:
    case ParticlePosition:
        // Reverses the scaling in emitterHandles: 960 in a scene 1920 wide gives 1, the scene's
        // edge. The limit of 2 lets an emitter lie outside the scene by up to half its width. A
        // light's end point keeps its values in c.
        c.x = std::clamp(q.x() / std::max(W * 0.5, 1.0), -2.0, 2.0);
        c.y = std::clamp(q.y() / std::max(H * 0.5, 1.0), -2.0, 2.0);
        setEmitterLocation(u, f, c);
        break;
    case LightEnd:
        c.x2 = std::clamp(q.x() / std::max(W * 0.5, 1.0), -2.0, 2.0);
        c.y2 = std::clamp(q.y() / std::max(H * 0.5, 1.0), -2.0, 2.0);
        setEmitterLocation(u, f, c);
        break;
    // 480 units from the centre in a width of 1920 give 2 * 480 / 1920 = 0.5. Distances are taken
    // without sign, so pulling the handle across the centre makes the area grow again.
    case ParticleArea: {
        // The area stays centred: the handle sets its half extents.
        const double aw = std::clamp(2 * std::abs(q.x() - C.x()) / std::max(W, 1.0), 0.0, 3.0);
        const double ah = std::clamp(2 * std::abs(q.y() - C.y()) / std::max(H, 1.0), 0.0, 3.0);
        setEmitterAreaAt(u, f, aw, ah);
        break;
    }
    case GroundLine:
        u.particleGroundY = std::clamp(q.y() / std::max(H * 0.5, 1.0), -1.5, 1.5);
        break;
    case ArcRadius:
        u.lightArcRadius = std::clamp(d / base, 0.01, 2.0);
        break;
    case PulseRadius:
        u.lightPulseRadius = std::clamp(d / base, 0.01, 3.0);
        break;
    // Unlike the two radii above, this one is kept in scene units and is not divided by base.
    case OrbRadius:
        u.lightOrbRadius = std::clamp(d, 1.0, 600.0);
        break;
    default:
        break;
    }
    // A move that changes no value, such as one beyond a limit, sends no preview. The modified
    // flag stays set once a preview was sent.
    if (!(u == emitterDrag.currentState)) {
        emitterDrag.currentState = u;
        emitterDrag.modified = true;
        viewer.hub->effects().previewParticleEmitterEdit(u);
    }
    // Needed even without a change: the ring handle follows the pointer round while the radius
    // stays the same.
    viewer.update();
}

// Ends the drag and turns its previews into one edit. Only the left button's release counts.
bool EffectHandles::emitterRelease(QMouseEvent* event) {
    if (!emitterDrag.active || event->button() != Qt::LeftButton)
        return false;
    const bool modified = emitterDrag.modified;
    // Both states are copied out first, because resetting emitterDrag wipes them. The reset comes
    // before the calls to the effects service, so the drag is already over when they run.
    const SceneFx start = emitterDrag.startState;
    const SceneFx current = emitterDrag.currentState;
    emitterDrag = EmitterDrag();
    // A drag that ends where it began records nothing; its last preview already equals the start.
    if (modified && !(current == start)) {
        // The owning key goes back to its state before the press, so the one
        // undo step recorded now restores that state.
        viewer.hub->effects().previewParticleEmitterEdit(start);
        viewer.hub->effects().applyParticleEmitterEdit(current);
    }
    // Hovering is not updated during a drag, so this is the handle under the pointer before the
    // press. After a drag by the label there may be none.
    if (hoveredEmitterId >= 0)
        overrideHandleCursor(Qt::OpenHandCursor);
    else
        restoreHandleCursor();
    event->accept();
    viewer.update();
    return true;
}

// Saves the viewer's cursor only at the first override. Going from open to closed hand must not
// save the open hand as the cursor to return to.
void EffectHandles::overrideHandleCursor(Qt::CursorShape shape) {
    if (!handleCursorOverridden) {
        savedHandleCursor = viewer.cursor();
        handleCursorOverridden = true;
    }
    viewer.setCursor(shape);
}

// Does nothing without an override, so emitterMove can call it at every move without undoing a
// cursor set by others.
void EffectHandles::restoreHandleCursor() {
    if (!handleCursorOverridden)
        return;
    handleCursorOverridden = false;
    viewer.setCursor(savedHandleCursor);
}

// Paints in widget pixels, so lines and handles keep their size at every zoom. Later steps cover
// earlier ones: path, key diamonds, rings, handles, label.
void EffectHandles::drawEmitterHandles(QPainter& painter) {
    if (!emitterHandlesEnabled() || viewer.hub->selection().selectedEmitterId < 0)
        return;
    const int f = emitterEditFrame(*viewer.hub);
    const std::optional<SceneFx> found =
        findEmitter(viewer.hub, viewer.hub->selection().selectedEmitterId, f);
    if (!found)
        return;
    const SceneFx& fx = *found;
    const std::vector<EmitterHandle> handles = emitterHandles();
    const double W = viewer.frameView.sceneWidth;
    const double H = viewer.frameView.sceneHeight;
    const auto widgetPoint = [&](double x, double y) {
        return viewer.screenToScenePoint(QPointF(x * W * 0.5, y * H * 0.5));
    };
    painter.save();
    viewer.renderer.endNativePaintingIfActive(painter);
    // The points are already mapped to the widget, so a transform left on the painter would move
    // them twice. Clipping is off because handles may lie outside the scene.
    painter.resetTransform();
    painter.setClipping(false);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor cyan(0, 220, 255);

    // 1. The path through the motion keys (and the bolt's end points).
    const bool withEnd = fx.kind == SceneFx::Light && lightHasEndPoint(fx);
    QPolygonF starts, ends;
    for (const EmitterMotionKey& key : fx.emitterMotion) {
        const EmitterLocation k = emitterLocationAt(fx, key.frame);
        starts << widgetPoint(k.x, k.y);
        if (withEnd)
            ends << widgetPoint(k.x2, k.y2);
    }
    painter.setBrush(Qt::NoBrush);
    // One key makes no path; it gets only its diamond.
    if (starts.size() > 1) {
        painter.setPen(QPen(QColor(0, 220, 255, 200), 1.6, Qt::DotLine));
        painter.drawPolyline(starts);
    }
    if (ends.size() > 1) {
        painter.setPen(QPen(QColor(0, 220, 255, 130), 1.6, Qt::DotLine));
        painter.drawPolyline(ends);
    }
    // 2. A diamond at every key, the edit frame's larger.
    for (std::size_t i = 0; i < fx.emitterMotion.size(); ++i) {
        const bool here = fx.emitterMotion[i].frame == f;
        const double s = here ? 5.5 : 4.0;
        // starts holds one point per motion key in the same order, so the index fits both.
        const QPointF centre = starts[int(i)];
        // A square with sides of 2s standing on its corner: s = 4 reaches 5.7 pixels from the
        // centre, s = 5.5 reaches 7.8.
        QPolygonF diamond{centre + QPointF(0, -s * M_SQRT2), centre + QPointF(s * M_SQRT2, 0),
                          centre + QPointF(0, s * M_SQRT2), centre + QPointF(-s * M_SQRT2, 0)};
        painter.setPen(QPen(here ? QColor(Qt::white) : cyan, 1.4));
        painter.setBrush(here ? cyan : QColor(20, 30, 40, 220));
        painter.drawPolygon(diamond);
    }
    // 3. Ring guides.
    painter.setBrush(Qt::NoBrush);
    for (const EmitterHandle& h : handles) {
        if (h.kind < ArcRadius || h.kind > OrbRadius)
            continue;
        const QPointF anchor = viewer.screenToScenePoint(h.anchor);
        const QPointF at = viewer.screenToScenePoint(h.position);
        // Measured to the handle itself, so the circle passes through it even where the handle is
        // held away from a very small ring.
        const double radius = std::hypot(at.x() - anchor.x(), at.y() - anchor.y());
        painter.setPen(QPen(QColor(0, 220, 255, 170), 1.5, Qt::DashLine));
        painter.drawEllipse(anchor, radius, radius);
        painter.setPen(QPen(QColor(0, 220, 255, 120), 1));
        painter.drawLine(anchor, at);
    }
    // 4. The handles.
    for (const EmitterHandle& h : handles) {
        // During a drag only the dragged handle is lit, whatever was hovered before it.
        const bool highlighted =
            emitterDrag.active
                ? emitterDrag.emitterId == h.emitterId && emitterDrag.handle == h.kind
                : hoveredEmitterId == h.emitterId && hoveredEmitterHandle == h.kind;
        const double half = highlighted ? 7.5 : 6.0;
        const QPointF at = viewer.screenToScenePoint(h.position);
        const QRectF box(at - QPointF(half, half), QSizeF(2 * half, 2 * half));
        // Round handles move a point; square ones set a size or the ground's height.
        const bool round = h.kind == LightStart || h.kind == LightEnd || h.kind == ParticlePosition;
        const auto shape = [&] { round ? painter.drawEllipse(box) : painter.drawRect(box); };
        // Each shape is drawn twice, first with a wide dark outline that keeps it visible on a
        // bright picture.
        painter.setPen(QPen(QColor(0, 0, 0, 170), 3));
        painter.setBrush(Qt::NoBrush);
        shape();
        painter.setPen(QPen(handleColour(h.kind), 1.5));
        painter.setBrush(highlighted ? handleColour(h.kind) : QColor(20, 30, 40, 200));
        shape();
    }
    // 5. The name label.
    const QRectF label = emitterLabelRect(fx, f, painter.font());
    painter.setFont(labelFont(painter.font()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 200, 240, 230));
    painter.drawRoundedRect(label, 8, 8, Qt::AbsoluteSize);
    painter.setPen(QColor(4, 34, 43));
    painter.drawText(label, Qt::AlignCenter, emitterLabelText(fx));
    painter.restore();
}
