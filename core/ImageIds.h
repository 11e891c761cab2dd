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

// Whether two images show one picture: the same linked file, the same
// capture, the same bytes. Linked images and captures hold no bytes, so the
// bytes alone would make them all one; an image that nothing identifies (its
// asset is missing) is no other's copy.
inline bool samePicture(const Image& a, const Image& b) {
    if (a.clearImage != b.clearImage || a.linkedExternal != b.linkedExternal)
        return false;
    if (a.linkedExternal)
        return !a.sourcePath.isEmpty() && a.sourcePath == b.sourcePath;
    if (a.encodedData.isEmpty() && a.captureFileName.isEmpty())
        return false;
    return a.captureFileName == b.captureFileName && a.encodedData == b.encodedData;
}

// Identical images are shared: the id of an image showing the same picture
// (which takes the source path when it had none), else of the image appended
// under a new id.
inline int sharedImageId(std::vector<Image>& images, Image image) {
    const auto same = std::find_if(images.begin(), images.end(), [&image](const Image& each) {
        return samePicture(each, image);
    });
    if (same != images.end()) {
        if (same->sourcePath.isEmpty())
            same->sourcePath = image.sourcePath;
        return same->id;
    }
    image.id = nextImageId(images);
    images.push_back(std::move(image));
    return images.back().id;
}
