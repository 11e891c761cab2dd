#pragma once

#include "model/DrawingStroke.h"
#include "model/GradientData.h"
#include "model/LazyRecord.h"
#include "model/SegmentShape.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QMap>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

struct MorphSegmentState;
struct SegmentGeometrySnapshot;

// One bone of a segment's skin; the pose of `segmentId` drives it.
struct SegmentSkinBone {
    int segmentId = -1;
    QPointF start;
    QPointF end;
    bool included = true;
    // 0: the bone's reach is worked out from its length and neighbours.
    double strength = 0.0;

    friend bool operator==(const SegmentSkinBone&, const SegmentSkinBone&) = default;
};

inline bool sameStoredValue(const SegmentSkinBone& a, const SegmentSkinBone& b) {
    return a.segmentId == b.segmentId && sameStoredValue(a.start, b.start) &&
           sameStoredValue(a.end, b.end) && a.included == b.included &&
           sameStoredValue(a.strength, b.strength);
}

// The control points of a segment's Bezier curve.
struct SegmentBezierHandles {
    QPointF cp1;
    QPointF cp2;

    friend bool operator==(const SegmentBezierHandles&, const SegmentBezierHandles&) = default;
};

// How a segment swings under dynamics.
struct SegmentDynamicsTuning {
    double weight = 8.0;
    double tension = 4.0;
    double damping = 5.0;

    friend bool operator==(const SegmentDynamicsTuning&, const SegmentDynamicsTuning&) = default;
};

// The picture a segment carries, as a vector from an origin.
struct SegmentPicture {
    QPointF vector;
    QPointF origin;

    friend bool operator==(const SegmentPicture&, const SegmentPicture&) = default;
};

inline bool sameStoredValue(const SegmentPicture& a, const SegmentPicture& b) {
    return sameStoredValue(a.vector, b.vector) && sameStoredValue(a.origin, b.origin);
}

// A segment's width factors at its start, middle and end.
struct SegmentTaper {
    double start = 1.0;
    double middle = 1.0;
    double end = 1.0;

    friend bool operator==(const SegmentTaper&, const SegmentTaper&) = default;
};

// Where a segment's picture or ink hangs: its start and end anchors, and the
// ink's bounds at rest.
struct SegmentInkAnchors {
    QPointF imageStart{0.5, 0.0};
    QPointF imageEnd{0.5, 1.0};
    QRectF inkRestBounds;

    friend bool operator==(const SegmentInkAnchors&, const SegmentInkAnchors&) = default;
};

// Settings few segments change from their defaults.
struct SegmentExtras {
    double parentSideDistance = 0.0;
    double parentRatio = 0.0;
    double rubberBend = 3.0;
    double meshEdge = 24.0;
    QPointF lookOffset;
    QColor fillColor{0, 0, 0};
    QColor gradientEndColor{0, 0, 0};

    friend bool operator==(const SegmentExtras&, const SegmentExtras&) = default;
};

// The records most segments never set, behind one pointer so that such a
// segment pays for one. Each stays a record of its own, editing one copying
// only the others' pointers, but for the anchors: every drawing or picture
// segment sets them, and held here they cost it no allocation of their own.
struct SegmentRareRecords {
    LazyRecord<SwatchLink> colorLink;
    LazyRecord<SwatchLink> fillLink;
    LazyRecord<SwatchLink> gradientLink;
    LazyRecord<SegmentBezierHandles> bezierHandles;
    LazyRecord<SegmentDynamicsTuning> dynamicsTuning;
    LazyRecord<std::vector<SegmentSkinBone>> skinBones;
    LazyRecord<SegmentPicture> picture;
    LazyRecord<std::vector<std::uint8_t>> rigidity;
    LazyRecord<SegmentTaper> taper;
    LazyRecord<SegmentExtras> extras;
    SegmentInkAnchors inkAnchors;

    friend bool operator==(const SegmentRareRecords&, const SegmentRareRecords&) = default;
};

