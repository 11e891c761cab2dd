/*
 * Loads an explosion record into the editor widget, edits one control and reads the record back,
 * then measures the remove icon's contrast with the panel colour. Records count frames from 0,
 * while the hub's range and the frame field count from 1. The spy is connected before the record
 * goes in, because loading must not report a change.
 */
#include "core/HubTestSupport.h"

#include "physics/PhysicsExplosionWidget.h"
#include "widgets/SliderEdit.h"
#include "widgets/XYPadWidget.h"

#include <QImage>
#include <QPushButton>
#include <QSignalSpy>

namespace {

class ExplosionWidget : public HubTest {};

TEST_F(ExplosionWidget, showsAndReturnsTheRecord) {
    // A window starting at 0-based frame 10.
    hub->layers.front().frames[99] = Frame();
    hub->simulateEntireScene = false;
    hub->physicsRangeStart = 11;
    hub->physicsRangeEnd = 50;
    PhysicsExplosionWidget widget(*hub, 2);
    EXPECT_EQ(widget.title(), "Explosion 2");
    QSignalSpy changed(&widget, &PhysicsExplosionWidget::changed);
    PhysicsExplosion offset;
    offset.id = 4;
    offset.x = 0.5;
    offset.y = -0.5;
    offset.power = 2.0;
    offset.radius = 0.4;
    offset.cutoff = 0.3;
    offset.frame = 5;
    offset.frameSet = false;
    widget.setExplosion(offset);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_DOUBLE_EQ(widget.positionPad->y(), 0.5);
    // Frame 5 with frameSet false is an offset from the window start: 10 + 5 = 15 counted from 0,
    // shown as 16.
    EXPECT_DOUBLE_EQ(widget.frameField->editValue(), 16.0);

    widget.powerField->setValueAndNotify(3.0);
    EXPECT_GE(changed.count(), 1);
    const PhysicsExplosion edited = widget.explosion();
    EXPECT_EQ(edited.id, 4);
    EXPECT_DOUBLE_EQ(edited.y, -0.5);
    EXPECT_DOUBLE_EQ(edited.power, 3.0);
    // The offset comes back as the absolute frame 15 with frameSet true. With the flag still
    // false, 15 would be read as another offset.
    EXPECT_EQ(edited.frame, 15);
    EXPECT_TRUE(edited.frameSet);

    QSignalSpy removed(&widget, &PhysicsExplosionWidget::removeRequested);
    widget.removeButton->click();
    EXPECT_EQ(removed.count(), 1);
    hub->simulateEntireScene = true;
}

// The flat remove button shows only its glyph: it has to stand out from
// the panel behind it.
TEST_F(ExplosionWidget, theRemoveGlyphStandsOutFromTheBackground) {
    PhysicsExplosionWidget widget(*hub, 1);
    const QImage glyph = widget.removeButton->icon().pixmap(QSize(12, 12)).toImage();
    // Starts at alpha 0, so an icon without pixels leaves it transparent and the assertion on
    // alpha ends the test before any lightness is compared.
    QColor strongest = Qt::transparent;
    for (int y = 0; y < glyph.height(); ++y)
        for (int x = 0; x < glyph.width(); ++x)
            if (const QColor pixel = glyph.pixelColor(x, y); pixel.alpha() > strongest.alpha())
                strongest = pixel;
    ASSERT_GT(strongest.alpha(), 200);
    const QColor background = widget.palette().color(QPalette::Window);
    EXPECT_GT(std::abs(strongest.lightness() - background.lightness()), 100)
        << strongest.name().toStdString() << " on " << background.name().toStdString();
}

} // namespace
