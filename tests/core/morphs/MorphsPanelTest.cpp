#include "../DirectorTestSupport.h"

#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"
#include "morphs/MorphService.h"
#include "morphs/MorphStopBar.h"
#include "morphs/MorphsPanel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// A clip being edited with keys 0 and 5; the panel's dialogs are answered
// by the test and its messages collected.
class MorphsPanelTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        director->layers.resize(1);
        setKeys(director->layers.front(), {0, 5});
        for (const int key : {0, 5})
            director->layers.front().frames.at(key).figures.push_back(makeFigure(1, {{1, -1}}));
        director->currentLayer = 0;
        director->playback().currentKey = 0;
        director->clips().clipEditActive = true;
        panel = std::make_unique<MorphsPanel>();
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
        panel.reset();
        director->morphs().cancelMorphSession();
        director->morphs().morphSliderValues.clear();
        director->clips().clipEditActive = false;
        DirectorTest::TearDown();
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
    add("Blink");
    EXPECT_EQ(messages, QStringList{QStringLiteral("This drawing already has a morph called \"Blink\".")});
    add("");
    EXPECT_EQ(panel->rows().size(), 1u) << "an empty name adds nothing";
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Editing Blink"));
    EXPECT_FALSE(panel->soloButton()->isVisible());

    MorphService& morphs = director->morphs();
    add("Smile");
    add("Frown");
    morphs.setMorphSliderValue(QStringLiteral("Smile"), 0.5);
    morphs.setMorphSliderValue(QStringLiteral("Frown"), 0.5);
    morphs.setMorphSliderValue(QStringLiteral("Blink"), 1.0);
    panel->refresh();
    EXPECT_EQ(panel->statusLabel()->text(), QStringLiteral("Editing Blink · 2 other showing"));
    EXPECT_TRUE(panel->soloButton()->isVisible());
    panel->soloButton()->click();
    EXPECT_EQ(morphs.countMorphSlidersOffRest(), 1);
    EXPECT_EQ(panel->findRow(QStringLiteral("Blink"))->label->text(), QStringLiteral("Blink  1"));
    panel->resetButton()->click();
    EXPECT_FALSE(morphs.morphSessionOpen);
    EXPECT_EQ(panel->findRow(QStringLiteral("Blink"))->label->text(), QStringLiteral("Blink"));
}

TEST_F(MorphsPanelTest, RowsRebuildOnlyWhenWhatTheyShowChanges) {
    add("Blink");
    const MorphStopBar* bar = panel->findRow(QStringLiteral("Blink"))->bar;
    director->morphs().setMorphSliderValue(QStringLiteral("Blink"), 0.25);
    panel->refresh();
    EXPECT_EQ(panel->findRow(QStringLiteral("Blink"))->bar, bar) << "a value refresh keeps rows";
    director->morphs().resetMorphSliders();
    director->playback().currentKey = 5;
    panel->refresh();
    EXPECT_NE(panel->findRow(QStringLiteral("Blink"))->bar, bar) << "another key rebuilds";
    EXPECT_FALSE(panel->findRow(QStringLiteral("Blink"))->defined)
        << "the drawing at key 5 has no Blink";
}

TEST_F(MorphsPanelTest, RenamesCommitCancelAndRefuseClashes) {
    add("Blink");
    director->morphs().resetMorphSliders();
    director->playback().currentKey = 5;
    panel->refresh();
    add("Wink");
    director->morphs().resetMorphSliders();
    add("Blink");
    director->morphs().resetMorphSliders();
    panel->refresh();

    const auto rename = [this](const char* from, const char* to, bool apply) {
        panel->beginRename(QString::fromLatin1(from));
        auto* edit = panel->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(to));
        panel->finishRename(apply);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    rename("Wink", "Blink", true);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("Couldn't rename to \"Blink\"")));
    rename("Wink", "Squint", false);
    EXPECT_TRUE(director->layers.front().frames.at(5).findMorph(QStringLiteral("Wink")))
        << "Escape keeps the name";
    rename("Blink", "Close", true);
    EXPECT_TRUE(director->layers.front().frames.at(0).findMorph(QStringLiteral("Close")));
    EXPECT_TRUE(director->layers.front().frames.at(5).findMorph(QStringLiteral("Close")))
        << "every drawing of the clip";
    EXPECT_NE(panel->findRow(QStringLiteral("Close")), nullptr);
}
