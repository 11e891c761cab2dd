#pragma once

#include "model/Figure.h"
#include "model/ImageGroup.h"
#include "model/Layer.h"

#include <map>
#include <vector>

// What scene import and library placement share when they bring a file's
// content into the open scene.

// Every segment of every key of the layers.
template <typename Visit> void forEachSegment(std::vector<Layer>& layers, Visit visit) {
    for (Layer& layer : layers)
        for (auto& [key, frame] : layer.frames)
            for (Figure& figure : frame.figures)
                for (Segment& segment : figure.segments)
                    visit(segment);
}

// Points the segments' image groups through the table of the groups brought
// along; any other id (one the file does not carry, or 0) shows no picture.
void remapSegmentImageGroups(std::vector<Layer>& layers, const std::map<int, int>& groups);

// Points the group's image ids through the table of the images brought
// along; an id the file does not carry points at no picture (-1), in its
// place, so the group's drawing indexes keep their meaning.
void remapGroupImageIds(ImageGroup& group, const std::map<int, int>& images);
