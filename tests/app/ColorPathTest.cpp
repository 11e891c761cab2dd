/*
 * Walks one set of three figures through the colour picker in a real window: a typed colour, a
 * linked project swatch, undo, a swatch edit, its deletion, the eyedropper and a tablet press. The
 * fixture's helpers write the selection straight into the Director, open the picker from the
 * properties panel and type into its hex field. Results are read back from the scene, the undo
 * list and the panel's button. The steps share one scene and build on one another, so moving or
 * dropping one changes what the later checks start from.
 */
#include "FocusWait.h"
#include "MenuAnswer.h"
#include "ModalAnswer.h"
#include "ShellTest.h"
#include "SwatchGridInput.h"
#include "TestEnvironment.h"

#include "canvas/Viewer.h"
#include "color/ColorPickerPopup.h"
#include "color/PalettePanelWidget.h"
#include "color/SwatchIcon.h"
#include "core/Commands.h"
#include "core/ProjectPaletteService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "panels/Properties.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabletEvent>
#include <QToolButton>

namespace {

class ColorPathTest : public ShellTest {
protected:
    // Looks in key 0 of the front layer. The result is dereferenced without a check, so the id
    // must exist there, and the reference points into the live scene: fetch it anew after an edit
    // instead of keeping it.
    const Figure& figure(int id) const {
        return *Director::instance()->layers.front().frames.at(0).findFigure(id);
    }
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
    // The ids are written directly into the selection, so the panel is refreshed by hand
    // afterwards. A selected segment of -1 leaves the whole figures selected.
    void select(std::vector<int> ids) {
        Director* hub = Director::instance();
        hub->selection().selectedFigureIds = std::move(ids);
        hub->selection().selectedSegment = -1;
        hub->updateProperties();
    }
    // The popup pointer is read only after the panel has been told to show it. Callers take the
    // returned pointer again after each closePopup.
    ColorPickerPopup* openFigureColor() {
        Properties* panel = properties();
        panel->showFigureColorPopup();
        ColorPickerPopup* picker = panel->figureColorPopup;
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker));
        return picker;
    }
    void typeHex(ColorPickerPopup* picker, const QString& text) {
        QLineEdit* hex = picker->hexField();
        hex->setFocus();
        // Selecting the old text makes the first typed key replace it; otherwise the new digits
        // would join the old ones.
        hex->selectAll();
        QTest::keyClicks(hex, text);
        QTest::keyClick(hex, Qt::Key_Return);
    }
};

