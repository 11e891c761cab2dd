#pragma once

#include "model/MouthSetup.h"

#include <QObject>
#include <QString>

#include <vector>

struct ImageGroupFields {
    std::vector<int> imageIds; // in playing or choosing order
    MouthSetup mouthSetup;
    int groupId = -1; // every creator assigns one
};

// An ordered list of project images used as one swappable picture. Held,
// copied and assigned by value; the QObject base is only a common base.
class ImageGroup : public QObject, public ImageGroupFields {
public:
    ImageGroup() = default;
    ImageGroup(const ImageGroup& other);
    ImageGroup& operator=(const ImageGroup& other);
    ~ImageGroup() override;

    // Appends the id unless it is present and duplicates are not allowed.
    bool addImageId(int imageId, bool allowDuplicate);
    // -1 for an index outside the list.
    int imageIdAt(int index) const;
    // "3,0,5": decimal ids joined by commas; "" for an empty list.
    QString imageIdsText() const;
    // Parts that are no number read as 0; the empty text is the empty list.
    void setImageIdsText(const QString& text);
};
