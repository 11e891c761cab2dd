#pragma once

#include "model/MorphCapture.h"
#include "model/MorphChannel.h"
#include "model/ThickCubic.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>
#include <span>
#include <vector>

class Frame;
class Group;
struct DrawingStroke;
struct Segment;

// How a generated eye shuts: lids slide over it, the white squashes flat, or
// blocky cells change colour.
enum EyeStyle : int { EyeStyleLids = 0, EyeStyleFlatten = 1, EyeStylePixel = 2 };

// Everything the create-eyes dialog chooses besides the style.
struct EyeOptions {
    double thickness = 1.5; // outline width, hundredths of the clip size
    double eyeSize = 0.9;
    double eyeShape = 0.6; // 0.5 round, lower wide, higher tall
    double spacing = 0.55; // between two eye centres, fraction of the clip size
    double pupilSize = 1.0;
    double pupilShape = 0.5; // 0.5 round, lower wide, higher a tall slit
    double irisSize = 1.0;
    bool iris = true;
    bool shine = true;
    QColor lineColor{42, 32, 28};
    QColor scleraColor{255, 252, 246};
    QColor irisColor{72, 118, 168};
    QColor pupilColor{22, 16, 14};
    QColor lidColor{214, 156, 128};
    QColor shineColor{255, 255, 255};

    static EyeOptions defaults() { return {}; }
    // Every number into its range.
    void clamp();
};

// One placed eye in layout units; index 0 for a single eye, -1 left, +1 right.
struct EyeGeometry {
    double centreX = 0.0;
    double centreY = 0.0;
    double radiusX = 0.0;
    double radiusY = 0.0;
    double irisRadiusX = 0.0;
    double irisRadiusY = 0.0;
    double pupilRadiusX = 0.0;
    double pupilRadiusY = 0.0;
    int index = 0;
};

// The eyes in a size × size square, y down, left eye first.
struct EyeLayout {
    double size = 1.0;
    std::vector<EyeGeometry> eyes;
};

// A lid drawing and where its segment hangs: the free edge sits on the anchor.
struct LidShape {
    std::array<ThickCubic, 4> outline;
    double width = 0.0;
    double height = 0.0;
    QPointF anchor;
    QPointF imageStart;
    QPointF imageEnd;
    QPointF vector;
};

// A cell of a pixel eye; edge cells form the outer ring.
struct PixelEyeCell {
    QRectF rect;
    bool edge = false;
    bool middle = false;
};

// The style takes no part in the layout; the preview and the builder share it.
EyeLayout computeEyeLayout(double size, EyeStyle style, EyeOptions options, bool twoEyes);
std::array<ThickCubic, 4> ellipseCubics(const QPointF& centre, double rx, double ry);
std::array<ThickCubic, 4> rectCubics(const QRectF& rect);
std::vector<PixelEyeCell> pixelEyeCells(const EyeGeometry& eye);
// angle -1, 0 or +1 slants the free edge; the right eye slants the other way.
LidShape lidShape(const EyeGeometry& eye, bool upper, double angle);

// Fills a default clip with the eye figure and its "Blink" (and, for lids,
// "Upper Lid", "Lower Lid", "Lid Angle") channels, sized for a segment
// `length` long. The caller gives the clip its id and final name.
void buildEyeClip(Group& clip, int figureId, double length, EyeStyle style, EyeOptions options,
                  bool twoEyes);

// ---- Pieces of the builder, shared with the tests ------------------------------------------
// Append a segment or a stroke and set it up where it lies: a clip's pieces
// are built in place, not built aside and moved in.
Segment& addEyeSegment(std::vector<Segment>& segments, int id, int parent, const QPointF& vector,
                       bool dontRotateChildren);
DrawingStroke& addEyeStroke(std::vector<DrawingStroke>& strokes, const QString& strokeId,
                            std::vector<ThickCubic> cubics, const QColor& lineColor,
                            const QColor& fillColor, double width);
// The change that bends the stroke's pieces onto the target pieces; the rest
// pieces' handles, when given, are not worked out again.
MorphStrokeState strokeMorphState(const QString& strokeId, const DrawingStroke& rest,
                                  std::span<const ThickCubic> target,
                                  std::span<const CubicHandles> restHandles = {});
// Squashes the stroke onto the line y = lineY, 0.72 of its width high.
MorphStrokeState flattenStrokeState(const DrawingStroke& stroke, double lineY);
// flattenStrokeState of each of the segment's strokes that has an id and pieces.
MorphSegmentState flattenSegmentState(const Segment& segment, double lineY);
// One fill stop's colour change; empty when the colours match.
MorphGradientChange fillColorDelta(const QColor& from, const QColor& to);
// A 0..1 channel with one stop at 1; nothing for an empty list.
void addSingleStopChannel(Frame& frame, const QString& name, int figureId,
                          std::vector<MorphSegmentState> segments);
// A -1..1 channel with a stop at each end that has changes.
void addLidAngleChannel(Frame& frame, int figureId, std::vector<MorphSegmentState> minus,
                        std::vector<MorphSegmentState> plus);
