#pragma once

#include <algorithm>

struct DrawingAnchorMapping;

// How a stroke is turned into ink.
struct DrawingRenderOptions {
    // Multiplies the base width.
    double widthScale = 1.0;
    // Points of a tapered segment are pulled toward its axis by the taper profile.
    bool bendByTaper = false;
    // The segment's taper has no effect at all.
    bool ignoreTaper = false;
    // The mapping that places the drawing; not owned.
    const DrawingAnchorMapping* mapping = nullptr;
    // The cubics are in the segment's drawing space.
    bool localSpace = false;
    // Placed by an ink placement: no scale factors, no per-sample width transforms.
    bool inkPlaced = false;
    // Placed by the anchor mapping: no figure scale or segment factor on the base width.
    bool mapped = false;
    // Widths used unchanged.
    bool rawWidths = false;
    // Every sample raised to minWidth; cubics starting at width 0 still sampled.
    bool minWidthEnabled = false;
    double minWidth = 0.5;
    // Straight cubics get two samples, and gap tests use p0 directly.
    bool fastStraight = false;
    // Device pixels per unit of the pieces where the ink is drawn. Below 1 the
    // samples, caps and width smoothing keep their spacing in device pixels,
    // so a small picture (a thumbnail) samples as coarsely as it shows.
    double deviceScale = 1.0;

    // The fraction of the full sampling detail to use: never finer than at 1.
    double samplingDetail() const { return deviceScale > 0 ? std::min(deviceScale, 1.0) : 1.0; }
};
