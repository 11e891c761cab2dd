/*
 * Does for the canvas viewer what ColourRender does for a renderer: flat colours that identify
 * frames, a record of the calls and a frame that can be made to fail. The picture is not returned
 * but left in frameExport.exportImage, sized from the viewer's own frameView.
 */
#pragma once

#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "io/ExportSettings.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// Renders every frame as one flat colour that names it, at the export size.
class ColourViewer : public Viewer {
public:
    void renderExportFrame(int frame, bool absolute, bool transparent, bool) override {
        rendered.push_back(frame);
        EXPECT_TRUE(absolute);
        lastTransparent = transparent;
        highQualityWhileRendering = Director::instance()->display().highQuality;
        // A failing frame leaves a null image here and its error text in the renderer, where the
        // caller has to look for them.
        frameExport.exportImage = failAt == frame
                          ? QImage()
                          : QImage(renderedSize(frameView.sceneWidth, frameView.sceneHeight,
                                                frameView.exportScale),
                                   QImage::Format_ARGB32_Premultiplied);
        if (failAt == frame)
            renderer.lastExportError = QStringLiteral("no context");
        else
            frameExport.exportImage.fill(colourOf(frame));
        // Runs for a failing frame as well, unlike in ColourRender, so a callback may meet a null
        // image.
        if (onRender)
            onRender(frame);
    }
    bool rendersOnProcessor() override { return onProcessor; }
    static QColor colourOf(int frame) { return QColor(20 * frame, 120, 200); }

    std::vector<int> rendered;
    bool lastTransparent = false;
    bool highQualityWhileRendering = false;
    // The default of -1 matches no frame numbered from zero, so nothing fails unless a test asks
    // for it.
    int failAt = -1;
    bool onProcessor = false;
    std::function<void(int)> onRender;
};