// One limb of a figure: a vector from its start (its parent's end, or the
// figure's location) to its end, drawn as a line or an ellipse, or carrying an
// image, a clip, a skin or drawing strokes. Segments refer to each other by id.
//
// `dx`/`dy` and `angle`/`length` describe the same vector twice; setters do not
// keep them in step: write one form, then call `updateAngleAndLength` or
// `updateVector`.
struct Segment {
    enum Type {
        Line = 0,
        Ellipse = 1,
    };
    enum CapStyle {
        RoundCap = 0,
        SquareCap = 1,
        FlatCap = 2,
    };
    // `rigidity` is in use only at exactly this size with a non-zero byte.
    static constexpr int RigiditySize = 2304;

    // User-provided, so a segment made in place (emplace_back) takes its
    // members' initializers alone, without first zeroing all of it.
    Segment() {}

    bool operator==(const Segment& other) const = default;

    // Geometry.
    void setVector(const QPointF& vector);
    double updateAngleAndLength();
    double updateAngle();
    // Refreshes `angle` from the vector and returns it in degrees.
    double angleDegrees();
    // Refreshes the vector from `angle` and `length`; returns `dy`.
    double updateVector();
    // Adds a morph's changes; linked colours and paints stay.
    void applyMorphChange(const MorphSegmentState& change);
    void rotatePicture(double radians);
    // A plain rubber link of a chain: no bend, picture, clip, strokes or
    // polyfill role of its own.
    void makeRubberChainLink();

    void setCurveGeometry(int value);
    void setBezierHandleMode(int value);
    void setStatic(bool value) { isStatic = value; }
    // Replaces the computed geometry.
    void setShape(SegmentShape value) { shape = std::move(value); }
    void setParentSideDistance(double value) {
        assignField(&SegmentRareRecords::extras, &SegmentExtras::parentSideDistance, value);
    }
    void clearImage();
    bool hasRigidity() const;

    // Taper and drawing space; defined with the figure geometry.
    // Any of the three taper factors differs from 1.
    bool hasTaper() const;
    // Ink local space with valid rest bounds.
    bool hasDrawingReferenceRect() const;
    // `thickness` for a segment holding strokes (above 1e-6), else 1.
    double drawingThicknessFactor() const;
    void restoreGeometrySnapshot(const SegmentGeometrySnapshot& snapshot);
    // Drawing predicates; a polyfill placeholder takes no strokes.
    bool acceptsDrawingStrokes() const;
    bool isEmptyDrawingTarget() const;
    // No strokes, no image or segment group, a line or an ellipse.
    bool isBareLimb() const;
    bool hasNoDrawingStrokes() const;
    // Carries content (strokes, an image group or a segment group) and is
    // shaped (bendy, curved or tapered), so it has a spine of its own.
    bool needsSpine() const;

    // Readers resolve the links through the project palette.
    QColor effectiveColor() const;
    QColor effectiveFillColor() const;
    const GradientData& effectiveGradient() const;
    // The effective gradient's last colour while it has more than one stop,
    // else the remembered `gradientEndColor`.
    QColor effectiveGradientEndColor() const;

    // Plain setters unlink; linking setters keep the given paint (the swatch's
    // paint at the time) as the fallback.
    void setColor(const QColor& newColor);
    void setColorFromPaint(const GradientData& paint);
    void setLinkedColor(const QString& swatchId, const GradientData& paint);
    void setFillColor(const QColor& newColor);
    void setFillColorFromPaint(const GradientData& paint);
    void setLinkedFillColor(const QString& swatchId, const GradientData& paint);
    void setGradient(const GradientData& paint);
    void setLinkedGradient(const QString& swatchId, const GradientData& paint);
    void setGradientEndColor(const QColor& endColor);
    void setGradientEnabled(bool on);

