/*
 * Drives the character panel inside its column as a user would, then checks both the widgets and
 * the hub's data behind them. The fixture gives the hub one character with three parts, and the
 * column is built on top of it. Mouse events go straight to the list's viewport, and their effect
 * is read back from the hub. Rows run opposite to parts: with three parts, row r shows part 2 - r,
 * so row 0 is the last part. Tests that change the hub directly must ask the panel or column to
 * update.
 */
#include "panels/CharacterPanel.h"
#include "../core/HubTestSupport.h"
#include "color/ColorPickerPopup.h"
#include "core/ToolService.h"
#include "core/clips/ClipService.h"
#include "panels/CharacterDesignColumn.h"
#include "panels/CharacterPartListWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <memory>

namespace {

class CharacterPanelTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        // Clips and parts are added in the same order, so part i belongs to group i; the renaming
        // test relies on that.
        for (int id : {10, 11, 12}) {
            Group clip;
            clip.id = id;
            clip.name = QStringLiteral("Clip %1").arg(id);
            hub->groups.push_back(clip);
        }
        Character character;
        character.id = 1;
        character.name = QStringLiteral("Hero");
        for (int id : {10, 11, 12}) {
            CharacterPart part;
            part.clipId = id;
            part.name = QStringLiteral("Clip %1").arg(id);
            character.parts.push_back(part);
        }
        // The active part is held both in the character and in the hub, and the two are set to
        // agree.
        character.activePart = 0;
        hub->characters = {character};
        hub->activeCharacterId = 1;
        hub->activeCharacterPart = 0;
        // Made once the hub holds the character, so the rows are there without a refresh.
        column = std::make_unique<CharacterDesignColumn>();
        column->resize(300, 600);
        column->show();
        // A known size lays out the three rows, whose rectangles the mouse positions are taken
        // from.
        list()->resize(280, 300);
    }
    void TearDown() override {
        // The column is destroyed before the base class tears down; left to the fixture's
        // destructor, it would outlive that step.
        column.reset();
        HubTest::TearDown();
    }
    CharacterPanel* panel() { return column->panel(); }
    CharacterPartListWidget* list() { return panel()->partList(); }
    // A point in viewport coordinates, x pixels from the row's left edge and half way down. An x
    // of 8 hits the eye, 30 the lock, and 100 lies clear of both.
    QPoint rowPoint(int row, int x) {
        const QRect rect = list()->visualItemRect(list()->item(row));
        return QPoint(rect.left() + x, rect.center().y());
    }
    // The buttons are those still down after the event, so a release passes none. sendEvent
    // delivers at once, which lets a test check the outcome on the next line.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, list()->viewport()->mapToGlobal(at), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(list()->viewport(), &event);
    }
    // Clip ids in stored order, which is the bottom row first.
    std::vector<int> partClips() {
        std::vector<int> ids;
        for (const CharacterPart& part : hub->characters[0].parts)
            ids.push_back(part.clipId);
        return ids;
    }

    std::unique_ptr<CharacterDesignColumn> column;
};

TEST_F(CharacterPanelTest, RowsShowTheLastPartOnTop) {
    ASSERT_EQ(list()->count(), 3);
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("Clip 12"));
    EXPECT_EQ(list()->item(2)->data(CharacterPartListWidget::PartIndexRole).toInt(), 0);
    EXPECT_EQ(list()->currentRow(), 2) << "the active part 0";
    EXPECT_EQ(list()->item(2)->toolTip(), CharacterPartListWidget::activeTip());
    // isVisibleTo asks whether the label would show if the panel did, so the result doesn't depend
    // on the window itself.
    EXPECT_FALSE(panel()->hintLabel()->isVisibleTo(panel()));
    ASSERT_EQ(panel()->characterCombo()->count(), 3) << "Hero, a separator, New Character…";
    // The entry for a new character carries -2 in place of a character id.
    EXPECT_EQ(panel()->characterCombo()->itemData(2).toInt(), -2);

    hub->characters.clear();
    hub->activeCharacterId = -1;
    // The hub was changed behind the panel's back, so it has to be told to read it again.
    panel()->refresh();
    EXPECT_EQ(panel()->characterCombo()->count(), 1) << "no separator without characters";
    EXPECT_TRUE(panel()->hintLabel()->isVisibleTo(panel()));
    EXPECT_FALSE(list()->isVisibleTo(panel()));
}

