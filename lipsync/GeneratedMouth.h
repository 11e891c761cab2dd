#pragma once

#include "model/MouthHost.h"
#include "model/MouthLook.h"

#include <QColor>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <vector>

class QImage;
class QPainter;
class QRectF;
struct DrawingStroke;
struct Segment;
struct ThickCubic;

// Generated mouths: vector strokes built from the eight mouth values, a
// style and a look, in mouth space (centred on the mouth, y down; 36 units
// are 0.46 of the drawing frame's height). Nothing is cached: every call
// builds the strokes anew, with new stroke ids.

enum MouthStyle {
    LipsMouth = 0,
    LineMouth,
    BeanMouth,
    ToothyMouth,
    MonsterMouth,
    TriangleMouth,
    BigMouth,
    CartoonLipsMouth,
    StitchedMouth,
    PixelMouth,
    LedMouth,
    // As "Lips", drawing only the rings it is given.
    TracedLipsMouth,
};

// The style names the dialogs show, by style 0..10.
QStringList mouthStyleLabels();

// The values of a sound's shape key ("ai", "e", … "rest"; exact case);
// false, with `out` untouched, for any other key or a null `out`.
bool shapePose(const QString& key, CartoonMouth* out);

// The look's exaggeration, opening, mood and smirk gain applied to the values.
CartoonMouth applyMouthLook(const CartoonMouth& values, double smileGain, const MouthLook& look);

// The outer and inner lip rings of the lip styles, 20 points each.
void lipContours(const CartoonMouth& values, double lipFactor, double bow,
                 std::vector<QPointF>& outer, std::vector<QPointF>& inner);

struct MouthColors {
    QColor line;
    QColor fill;
    QColor inside;
    bool filled = false;
    double thickness = 1.0;
};
MouthColors resolveMouthColors(const MouthLook& look);

// Catmull-Rom and straight chains through the points.
std::vector<ThickCubic> closedCatmullRom(const std::vector<QPointF>& points);
std::vector<ThickCubic> openCatmullRom(const std::vector<QPointF>& points);
std::vector<ThickCubic> polylineCubics(const std::vector<QPointF>& points, bool closed);
// The line thins toward the corners by `taper` (0..1).
void taperPressures(std::vector<ThickCubic>& cubics, const std::vector<QPointF>& points,
                    double taper, bool closed);

// Mouth-space points in the segment's drawing frame.
std::vector<QPointF> mouthToSegment(const Segment& segment, const std::vector<QPointF>& points);
// A stroke appended to the segment; the cubics are in the segment's frame.
void makeMouthStroke(Segment& segment, std::vector<ThickCubic> cubics, const QColor& line,
                     const QColor& fill, bool filled, double thickness,
                     const StrokeBrushSettings& brush, bool closed);
// Parts given in mouth space; a missing or clear colour, or too few points,
// draws nothing.
void addFilledMouthPart(Segment& segment, const std::vector<QPointF>& points, const QColor& color,
                        bool sharp);
void addMouthLine(Segment& segment, const std::vector<QPointF>& points, const QColor& color,
                  double width);

// Replaces the segment's whole drawing with the generated mouth. Rings may
// be empty: "Lips" then traces them from the values.
void drawGeneratedMouth(Segment& segment, const std::vector<QPointF>& outerRing,
                        const std::vector<QPointF>& innerRing, int style,
                        const CartoonMouth& values, const MouthLook& look);
// The strokes drawGeneratedMouth writes into a fresh segment `width` long.
std::vector<DrawingStroke> buildGeneratedMouthStrokes(int style, const CartoonMouth& values,
                                                      const MouthLook& look, double width);

// Previews: the generated mouth painted into the rectangle (a square of its
// smaller side, centred), with plain lines and fills rather than the brush
// engine.
void paintGeneratedMouth(QPainter& painter, const QRectF& rect, int style,
                         const CartoonMouth& values, const MouthLook& look);
QImage generatedMouthImage(int style, const CartoonMouth& values, const MouthLook& look, int size);
