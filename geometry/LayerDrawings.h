#pragma once

#include <vector>

class Group;
class Layer;

// After an open: every drawing still kept in world space by an older file is
// moved into its segment's ink local space, figure by figure over the
// layer's keys in frame order. Drawings already in local space stay as they are.
// Strokes without an id get one, carried across the figure's keys.
void fixLayerDrawings(Layer& layer);
// The same for the scene's layers and every clip's own.
void fixOpenedDrawings(std::vector<Layer>& layers, std::vector<Group>& clips);
