// A drawing laid along a chain of limbs that folds back at its joint: where
// the drawing's halves overlap inside the bend, the later limb's part lies on
// top, whatever the order of the strokes, on the canvas and in an exported
// frame alike.
#include "MainWindowFixture.h"
#include "ModalAnswer.h"
#include "canvas/CanvasTestSupport.h"

#include "core/Commands.h"
#include "geometry/FigureFixtures.h"
#include "geometry/Utilities.h"
#include "io/ExportScalePopup.h"
#include "model/Figure.h"
#include "widgets/NumericLineEdit.h"

#include <QAction>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using ChainDrawingPath = MainWindowTest;

TEST_F(ChainDrawingPath, WhereTheDrawingFoldsOverTheBendTheLaterLimbLiesOnTop) {
    Director* hub = Director::instance();
    const QColor red(220, 30, 30), blue(30, 30, 220);

    // A rubber limb right from (-300, -100) to (0, -100), then its plain end
    // back down to the left at 30 degrees to it, to (-260, 50).
    Segment upper = fixtures::limb(1, -1, 300, 0);
    upper.rubber = true;
    Segment end = fixtures::limb(2, 1, -260, 150);
    // The drawing runs top to bottom: its lower half (red, drawn first) goes
    // along the end, its upper half (blue) along the rubber limb.
    DrawingStroke lower = fixtures::strokeThrough({{600, 0}, {600, 300}}, 300);
    lower.setColor(red);
    DrawingStroke higher = fixtures::strokeThrough({{600, -300}, {600, 0}}, 300);
    higher.setColor(blue);
    end.drawingStrokes = {lower, higher};
    upper.updateAngleAndLength();
    end.updateAngleAndLength();
    Figure figure = fixtures::figureAt({-300, -100}, {upper, end}, 1.0, 1.0);
    figure.id = 1;
    setUpLayers(*hub, {{{0, {figure}}}});
    hub->redrawCanvasAndTimeline();

    // The halves are 200 wide: between the limbs, 60 below the rubber one
    // and 23 off the end, both reach; outside the bend each one alone.
    const QPointF fold(-150, -40), alongUpper(-250, -140), alongEnd(-200, 50);
    struct Probe {
        const char* where;
        QPointF at;
        QColor colour;
    };
    const Probe probes[] = {{"inside the bend", fold, red},
                            {"along the rubber limb", alongUpper, blue},
                            {"along the end", alongEnd, red}};

    Viewer& viewer = *window->viewer();
    const QImage canvas = paintSettled(viewer);
    for (const Probe& probe : probes)
        EXPECT_TRUE(colourNear(pixelAtScene(viewer, canvas, probe.at), probe.colour, 40))
            << "canvas, " << probe.where << ": "
            << QColor(pixelAtScene(viewer, canvas, probe.at)).name().toStdString();

    QTemporaryDir folder;
    const QString still = folder.filePath(QStringLiteral("still.png"));
    ModalAnswer answer([&still](QWidget* modal) {
        if (auto* popup = qobject_cast<ExportScalePopup*>(modal)) {
            popup->scaleField->setText(QStringLiteral("50"));
            return QTest::mouseClick(popup->okButton, Qt::LeftButton);
        }
        if (!ModalAnswer::typePath(modal, still))
            ModalAnswer::press(modal);
    });
    Commands::instance()->find(QStringLiteral("export_frame"))->trigger();
    const QImage saved(still);
    ASSERT_EQ(saved.size(), QSize(960, 540)) << answer.messages.join(u'|').toStdString();
    for (const Probe& probe : probes) {
        const QPoint at = ((probe.at + QPointF(960, 540)) / 2).toPoint();
        EXPECT_TRUE(colourNear(saved.pixel(at), probe.colour, 40))
            << "export, " << probe.where << ": " << QColor(saved.pixel(at)).name().toStdString();
    }
}

} // namespace
