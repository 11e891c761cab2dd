#pragma once

#include "model/GradientData.h"
#include "model/SwatchLink.h"

#include <QColor>
#include <QObject>
#include <QPainterPath>
#include <QPointF>

#include <vector>

// What a polyfill holds, apart from its QObject base.
struct PolyfillFields {
    std::vector<int> segmentIds;
    // Geometry caches written while the outline is built; never saved.
    std::vector<QPointF> points;
    QPointF handlePoint;
    QPainterPath outline;
    int id = -1;
    QColor color = QColor(0, 100, 200);
    QColor strokeColor = QColor(0, 0, 0);
    GradientData strokePaint = GradientData::fromColor(QColor(0, 0, 0));
    SwatchLink strokeLink;
    int strokeWidth = 3;
    // 0 below all real segments, 1 above them, n >= 2 after the first n - 2.
    int drawOrder = 0;
    bool strokePath = false;
    GradientData fillPaint = GradientData::fromColor(QColor(0, 100, 200));
    // End colour remembered while the fill is solid ("GradientColor").
    QColor gradientEndColor = QColor(0, 0, 0);
    SwatchLink fillLink;

    friend bool operator==(const PolyfillFields&, const PolyfillFields&) = default;
};

// A filled polygon across segments of one figure: its corners are the
// positions of `segmentIds`, so the fill follows the figure's poses. The fill
// and the outline each carry a paint that can follow a project swatch.
class Polyfill : public QObject, public PolyfillFields {
public:
    // Ids of a figure's polyfills start here; the figure's placeholder segments
    // take the complement of the id, which must never be -1 or a real segment id.
    static constexpr int FirstId = 1;

    Polyfill();
    Polyfill(const Polyfill& other);
    Polyfill& operator=(const Polyfill& other);
    ~Polyfill() override;

    // Readers resolve the links through the project palette.
    const GradientData& effectiveGradient() const;
    const GradientData& effectiveStrokeGradient() const;
    QColor effectiveColor() const;
    bool isGradient() const;
    // The effective paint's last colour while it is a gradient, else the
    // remembered end colour.
    QColor effectiveGradientEndColor() const;
    int gradientDirection() const;
    std::vector<int> segmentIdList() const { return segmentIds; }

    // Every setter but the two linking ones unlinks the paint it touches.
    void setColor(const QColor& newColor);
    void setGradient(const GradientData& paint);
    void materializeFill(const GradientData& paint);
    void setGradientEndColor(const QColor& endColor);
    void setGradientDirection(int code);
    void setGradientEnabled(bool on);
    void setStrokeGradient(const GradientData& paint);
    void materializeStroke(const GradientData& paint);
    void setLinkedFillGradient(const QString& swatchId, const GradientData& paint);
    void setLinkedStrokeGradient(const QString& swatchId, const GradientData& paint);
};

// The id a new polyfill of a figure with these polyfills gets: above every id
// in use and never below `Polyfill::FirstId`.
int nextPolyfillId(const std::vector<Polyfill>& polyfills);

// Gives every polyfill whose id is below `Polyfill::FirstId`, or repeats an
// earlier polyfill's id, the lowest id still free; files may hold either.
// Returns whether any id changed; the figure's placeholders must then be
// rebuilt.
bool renumberPolyfillIds(std::vector<Polyfill>& polyfills);
