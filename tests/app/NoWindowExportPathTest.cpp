// An animation exported with no window and no canvas, only the hub and its
// services rendering in a context of their own, writes the frames the File
// menu's export writes through the window; and where no OpenGL context can
// be made, the export says why.
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "canvas/CanvasTestSupport.h"
#include "render/NoOpenGLFormat.h"
#include "geometry/FigureFixtures.h"

#include "core/DisplayService.h"
#include "core/ImportExportService.h"
#include "core/ToolSettingsService.h"
#include "geometry/Utilities.h"
#include "io/ExportDialog.h"
#include "io/ExportSettings.h"
#include "model/DrawingStroke.h"
#include "panels/TopBar.h"
#include "render/OpenGLProbe.h"
#include "render/StandaloneRender.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <cmath>

namespace {

std::vector<QImage> sequenceIn(const QString& folder) {
    std::vector<QImage> frames;
    const QDir written(folder);
    for (const QString& file :
         written.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
        frames.push_back(QImage(written.filePath(file)));
    return frames;
}

// A limb holding two wavy drawn strokes.
Figure strokeFigure(int id, QPointF at) {
    Segment segment = fixtures::limb(1, -1, 120, 0);
    for (double y : {-20.0, 20.0}) {
        std::vector<QPointF> points;
        for (int i = 0; i <= 12; ++i)
            points.push_back({at.x() + 10 * i, at.y() + y + 12 * std::sin(i * 0.6)});
        segment.drawingStrokes.push_back(fixtures::strokeThrough(points, 10, QString::number(y)));
    }
    segment.updateAngleAndLength();
    Figure figure = fixtures::figureAt(at, {segment}, 1.0, 12);
    figure.id = id;
    figure.setColor(QColor(20, 60, 160));
    figure.segments.front().shape = Utilities::instance().segmentPath(figure, segment);
    return figure;
}

class NoWindowExport : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        hub = Director::instance();
        hub->toolSettings().lastExportFolder = folder.path();
    }
    void TearDown() override {
        hub->exports().installRender(nullptr);
        MainWindowTest::TearDown();
    }

    // The scene of the comparison, with drawn strokes, over the default background.
    void setUpScene() {
        setUpMovingDiscsScene(*hub, strokeFigure(4, QPointF(-600, -350)));
        hub->redrawCanvasAndTimeline();
    }

    // An image sequence at half size through the File menu's export dialog.
    QStringList exportThroughTheMenu(const QString& destination) {
        ModalAnswer answer([destination](QWidget* modal) {
            auto* dialog = qobject_cast<ExportDialog*>(modal);
            if (!dialog)
                return ModalAnswer::press(modal);
            dialog->formatBox->setCurrentIndex(
                dialog->formatBox->findData(int(ExportSettings::ImageSequence)));
            dialog->presetBox->setCurrentIndex(
                dialog->presetBox->findData(int(ExportSettings::Draft)));
            dialog->destinationField->setText(destination);
            QTest::mouseClick(dialog->exportButton, Qt::LeftButton);
        });
        QAction* entry = nullptr;
        for (QAction* menu : window->topBar()->menuBar()->actions())
            if (menu->menu())
                for (QAction* action : menu->menu()->actions())
                    if (action->objectName() == QStringLiteral("export_animation"))
                        entry = action;
        EXPECT_NE(entry, nullptr);
        if (entry)
            entry->trigger();
        return answer.messages;
    }

    // The same export run by the service alone.
    QStringList exportByTheService(const QString& destination) {
        ExportSettings settings;
        settings.format = ExportSettings::ImageSequence;
        settings.preset = ExportSettings::Draft;
        settings.destination = destination;
        ModalAnswer answer([](QWidget* modal) { ModalAnswer::press(modal); });
        hub->exports().runAnimationExport(settings);
        return answer.messages;
    }

    Director* hub = nullptr;
    QTemporaryDir folder;
};

TEST_F(NoWindowExport, AnExportWithNoWindowWritesTheFramesTheFileMenuExports) {
    setUpScene();
    const QString throughWindow = folder.filePath(QStringLiteral("window"));
    EXPECT_EQ(exportThroughTheMenu(throughWindow),
              QStringList{QStringLiteral("Export Image Sequence: Export completed successfully.")});
    const std::vector<QImage> expected = sequenceIn(throughWindow);
    ASSERT_EQ(expected.size(), 3u);

    // The window and its canvas go; the hub and its services stay.
    window.reset();
    ASSERT_TRUE(hub->viewer.isNull());
    StandaloneRender render(hub);
    hub->exports().installRender(&render);
    const QString withoutWindow = folder.filePath(QStringLiteral("no-window"));
    EXPECT_EQ(exportByTheService(withoutWindow),
              QStringList{QStringLiteral("Export Image Sequence: Export completed successfully.")});
    const std::vector<QImage> drawn = sequenceIn(withoutWindow);
    ASSERT_EQ(drawn.size(), expected.size()) << "every frame written without a window";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(drawn[i].size(), QSize(960, 540)) << "frame " << i;
        EXPECT_EQ(differingPixels(drawn[i], expected[i]), 0) << "frame " << i;
    }
    EXPECT_NE(differingPixels(expected[0], expected[1]), 0) << "the frames differ";

    // A single frame and its thumbnail, rendered again, are those pictures.
    render.setExportScale(0.5);
    EXPECT_EQ(differingPixels(render.renderExportFrame(1, true, false, true), expected[1]), 0);
    EXPECT_FALSE(render.renderThumbnailFrame(1, 0.1).isNull());
    EXPECT_EQ(render.exportScale(), 0.5) << "a thumbnail leaves the export scale";
}

// A platform that gives no context of the format asked: the render fails with
// the reason, the export tells it, and the pictures with a painter of their
// own still come.
TEST_F(NoWindowExport, WithoutAnOpenGLContextTheExportSaysWhy) {
    setUpScene();
    window.reset();
    StandaloneRender render(hub, noOpenGLFormat());
    hub->exports().installRender(&render);

    EXPECT_TRUE(render.renderExportFrame(0, true, false, true).isNull());
    EXPECT_EQ(render.lastExportError(), noOpenGLContextText());
    EXPECT_TRUE(render.renderThumbnailFrame(0, 0.1).isNull());
    EXPECT_FALSE(render.rendersOnProcessor());

    const QStringList messages = exportByTheService(folder.filePath(QStringLiteral("none")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(noOpenGLContextText())) << messages.front().toStdString();
    EXPECT_TRUE(sequenceIn(folder.filePath(QStringLiteral("none"))).empty());

    const QImage mask = render.drawBucketMaskOnImage(0, 0, true);
    ASSERT_EQ(mask.size(), QSize(1920, 1080)) << "the mask is painted on the processor";
    EXPECT_EQ(mask.pixel(960 - 400, 540), 0xFFFFFFFFu) << "under the disc";
    EXPECT_EQ(mask.pixel(10, 10), 0u);
}

} // namespace
