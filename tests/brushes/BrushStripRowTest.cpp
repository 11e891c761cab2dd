/*
 * Drives strip rows with synthetic drags and clicks and checks what they report through their
 * callbacks, then runs panel commands inside the colour picker popup. For the drag tests,
 * favouriteRow connects a row to a Reorder log, dropAt sends the events, and the test reads the
 * log. Border colours are read back from rendered pixels, since the style sheet decides them.
 */
#include "BrushPanelTestSupport.h"

#include "brushes/BrushStripRowWidget.h"
#include "brushes/StrokeBrushPanelWidget.h"
#include "color/ColorPickerPopup.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QImage>
#include <QMimeData>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// The caller owns the data; the events only point to it, so it has to live until dropAt returns.
std::unique_ptr<QMimeData> presetData(const QString& id) {
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kStrokeBrushPresetMimeType), id.toUtf8());
    return data;
}

// Sends a drag enter and a drop at height y; whether the row took the drop.
bool dropAt(BrushStripRowWidget& row, const QMimeData* data, double y) {
    // The enter position is in whole pixels, so 27.4 and 27.5 both enter at 27 and only the drop
    // tells them apart. The drop is sent even when the enter was refused.
    QDragEnterEvent enter(QPoint(10, int(y)), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&row, &enter);
    QDropEvent drop(QPointF(10, y), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&row, &drop);
    // Qt creates drop events as ignored, so accepted means that the row took it.
    return drop.isAccepted();
}

// Holds the last request only; calls tells one request from several.
struct Reorder {
    QString id;
    BrushStripRowWidget* target = nullptr;
    bool before = false;
    int calls = 0;
};

// The row has no parent, so the caller must delete it, and its callback keeps a reference to the
// log, which has to outlive the row.
BrushStripRowWidget* favouriteRow(const QString& id, Reorder& log) {
    auto* row = new BrushStripRowWidget(QStringLiteral("Preset"), 100);
    // The entry id has to come first: enabling reorder on a row without one has no effect.
    row->setEntryId(id);
    row->setReorderEnabled(true);
    row->onReorderRequested = [&log](const QString& dropped, BrushStripRowWidget* target,
                                     bool before) {
        // The new value is built before it is assigned, so log.calls still holds the old count
        // here.
        log = {dropped, target, before, log.calls + 1};
    };
    return row;
}

} // namespace

TEST(BrushStripRow, DropsAboveTheMiddleGoBeforeTheRow) {
    Reorder log;
    std::unique_ptr<BrushStripRowWidget> row(favouriteRow("target", log));
    // The middle of 55 is 27.5, the height on which the two drops below depend.
    ASSERT_EQ(row->height(), 55);
    const auto data = presetData("moved");

    EXPECT_TRUE(dropAt(*row, data.get(), 27.4));
    EXPECT_EQ(log.id, QStringLiteral("moved"));
    EXPECT_EQ(log.target, row.get());
    EXPECT_TRUE(log.before);
    EXPECT_TRUE(dropAt(*row, data.get(), 27.5)) << "the middle line drops after";
    EXPECT_FALSE(log.before);
    EXPECT_EQ(log.calls, 2);
    // The last drop went after the row, so true here means the state was put back, not merely left
    // over.
    EXPECT_TRUE(row->dropBefore()) << "no indicator is left behind";
}

TEST(BrushStripRow, RefusesItsOwnEntryForeignDataAndBrushRows) {
    Reorder log;
    std::unique_ptr<BrushStripRowWidget> row(favouriteRow("target", log));
    EXPECT_FALSE(dropAt(*row, presetData("target").get(), 5));
    EXPECT_FALSE(dropAt(*row, presetData(QString()).get(), 5));
    QMimeData text;
    // The text equals the row's id, so the refusal has to come from the missing preset format or
    // from the id, and presetIdFromMimeData below shows that plain text yields no id at all.
    text.setText(QStringLiteral("target"));
    EXPECT_FALSE(dropAt(*row, &text, 5));
    EXPECT_EQ(log.calls, 0);
    EXPECT_TRUE(row->dropBefore());
    EXPECT_EQ(presetIdFromMimeData(&text), QString());

    BrushStripRowWidget brushRow(QStringLiteral("Foliage"), 100);
    brushRow.setReorderEnabled(true); // without an entry id it stays a plain brush row
    EXPECT_FALSE(brushRow.isReorderEnabled());
    EXPECT_FALSE(brushRow.acceptDrops());
    // Set even though reorder stayed off, so that a request would be counted if one were made.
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
    // The star sits inside the row, but its click must not count as a click on the row.
    QTest::mouseClick(row.favoriteButton(), Qt::LeftButton);
    EXPECT_EQ(stars, 1);
    EXPECT_EQ(clicks, 0);

    QTest::mouseClick(&row, Qt::LeftButton, Qt::NoModifier, QPoint(20, 40));
    EXPECT_EQ(clicks, 1);
    // Once this callback is set, onClicked is no longer called, not even in addition.
    row.onClickedWithModifiers = [&](BrushStripRowWidget*, Qt::KeyboardModifiers m) { seen = m; };
    QTest::mouseClick(&row, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 40));
    EXPECT_EQ(clicks, 1) << "the modifier callback takes precedence";
    EXPECT_EQ(seen, Qt::ControlModifier);

    row.setFavorite(true);
    // A filled star marks a favourite and an outlined one the rest; the text has to change along
    // with the checked state.
    EXPECT_EQ(row.favoriteButton()->text(), QStringLiteral("\u2605"));
    EXPECT_TRUE(row.favoriteButton()->isChecked());
    row.setFavorite(false);
    EXPECT_EQ(row.favoriteButton()->text(), QStringLiteral("\u2606"));
}

