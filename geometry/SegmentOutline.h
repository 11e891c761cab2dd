#pragma once

#include "model/StrokeSample.h"

#include <QPainterPath>

class Figure;
class Utilities;
struct Segment;
struct StrokeBrushSettings;

// The pen cap a limb's cap style draws with.
Qt::PenCapStyle segmentPenCap(const Segment& segment);

// The filled outline of a limb or ellipse segment (winding fill): its centre
// path sampled at the figure's ink width, smoothed, shaped by the brush's width
// profile or the segment's taper, and outlined with round joins. Empty when
// there is nothing to draw; a zero width uses fallbackWidth when that is
// positive (0.5 gives the hairline that hit tests use).
QPainterPath segmentOutlinePath(const Figure& figure, const Segment& segment,
                                const StrokeBrushSettings& brush, double smoothingPercent,
                                Utilities* utilities, double fallbackWidth);

// The same centre path as samples at their full widths, smoothed and shaped
// as the outline is; empty when the limb has no width or fewer than two
// samples. Stamp brushes lay their dabs along it.
SampleChain segmentLimbChain(const Figure& figure, const Segment& segment,
                             const StrokeBrushSettings& brush, double smoothingPercent,
                             Utilities* utilities);

// The brush's width profile: the jitter of "Lively Ink" (BrushId::LivelyInk), the end ramps of
// the taper brushes (50 to 99), or else the segment's own taper.
void applyBrushWidthProfile(SampleChain& chain, const StrokeBrushSettings& brush,
                            const Segment& segment, bool closed);
