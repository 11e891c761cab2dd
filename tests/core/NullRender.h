/*
 * Answers picture requests with null images and pixmaps and ignores drawing and cache calls, so a
 * fake built on it overrides just the calls its test looks at. The export scale is the one piece
 * of state kept here, and a subclass can read it directly.
 */
#pragma once

#include "core/OffscreenRender.h"

#include <QImage>
#include <QPixmap>
#include <QString>

#include <algorithm>

// A renderer away from the screen that draws nothing: every picture null.
// The tests' renders start from it and answer only what they fake.
class NullRender : public OffscreenRender {
public:
    QImage renderExportFrame(int, bool, bool, bool) override { return {}; }
    QImage renderThumbnailFrame(int, double) override { return {}; }
    QString lastExportError() const override { return {}; }
    double exportScale() const override { return scale; }
    // The floor of 0.01 keeps the scale above zero, so sizes multiplied by it do not collapse: 0.5
    // is stored as given, while 0 or -2 becomes 0.01.
    void setExportScale(double value) override { scale = std::max(value, 0.01); }
    void drawFigureOnImage(QPainter&, const Frame&, const std::vector<Image>&,
                           const std::vector<ImageGroup>&, int, bool, const std::vector<Group>&,
                           double) override {}
    QImage drawBucketMaskOnImage(int, int, bool) override { return {}; }
    QPixmap renderGroupFrameToPixmap(Group&, Figure&, int, int,
                                     const QMap<QString, double>&) override {
        return {};
    }
    QPixmap renderDrawingSegmentToPixmap(Figure&, Segment&, int) override { return {}; }
    QPixmap renderStrokeBrushPickerPreview(const StrokeBrushSettings&, const QColor&,
                                           const QSize&) override {
        return {};
    }
    void invalidateBrushTexture(int) override {}
    void clearStampCache() override {}

    double scale = 1.0;
};