TEST_F(CharacterPanelTest, EyeAndLockZonesChangeOnlyTheirFlag) {
    // The active part's eye does nothing.
    mouse(QEvent::MouseButtonPress, rowPoint(2, 8), Qt::LeftButton);
    EXPECT_TRUE(hub->characters[0].parts[0].visible);
    EXPECT_EQ(list()->item(2)->checkState(), Qt::Checked);
    // Another part's eye hides it.
    mouse(QEvent::MouseButtonPress, rowPoint(0, 8), Qt::LeftButton);
    // Row 0 is part 2. The press alone makes the change; no release is sent in this test.
    EXPECT_FALSE(hub->characters[0].parts[2].visible);
    // The lock: only the lock changes, not the row or the active part.
    mouse(QEvent::MouseButtonPress, rowPoint(1, 30), Qt::LeftButton);
    EXPECT_TRUE(hub->characters[0].parts[1].locked);
    EXPECT_EQ(list()->item(1)->toolTip(), CharacterPartListWidget::lockedTip());
    // Unlike a press at the name, a press on the lock doesn't make the row's part active.
    EXPECT_EQ(hub->activeCharacterPart, 0);
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_TRUE(hub->characters[0].parts[1].visible);
}

TEST_F(CharacterPanelTest, DraggingTheTopRowBelowTheBottomMakesItPartZero) {
    const QPoint from = rowPoint(0, 100);
    const QRect last = list()->visualItemRect(list()->item(2));
    // Four pixels under the last row, so the drop falls behind it and not onto it.
    const QPoint below(100, last.bottom() + 4);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // One pixel more than the start distance turns the press into a drag; the next move then sets
    // where it would drop.
    mouse(QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 1),
          Qt::LeftButton);
    ASSERT_TRUE(list()->isDragging());
    mouse(QEvent::MouseMove, below, Qt::LeftButton);
    // The drop row names a gap between rows: 3 is the one after the last of the three rows.
    EXPECT_EQ(list()->dropRow(), 3);
    mouse(QEvent::MouseButtonRelease, below, Qt::NoButton);
    EXPECT_FALSE(list()->isDragging());
    // From the top the rows now read 11, 10, 12, and the stored order is the reverse of that.
    EXPECT_EQ(partClips(), (std::vector<int>{12, 10, 11}));
    // The press made the dragged row's part active; it follows its part.
    EXPECT_EQ(hub->activeCharacterPart, 0);
}

TEST_F(CharacterPanelTest, EscapeCancelsADragAndADroppedRowInPlaceEmitsNothing) {
    const QPoint from = rowPoint(0, 100);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    mouse(QEvent::MouseMove, rowPoint(2, 100) + QPoint(0, 6), Qt::LeftButton);
    ASSERT_TRUE(list()->isDragging());
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_FALSE(list()->isDragging());
    EXPECT_EQ(list()->dropRow(), -1);
    // The button is still down when Escape ends the drag, so the release that follows must not
    // move the row after all.
    mouse(QEvent::MouseButtonRelease, rowPoint(2, 100), Qt::NoButton);
    EXPECT_EQ(partClips(), (std::vector<int>{10, 11, 12}));

    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // This drag does start, but it is dropped where it began, so the order stays.
    mouse(QEvent::MouseMove, from + QPoint(0, QApplication::startDragDistance() + 1),
          Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, from, Qt::NoButton);
    EXPECT_EQ(partClips(), (std::vector<int>{10, 11, 12}));
}

TEST_F(CharacterPanelTest, BlankNamesAreNeverStored) {
    // Setting the item's text stands in for an edit in the row. A blank name is refused and the
    // row gets its old text back.
    list()->item(0)->setText(QStringLiteral("   "));
    EXPECT_EQ(list()->item(0)->text(), QStringLiteral("Clip 12"));
    list()->item(0)->setText(QStringLiteral(" Arm "));
    // The spaces are trimmed, and the name goes to the clip as well as to the part.
    EXPECT_EQ(hub->groups[2].name, QStringLiteral("Arm"));
    EXPECT_EQ(hub->characters[0].parts[2].name, QStringLiteral("Arm"));
}

TEST_F(CharacterPanelTest, ThePickerFollowsTheToolsColour) {
    struct Case {
        int tool;
        bool shown;
        bool enabled;
    };
    for (const Case& c :
         {Case{ToolId::ClipHandles, false, false}, Case{ToolId::Eraser, true, false},
          Case{ToolId::Draw, true, true}, Case{ToolId::Edit, false, false}}) {
        hub->tools().activeTool = c.tool;
        column->syncColorPicker();
        EXPECT_EQ(column->colorPicker()->isVisibleTo(column.get()), c.shown) << c.tool;
        // Whether a hidden picker is enabled is left open, so it is only checked when shown.
        if (c.shown) {
            EXPECT_EQ(column->colorPicker()->isEnabled(), c.enabled) << c.tool;
        }
    }
    hub->tools().activeTool = ToolId::Move;
}

} // namespace
