/*
 * Sends synthetic mouse, drag and leave events to brush strip rows and checks the callbacks, the
 * pixels they paint and the name they expose to assistive tools. The drag tests share two helpers:
 * one builds a row whose callback writes to a log, the other sends an enter and a drop and returns
 * whether the drop was accepted. The colour tests grab a shown widget and compare single pixels,
 * so they wait until the window is exposed. The last test runs a brush panel inside the picker
 * popup and follows the popup's close-hold count while a scripted dialog is open.
 */
#include "BrushPanelTestSupport.h"

#include "color/BrushStripRowWidget.h"
#include "color/ColorPickerPopup.h"
#include "color/StrokeBrushPanelWidget.h"

#include <QAccessible>
#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<QMimeData> presetData(const QString& id) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kStrokeBrushPresetMimeType), id.toUtf8());
    return data;
}

// Sends a drag enter and a drop at height y; whether the row took the drop.
bool dropAt(BrushStripRowWidget& row, const QMimeData* data, double y) {
    // The enter must come first, because Qt delivers a drop to the widget that accepted the drag.
    // Its position is cut to whole pixels (27.5 becomes 27), while the drop below keeps the
    // fraction that the middle-line test depends on.
    QDragEnterEvent enter(QPoint(10, int(y)), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&row, &enter);
    QDropEvent drop(QPointF(10, y), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&row, &drop);
    return drop.isAccepted();
}

// Holds the last reorder request and a running count, so a test can tell a repeated request from
// one that never came.
struct Reorder {
    QString id;
    BrushStripRowWidget* target = nullptr;
    bool before = false;
    int calls = 0;
};

// The caller owns the returned row. The callback keeps a reference to the log, so the log has to
// outlive the row; the tests declare it first for that reason.
BrushStripRowWidget* favouriteRow(const QString& id, Reorder& log) {
    auto* row = new BrushStripRowWidget(QStringLiteral("Preset"), 100);
    // The id goes in before reordering is enabled, since a row without an entry id refuses to
    // become reorderable.
    row->setEntryId(id);
    row->setReorderEnabled(true);
    row->onReorderRequested = [&log](const QString& dropped, BrushStripRowWidget* target,
                                     bool before) {
        // The old count is read before the whole struct is replaced, so it survives the assignment
        // and goes up by one.
        log = {dropped, target, before, log.calls + 1};
    };
    return row;
}

} // namespace

TEST(BrushStripRow, DropsAboveTheMiddleGoBeforeTheRow) {
    Reorder log;
    std::unique_ptr<BrushStripRowWidget> row(favouriteRow("target", log));
    // The numbers below depend on this height: 55 / 2 = 27.5, so 27.4 falls before the row and
    // 27.5 already counts as after.
    ASSERT_EQ(row->height(), 55);
    const auto data = presetData("moved");

    EXPECT_TRUE(dropAt(*row, data.get(), 27.4));
    EXPECT_EQ(log.id, QStringLiteral("moved"));
    EXPECT_EQ(log.target, row.get());
    EXPECT_TRUE(log.before);
    EXPECT_TRUE(dropAt(*row, data.get(), 27.5)) << "the middle line drops after";
    EXPECT_FALSE(log.before);
    EXPECT_EQ(log.calls, 2);
    // The last drop was an "after" drop, so true here means the row has gone back to its resting
    // value.
    EXPECT_TRUE(row->dropBefore()) << "no indicator is left behind";
}

// Each refusal is checked twice, by the unaccepted drop and by a call count that stays at 0.
TEST(BrushStripRow, RefusesItsOwnEntryForeignDataAndBrushRows) {
    Reorder log;
    std::unique_ptr<BrushStripRowWidget> row(favouriteRow("target", log));
    EXPECT_FALSE(dropAt(*row, presetData("target").get(), 5));
    EXPECT_FALSE(dropAt(*row, presetData(QString()).get(), 5));
    // Carries the text "target" but not the preset format, so neither the row nor the id reader
    // may take plain text for a preset.
    QMimeData text;
    text.setText(QStringLiteral("target"));
    EXPECT_FALSE(dropAt(*row, &text, 5));
    EXPECT_EQ(log.calls, 0);
    EXPECT_TRUE(row->dropBefore());
    EXPECT_EQ(presetIdFromMimeData(&text), QString());

    BrushStripRowWidget brushRow(QStringLiteral("Foliage"), 100);
    brushRow.setReorderEnabled(true); // without an entry id it stays a plain brush row
    EXPECT_FALSE(brushRow.isReorderEnabled());
    EXPECT_FALSE(brushRow.acceptDrops());
    // A callback is installed even though reordering is off, so a request that slipped through
    // would be counted.
    brushRow.onReorderRequested = [&log](const QString&, BrushStripRowWidget*, bool) {
        ++log.calls;
    };
    EXPECT_FALSE(dropAt(brushRow, presetData("moved").get(), 5));
    EXPECT_EQ(log.calls, 0);
}

