/*
 * Exercises the morphs panel against a live hub: rows, status text and buttons are compared with
 * the state of the morph service behind them. Dialogs and menus are replaced by callbacks, so a
 * test sets the answer first, triggers the panel, and then reads both the widgets and the hub.
 * When a test changes the service or the current key directly, it calls refresh() before reading
 * rows or labels. The last test selects a nested instance, whose morph weights and links the panel
 * then edits.
 */
#include "../clips/ClipTestSupport.h"

#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphService.h"
#include "morphs/MorphStopBar.h"
#include "morphs/MorphsPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

namespace {

// A clip being edited with keys 0 and 5; the panel's dialogs are answered
// by the test and its messages collected.
class MorphsPanelTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        hub->layers.resize(1);
        // Two keys give two separate drawings with the same figure, so a test can tell what
        // belongs to one drawing from what belongs to the whole clip.
        setKeys(hub->layers.front(), {0, 5});
        for (const int key : {0, 5})
            hub->layers.front().frames.at(key).figures.push_back(makeFigure(1, {{1, -1}}));
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->clips().clipEditActive = true;
        panel = std::make_unique<MorphsPanel>();
        // The first callback reads nextAdd when the panel asks, not when it is installed. The
        // second logs the message and answers true. The menu callback stays empty until the drive
        // test supplies one.
        panel->setDialogRunners(
            [this](QWidget*) { return std::optional<AddMorphRequest>(nextAdd); },
            [this](QWidget*, const QString&, const QString& text, bool) {
                messages << text;
                return true;
            },
            nullptr);
        panel->show();
        panel->refresh();
    }
    void TearDown() override {
        // The panel goes first, since its callbacks hold this fixture and its rows show the hub's
        // state.
        panel.reset();
        hub->morphs().cancelMorphSession();
        hub->morphs().morphSliderValues.clear();
        hub->clips().clipEditActive = false;
        HubTest::TearDown();
    }
    void add(const char* name) {
        nextAdd = {QString::fromLatin1(name), false};
        panel->addMorph();
    }

    std::unique_ptr<MorphsPanel> panel;
    AddMorphRequest nextAdd;
    QStringList messages;
};

} // namespace

TEST_F(MorphsPanelTest, StatusFollowsTheSession) {
    EXPECT_EQ(panel->infoLabel()->text(), QStringLiteral("No morphs on this drawing yet."));
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Editing the drawing"));
    EXPECT_FALSE(panel->resetButton()->isEnabled());

    add("Blink");
    // The second add is refused with a message, while the first Blink stays armed and keeps its
    // single row.
    add("Blink");
    EXPECT_EQ(messages,
              QStringList{QStringLiteral("This drawing already has a morph called \"Blink\".")});
    add("");
    EXPECT_EQ(panel->rows().size(), 1u) << "an empty name adds nothing";
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Editing Blink"));
    EXPECT_FALSE(panel->soloButton()->isVisible());

    MorphService& morphs = hub->morphs();
    add("Smile");
    add("Frown");
    morphs.setMorphSliderValue(QStringLiteral("Smile"), 0.5);
    morphs.setMorphSliderValue(QStringLiteral("Frown"), 0.5);
    // Blink is set last because the slider moved last off rest becomes the armed one. Smile and
    // Frown then count as the 2 others showing.
    morphs.setMorphSliderValue(QStringLiteral("Blink"), 1.0);
    panel->refresh();
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Editing Blink · 2 other showing"));
    EXPECT_TRUE(panel->soloButton()->isVisible());
    // Solo puts Smile and Frown back to rest and keeps Blink at 1. A row's label carries the value
    // only while the slider is off rest, so the reset below leaves the bare name.
    panel->soloButton()->click();
    EXPECT_EQ(morphs.countMorphSlidersOffRest(), 1);
    EXPECT_EQ(panel->findRow(QStringLiteral("Blink"))->label->text(), QStringLiteral("Blink  1"));
    panel->resetButton()->click();
    EXPECT_FALSE(morphs.morphSessionOpen);
    EXPECT_EQ(panel->findRow(QStringLiteral("Blink"))->label->text(), QStringLiteral("Blink"));
}

