#pragma once

#include "model/FigureFx.h"
#include "model/FillPaintData.h"
#include "model/FillTextureSettings.h"
#include "model/GradientData.h"
#include "model/LazyRecord.h"
#include "model/Polyfill.h"
#include "model/Segment.h"
#include "model/StrokeBrushSettings.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <map>
#include <vector>

struct DrawingStroke;
struct MorphFigureState;

// The fill and the text stroke paint of a figure that sets none.
const GradientData& figureFillDefault();
const GradientData& figureTextStrokeDefault();

// What a text figure shows and how; most figures carry no text.
struct FigureText {
    QString text;
    QString font = QStringLiteral("Segoe UI");
    int strokeWidth = 5;
    // 0 normal, 1 bold, 2 italic, 3 bold italic.
    int fontStyle = 0;
    bool strokeText = false;

    friend bool operator==(const FigureText&, const FigureText&) = default;
};

// How a figure moves as a physics body; most figures keep the defaults.
struct FigurePhysics {
    double ragdollAmount = 0.0;
    double density = 1.0;
    double friction = 0.4;
    double restitution = 0.1;
    double linearDamping = 0.02;
    double angularDamping = 0.05;
    double gravityScale = 1.0;
    double colliderPadding = 0.0;
    double motorSpeed = 0.0;
    double motorTorque = 0.0;
    double linearVelocityX = 0.0;
    double linearVelocityY = 0.0;
    double angularVelocity = 0.0;
    // 0 static, 1 dynamic, 2 kinematic; any other value acts as dynamic.
    int bodyType = 1;
    int shapeMode = 1;
    bool enabled = false;
    bool lockedRotation = false;
    bool pinned = false;
    bool allowSleep = false;

    friend bool operator==(const FigurePhysics&, const FigurePhysics&) = default;
};

// Whether a body of this type moves under the forces of a run: every type
// but static and kinematic, as files may hold others.
constexpr bool isDynamicBodyType(int bodyType) {
    return bodyType != 0 && bodyType != 2;
}

// Everything a figure copy carries: the saved fields, and the runtime state
// that travels with them (the outline cache and the union path).
struct FigureFields {
    FigureFields() = default;
    FigureFields(const FigureFields&) = default;
    // QPainterPath has no move of its own, so the implicit move could throw
    // and a growing vector of figures would copy every one, segments and
    // strokes and all. Its copy shares the path and throws nothing.
    FigureFields(FigureFields&&) noexcept = default;
    FigureFields& operator=(const FigureFields&) = default;
    FigureFields& operator=(FigureFields&&) = default;

    // Fields by size, so no padding is left between them. The links, the
    // fill, the link groups, the text and its stroke paint, the brush and the
    // physics body are set on few figures: they stay out of line, taking room
    // only when written.
    // Stacking order, bottom first; includes the polyfill placeholders.
    std::vector<Segment> segments;
    std::vector<Polyfill> polyfills;
    std::vector<FigureFx> fxStack;
    // `color` is always the first colour of `gradient`.
    GradientData gradient = GradientData::fromColor(QColor(0, 0, 0));
    QColor color = QColor(0, 0, 0);
    QPointF location;
    // Built by the controller for a filled figure.
    QPainterPath fillUnionPath;
    QPainterPath cachedOutline;
    LazyRecord<SwatchLink> colorLink;
    LazyRecord<SwatchLink> gradientLink;
    LazyRecord<GradientData, figureTextStrokeDefault> textStrokePaint;
    LazyRecord<SwatchLink> textStrokeLink;
    LazyRecord<GradientData, figureFillDefault> fillGradient;
    LazyRecord<SwatchLink> fillLink;
    LazyRecord<FillTextureSettings> fillTexture;
    LazyRecord<StrokeBrushSettings> brush;
    // Groups of linked segment ids that move together.
    LazyRecord<std::vector<std::vector<int>>> coMoveGroups;
    LazyRecord<FigureText> textSettings;
    LazyRecord<FigurePhysics> physics;
    double scale = 1.0;
    double thickness = 10.0;
    double rotation = 0.0;
    double drawingStrokeSmoothing = 35.0;
    double wobbleAmplitude = 2.0;
    int id = -1;
    int fillPaintMode = FillPaintData::FirstColor;
    int attachedFigure = -1;
    int attachedSegment = -1;
    int wobbleBoilHoldFrames = 1;
    // Temporary root for figure movement and inverse kinematics, -1 for none.
    int tempRootSegmentId = -1;
    bool filled = false;
    bool fillUnionPathStale = true;
    bool cachedOutlineValid = false;
    bool wobble = false;
    bool wobbleBoil = true;

