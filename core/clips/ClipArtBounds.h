#pragma once

#include <QPointF>
#include <QRectF>

class Figure;
class Group;
class Utilities;
struct CharacterPart;
struct Segment;

// Valid, not empty, and wider or taller than 4 px: worth fitting a clip to.
bool isUsableArtRect(const QRectF& rect);
// Where a figure's drawing lies in its frame; null when nothing usable.
// utilities may be null.
QRectF figureArtBounds(const Figure& figure, const Utilities* utilities);
// Where a segment's drawing lies through its reference rect; null without one.
QRectF drawingReferenceWorldBounds(const Figure& figure, const Segment& segment,
                                   const Utilities* utilities);
// The art of every frame of a clip in clip units, measured on copies.
QRectF clipContentBounds(const Group& clip, const Utilities* utilities);
bool isDefaultClipHandles(QPointF start, QPointF end);
// Whether the clip's handles still need placing on the part's art (board
// coordinates).
bool handlesLookUnplaced(const Group& clip, const CharacterPart& part, const QRectF& art);
