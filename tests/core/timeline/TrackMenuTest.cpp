/*
 * Right-clicks cells of the track and checks which entries the context menu offers, whether they
 * are enabled and what they do. SetUp registers stand-alone actions under the command ids the menu
 * asks for and installs a runner that gets the finished menu in place of opening it. rightClick()
 * leads through the widget to that runner, which fills entries, shown and splitEnabled and
 * triggers the entry named in choose; the tests then read those members and the model.
 */
#include "SoundTracks.h"
#include "TimelinePaneSupport.h"
#include "core/Commands.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/PlaybackService.h"
#include "sound/SoundService.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>

#include <memory>

namespace {

// Layer 0 (current) has keys 0, 4 (a clip-only change) and 8; one sound clip
// sounds over frames 2 to 11. The menu runner records the entries instead of
// opening the menu.
class TrackMenu : public TimelinePaneTest {
protected:
    void SetUp() override {
        TimelinePaneTest::SetUp();
        hub->layers.resize(1);
        setKeys(hub->layers[0], {0, 4, 8});
        // Set after setKeys has created the key; this flag is what gives the cell its own menu
        // entry.
        hub->layers[0].frames[4].clipOnlyChange = true;
        hub->currentLayer = 0;
        SoundKey sound;
        sound.soundFile = QStringLiteral("tone.wav");
        hub->sound().cacheSoundTrack(sound.soundFile, silentFrames(10, hub->fps));
        clipId = hub->soundClips.addClip(2, sound);
        // The registry is handed raw pointers while the actions vector keeps ownership, so the
        // vector has to live as long as a menu may be built from them.
        for (const char* id : {"copy", "toggle_marker", "split_audio"}) {
            actions.push_back(std::make_unique<QAction>(QString::fromLatin1(id)));
            Commands::instance()->registerAction(actions.back().get(), id, 0);
        }
        // The lambda captures this and writes into the fixture, which is why TearDown takes it out
        // again.
        hub->canvasInput().menus().setCanvasMenuRunner([this](QMenu& menu, QPoint) {
            ++shown;
            // Cleared on each call, so after several clicks entries describes the last menu while
            // shown keeps counting.
            entries.clear();
            for (QAction* action : menu.actions()) {
                // Separators and submenus are left out; an entry is listed by its object name, or
                // by its text if it has none, as with the Delete entries.
                if (!action->isSeparator() && !action->menu())
                    entries.push_back(action->objectName().isEmpty() ? action->text()
                                                                     : action->objectName());
            }
            if (!choose.isEmpty()) {
                // Triggers from inside the runner, at the point where a user would pick the entry.
                // The entries were recorded before, so the effect of the action cannot alter the
                // list.
                for (QAction* action : menu.actions()) {
                    if (action->text() == choose)
                        action->trigger();
                }
            }
            // Read while the menu counts as open, because the shared action gets its former state
            // back afterwards.
            if (QAction* split = Commands::instance()->find(QStringLiteral("split_audio")))
                splitEnabled = split->isEnabled();
        });
        view->refresh();
    }
    void TearDown() override {
        // The runner goes first, since it refers to this fixture, then the actions, and the base
        // class comes last because hub is still needed here.
        hub->canvasInput().menus().setCanvasMenuRunner(nullptr);
        actions.clear();
        TimelinePaneTest::TearDown();
    }
    // Sends the context menu event alone, without a mouse press before it, so a change of playhead
    // or selection comes from the menu handling.
    void rightClick(int row, int frame) {
        const QPoint point(16 * frame + 8, 28 * row + 14);
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, track()->mapToGlobal(point));
        QCoreApplication::sendEvent(track(), &event);
    }

    std::vector<std::unique_ptr<QAction>> actions;
    QStringList entries;
    // Text of the entry to trigger; while it is empty the runner records and triggers nothing.
    QString choose;
    int shown = 0;
    bool splitEnabled = false;
    int clipId = -1;
};

struct MenuCase {
    const char* name;
    bool soundExpanded;
    int row;
    int frame;
    QStringList entries; // empty: no menu
};

class TrackMenuTable : public TrackMenu, public ::testing::WithParamInterface<MenuCase> {};

} // namespace

// Rows: 0 layer 0, 1 camera, 2 background, 3 effects, 4 sound, and with the
// sound group expanded 5 the clip's own row.
TEST_P(TrackMenuTable, OffersTheClickedItemsEntriesAboveTheSharedCommands) {
    const MenuCase& c = GetParam();
    // Expanded before the click, because row 5 exists just in that state.
    view->setSoundExpanded(c.soundExpanded);
    rightClick(c.row, c.frame);
    // A point below the last row must not build a menu at all, so the runner is never called.
    if (c.entries.isEmpty()) {
        EXPECT_EQ(shown, 0);
        return;
    }
    ASSERT_EQ(shown, 1);
    EXPECT_EQ(entries, c.entries);
}

// The lists are compared in order, so the entry for the clicked item has to stand first. Frame 3
// lies inside the clip in both sound cases, yet Delete Sound appears in the clip's own row and not
// in the group row.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackMenuTable,
    ::testing::Values(
        MenuCase{"emptyCell", false, 0, 2, {"copy", "toggle_marker"}},
        MenuCase{"clipChangeKey", false, 0, 4, {"Delete Clip Change", "copy", "toggle_marker"}},
        MenuCase{"soundClipRow", true, 5, 3, {"Delete Sound", "split_audio", "toggle_marker"}},
        MenuCase{"soundRow", false, 4, 3, {"split_audio", "toggle_marker"}},
        MenuCase{"cameraRow", false, 1, 3, {"toggle_marker"}},
        MenuCase{"effectsRow", false, 3, 3, {"toggle_marker"}},
        MenuCase{"belowTheLastRow", false, 9, 3, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TrackMenu, EmptyCellMovesThePlayheadAndSplitIsEnabledOnlyOverAClip) {
    rightClick(0, 6);
    EXPECT_EQ(hub->playback().playhead, 6);
    // Frame 20 is past the end of the clip at 11, frame 5 is inside it. The disabled case runs
    // first, so the second click also shows that the state is worked out anew for each menu.
    rightClick(4, 20);
    EXPECT_FALSE(splitEnabled);
    rightClick(4, 5);
    EXPECT_TRUE(splitEnabled);
    // The shared action gets its own state back once the menu closes.
    EXPECT_TRUE(Commands::instance()->find(QStringLiteral("split_audio"))->isEnabled());
}

TEST_F(TrackMenu, TheItemEntriesDeleteWhatWasClicked) {
    choose = QStringLiteral("Delete Clip Change");
    rightClick(0, 4);
    EXPECT_FALSE(hub->layers[0].frames.contains(4));

    view->setSoundExpanded(true);
    // Replaces the earlier choice, which would match no entry in the clip's row.
    choose = QStringLiteral("Delete Sound");
    rightClick(5, 3);
    EXPECT_EQ(hub->sound().soundClipById(clipId), nullptr);
}
