#pragma once

#include "physics/ColliderPolygons.h"

#include <QPointF>

#include <vector>

class Hub;
class Figure;
class PhysicsWorld;
struct PhysicsBodySpec;
struct PhysicsShapeMaterial;
struct Segment;

// The pose a body starts in, to turn scene pixels into its local metres.
struct BodyFrame {
    QPointF position;   // px
    double angle = 0.0; // radians
    double metresPerPixel = 0.01;

    QPointF toLocal(QPointF p) const;
};

// Gives the figure's body its shapes, choosing by the figure's content:
// drawn strokes, clips, images, one ellipse, limbs, straight lines, and at
// last a hull of the figure or its bounds box. True once a shape was made.
bool buildFigureColliders(Hub& hub, PhysicsWorld& world, int body, const PhysicsBodySpec& spec,
                          const Figure& figure, double pixelsPerMetre);

PhysicsShapeMaterial figureShapeMaterial(const PhysicsBodySpec& spec, const Figure& figure);

// A convex polygon in scene px grown by padding + extra (or shrunk by a
// negative padding, never past half its thinnest width).
bool addConvexPolygonCollider(PhysicsWorld& world, int body, const PhysicsShapeMaterial& material,
                              const ColliderPolygon& polygon, double padding,
                              const BodyFrame& frame, double extra);
// The box of the body's collider bounds, turned into the body's frame.
void addColliderBoundsBox(PhysicsWorld& world, int body, const PhysicsShapeMaterial& material,
                          const PhysicsBodySpec& spec, double pixelsPerMetre);

// The points of an unbranched chain of straight limbs from the figure
// position; false for anything else.
bool straightChainPolyline(const Figure& figure, std::vector<QPointF>& out);
// A chain whose end comes back near its start.
bool isClosedStraightChain(const Figure& figure);
