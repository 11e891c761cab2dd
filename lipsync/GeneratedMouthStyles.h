#pragma once

#include "lipsync/GeneratedMouth.h"

// The cartoon family ("Line" … "Stitched") and the block styles ("Pixel",
// "LED"): one geometry of an opening between two edges that follow a smile
// curve, in mouth space.

struct MouthStyleParams {
    double smileGain = 1.0;
    int outlinePoints = 14;
    double size = 1.0;
    double upperGain = 1.0;
    double lowerGain = 1.0;
    double jaw = 0.0; // 0 rounded lower edge, 1 V-shaped
    double tongueSpan = 0.72;
    double tongueBase = 0.3;
    bool teeth = false;
    bool tongue = false;
};
MouthStyleParams mouthStyleParams(int style);

enum CartoonVariant { PlainCartoon = 0, MonsterCartoon, TriangleCartoon, StitchedCartoon };

struct MouthGeometry {
    CartoonMouth values;
    double halfWidth = 0.0;
    double upperOpen = 0.0;
    double lowerOpen = 0.0;
    double scale = 1.0;
    double jaw = 0.0;
};
MouthGeometry mouthGeometry(const CartoonMouth& adjusted, double upperLift,
                            const MouthStyleParams& params);

// Edges at a normalised x in -1..1; positive smile lifts the corners.
double mouthCurve(const MouthGeometry& g, double x);
double upperEdge(const MouthGeometry& g, double x);
double lowerEdge(const MouthGeometry& g, double x);

std::vector<QPointF> closedMouthLine(const CartoonMouth& values, double size);
std::vector<QPointF> openMouthOutline(const MouthGeometry& g, int count);
std::vector<QPointF> upperTeethBand(const MouthGeometry& g);
std::vector<QPointF> jaggedTeeth(const MouthGeometry& g, int count, double span, bool fromTop,
                                 double maxLength, double fraction);
std::vector<QPointF> cartoonTongue(const MouthGeometry& g, double span, double base);

void drawCartoonMouth(Segment& segment, const CartoonMouth& values,
                      const MouthStyleParams& params, int variant, const MouthLook& look);

// Pixel: columns of 6-unit cells; the ring around columns first..last.
std::vector<QPointF> pixelOutline(double x0, int first, int last, const std::vector<double>& tops,
                                  const std::vector<double>& bottoms);
void addPixelShape(Segment& segment, const std::vector<QPointF>& points, const QColor& line,
                   const QColor& fill, double width);
void drawPixelMouth(Segment& segment, const CartoonMouth& values, const MouthLook& look);
void drawLedMouth(Segment& segment, const CartoonMouth& values, const MouthLook& look);
