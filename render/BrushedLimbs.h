#pragma once

#include <QPainterPath>

class Figure;

// The boil step of a figure's wobble at the shown frame: it moves on once per
// hold (a hold below one frame holds each frame); 0 without boil.
int wobblePhase(const Figure& figure, int shownFrame);

// A path displaced sideways along its normals by the wobble of a figure: an
// open polyline of 9 to 301 points. Short or single-element paths, and an
// amplitude of 0 or less, come back unchanged.
QPainterPath wobblePath(const QPainterPath& path, double amplitude, int seed, int phase);
// A filled outline displaced together with its limb's centre line: each of
// its 33 to 601 samples moves with the nearest spine sample, so both sides of
// the limb boil as one. A closed polygon, winding fill.
QPainterPath wobbleFillPath(const QPainterPath& outline, const QPainterPath& spine,
                            double amplitude, int seed, int phase);
