#pragma once

#include "model/MouthSetup.h"

#include <QString>

#include <vector>

struct ImageGroupFields {
    std::vector<int> imageIds; // in playing or choosing order
    MouthSetup mouthSetup;
    int groupId = -1; // every creator assigns one
};

// An ordered list of project images used as one swappable picture. Held,
// copied and assigned by value, with no QObject base, like the layers and
// clips that hold them.
class ImageGroup : public ImageGroupFields {
public:
    // Appends the id unless it is present and duplicates are not allowed.
    bool addImageId(int imageId, bool allowDuplicate);
    // -1 for an index outside the list.
    int imageIdAt(int index) const;
    // "3,0,5": decimal ids joined by commas; "" for an empty list.
    QString imageIdsText() const;
    // Parts that are no number read as 0; the empty text is the empty list.
    void setImageIdsText(const QString& text);
};