// The colour a row shows at its left border and at its top border, in the
// strip's sheet as the panel sets it.
struct RowEdges {
    QColor left, top, bottom;
};
RowEdges rowEdges(BrushStripRowWidget& row) {
    const QImage image = row.grab().toImage();
    // Taken from the image, not the row, because a grab is larger than the widget on a scaled
    // screen.
    const int middle = image.height() / 2;
    return {image.pixelColor(0, middle), image.pixelColor(image.width() / 2, 0),
            image.pixelColor(image.width() / 2, image.height() - 1)};
}

TEST(BrushStripRow, SelectionOutranksTheCurrentMark) {
    QWidget strip;
    // The sheet is set on the parent, and the row takes its look from there as a child does in Qt.
    strip.setStyleSheet(BrushStripRowWidget::stripStyleSheet());
    auto* row = new BrushStripRowWidget(QStringLiteral("Grass"), 103, &strip);
    strip.resize(200, 60);
    row->setGeometry(0, 0, 200, 55);
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    const QColor current(0xa8, 0x6a, 0xdd), selected(0xe6, 0xa2, 0x3c), drop(0x4a, 0x90, 0xe2);
    row->setCurrent(true);
    EXPECT_EQ(rowEdges(*row).left, current);
    // The current mark is still set; selection only covers it.
    row->setSelected(true);
    EXPECT_EQ(rowEdges(*row).left, selected);
    // The second argument chooses the edge: false marks the bottom, for a drop after the row, and
    // true the top.
    row->showDropIndicator(true, false);
    EXPECT_EQ(rowEdges(*row).left, current) << "the indicator shows on the current look";
    EXPECT_EQ(rowEdges(*row).bottom, drop);
    EXPECT_EQ(rowEdges(*row).top, current);
    row->showDropIndicator(true, true);
    EXPECT_EQ(rowEdges(*row).top, drop);
    // Hiding the indicator brings the selected look back without another setSelected call.
    row->showDropIndicator(false, true);
    EXPECT_EQ(rowEdges(*row).left, selected);
    EXPECT_EQ(rowEdges(*row).bottom, selected);
}

TEST(BrushPanelInPicker, CommandsHoldThePopupAndParentTheirDialogs) {
    clearPanelSettings();
    // Services and dialogs are declared before the popup, so they are destroyed after it and the
    // panel's pointer to the dialogs stays valid.
    FakeBrushServices services;
    ScriptedDialogs dialogs;
    ColorPickerPopup popup;
    StrokeBrushPanelWidget* panel = popup.strokeBrushPanel();
    panel->setDialogs(&dialogs);
    popup.setStrokeBrushSettings(StrokeBrushSettings(100));
    // Stays at -1 if no dialog opens, so the check for 1 also fails when the button is not found.
    int holdsWhileOpen = -1;
    dialogs.whileOpen = [&] { holdsWhileOpen = popup.closeHoldCount(); };
    dialogs.enteredText = std::nullopt; // cancel

    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (button->accessibleName() == QLatin1String("Save preset"))
            button->click();
    EXPECT_EQ(holdsWhileOpen, 1);
    // The hold is released even though the dialog was cancelled.
    EXPECT_EQ(popup.closeHoldCount(), 0);
    ASSERT_FALSE(dialogs.parents.isEmpty());
    EXPECT_EQ(dialogs.parents.last(), &popup);

    QStringList strokes;
    QObject::connect(
        &popup, &ColorPickerPopup::strokeBrushChanged,
        [&](const StrokeBrushSettings& s, bool) { strokes.append(QString::number(s.spacing)); });
    panel->findChild<QSlider*>(QStringLiteral("spacingSlider"))->setValue(200);
    // A list of exactly one entry shows that moving the slider reports the change once, not only
    // that the value is right.
    EXPECT_EQ(strokes, QStringList{QString::number(1.1)});
    EXPECT_DOUBLE_EQ(popup.strokeBrushSettings().spacing, 1.1);

    popup.endCloseHold();
    EXPECT_EQ(popup.closeHoldCount(), 0) << "never below zero";
    // An embedded picker does not count holds at all, so begin leaves it at zero.
    ColorPickerPopup embedded(nullptr, {.embedded = true});
    embedded.beginCloseHold();
    EXPECT_EQ(embedded.closeHoldCount(), 0);
}