TEST_F(ColorPathTest, LinkedColoursFromThePickerFollowTheirSwatch) {
    Commands* commands = Commands::instance();
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i) {
        commands->find(QStringLiteral("new_zelk"))->trigger();
        // Relies on the command leaving its new figure first in the selection.
        ids.push_back(Director::instance()->selection().selectedFigureIds.front());
    }
    ASSERT_TRUE(activateAndWait(window.get()));

    // A hex typed into the picker colours the selected figure.
    select({ids[0]});
    ColorPickerPopup* picker = openFigureColor();
    typeHex(picker, QStringLiteral("#C83232"));
    // Hex C8 is 12 * 16 + 8 = 200 and hex 32 is 3 * 16 + 2 = 50.
    EXPECT_EQ(figure(ids[0]).effectiveColor(), QColor(200, 50, 50));
    picker->closePopup();

    // A linked colour made from the picker goes to two figures, one undo step.
    select({ids[1], ids[2]});
    picker = openFigureColor();
    typeHex(picker, QStringLiteral("#3264C8"));
    Undo* undo = Undo::instance();
    // Counted after the hex entry, so the difference covers the link button alone: two figures,
    // one new entry.
    const std::size_t steps = undo->undoEntries().size();
    picker->palettePanel()->addLinkedColorButton()->click();
    ProjectPaletteService& palette = Director::instance()->palette();
    ASSERT_EQ(palette.projectPalette().swatches.size(), 1);
    const QString swatch = palette.projectPalette().swatches.front().id;
    EXPECT_EQ(undo->undoEntries().size(), steps + 1);
    for (const int id : {ids[1], ids[2]})
        EXPECT_EQ(figure(id).colorLink->swatchId, swatch);
    // The panel's colour button shows the link.
    const QSize iconSize(42, 20);
    // Renders the icon anew at each call, so the same lambda serves before and after the undo.
    const auto buttonImage = [&] {
        return properties()->figureColorButton->icon().pixmap(iconSize).toImage();
    };
    const auto swatchImage = [&](bool withLink) {
        return makeSwatchIcon(iconSize, GradientData::fromColor(QColor(0x32, 0x64, 0xC8)), withLink)
            .pixmap(iconSize)
            .toImage();
    };
    EXPECT_EQ(buttonImage(), swatchImage(true));
    EXPECT_TRUE(picker->titleLabel()->text().startsWith(QStringLiteral("Linked")));
    picker->closePopup();
    // The focus must leave the picker first: a line edit such as the hex field handles Ctrl+Z
    // itself, and the scene's undo would not run.
    ASSERT_TRUE(focusAndWait(window->viewer()));
    QTest::keyClick(window->viewer(), Qt::Key_Z, Qt::ControlModifier);
    // Undo keeps the link record but marks it unlinked. The swatch stays in the project palette,
    // which is why the grid below still counts one.
    for (const int id : {ids[1], ids[2]})
        EXPECT_FALSE(figure(id).colorLink->linked);
    EXPECT_EQ(buttonImage(), swatchImage(false));

    // Clicking the project swatch links them again; editing it recolours both.
    picker = openFigureColor();
    PalettePanelWidget* panel = picker->palettePanel();
    SwatchGrid* linked = panel->swatchGrid(QStringLiteral("project"));
    ASSERT_EQ(linked->count(), 1);
    clickSwatch(linked, 0);
    for (const int id : {ids[1], ids[2]})
        EXPECT_TRUE(figure(id).colorLink->inForce());
    // The pencil edits the linked colour the picker shows, in the picker.
    ASSERT_TRUE(panel->editLinkedButton()->isEnabled());
    panel->editLinkedButton()->click();
    ASSERT_TRUE(picker->isInlineEditActive());
    typeHex(picker, QStringLiteral("#20B040"));
    picker->commitInlineSwatchEdit();
    for (const int id : {ids[1], ids[2]})
        EXPECT_EQ(figure(id).effectiveColor(), QColor(0x20, 0xB0, 0x40));
    // This figure was never linked, so its unchanged red shows that the edit travelled through the
    // link and not to every figure.
    EXPECT_EQ(figure(ids[0]).effectiveColor(), QColor(200, 50, 50));

    // Removing it keeps both figures as they look.
    {
        // Both answers must be waiting before the right click that calls for them, and the braces
        // end them before the palette is checked.
        ModalAnswer yes([](QWidget* modal) { ModalAnswer::press(modal); });
        MenuAnswer answer(QStringLiteral("Delete"));
        rightClickSwatch(linked, 0);
    }
    EXPECT_TRUE(palette.projectPalette().swatches.isEmpty());
    for (const int id : {ids[1], ids[2]}) {
        EXPECT_FALSE(figure(id).colorLink->linked);
        EXPECT_EQ(figure(id).effectiveColor(), QColor(0x20, 0xB0, 0x40));
    }

    // The picture of the window with the picker open, for a person to see.
    QImage shot = window->grab().toImage();
    {
        // The picker is a window of its own, so grabbing the main window leaves it out. It is
        // painted in at its screen position, mapped to the main window.
        QPainter painter(&shot);
        painter.drawPixmap(window->mapFromGlobal(picker->frameGeometry().topLeft()),
                           picker->grab());
    }
    EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("color-picker.png"))));

    // The eyedropper picks a canvas pixel into the selected stop.
    Viewer* viewer = window->viewer();
    // A third of the width right of the centre: in a canvas 900 wide, x is 449 + 300 = 749, still
    // inside.
    const QPoint spot = viewer->rect().center() + QPoint(viewer->width() / 3, 0);
    // The canvas paints what the recolouring changed after the picker's own
    // work: the pixel is read once it has.
    QColor expected;
    // The lambda also stores the sample, so the colour that ends the wait is the one compared
    // later.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        expected = ColorPickerPopup::normalizedSample(viewer->renderer.pickColorAt(spot));
        return expected.isValid();
    }));
    ASSERT_TRUE(expected.isValid());
    picker->eyedropperButton()->click();
    ASSERT_TRUE(picker->isEyedropperActive());
    QTest::mouseClick(viewer, Qt::LeftButton, {}, spot);
    EXPECT_FALSE(picker->isEyedropperActive());
    // rgb() leaves transparency out, so only red, green and blue have to agree.
    EXPECT_EQ(picker->gradient().firstColor().rgb(), expected.rgb());

    // A tablet press on the canvas closes the picker.
    ASSERT_TRUE(picker->isVisible());
    const QPointF local(spot);
    QTabletEvent press(QEvent::TabletPress, QPointingDevice::primaryPointingDevice(), local,
                       viewer->mapToGlobal(local), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier,
                       Qt::LeftButton, Qt::LeftButton);
    // sendEvent delivers before it returns, so the event can live on the stack and the picker can
    // be checked at once.
    QApplication::sendEvent(viewer, &press);
    EXPECT_FALSE(picker->isVisible());
}

} // namespace
