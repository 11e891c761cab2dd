#pragma once

#include "model/Image.h"
#include "model/ImageGroup.h"

#include <algorithm>
#include <vector>

// The id a new image or image group takes: one past the highest in use, 1
// in an empty table (ids are positive).
inline int nextImageId(const std::vector<Image>& images) {
    int id = 1;
    for (const Image& image : images)
        id = std::max(id, image.id + 1);
    return id;
}

inline int nextImageGroupId(const std::vector<ImageGroup>& groups) {
    int id = 1;
    for (const ImageGroup& group : groups)
        id = std::max(id, group.groupId + 1);
    return id;
}
