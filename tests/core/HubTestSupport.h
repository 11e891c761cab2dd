#pragma once

#include "NullRender.h"

#include "canvas/Viewer.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "core/Undo.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/FrameViewer.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <utility>

// Lets test failures print Qt strings as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// What the fakes below saw, in order.
struct CallLog {
    QStringList calls;
    void add(const QString& call) { calls.append(call); }
};

// A canvas that records the Director's calls instead of drawing.
class FakeViewer : public Viewer {
public:
    // As a canvas that has drawn its onion composite, so there is one to drop.
    explicit FakeViewer(CallLog& log)
        : log(log) {
        onionCacheFrame = 0;
    }

    void updateFloatingButtons() override { log.add(QStringLiteral("canvas.floatingButtons")); }
    void invalidateOnionSkins() override { log.add(QStringLiteral("canvas.invalidateOnions")); }
    void markViewUnsettled() override { log.add(QStringLiteral("canvas.scheduleOnions")); }
    void markViewSettled() override { log.add(QStringLiteral("canvas.renderOnionsNow")); }
    void clearFigurePathCache() override { log.add(QStringLiteral("canvas.clearPathCache")); }
    void rebuildRenderTargets() override { log.add(QStringLiteral("canvas.rebuildRenderTargets")); }
    void resetSceneImage() override {
        log.add(QStringLiteral("canvas.resetSceneImage %1x%2")
                    .arg(frameView.sceneWidth)
                    .arg(frameView.sceneHeight));
    }
    void invalidateInkMeshes(int figureId) override {
        log.add(QStringLiteral("canvas.invalidateInkMeshes %1").arg(figureId));
    }

    CallLog& log;
};

// A renderer away from the screen that records the Director's renders
// instead of drawing them: each a white picture of renderSize, none when
// that is empty.
class FakeRender : public NullRender {
public:
    explicit FakeRender(CallLog& log)
        : log(log) {}

    QImage renderExportFrame(int frame, bool absolute, bool, bool) override {
        return render(frame, absolute, false);
    }
    QImage renderThumbnailFrame(int frame, double) override { return render(frame, true, true); }

    CallLog& log;
    QSize renderSize{192, 108};

private:
    QImage render(int frame, bool absolute, bool thumbnail) {
        log.add(QStringLiteral("render.frame %1 absolute=%2 hq=%3 thumbnail=%4")
                    .arg(frame)
                    .arg(absolute)
                    .arg(Director::instance()->display().highQuality)
                    .arg(thumbnail));
        QImage picture =
            renderSize.isEmpty() ? QImage() : QImage(renderSize, QImage::Format_ARGB32);
        if (!picture.isNull())
            picture.fill(Qt::white);
        return picture;
    }
};

class FakeFrameViewer : public FrameViewer {
public:
    explicit FakeFrameViewer(CallLog& log)
        : log(log) {}
    void scrollToFrame(int keyIndex) override {
        log.add(QStringLiteral("strip.scrollTo %1").arg(keyIndex));
        FrameViewer::scrollToFrame(keyIndex);
    }
    void updateStripWidth() override { log.add(QStringLiteral("strip.updateWidth")); }

    CallLog& log;
};

class FakeTimeline : public AdvancedTimeline {
public:
    explicit FakeTimeline(CallLog& log)
        : log(log) {}
    void refresh() override { log.add(QStringLiteral("timeline.refresh")); }
    void ensureFrameVisible(int frame) override {
        log.add(QStringLiteral("timeline.ensureVisible %1").arg(frame));
    }
    void followPlayhead() override { log.add(QStringLiteral("timeline.follow")); }

    CallLog& log;
};

// Scene building blocks.
Figure makeFigure(int id, std::initializer_list<std::pair<int, int>> segments = {});
Frame makeFrame(std::initializer_list<Figure> figures = {}, int tweenType = 0);
// Gives the layer one empty key per frame number.
void setKeys(Layer& layer, std::initializer_list<int> keys);
// A readable description of everything an undo entry can restore.
std::string describeScene(const Director& hub);

// Every Director test starts from a clean scene with no panels, the move
// tool, an empty undo history and a warning runner that fails the test.
class HubTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Director* hub = nullptr;
    Undo* undo = nullptr;
};
