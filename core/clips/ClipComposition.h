#pragma once

#include "model/Frame.h"

#include <QMap>
#include <QSizeF>
#include <QString>

class Hub;

// What a clip segment shows: the clip's visible layers composed at a clip
// frame with the segment's morph weights, and how far its looks may move.
class ClipComposition {
public:
    explicit ClipComposition(Hub& hub);

    // The figures of a clip's frame (clamped into the clip) with the weights
    // and morph links applied and the shapes built; the shared empty frame
    // when the clip is missing or has no frames. Valid until the next call.
    const Frame& getGroupFrameAt(int clipId, int clipFrame,
                                 const QMap<QString, double>& weights) const;
    // What the clip segment shows at key + offset of the layer (key -1: no
    // key), blended between two clip frames when the clip frame is
    // fractional; clipFrame gets the integer clip frame. False without the
    // clip or its frames.
    bool resolveGroupFrame(int layerIndex, int key, int offset, int figureId, int segmentId,
                           int clipId, Frame& out, int& clipFrame, int liveFrame) const;
    // One visible clip layer at the clip frame; empty for a missing, hidden
    // or keyless layer. Never cached.
    Frame resolveGroupLayerFrame(int clipId, int clipLayerIndex, int clipFrame,
                                 const QMap<QString, double>& weights) const;
    // How far the clip's look targets may move on each axis: half the part
    // that holds each (an eye's socket), the smallest over the targets;
    // (120, 120) when nothing can be measured.
    QSizeF getGroupLookRange(int clipId) const;

private:
    Hub& m_hub;
};