    friend bool operator==(const FigureFields&, const FigureFields&) = default;
};

// One drawn or rigged object on a key frame. Held, copied and assigned by
// value.
class Figure : public FigureFields {
public:
    // The text settings, out of line like the physics body.
    const QString& text() const { return textSettings->text; }
    const QString& font() const { return textSettings->font; }
    int textStrokeWidth() const { return textSettings->strokeWidth; }
    int fontStyle() const { return textSettings->fontStyle; }
    bool strokeText() const { return textSettings->strokeText; }
    void setFont(const QString& value) { assignLazyField(textSettings, &FigureText::font, value); }
    void setTextStrokeWidth(int value) {
        assignLazyField(textSettings, &FigureText::strokeWidth, value);
    }
    void setFontStyle(int value) { assignLazyField(textSettings, &FigureText::fontStyle, value); }
    void setStrokeText(bool value) {
        assignLazyField(textSettings, &FigureText::strokeText, value);
    }

    // The physics body, out of line. A write of the value already held leaves
    // the record alone, so reading or copying defaults allocates nothing.
    double physicsRagdollAmount() const { return physics->ragdollAmount; }
    double physicsDensity() const { return physics->density; }
    double physicsFriction() const { return physics->friction; }
    double physicsRestitution() const { return physics->restitution; }
    double physicsLinearDamping() const { return physics->linearDamping; }
    double physicsAngularDamping() const { return physics->angularDamping; }
    double physicsGravityScale() const { return physics->gravityScale; }
    double physicsColliderPadding() const { return physics->colliderPadding; }
    double physicsMotorSpeed() const { return physics->motorSpeed; }
    double physicsMotorTorque() const { return physics->motorTorque; }
    double physicsLinearVelocityX() const { return physics->linearVelocityX; }
    double physicsLinearVelocityY() const { return physics->linearVelocityY; }
    double physicsAngularVelocity() const { return physics->angularVelocity; }
    int physicsBodyType() const { return physics->bodyType; }
    int physicsShapeMode() const { return physics->shapeMode; }
    bool physicsEnabled() const { return physics->enabled; }
    bool physicsLockedRotation() const { return physics->lockedRotation; }
    bool physicsPinned() const { return physics->pinned; }
    bool physicsAllowSleep() const { return physics->allowSleep; }
    void setPhysicsRagdollAmount(double value) { setPhysics(&FigurePhysics::ragdollAmount, value); }
    void setPhysicsDensity(double value) { setPhysics(&FigurePhysics::density, value); }
    void setPhysicsFriction(double value) { setPhysics(&FigurePhysics::friction, value); }
    void setPhysicsRestitution(double value) { setPhysics(&FigurePhysics::restitution, value); }
    void setPhysicsLinearDamping(double value) { setPhysics(&FigurePhysics::linearDamping, value); }
    void setPhysicsAngularDamping(double value) {
        setPhysics(&FigurePhysics::angularDamping, value);
    }
    void setPhysicsGravityScale(double value) { setPhysics(&FigurePhysics::gravityScale, value); }
    void setPhysicsColliderPadding(double value) {
        setPhysics(&FigurePhysics::colliderPadding, value);
    }
    void setPhysicsMotorSpeed(double value) { setPhysics(&FigurePhysics::motorSpeed, value); }
    void setPhysicsMotorTorque(double value) { setPhysics(&FigurePhysics::motorTorque, value); }
    void setPhysicsLinearVelocityX(double value) {
        setPhysics(&FigurePhysics::linearVelocityX, value);
    }
    void setPhysicsLinearVelocityY(double value) {
        setPhysics(&FigurePhysics::linearVelocityY, value);
    }
    void setPhysicsAngularVelocity(double value) {
        setPhysics(&FigurePhysics::angularVelocity, value);
    }
    void setPhysicsBodyType(int value) { setPhysics(&FigurePhysics::bodyType, value); }
    void setPhysicsShapeMode(int value) { setPhysics(&FigurePhysics::shapeMode, value); }
    void setPhysicsEnabled(bool value) { setPhysics(&FigurePhysics::enabled, value); }
    void setPhysicsLockedRotation(bool value) { setPhysics(&FigurePhysics::lockedRotation, value); }
    void setPhysicsPinned(bool value) { setPhysics(&FigurePhysics::pinned, value); }
    void setPhysicsAllowSleep(bool value) { setPhysics(&FigurePhysics::allowSleep, value); }
    template <class Value> void setPhysics(Value FigurePhysics::*member, Value value) {
        assignLazyField(physics, member, value);
    }