    // The out-of-line fields. Reads never allocate; a write of the value
    // already held leaves the records alone, so reading or copying defaults
    // allocates nothing.
    const SwatchLink& colorLink() const { return rareRecords->colorLink; }
    const SwatchLink& fillLink() const { return rareRecords->fillLink; }
    const SwatchLink& gradientLink() const { return rareRecords->gradientLink; }
    const SegmentBezierHandles& bezierHandles() const { return rareRecords->bezierHandles; }
    const SegmentDynamicsTuning& dynamicsTuning() const { return rareRecords->dynamicsTuning; }
    const std::vector<SegmentSkinBone>& skinBones() const { return rareRecords->skinBones; }
    const SegmentPicture& picture() const { return rareRecords->picture; }
    const std::vector<std::uint8_t>& rigidity() const { return rareRecords->rigidity; }
    const SegmentTaper& taper() const { return rareRecords->taper; }
    const SegmentInkAnchors& inkAnchors() const { return rareRecords->inkAnchors; }
    const SegmentExtras& extras() const { return rareRecords->extras; }
    // In-place edits make the record (and the segment's share of the rest).
    SwatchLink& editColorLink() { return editRare(&SegmentRareRecords::colorLink); }
    SwatchLink& editFillLink() { return editRare(&SegmentRareRecords::fillLink); }
    SwatchLink& editGradientLink() { return editRare(&SegmentRareRecords::gradientLink); }
    SegmentBezierHandles& editBezierHandles() {
        return editRare(&SegmentRareRecords::bezierHandles);
    }
    SegmentDynamicsTuning& editDynamicsTuning() {
        return editRare(&SegmentRareRecords::dynamicsTuning);
    }
    std::vector<SegmentSkinBone>& editSkinBones() {
        return editRare(&SegmentRareRecords::skinBones);
    }
    SegmentPicture& editPicture() { return editRare(&SegmentRareRecords::picture); }
    std::vector<std::uint8_t>& editRigidity() { return editRare(&SegmentRareRecords::rigidity); }
    void setSkinBones(std::vector<SegmentSkinBone> value) {
        assignRare(&SegmentRareRecords::skinBones, std::move(value));
    }
    void setPicture(SegmentPicture value) {
        assignRare(&SegmentRareRecords::picture, std::move(value));
    }
    void setRigidity(std::vector<std::uint8_t> value) {
        assignRare(&SegmentRareRecords::rigidity, std::move(value));
    }
    void resetColorLink() { resetRare(&SegmentRareRecords::colorLink); }
    void resetFillLink() { resetRare(&SegmentRareRecords::fillLink); }
    void resetGradientLink() { resetRare(&SegmentRareRecords::gradientLink); }
    double taperStart() const { return taper().start; }
    double taperMiddle() const { return taper().middle; }
    double taperEnd() const { return taper().end; }
    void setTaperStart(double value) {
        assignField(&SegmentRareRecords::taper, &SegmentTaper::start, value);
    }
    void setTaperMiddle(double value) {
        assignField(&SegmentRareRecords::taper, &SegmentTaper::middle, value);
    }
    void setTaperEnd(double value) {
        assignField(&SegmentRareRecords::taper, &SegmentTaper::end, value);
    }
    const QPointF& imageStart() const { return inkAnchors().imageStart; }
    const QPointF& imageEnd() const { return inkAnchors().imageEnd; }
    const QRectF& inkRestBounds() const { return inkAnchors().inkRestBounds; }
    void setImageStart(const QPointF& value) {
        assignAnchor(&SegmentInkAnchors::imageStart, value);
    }
    void setImageEnd(const QPointF& value) { assignAnchor(&SegmentInkAnchors::imageEnd, value); }
    void setInkRestBounds(const QRectF& value) {
        assignAnchor(&SegmentInkAnchors::inkRestBounds, value);
    }
    double parentSideDistance() const { return extras().parentSideDistance; }
    double parentRatio() const { return extras().parentRatio; }
    double rubberBend() const { return extras().rubberBend; }
    double meshEdge() const { return extras().meshEdge; }
    const QPointF& lookOffset() const { return extras().lookOffset; }
    const QColor& fillColor() const { return extras().fillColor; }
    const QColor& gradientEndColor() const { return extras().gradientEndColor; }
    void setParentRatio(double value) {
        assignField(&SegmentRareRecords::extras, &SegmentExtras::parentRatio, value);
    }
    void setRubberBend(double value) {
        assignField(&SegmentRareRecords::extras, &SegmentExtras::rubberBend, value);
    }
    void setMeshEdge(double value) {
        assignField(&SegmentRareRecords::extras, &SegmentExtras::meshEdge, value);
    }
    void setLookOffset(const QPointF& value) {
        assignField(&SegmentRareRecords::extras, &SegmentExtras::lookOffset, value);
    }
    // The stored colours as they are, links untouched (see setFillColor and
    // setGradientEndColor for the user's edits).
    void storeFillColor(const QColor& value) {
        assignField(&SegmentRareRecords::extras, &SegmentExtras::fillColor, value);
    }
    void storeGradientEndColor(const QColor& value) {
        assignField(&SegmentRareRecords::extras, &SegmentExtras::gradientEndColor, value);
    }

