/*
 * Paints each exported frame in a flat colour computed from its number, so a test can tell from
 * the pixels which frame it got, and records how it was called. The picture takes its size from
 * the hub's scene and the renderer's scale. A test can make one frame fail or alter the pictures
 * through a callback.
 */
#pragma once

#include "NullRender.h"

#include "core/Director.h"
#include "core/DisplayService.h"
#include "io/ExportSettings.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Renders every frame as one flat colour that names it, at the export size
// of the scene.
class ColourRender : public NullRender {
public:
    QImage renderExportFrame(int frame, bool absolute, bool transparent, bool) override {
        // Noted before the failure check, so a failing frame is listed too.
        rendered.push_back(frame);
        EXPECT_TRUE(absolute);
        lastTransparent = transparent;
        const Director& hub = *Director::instance();
        // Sampled during the call, since the setting may have changed by the time a test looks.
        highQualityWhileRendering = hub.display().highQuality;
        if (failAt == frame) {
            error = QStringLiteral("no context");
            return QImage();
        }
        QImage picture(renderedSize(hub.sceneWidth, hub.sceneHeight, scale),
                       QImage::Format_ARGB32_Premultiplied);
        picture.fill(colourOf(frame));
        if (onRender)
            onRender(frame, picture);
        return picture;
    }
    QString lastExportError() const override { return error; }
    bool rendersOnProcessor() const override { return onProcessor; }
    // Red stays within range for frames 0 to 12, where it reaches 240; frame 13 would give 260,
    // which is no valid colour.
    static QColor colourOf(int frame) { return QColor(20 * frame, 120, 200); }

    std::vector<int> rendered;
    bool lastTransparent = false;
    bool highQualityWhileRendering = false;
    int failAt = -1;
    bool onProcessor = false;
    QString error;
    // Runs on each rendered picture before it is handed on.
    std::function<void(int frame, QImage& picture)> onRender;
};
