/*
 * Keeps the group's ids in a plain vector and turns them to and from comma-joined text, with order
 * and repeats surviving the round trip.
 */
#include "model/ImageGroup.h"

#include <QStringList>

#include <algorithm>

// A QObject cannot be copied, so the base starts fresh and only the fields are taken over.
ImageGroup::ImageGroup(const ImageGroup& other)
    : QObject()
    , ImageGroupFields(other) {}

ImageGroup& ImageGroup::operator=(const ImageGroup& other) {
    if (this != &other)
        ImageGroupFields::operator=(other);
    return *this;
}

ImageGroup::~ImageGroup() = default;

bool ImageGroup::addImageId(int imageId, bool allowDuplicate) {
    if (!allowDuplicate && std::find(imageIds.begin(), imageIds.end(), imageId) != imageIds.end())
        return false;
    imageIds.push_back(imageId);
    return true;
}

int ImageGroup::imageIdAt(int index) const {
    if (index < 0 || index >= int(imageIds.size()))
        return -1;
    return imageIds[index];
}

QString ImageGroup::imageIdsText() const {
    QStringList parts;
    parts.reserve(int(imageIds.size()));
    for (int id : imageIds)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

void ImageGroup::setImageIdsText(const QString& text) {
    imageIds.clear();
    // The writer gives "" for a group without images; it must read back empty.
    if (text.isEmpty())
        return;
    // Empty parts are kept and read as 0, so the ids after them hold their index: "3,,5" gives 3,
    // 0, 5.
    for (const QString& part : text.split(QLatin1Char(','), Qt::KeepEmptyParts))
        imageIds.push_back(part.toInt());
}