    // Lookups: linear scans, first match wins.
    int segmentIndex(int segmentId) const;
    // How many segments of this figure the chain from the segment up to its
    // root holds, the segment included; 0 for one the figure lacks.
    int segmentDepth(int segmentId) const;
    // A default segment (id -1) when there is none.
    Segment segmentById(int segmentId) const;
    std::vector<Segment> segmentsWithoutPlaceholders() const;
    int polyfillIndex(int polyfillId) const;
    // The segment exists, has no parent and no other segment is a root.
    bool isSoleRoot(int segmentId) const;

    void appendSegment(Segment segment);
    // A default segment appended, for a reader to fill where it stands.
    Segment& appendDefaultSegment();
    void setText(QString newText);
    // Segments, or a text to show without them.
    bool hasContent() const;
    // Only the location changes; the caller refreshes positions and caches.
    void setLocation(const QPointF& newLocation);
    // Adds a morph's changes; linked colours and paints stay.
    void applyMorphChange(const MorphFigureState& change);
    // Drops the cached outline.
    void invalidateRenderCache();

    // Colour readers resolve the links through the project palette. A returned
    // reference lasts until the figure or the palette changes.
    QColor effectiveColor() const;
    const GradientData& effectiveGradient() const;
    const GradientData& effectiveFillGradient() const;
    QColor effectiveFillColor() const;
    const GradientData& effectiveTextStrokeGradient() const;
    FillPaintData fillPaint() const;

    // Plain setters unlink and store the paint as given.
    void setColor(const QColor& newColor);
    void setFillColor(const QColor& newColor);
    void setTextStrokeColor(const QColor& newColor);
    void setGradient(const GradientData& paint);
    void setFillGradient(const GradientData& paint);
    void setTextStrokeGradient(const GradientData& paint);
    // Unlinks the colour gradient. On: a gradient stays, anything else runs
    // from the figure colour to the gradient's last colour. Off: solid of the
    // figure colour. Type and angle are kept.
    void setUseGradient(bool use);
    // Normalising setters: a swatch applied without a link.
    void setColorFromPaint(const GradientData& paint);
    void setGradientNormalized(const GradientData& paint);
    void setFillGradientNormalized(const GradientData& paint);
    void setTextStrokeGradientNormalized(const GradientData& paint);
    // Linking setters: the paint given is the swatch's paint now, kept as the
    // fallback for when the swatch is gone.
    void setLinkedColor(const QString& swatchId, const GradientData& paint);
    void setLinkedGradient(const QString& swatchId, const GradientData& paint);
    void setLinkedFillGradient(const QString& swatchId, const GradientData& paint);
    void setLinkedTextStrokeGradient(const QString& swatchId, const GradientData& paint);

    // Linked segments. Groups hold two ids or more, ascending, and no id is
    // in two groups.
    const std::vector<int>* coMoveGroupOf(int segmentId) const;
    // No groups leaves the record unmade.
    void setCoMoveGroups(std::vector<std::vector<int>> groups);
    void addCoMoveGroup(std::vector<int> segmentIds);
    bool removeCoMoveGroupsContaining(const std::vector<int>& segmentIds);
    void normalizeCoMoveGroups();

    // Polyfill placeholders: one segment per polyfill marks the height at
    // which it is drawn. Its id is the complement of the polyfill id.
    static int placeholderId(int polyfillId) { return ~polyfillId; }
    int polyfillPlaceholderIndex(int polyfillId) const;
    // 0 below every real segment, 1 above them all, k + 2 after k of them.
    int polyfillDrawOrder(int polyfillId) const;
    std::vector<int> polyfillsInDrawOrder() const;
    void insertPolyfillPlaceholder(int polyfillId, int position);
    void removePolyfillPlaceholders(int polyfillId);
    void rebuildPolyfillPlaceholders();

    // Some stroke has its own colour with an alpha below 255.
    bool hasTranslucentStrokeColor() const;

    // Turns every segment hanging below the segment by the angle, down the chain.
    void rotateChildSegments(int segmentId, double angle);
    // The segment with that id unless it is a placeholder, else the first
    // drawing segment; null when there is none.
    const Segment* drawingTargetSegment(int segmentId) const;
    Segment* drawingTargetSegment(int segmentId);
    // The segment with that id unless it is a placeholder; the drawing
    // target segment for -1.
    Segment* drawingSegmentById(int segmentId);
    // Appends a copy at the end of that segment's strokes; a stroke without
    // cubics or without a segment is dropped. No anchors are refreshed.
    void appendStrokeToDrawingSegment(DrawingStroke stroke, int segmentId);
    // Null for a missing segment or an index outside its strokes.
    const DrawingStroke* drawingStrokeAt(int segmentId, int index) const;
    bool hasBareSegment() const;
    bool hasOnlyBareSegments() const;
};
