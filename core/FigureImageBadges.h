#pragma once

#include <vector>

class Frame;
class ImageGroup;
class QPainter;

// The number badges of a picture at least 140 pixels wide and high: a clip's
// frame count beside the clip icon, a frame count, and the image count of
// the image group a lone one-segment figure shows.
void drawFigureImageBadges(QPainter& painter, const Frame& frame,
                           const std::vector<ImageGroup>& imageGroups, int count, bool isClip);
