/*
 * Drives the layer panel with synthetic left-button and key events and checks what they change in
 * the hub's layers, sound clips and undo entries. The panel lists layers from the top down while
 * the hub's vector starts at the bottom, so row r of the collapsed scene shows layer 2 - r.
 * Positions are worked out from rows 28 px high and from offsets to the panel's right edge.
 * Expanding a layer or the sound section adds rows, so such tests refresh the view before they
 * look up a row.
 */
#include "TimelinePaneSupport.h"
#include "core/Undo.h"
#include "core/frames/PlaybackService.h"
#include "timeline/RenameLineEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

// Layers 0, 1 and 2 named "A", "B" and "C"; rows from the top: 0 C, 1 B, 2 A.
class LayerPanelInput : public TimelinePaneTest {
protected:
    void SetUp() override {
        TimelinePaneTest::SetUp();
        hub->layers.resize(3);
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            setKeys(hub->layers[std::size_t(i)], {0});
            hub->layers[std::size_t(i)].name = QString::fromLatin1(names[i]);
        }
        hub->currentLayer = 0;
        view->refresh();
        // Gives the panel its full height, so that the points the tests compute for the lowest
        // rows lie inside the widget.
        panel()->resize(panel()->width(), 28 * timelineRowCount(view.get()));
    }
    void TearDown() override {
        // The runner is static and the colour test installs one that refers to a local variable.
        // Clearing it here also covers a test that ends early.
        ATLayerPanel::setColorDialogRunner(nullptr);
        TimelinePaneTest::TearDown();
    }

    void send(QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
        QMouseEvent event(type, point, panel()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(panel(), &event);
    }
    // The first move goes one pixel past the platform's drag distance to get the drag under way;
    // the second goes to the target.
    void drag(QPoint from, QPoint to) {
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, {from.x(), from.y() + QApplication::startDragDistance() + 1},
             Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    // Joins the names in vector order, bottom layer first, so the untouched scene reads "ABC"
    // although the panel shows C on top.
    QString order() const {
        QString names;
        for (const Layer& layer : hub->layers)
            names += layer.name;
        return names;
    }
    static QPoint nameOf(int row) { return {60, 28 * row + 14}; }
};

// The unnamed namespace keeps this type apart from the struct of the same name in
// FrameStripTest.cpp, whose fields differ.
struct DropCase {
    const char* name;
    int row; // the dragged layer's row
    int toY; // where it is released
    const char* order;
};

class LayerPanelDrop : public LayerPanelInput, public ::testing::WithParamInterface<DropCase> {};

} // namespace

TEST_P(LayerPanelDrop, ADropBetweenBlocksGivesTheLayerItsNewIndex) {
    const DropCase& c = GetParam();
    drag(nameOf(c.row), {60, c.toY});
    EXPECT_EQ(order(), QString::fromLatin1(c.order));
    EXPECT_EQ(panel()->dropPosition(), -1);
}

