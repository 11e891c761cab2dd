#pragma once

class Layer;

// After an open: every drawing still kept in world space by an older file is
// moved into its segment's ink local space, figure by figure over the
// layer's keys in frame order. Drawings already in local space stay as they are.
// Strokes without an id get one, carried across the figure's keys.
void fixLayerDrawings(Layer& layer);
