#pragma once

#include <QPointF>

#include <vector>

// Signed area of a closed polygon (shoelace, the last point pairs with the
// first): positive for counter-clockwise order in a y-up frame; 0 for fewer
// than 3 points.
double signedArea(const std::vector<QPointF>& contour);

// The same sum over a polyline taken as closed; 0 for an empty list.
double polygonSignedArea(const std::vector<QPointF>& polyline);
