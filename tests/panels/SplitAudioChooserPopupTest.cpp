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
        drums = director->soundClips.addClip(4, named);
        SoundKey nameless;
        untitled = director->soundClips.addClip(0, nameless);
    }
    void TearDown() override { director->soundClips.clear(); }

    Director* director = Director::instance();
    int drums = 0;
    int untitled = 0;
};

TEST_F(SplitAudioChooserPopupTest, ListsTheClipsAndSplitsTheCurrentOne) {
    SplitAudioChooserPopup popup(director, {drums, untitled, 9999});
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
    SplitAudioChooserPopup popup(director, {});
    EXPECT_FALSE(popup.playButton->isEnabled());
    EXPECT_FALSE(popup.splitButton->isEnabled());
    popup.splitButton->click();
    EXPECT_EQ(popup.result(), QDialog::Rejected);
    EXPECT_EQ(popup.chosenClip, -1);
}

TEST_F(SplitAudioChooserPopupTest, DisplayNamesFollowWhereTheSoundLives) {
    SoundKey asset;
    asset.soundFile = QStringLiteral("zelk-asset:abc");
    const int kept = director->soundClips.addClip(2, asset);
    EXPECT_EQ(soundClipDisplayName(*director, drums), QStringLiteral("Drums"));
    EXPECT_EQ(soundClipDisplayName(*director, kept), QStringLiteral("audio.wav"));
    director->soundClips.findById(drums)->displayName.clear();
    EXPECT_EQ(soundClipDisplayName(*director, drums), QStringLiteral("drums.wav"));
    EXPECT_TRUE(soundClipDisplayName(*director, untitled).isEmpty());
    EXPECT_TRUE(soundClipDisplayName(*director, -3).isEmpty());
}

} // namespace
