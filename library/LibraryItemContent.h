#pragma once

#include "model/Frame.h"
#include "model/Group.h"
#include "model/Image.h"
#include "model/ImageGroup.h"
#include "motion/MotionBinding.h"

#include <QPixmap>
#include <QString>

#include <vector>

// A library item as its file holds it, read without any widget so that
// placing an item and listing it in the panel share one reading.
struct LibraryItemContent {
    QString path;
    QString name;
    // The keys of the file's first layer, in key order.
    std::vector<Frame> frames;
    std::vector<Image> images;
    std::vector<ImageGroup> imageGroups;
    std::vector<Group> clips;
    MotionBindingMap motionBindings;
    // The stored cover or first thumbnail; null when the file has none.
    QPixmap icon;
    // Why the whole item could not be read; empty when it was, or when only
    // the cover was asked for and found.
    QString problem;
};

// Reads the library item at path. preferCover: a file that carries a cover
// gives only that and one empty frame, so listing many items stays quick;
// otherwise, and for a file without one, the whole item. A missing file or
// one not ending in ".vxlib" gives no frame.
LibraryItemContent loadItem(const QString& path, bool preferCover);