TEST(BrushStripRow, StarClicksToggleTheFavouriteOnly) {
    BrushStripRowWidget row(QStringLiteral("Grass"), 103);
    row.setFavoriteVisible(true);
    int clicks = 0;
    int stars = 0;
    Qt::KeyboardModifiers seen;
    row.onClicked = [&] { ++clicks; };
    row.onFavoriteToggled = [&](BrushStripRowWidget*) { ++stars; };
    // The star is a child button. Its click must not also reach the row as a selection, hence the
    // two separate counters.
    QTest::mouseClick(row.favoriteButton(), Qt::LeftButton);
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(clicks, 0);

    QTest::mouseClick(&row, Qt::LeftButton, Qt::NoModifier, QPoint(20, 40));
    EXPECT_EQ(clicks, 1);
    // From here on both callbacks are set, and a click goes to this one alone, so the plain count
    // stays at 1.
    row.onClickedWithModifiers = [&](BrushStripRowWidget*, Qt::KeyboardModifiers m) { seen = m; };
    QTest::mouseClick(&row, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 40));
    EXPECT_EQ(clicks, 1) << "the modifier callback takes precedence";
    EXPECT_EQ(seen, Qt::ControlModifier);

    row.setFavorite(true);
    EXPECT_EQ(row.favoriteButton()->text(), QStringLiteral("\u2605"));
    EXPECT_TRUE(row.favoriteButton()->isChecked());
    row.setFavorite(false);
    EXPECT_EQ(row.favoriteButton()->text(), QStringLiteral("\u2606"));
}

// Assistive tools walk the row's accessible tree; its painted name must be
// in it as the name a label would have given.
TEST(BrushStripRow, AssistiveToolsReadTheRowsName) {
    BrushStripRowWidget row(QStringLiteral("Light Taper"), 101);
    // Held in a std::function so that the lambda can call itself. A null node ends that branch,
    // and the search stops at the first node with the name.
    const std::function<bool(QAccessibleInterface*)> named = [&](QAccessibleInterface* node) {
        if (!node)
            return false;
        if (node->text(QAccessible::Name) == QStringLiteral("Light Taper"))
            return true;
        for (int i = 0; i < node->childCount(); ++i)
            if (named(node->child(i)))
                return true;
        return false;
    };
    EXPECT_TRUE(named(QAccessible::queryAccessibleInterface(&row)));
}

// The colour a row shows at its left border and at its top border.
struct RowEdges {
    QColor left, top, bottom;
};
// Renders the row and samples the midpoints of three edges. The coordinates come from the image's
// own size, so a 55 pixel high image is read at y = 27 for the left edge and y = 54 for the
// bottom.
RowEdges rowEdges(BrushStripRowWidget& row) {
    const QImage image = row.grab().toImage();
    const int middle = image.height() / 2;
    return {image.pixelColor(0, middle), image.pixelColor(image.width() / 2, 0),
            image.pixelColor(image.width() / 2, image.height() - 1)};
}

TEST(BrushStripRow, SelectionOutranksTheCurrentMark) {
    QWidget strip;
    auto* row = new BrushStripRowWidget(QStringLiteral("Grass"), 103, &strip);
    strip.resize(200, 60);
    row->setGeometry(0, 0, 200, 55);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    const QColor current(0xa8, 0x6a, 0xdd), selected(0xe6, 0xa2, 0x3c), drop(0x4a, 0x90, 0xe2);
    row->setCurrent(true);
    EXPECT_EQ(rowEdges(*row).left, current);
    row->setSelected(true);
    EXPECT_EQ(rowEdges(*row).left, selected);
    // The second argument picks the edge: false marks the bottom, true the top. The row is both
    // current and selected here, and the selected look gives way while the indicator is on.
    row->showDropIndicator(true, false);
    EXPECT_EQ(rowEdges(*row).left, current) << "the indicator shows on the current look";
    EXPECT_EQ(rowEdges(*row).bottom, drop);
    EXPECT_EQ(rowEdges(*row).top, current);
    row->showDropIndicator(true, true);
    EXPECT_EQ(rowEdges(*row).top, drop);
    // Hiding the indicator brings the selected border back on the left and bottom edges.
    row->showDropIndicator(false, true);
    EXPECT_EQ(rowEdges(*row).left, selected);
    EXPECT_EQ(rowEdges(*row).bottom, selected);
}

