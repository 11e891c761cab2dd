#pragma once

#include "brushes/StrokeBrushSettings.h"
#include "model/FigureFx.h"
#include "model/FillPaintData.h"
#include "model/FillTextureSettings.h"
#include "model/GradientData.h"
#include "model/Polyfill.h"
#include "model/Segment.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPixmap>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <cstdint>
#include <vector>

class Utilities;
struct DrawingStroke;
struct RubberChain;
struct StrokeSample;
struct WobbleKey;

// Everything a figure copy carries: the saved fields, and the runtime state
// that travels with them (the outline cache and the union path).
struct FigureFields {
    FigureFields();

    // Stacking order, bottom first; includes the polyfill placeholders.
    std::vector<Segment> segments;
    std::vector<Polyfill> polyfills;
    QString text;
    QString font = QStringLiteral("Segoe UI");
    bool strokeText = false;
    GradientData textStrokePaint;
    SwatchLink textStrokeLink;
    // `color` is always the first colour of `gradient`.
    GradientData gradient;
    SwatchLink gradientLink;
    int textStrokeWidth = 5;
    // 0 normal, 1 bold, 2 italic, 3 bold italic.
    int fontStyle = 0;
    int id = -1;
    QColor color;
    SwatchLink colorLink;
    GradientData fillGradient;
    SwatchLink fillLink;
    int fillPaintMode = FillPaintData::FirstColor;
    FillTextureSettings fillTexture;
    bool filled = false;
    double scale = 1.0;
    double thickness = 10.0;
    QPointF location;
    double rotation = 0.0;
    int attachedFigure = -1;
    int attachedSegment = -1;
    // Groups of linked segment ids that move together.
    std::vector<std::vector<int>> coMoveGroups;
    // Built by the controller for a filled figure.
    QPainterPath fillUnionPath;
    bool fillUnionPathStale = true;
    StrokeBrushSettings brush;
    QPainterPath cachedOutline;
    bool cachedOutlineValid = false;
    double drawingStrokeSmoothing = 35.0;
    std::vector<FigureFx> fxStack;
    bool wobble = false;
    double wobbleAmplitude = 2.0;
    bool wobbleBoil = true;
    int wobbleBoilHoldFrames = 1;
    bool physicsEnabled = false;
    int physicsBodyType = 1;
    int physicsShapeMode = 1;
    double physicsRagdollAmount = 0.0;
    double physicsDensity = 1.0;
    double physicsFriction = 0.4;
    double physicsRestitution = 0.1;
    double physicsLinearDamping = 0.02;
    double physicsAngularDamping = 0.05;
    double physicsGravityScale = 1.0;
    bool physicsLockedRotation = false;
    bool physicsPinned = false;
    bool physicsAllowSleep = false;
    double physicsColliderPadding = 0.0;
    double physicsMotorSpeed = 0.0;
    double physicsMotorTorque = 0.0;
    double physicsLinearVelocityX = 0.0;
    double physicsLinearVelocityY = 0.0;
    double physicsAngularVelocity = 0.0;
    // Temporary root for figure movement and inverse kinematics, -1 for none.
    int tempRootSegmentId = -1;
};

// One drawn or rigged object on a key frame. Held, copied and assigned by value;
// the QObject base is only a common base (no parent, no signals). A copy is
// equal in every saved field and starts without a cached pixmap.
class Figure : public QObject, public FigureFields {
public:
    Figure() = default;
    Figure(const Figure& other);
    Figure(Figure&& other) noexcept;
    // Leaves the target's cached pixmap as it was.
    Figure& operator=(const Figure& other);
    Figure& operator=(Figure&& other) noexcept;
    ~Figure() override;

    // Lookups: linear scans, first match wins.
    int segmentIndex(int segmentId) const;
    // A default segment (id -1) when there is none.
    Segment segmentById(int segmentId) const;
    std::vector<Segment> segmentsWithoutPlaceholders() const;
    int polyfillIndex(int polyfillId) const;

    void appendSegment(Segment segment);
    void setText(QString newText);
    // Only the location changes; the caller refreshes positions and caches.
    void setLocation(const QPointF& newLocation);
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
    std::vector<int>* coMoveGroupOf(int segmentId);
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

    // Figure geometry; defined with it.
    // Content key of everything that shapes the figure's geometry (render caches).
    std::uint64_t geometryRenderHash(const Utilities* utilities = nullptr) const;
    // Samples with widths along a segment's limb path or ellipse.
    void sampleSegmentPath(const Segment& segment, double smoothingPercent, Utilities* utilities,
                           std::vector<StrokeSample>& out) const;
    // Render-cache key of one segment's list of drawing strokes.
    std::uint64_t drawingRenderHash(const std::vector<DrawingStroke>& strokes) const;
    // Some stroke has its own colour with an alpha below 255.
    bool hasTranslucentStrokeColor() const;
    // Some stroke is drawn with a stamp brush.
    bool usesStampBrushes() const;

    // Rubber chains (see Utilities::segmentSpine).
    // The one plain child a rubber segment drives, -1 for none.
    int rubberTarget(const Segment& segment) const;
    // Following rubber targets from the segment reaches a non-static plain limb.
    bool rubberChainEndsInLimb(const Segment& segment) const;
    // The chain that the segment ends; false (and an empty chain) when it ends none.
    bool rubberChain(const Segment& segment, RubberChain& chain) const;
    // Validity hash of a shaped segment's own spine.
    std::uint64_t segmentSpineHash(const Segment& segment) const;

    // Wobble (line boil) for a frame; defined with the stroke engine's wobble.
    // The figure's wobble identity: 0 when wobble is off.
    int wobbleSeed(int frame) const;
    // The zero key when wobble is off; with boil on the phase steps every
    // wobbleBoilHoldFrames frames.
    WobbleKey wobbleKey(int frame, int salt) const;

    // The canvas's rendering of the figure; never copied.
    QPixmap cachedPixmap;
    QPoint cachedPixmapOrigin;
    bool cachedPixmapValid = false;
};
