/*
 * Builds a panel with seven value controls under the application style sheet, gives them sample
 * values and saves a picture of the whole. Five of them are then grabbed one by one and searched
 * for a pixel that differs from their top left corner. The picture is for the eye; the pixel
 * search catches a control that comes out as one flat colour.
 */
#include "widgets/AngleWheelWidget.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/OffsetScaleWidget.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"
#include "widgets/ValueWheelWidget.h"
#include "widgets/XYPadWidget.h"

#include "TestEnvironment.h"
#include "WidgetEvents.h"

#include <QDir>
#include <QFile>
#include <QVBoxLayout>

namespace {

// Every value control in the application style, for a person to look at;
// it also checks that each one paints something of its own.
TEST(WidgetGalleryShot, EveryControlPaintsInTheApplicationStyle) {
    QWidget panel;
    // The sheet is read from the compiled-in resources, so the test stops here if they are not
    // linked in.
    QFile sheet(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    panel.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    auto* layout = new QVBoxLayout(&panel);

    // The controls are children of the panel, which deletes them when it leaves scope.
    auto* field = new NumericLineEdit(&panel);
    field->setValue(12.5);
    auto* slider = new SliderEdit(&panel);
    slider->setRange(0, 50);
    slider->setSplitScale(5, 0.1, 1);
    slider->setValue(7);
    auto* toggle = new SegmentedToggle(&panel);
    toggle->setSegmentCount(3);
    toggle->setSegmentText(0, QStringLiteral("All"));
    toggle->setSegmentText(1, QStringLiteral("Segments"));
    toggle->setSegmentText(2, QStringLiteral("Drawings"));
    toggle->setCurrentIndex(1);
    auto* dial = new AngleWheelWidget(&panel);
    dial->setAngle(135);
    auto* wheel = new ValueWheelWidget(&panel);
    wheel->setLabel(QStringLiteral("SHUTTER SPEED"));
    wheel->setItems({QStringLiteral("1/30"), QStringLiteral("1/60"), QStringLiteral("1/125"),
                     QStringLiteral("1/250"), QStringLiteral("1/500")});
    // The middle item is current, so the strip has neighbours to draw on both sides.
    wheel->setCurrentIndex(2);
    auto* scale = new OffsetScaleWidget(&panel);
    scale->setLabel(QStringLiteral("LIVE OFFSET"));
    // The range is uneven on purpose of the picture: zero lies right of the middle, 15 steps from
    // one end and 12 from the other.
    scale->setIntegerRange(-15, 12);
    scale->setValue(3);
    auto* pad = new XYPadWidget(&panel);
    pad->setValue(0.4, 0.6);
    for (QWidget* widget :
         std::initializer_list<QWidget*>{field, slider, toggle, dial, wheel, scale, pad})
        layout->addWidget(widget);
    panel.resize(520, 420);
    showActive(panel);

    const QImage shot = panel.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("value-widgets.png"))));
    // The line edit and the slider appear in the picture but are not part of this search.
    for (QWidget* widget : std::initializer_list<QWidget*>{toggle, dial, wheel, scale, pad}) {
        const QImage own = widget->grab().toImage();
        // The corner stands for the background. Sampling every second column and row reads about
        // one pixel in four, and both loops end at the first difference.
        const QColor corner = own.pixelColor(0, 0);
        bool varied = false;
        for (int y = 0; y < own.height() && !varied; y += 2) {
            for (int x = 0; x < own.width() && !varied; x += 2)
                varied = own.pixelColor(x, y) != corner;
        }
        // The meta object gives the real class, so a failure names the control although the
        // pointer is a plain QWidget.
        EXPECT_TRUE(varied) << widget->metaObject()->className();
    }
}

} // namespace
