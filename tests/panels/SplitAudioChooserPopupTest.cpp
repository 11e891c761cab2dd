/*
 * Checks the dialog that picks which sound clip to split, and the function that names clips. Two
 * clips are put into the shared Director before each test and removed after it, and the popup is
 * built from their ids. The tests drive its list and buttons directly, without running it modally,
 * then read result() and chosenClip.
 */
#include "panels/SplitAudioChooserPopup.h"

#include "core/Director.h"
#include "sound/SoundClipPreview.h"

#include "PopupTestSupport.h"

#include <QListWidget>

#include <gtest/gtest.h>

namespace {

class SplitAudioChooserPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        SoundKey named;
        named.soundFile = QStringLiteral("/music/drums.wav");
        named.displayName = QStringLiteral("Drums");
        // Clips are stored by a frame counted from 0 and listed from 1, so 4 is shown as frame 5.
        drums = hub->soundClips.addClip(4, named);
        SoundKey nameless;
        untitled = hub->soundClips.addClip(0, nameless);
    }
    // The Director outlives each test, so clips left behind would carry over into the next one.
    void TearDown() override { hub->soundClips.clear(); }

    Director* hub = Director::instance();
    int drums = 0;
    int untitled = 0;
};

TEST_F(SplitAudioChooserPopupTest, ListsTheClipsAndSplitsTheCurrentOne) {
    SplitAudioChooserPopup popup(hub, {drums, untitled, 9999});
    ASSERT_EQ(popup.list->count(), 3);
    EXPECT_EQ(popup.list->item(0)->text(), QStringLiteral("Drums (starts at frame 5)"));
    EXPECT_EQ(popup.list->item(1)->text(), QStringLiteral("Untitled (starts at frame 1)"));
    EXPECT_EQ(popup.list->item(2)->text(), QStringLiteral("Untitled (starts at frame 1)"))
        << "an id that names no clip";
    EXPECT_EQ(popup.list->currentRow(), 0);
    EXPECT_TRUE(popup.splitButton->isEnabled());
    popup.list->setCurrentRow(1);
    popup.splitButton->click();
    EXPECT_EQ(popup.result(), QDialog::Accepted);
    EXPECT_EQ(popup.chosenClip, untitled);
}

TEST_F(SplitAudioChooserPopupTest, WithoutClipsItCanOnlyBeCancelled) {
    SplitAudioChooserPopup popup(hub, {});
    EXPECT_FALSE(popup.playButton->isEnabled());
    EXPECT_FALSE(popup.splitButton->isEnabled());
    // click() does nothing on a disabled button, so the dialog keeps its initial Rejected result
    // and chosenClip stays -1.
    popup.splitButton->click();
    EXPECT_EQ(popup.result(), QDialog::Rejected);
    EXPECT_EQ(popup.chosenClip, -1);
}

TEST_F(SplitAudioChooserPopupTest, DisplayNamesFollowWhereTheSoundLives) {
    SoundKey asset;
    asset.soundFile = QStringLiteral("zelk-asset:abc");
    const int kept = hub->soundClips.addClip(2, asset);
    EXPECT_EQ(soundClipDisplayName(*hub, drums), QStringLiteral("Drums"));
    EXPECT_EQ(soundClipDisplayName(*hub, kept), QStringLiteral("audio.wav"));
    // With no display name the file's own name is used; with neither, the result is empty and the
    // popup's list puts "Untitled" in its place.
    hub->soundClips.findById(drums)->displayName.clear();
    EXPECT_EQ(soundClipDisplayName(*hub, drums), QStringLiteral("drums.wav"));
    EXPECT_TRUE(soundClipDisplayName(*hub, untitled).isEmpty());
    EXPECT_TRUE(soundClipDisplayName(*hub, -3).isEmpty());
}

} // namespace
