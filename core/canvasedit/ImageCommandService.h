#pragma once

#include "core/DirectorService.h"

// Commands on image segments.
class ImageCommandService : public DirectorService {
    Q_OBJECT

public:
    explicit ImageCommandService(Director& director);
    ~ImageCommandService() override;

    // ---- Image segment commands --------------------------------------------------------------
    void convertSelectionToImage(bool ignore = false);
    void removeImage(bool ignore = false);
    void importImages(bool ignore = false);
    void addImagesToSegment(bool ignore = false);
    void clearSegmentImages(bool ignore = false);
    void toggleImageBackground(bool ignore = false);
    void scaleImageToCanvas(bool ignore = false);
    void rotateImageCounterClockwise(bool ignore = false);
    void rotateImageClockwise(bool ignore = false);
    void nextImage(bool ignore = false);
    void previousImage(bool ignore = false);
};
