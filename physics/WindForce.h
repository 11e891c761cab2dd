#pragma once

#include <QPointF>

struct WindKeyframe;

// The gusting force of the wind at a tick of a clock running at fps: 1800
// per unit of strength along the angle, wandering and gusting with the
// turbulence. The same wind, tick and rate always give the same force.
QPointF windForce(const WindKeyframe& wind, int tick, int fps);