TEST_F(MorphsPanelTest, RowsRebuildOnlyWhenWhatTheyShowChanges) {
    add("Blink");
    // The bar's address stands for the identity of the row. It is only compared later, never read,
    // because a rebuild may have deleted the widget.
    const MorphStopBar* bar = panel->findRow(QStringLiteral("Blink"))->bar;
    hub->morphs().setMorphSliderValue(QStringLiteral("Blink"), 0.25);
    panel->refresh();
    EXPECT_EQ(panel->findRow(QStringLiteral("Blink"))->bar, bar) << "a value refresh keeps rows";
    // The sliders go to rest first, so the session on key 0 is closed before the current key
    // changes.
    hub->morphs().resetMorphSliders();
    hub->playback().currentKey = 5;
    panel->refresh();
    EXPECT_NE(panel->findRow(QStringLiteral("Blink"))->bar, bar) << "another key rebuilds";
    // The row is still listed, because another drawing of the clip has the morph, but it is marked
    // as not defined here.
    EXPECT_FALSE(panel->findRow(QStringLiteral("Blink"))->defined)
        << "the drawing at key 5 has no Blink";
}

TEST_F(MorphsPanelTest, RenamesCommitCancelAndRefuseClashes) {
    add("Blink");
    hub->morphs().resetMorphSliders();
    hub->playback().currentKey = 5;
    panel->refresh();
    add("Wink");
    hub->morphs().resetMorphSliders();
    // Key 0 already has a Blink, yet this add is accepted, since a name must be unique within one
    // drawing only. Key 5 now holds Wink and Blink, the pair needed for the clash.
    add("Blink");
    hub->morphs().resetMorphSliders();
    panel->refresh();

    const auto rename = [this](const char* from, const char* to, bool apply) {
        panel->beginRename(QString::fromLatin1(from));
        auto* edit = panel->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(to));
        panel->finishRename(apply);
        // Deferred deletions are run now, so that the next findChild cannot return the editor of
        // the previous rename.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // Both names exist on key 5, so the rename is refused with one message, and Wink is still
    // there for the next step.
    rename("Wink", "Blink", true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Couldn't rename to \"Blink\"")));
    rename("Wink", "Squint", false);
    EXPECT_TRUE(hub->layers.front().frames.at(5).findMorph(QStringLiteral("Wink")))
        << "Escape keeps the name";
    // Blink is on both keys, and one rename made at key 5 must change key 0 as well.
    rename("Blink", "Close", true);
    EXPECT_TRUE(hub->layers.front().frames.at(0).findMorph(QStringLiteral("Close")));
    EXPECT_TRUE(hub->layers.front().frames.at(5).findMorph(QStringLiteral("Close")))
        << "every drawing of the clip";
    EXPECT_NE(panel->findRow(QStringLiteral("Close")), nullptr);
}

// The edited drawing holds figure 2, an instance of clip 7 whose drawing
// has the morphs Open (0 to 1, stops at 0.5 and 1) and Wide (-1 to 1);
// with the instance selected the panel drives it.
TEST_F(MorphsPanelTest, TheSelectedClipsRowsAndTheDriveMenuWorkOnTheInstance) {
    Group mouth = makeClip(7, 1);
    Frame& mouthDrawing = mouth.clipLayers[0].frames.at(0);
    MorphChannel open;
    open.name = QStringLiteral("Open");
    open.stopAt(0.5);
    open.stopAt(1.0);
    MorphChannel wide;
    wide.name = QStringLiteral("Wide");
    wide.min = -1;
    mouthDrawing.morphChannels = {open, wide};
    // The push order matters: clip 7 becomes index 0 and clip 6 index 1, and the link checks at
    // the end read index 1.
    hub->groups.push_back(mouth);
    hub->groups.push_back(makeClip(6, 2));
    // Links made from the drive menu are stored in the clip being edited, so it needs an id that
    // matches one of the groups.
    hub->clips().editedClipId = 6;
    Frame& drawing = hub->layers.front().frames.at(0);
    drawing.figures.push_back(makeHost(2, 7, 0));
    // Only Open has a weight, so its label reads "Open  0.5" while Wide shows its name alone.
    drawing.figures.back().segments.front().morphWeights = {{QStringLiteral("Open"), 0.5}};
    hub->selection().selectedFigureIds = {2};
    hub->selection().selectedSegment = 1;
    add("Smile");
    panel->refresh();

    // "This clip" then "Selected clip": the instance's rows have no buttons.
    QStringList headers;
    for (QLabel* label : panel->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("This clip") ||
            label->text() == QStringLiteral("Selected clip"))
            headers << label->text();
    EXPECT_EQ(headers.size(), 2);
    const MorphsPanel::Row* smile = panel->findRow(QStringLiteral("Smile"));
    ASSERT_TRUE(smile && smile->driveButton && smile->deleteButton);
    const struct {
        const char* name;
        const char* label;
        double min;
        double max;
        std::vector<double> stops;
    } instanceRows[] = {{"Open", "Open  0.5", 0, 1, {0.5, 1.0}}, {"Wide", "Wide", -1, 1, {}}};
    for (const auto& expected : instanceRows) {
        const MorphsPanel::Row* row = panel->findRow(QString::fromLatin1(expected.name));
        ASSERT_TRUE(row) << expected.name;
        EXPECT_TRUE(row->selectedClipRow) << expected.name;
        EXPECT_FALSE(row->deleteButton || row->driveButton) << expected.name;
        EXPECT_EQ(row->label->text(), QString::fromLatin1(expected.label));
        EXPECT_DOUBLE_EQ(row->bar->minimum(), expected.min) << expected.name;
        EXPECT_DOUBLE_EQ(row->bar->maximum(), expected.max) << expected.name;
        EXPECT_EQ(row->bar->stops(), expected.stops) << expected.name;
    }
    // Its slider keys the instance's weight when let go.
    const MorphsPanel::Row* wideRow = panel->findRow(QStringLiteral("Wide"));
    // The signal is emitted directly in place of a mouse drag, with false meaning that the drag is
    // over. The value -0.5 lies inside Wide's range of -1 to 1.
    emit wideRow->bar->valueChanged(-0.5, false);
    EXPECT_DOUBLE_EQ(hub->clipChanges()
                         .getMorphWeightsAt(hub->playback().playhead, 0, 2, 1)
                         .value(QStringLiteral("Wide")),
                     -0.5);
    // A double-click on its label opens no rename.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the double-click before it returns, so an editor opened by it would
    // already be among the panel's children.
    QCoreApplication::sendEvent(panel->findRow(QStringLiteral("Open"))->label, &twice);
    EXPECT_TRUE(panel->findChildren<QLineEdit*>().isEmpty());

    // The drive menu: "Don't drive", then the instance's morphs.
    MorphService& morphs = hub->morphs();
    QString choose;
    QStringList offered, checked;
    // This callback stands in for the user: it notes the offered and checked entries afresh each
    // time and picks the one whose text equals choose. With no match it returns null, which the
    // panel takes as a menu closed without a choice.
    panel->setDialogRunners(nullptr, nullptr, [&](QMenu& menu) -> QAction* {
        offered.clear();
        checked.clear();
        QAction* chosen = nullptr;
        for (QAction* action : menu.actions()) {
            offered << action->text();
            if (action->isChecked())
                checked << action->text();
            if (action->text() == choose)
                chosen = action;
        }
        return chosen;
    });
    // The row is looked up on each call, because a changed link may make the panel rebuild its
    // rows. The result is the morph that Smile drives on figure 2, segment 1, or an empty string
    // if there is none.
    const auto drive = [&](const char* choice) {
        choose = QString::fromLatin1(choice);
        panel->findRow(QStringLiteral("Smile"))->driveButton->click();
        return morphs.morphLinkChild(QStringLiteral("Smile"), 2, 1);
    };
    EXPECT_EQ(drive(""), QString()) << "closed without a choice";
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Don't drive"), QStringLiteral("Open"),
                                    QStringLiteral("Wide")}));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Don't drive")});
    EXPECT_EQ(drive("Open"), QStringLiteral("Open"));
    // A copy of the links is kept, so that choosing Open again can be compared with the state
    // before it.
    const std::vector<MorphLink> linked = hub->groups[1].morphLinks;
    EXPECT_EQ(drive("Open"), QStringLiteral("Open"));
    EXPECT_EQ(checked, QStringList{QStringLiteral("Open")});
    EXPECT_EQ(hub->groups[1].morphLinks, linked) << "the checked target again changes nothing";
    EXPECT_EQ(drive("Wide"), QStringLiteral("Wide"));
    // Choosing another target replaces the link and does not add a second one. "Don't drive" then
    // removes it, leaving the list empty.
    EXPECT_EQ(hub->groups[1].morphLinks.size(), 1u);
    EXPECT_EQ(drive("Don't drive"), QString());
    EXPECT_TRUE(hub->groups[1].morphLinks.empty());
}