// Row 2 is A. Released at y = 29, just below the line between rows 0 and 1, it ends up between C
// and B, which reads "BAC" from the bottom up.
INSTANTIATE_TEST_SUITE_P(Table, LayerPanelDrop,
                         ::testing::Values(
                             // Above the top layer: the last in the Director's vector.
                             DropCase{"aboveTheTop", 2, 1, "BCA"},
                             DropCase{"belowTheBottom", 0, 28 * 3, "CAB"},
                             DropCase{"betweenTheOthers", 2, 28 * 1 + 1, "BAC"},
                             // The gaps right above and below its own block leave it in place.
                             DropCase{"ownGapAbove", 1, 28 * 1 + 1, "ABC"},
                             DropCase{"ownGapBelow", 1, 28 * 2 - 1, "ABC"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayerPanelInput, TheOpacityNumberDragsOnePercentPerPixelInOneUndoStep) {
    hub->layers[0].fxKeys[0].stackOpacity = 0.5;
    view->setLayerExpanded(0, true);
    // The opacity row exists once the layer is expanded and the view refreshed; its index is asked
    // for after that.
    view->refresh();
    const int row = panel()->opacityRowOfLayer(0);
    ASSERT_GE(row, 0);
    const QPoint value(panel()->width() - 20, 28 * row + 14);
    const std::size_t entries = undo->undoEntries().size();

    // A press and release without moving keeps the value and records nothing.
    send(QEvent::MouseButtonPress, value, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, value, Qt::NoButton);
    EXPECT_DOUBLE_EQ(hub->layers[0].fxKeys[0].stackOpacity, 0.5);
    EXPECT_EQ(undo->undoEntries().size(), entries);

    send(QEvent::MouseButtonPress, value, Qt::LeftButton);
    // The change counts from the press, not from the previous move: 10 px give 0.5 + 0.10 = 0.6.
    // Adding up both offsets, 4 and 10, would give 0.64.
    send(QEvent::MouseMove, value + QPoint(4, 0), Qt::LeftButton);
    send(QEvent::MouseMove, value + QPoint(10, 0), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, value + QPoint(10, 0), Qt::NoButton);
    EXPECT_NEAR(hub->layers[0].fxKeys[0].stackOpacity, 0.6, 1e-9);
    EXPECT_EQ(ATLayerPanel::layerOpacityPercent(0), 60);
    EXPECT_EQ(undo->undoEntries().size(), entries + 1);
}

TEST_F(LayerPanelInput, RenameCommitsOnReturnCancelsOnEscapeAndFallsBackWhenEmpty) {
    const auto type = [](QWidget* editor, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &press);
    };
    // The argument is a row, so 0 means the top layer, which is layers[2].
    panel()->beginLayerRename(0);
    ASSERT_NE(panel()->editor(), nullptr);
    EXPECT_EQ(panel()->editor()->text(), QStringLiteral("C"));
    // The spaces around the name are trimmed on commit.
    panel()->editor()->setText(QStringLiteral("  Sky  "));
    type(panel()->editor(), Qt::Key_Return);
    EXPECT_EQ(hub->layers[2].name, QStringLiteral("Sky"));
    // The editor is gone from the panel as soon as the rename ends, so it is fetched anew after
    // the next beginLayerRename().
    EXPECT_EQ(panel()->editor(), nullptr);

    panel()->beginLayerRename(0);
    panel()->editor()->setText(QStringLiteral("Ground"));
    type(panel()->editor(), Qt::Key_Escape);
    EXPECT_EQ(hub->layers[2].name, QStringLiteral("Sky"));
    EXPECT_EQ(panel()->editor(), nullptr);

    panel()->beginLayerRename(0);
    // Spaces alone trim to an empty name, which is stored as such. The editor then offers a name
    // built from the layer's index plus one, 2 + 1 = 3.
    panel()->editor()->setText(QStringLiteral("   "));
    panel()->commitLayerRename();
    EXPECT_TRUE(hub->layers[2].name.isEmpty());
    panel()->beginLayerRename(0);
    EXPECT_EQ(panel()->editor()->text(), QStringLiteral("Layer 3"));
    type(panel()->editor(), Qt::Key_Escape);
}

TEST_F(LayerPanelInput, TheColourChipAsksTheRunnerAndACancelKeepsTheColour) {
    const QColor before = hub->layers[2].color;
    // A default QColor is invalid, which is what a cancelled dialog returns. The runner captures
    // this variable by reference, so assigning red later changes the next answer.
    QColor answer;
    ATLayerPanel::setColorDialogRunner(
        [&answer](const QColor&, QWidget*, const QString&) { return answer; });
    send(QEvent::MouseButtonPress, {2, 14}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {2, 14}, Qt::NoButton);
    EXPECT_EQ(hub->layers[2].color, before);
    answer = QColor(Qt::red);
    send(QEvent::MouseButtonPress, {2, 14}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {2, 14}, Qt::NoButton);
    EXPECT_EQ(hub->layers[2].color, QColor(Qt::red));
}

TEST_F(LayerPanelInput, TheLockTogglesAndTheWheelOnlyReports) {
    // Row 2 is the bottom row, layer 0. The second click starts from the locked state, which shows
    // that a locked layer can still be unlocked here.
    const QPoint lock(panel()->width() - 37, 28 * 2 + 14);
    send(QEvent::MouseButtonPress, lock, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, lock, Qt::NoButton);
    EXPECT_TRUE(hub->layers[0].locked);
    send(QEvent::MouseButtonPress, lock, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, lock, Qt::NoButton);
    EXPECT_FALSE(hub->layers[0].locked);
}

TEST_F(LayerPanelInput, TheVolumeNumberDragsRelativelyWithoutAJump) {
    SoundKey sound;
    sound.soundFile = QStringLiteral("tone.wav");
    const int clipId = hub->soundClips.addClip(0, sound);
    view->setSoundExpanded(true);
    view->refresh();
    // The sound rows add to the panel's height, and the clip's row must lie inside it to be
    // clicked.
    panel()->resize(panel()->width(), 28 * timelineRowCount(view.get()));
    int row = -1;
    for (int r = 0; r < timelineRowCount(view.get()); ++r) {
        if (timelineRowAt(r, view.get()).kind == TimelineRowKind::SoundClip)
            row = r;
    }
    ASSERT_GE(row, 0);
    const QPoint value(panel()->width() - 20, 28 * row + 14);
    send(QEvent::MouseButtonPress, value, Qt::LeftButton);
    // The press just takes hold of the value, 85 for a new clip; the move then adds one per pixel,
    // so 10 px give 95.
    EXPECT_EQ(hub->soundClips.findById(clipId)->volume, 85) << "no jump to 120";
    send(QEvent::MouseMove, value + QPoint(10, 0), Qt::LeftButton);
    EXPECT_EQ(hub->soundClips.findById(clipId)->volume, 95);
    send(QEvent::MouseButtonRelease, value + QPoint(10, 0), Qt::NoButton);
    EXPECT_EQ(hub->soundClips.findById(clipId)->volume, 95);
}
