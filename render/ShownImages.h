#pragma once

#include <vector>

class Figure;
class Hub;
class Image;
class ImageGroup;
struct ClipDrawContext;
struct FrameView;
struct Segment;

// The image lists a render of a separate frame draws from, in place of the
// project's.
struct ImageLists {
    std::vector<Image>* images = nullptr;
    const std::vector<ImageGroup>* groups = nullptr;
};

// The image an image segment shows where the drawing stands: inside a clip
// at the clip's frame, else at the view's drawn frame of its layer; from
// `lists` its own index (0 for an advancing one). Null for none.
Image* shownSegmentImage(Hub* hub, const FrameView& view, const ClipDrawContext& clip,
                         const Figure& figure, const Segment& segment,
                         const ImageLists* lists = nullptr);
