// The window whose canvas gets no OpenGL context: the canvas draws nothing and
// says why through every repaint, the scene still takes edits and saves, and
// an export that needs OpenGL says it failed.
#include "CanvasMouse.h"
#include "FocusWait.h"
#include "ModalAnswer.h"
#include "ShellTest.h"
#include "TestEnvironment.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "io/ExportScalePopup.h"
#include "model/Frame.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"
#include "render/NoOpenGLFormat.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSurfaceFormat>
#include <QTemporaryDir>

namespace {

// The canvas asks for an OpenVG context, which no OpenGL driver makes: as where
// the driver cannot make the canvas its context, while the window still
// composes through OpenGL, as Qt needs for any window holding a GL widget.
class CanvasWithoutOpenGL : public ShellTest {
protected:
    void beforeShow(MainWindow& shown) override { shown.viewer()->setFormat(noOpenGLFormat()); }
    // The renders away from the screen find no OpenGL either.
    QSurfaceFormat renderFormat() const override { return noOpenGLFormat(); }

    const Frame* currentKey() const {
        const Director* hub = Director::instance();
        return keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    }

    // A drag of the current tool across the canvas, in scene points.
    void drag(QPointF from, QPointF to) {
        std::vector<QPointF> points;
        for (int step = 0; step <= 12; ++step)
            points.push_back(from + (to - from) * step / 12.0);
        dragCanvasThrough(*window->viewer(), points);
    }

    // The window painted as it shows, and the message over the whole canvas:
    // light text on its dark ground.
    void expectMessageShown(const char* after) {
        window->grab();
        QCoreApplication::processEvents();
        Viewer* viewer = window->viewer();
        const QLabel* message = viewer->openGLMissingMessage;
        ASSERT_NE(message, nullptr) << after;
        EXPECT_TRUE(message->isVisible()) << after;
        EXPECT_EQ(message->geometry(), viewer->rect()) << after;
        const QImage canvas = viewer->grab().toImage();
        int dark = 0;
        int light = 0;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const int grey = qGray(canvas.pixel(x, y));
                dark += grey < 60 ? 1 : 0;
                light += grey > 160 ? 1 : 0;
            }
        }
        EXPECT_GT(dark, canvas.width() * canvas.height() / 2) << after;
        EXPECT_GT(light, 500) << after << ": the text";
        // Nothing of the canvas is built in the context some other widget left current.
        EXPECT_FALSE(viewer->renderer.textureCompositeProgram ||
                     viewer->renderer.canvasTargets.lowQualityCanvasFbo)
            << after;
    }
};

TEST_F(CanvasWithoutOpenGL, TheCanvasSaysWhyItCannotDrawThroughEveryRepaint) {
    Director* hub = Director::instance();
    Viewer* viewer = window->viewer();
    ASSERT_FALSE(viewer->isValid()) << "the canvas got an OpenGL context";
    expectMessageShown("the first paint");
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(viewer->openGLMissingMessage->text().startsWith(
        QStringLiteral("OpenGL is not available on this display, so the canvas cannot draw.")));
    window->grab().save(
        QDir(pictureFolder()).filePath(QStringLiteral("canvas-without-opengl.png")));

    // A new key, a stroke of the draw tool on it and the quality switch, whose
    // canvas targets would be made again: each repaints the canvas.
    Commands::instance()->find(QStringLiteral("new_frame"))->trigger();
    EXPECT_EQ(hub->layers.front().frames.size(), 2u);
    expectMessageShown("a new key");
    ASSERT_TRUE(focusAndWait(viewer));
    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    drag(QPointF(-200, -100), QPointF(200, 100));
    ASSERT_NE(currentKey(), nullptr);
    EXPECT_EQ(currentKey()->figures.size(), 1u) << "the stroke made its figure unseen";
    expectMessageShown("a stroke");
    Commands::instance()->find(QStringLiteral("high_quality"))->trigger();
    expectMessageShown("the quality switch");
    Commands::instance()->find(QStringLiteral("high_quality"))->trigger();
}

TEST_F(CanvasWithoutOpenGL, AnExportSaysItNeedsOpenGLAndTheSceneStillSaves) {
    Director* hub = Director::instance();
    ASSERT_TRUE(focusAndWait(window->viewer()));
    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    drag(QPointF(-200, 0), QPointF(200, 0));
    ASSERT_TRUE(currentKey() && currentKey()->figures.size() == 1u);

    QTemporaryDir folder;
    const QString still = folder.filePath(QStringLiteral("still.png"));
    ModalAnswer answer([&still](QWidget* modal) {
        if (auto* popup = qobject_cast<ExportScalePopup*>(modal))
            return QTest::mouseClick(popup->okButton, Qt::LeftButton);
        if (!ModalAnswer::typePath(modal, still))
            ModalAnswer::press(modal);
    });
    Commands::instance()->find(QStringLiteral("export_frame"))->trigger();
    // What happened, why, and then what to try.
    ASSERT_EQ(answer.messages.size(), 1);
    EXPECT_TRUE(answer.messages[0].startsWith(
        QStringLiteral("Export Current Frame: OpenGL rendering failed while exporting the current "
                       "frame.\n\nDetails:\nNo OpenGL context is available.\n\n")))
        << answer.messages[0].toStdString();
    EXPECT_TRUE(answer.messages[0].endsWith(QStringLiteral("offers OpenGL.")));
    EXPECT_FALSE(QFileInfo::exists(still));

    // The work is not lost: the project saves with its stroke.
    const QString path = folder.filePath(QStringLiteral("unseen.vxproj"));
    promptPath = path;
    Commands::instance()->find(QStringLiteral("save"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->projectFiles().saveInProgress(); }, 20000));
    ProjectLoadState saved;
    ASSERT_TRUE(loadProjectFile(path, saved));
    ASSERT_FALSE(saved.layers.empty());
    ASSERT_TRUE(saved.layers.front().frames.count(0));
    EXPECT_EQ(saved.layers.front().frames.at(0).figures.size(), 1u);
    EXPECT_FALSE(hub->modified);
}

} // namespace