    // Fields are grouped by alignment to keep the record small; the rarely
    // used ones live out of line until set.
    double dx = 0.0;
    double dy = 0.0;
    double angle = 0.0;
    double length = -1.0;
    double thickness = 1.0;
    double ratio = 1.0;
    double curve = 0.0;
    GradientData gradient = GradientData::fromColor(QColor(0, 0, 0));
    QColor color = QColor(0, 0, 0);
    std::vector<DrawingStroke> drawingStrokes;
    QMap<QString, double> morphWeights;
    LazyRecord<SegmentShape> shape;
    int parent = -1;
    int type = Line;
    int curveGeometry = 0;
    int bezierHandleMode = 0;
    int id = -1;
    int clipTargetId = -1;
    int clipMaskMode = 0;
    int imageGroupId = -1;
    int imageIndex = 0;
    int segGroupId = -1;
    int segGroupFrame = -1;
    int capStyle = RoundCap;
    int polyfillId = -1;
    // One bit each: no flag is taken by address.
    bool useSegmentColor : 1 = false;
    bool bendy : 1 = false;
    bool filled : 1 = false;
    bool isStatic : 1 = false;
    bool anchor : 1 = false;
    bool fixedAngle : 1 = false;
    bool clipToParent : 1 = false;
    bool clipsChildren : 1 = false;
    bool clipMaskOnly : 1 = false;
    bool drawOver : 1 = false;
    bool ignoreFillOnly : 1 = false;
    bool blendGroupFrames : 1 = false;
    bool flippedV : 1 = false;
    bool flippedH : 1 = false;
    bool smart : 1 = false;
    bool stretch : 1 = false;
    bool dontRotateChildren : 1 = false;
    bool rubber : 1 = false;
    bool dynamics : 1 = false;
    bool polyfillPlaceholder : 1 = false;
    bool curvedChain : 1 = false;
    bool flexiSolver : 1 = false;
    bool hasPicture : 1 = false;
    bool inkLocalSpace : 1 = false;

private:
    LazyRecord<SegmentRareRecords> rareRecords;

    template <class T> T& editRare(LazyRecord<T> SegmentRareRecords::*record) {
        return (rareRecords.edit().*record).edit();
    }
    template <class T> void resetRare(LazyRecord<T> SegmentRareRecords::*record) {
        if ((rareRecords.get().*record).isMade())
            (rareRecords.edit().*record).reset();
    }
    template <class T> void assignRare(LazyRecord<T> SegmentRareRecords::*record, T value) {
        if (!sameStoredValue((rareRecords.get().*record).get(), value))
            rareRecords.edit().*record = std::move(value);
    }
    template <class Value> void assignAnchor(Value SegmentInkAnchors::*member, const Value& value) {
        if (!sameStoredValue(rareRecords->inkAnchors.*member, value))
            rareRecords.edit().inkAnchors.*member = value;
    }
    template <class Field, class Value>
    void assignField(LazyRecord<Field> SegmentRareRecords::*record, Value Field::*member,
                     const Value& value) {
        if (!sameStoredValue((rareRecords.get().*record).get().*member, value))
            editRare(record).*member = value;
    }
};