// The program's dark sheet styles every label and button it reaches; a row
// keeps its own look under it: the name in the look's colour on the row's
// tint, the star on no background.
TEST(BrushStripRow, TheDarkSheetLeavesTheRowsLook) {
    QFile dark(QStringLiteral(":/Resources/Dark.qss"));
    ASSERT_TRUE(dark.open(QIODevice::ReadOnly));
    QWidget strip;
    // The sheet sits on the parent, so it reaches the row and its star by inheritance, as a
    // program-wide sheet would.
    strip.setStyleSheet(QString::fromUtf8(dark.readAll()));
    auto* row = new BrushStripRowWidget(QStringLiteral("Ink"), 100, &strip);
    strip.resize(200, 60);
    row->setGeometry(0, 0, 200, 55);
    row->setFavoriteVisible(true);
    row->setFavorite(true);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    // The pointer may start over the row, which then shows its hovered look.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(row, &leave);
    const QColor ground(0x30, 0x30, 0x30);
    // Each look's tint over the ground, and its name's colour.
    const struct {
        // The current tint matches a fifth of the current border colour laid over the ground: in
        // red, 48 + (168 - 48) / 5 = 72, which is 0x48.
        const char* look;
        QColor tint, name;
    } looks[] = {{"plain", QColor(0x38, 0x38, 0x38), QColor(0x88, 0x88, 0x88)},
                 {"current", QColor(0x48, 0x3b, 0x52), QColor(0xc8, 0xeb, 0xf0)}};
    for (const auto& look : looks) {
        row->setCurrent(QLatin1String(look.look) == QLatin1String("current"));
        const QImage image = strip.grab().toImage();
        // Allows one step per channel, since blending a tint over the ground can round either way.
        const auto near = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 &&
                   std::abs(a.blue() - b.blue()) <= 1;
        };
        EXPECT_TRUE(near(image.pixelColor(0, 0), ground)) << look.look << ": the corner";
        // Past the short name, inside the name's box, and under the preview.
        EXPECT_TRUE(near(image.pixelColor(120, 12), look.tint)) << look.look;
        EXPECT_TRUE(near(image.pixelColor(120, 40), look.tint)) << look.look;
        // Smoothed glyph edges mix with the tint, so a single pixel in the exact name colour is
        // enough.
        int nameInk = 0;
        for (int y = 5; y < 21; ++y)
            for (int x = 9; x < 40; ++x)
                nameInk += image.pixelColor(x, y) == look.name ? 1 : 0;
        EXPECT_GT(nameInk, 0) << look.look << ": the name is written in the look's colour";
        // The grab is of the strip, so the star's rectangle is mapped into the strip's coordinates
        // first.
        const QRect star(row->favoriteButton()->mapTo(&strip, QPoint()),
                         row->favoriteButton()->size());
        int starGround = 0;
        for (int y = star.top(); y <= star.bottom(); ++y)
            for (int x = star.left(); x <= star.right(); ++x)
                starGround += near(image.pixelColor(x, y), look.tint) ? 1 : 0;
        // The glyph covers part of the button, so more than half of the pixels, not the full area,
        // must show the tint.
        EXPECT_GT(starGround, star.width() * star.height() / 2)
            << look.look << ": the checked star has no button background";
    }
}

TEST(BrushPanelInPicker, CommandsHoldThePopupAndParentTheirDialogs) {
    clearPanelSettings();
    FakeBrushServices services;
    ScriptedDialogs dialogs;
    ColorPickerPopup popup;
    StrokeBrushPanelWidget* panel = popup.strokeBrushPanel();
    panel->setDialogs(&dialogs);
    popup.setStrokeBrushSettings(StrokeBrushSettings(100));
    // Starts at -1 so that a dialog that never opened is told apart from one opened without a
    // hold.
    int holdsWhileOpen = -1;
    dialogs.whileOpen = [&] { holdsWhileOpen = popup.closeHoldCount(); };
    dialogs.enteredText = std::nullopt; // cancel

    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (button->accessibleName() == QLatin1String("Save preset"))
            button->click();
    EXPECT_EQ(holdsWhileOpen, 1);
    EXPECT_EQ(popup.closeHoldCount(), 0);
    ASSERT_FALSE(dialogs.parents.isEmpty());
    // The dialog's parent is the popup, not the panel inside it.
    EXPECT_EQ(dialogs.parents.last(), &popup);

    QStringList strokes;
    QObject::connect(
        &popup, &ColorPickerPopup::strokeBrushChanged,
        [&](const StrokeBrushSettings& s, bool) { strokes.append(QString::number(s.spacing)); });
    panel->findChild<QSlider*>(QStringLiteral("spacingSlider"))->setValue(200);
    // Comparing the whole list also proves that one slider change sent exactly one signal.
    EXPECT_EQ(strokes, QStringList{QString::number(1.1)});
    EXPECT_DOUBLE_EQ(popup.strokeBrushSettings().spacing, 1.1);

    popup.endCloseHold();
    EXPECT_EQ(popup.closeHoldCount(), 0) << "never below zero";
    // An embedded picker ignores holds, so its count stays at 0 even after a begin.
    ColorPickerPopup embedded(nullptr, {.embedded = true});
    embedded.beginCloseHold();
    EXPECT_EQ(embedded.closeHoldCount(), 0);
}
