/*
 * Pins down how the process-wide clipboard stores frames, frame numbers and figures. The tests
 * fill the lists and set the content kind in separate steps, as clearing the lists does not touch
 * the kind.
 */
#include "HubTestSupport.h"

#include "core/Clipboard.h"

namespace {

// The clipboard is one buffer for the whole process: each test starts it over.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        clipboard->clear();
        // Set by hand because clear() leaves the kind as the previous test set it.
        clipboard->contentKind = Clipboard::Nothing;
    }

    Clipboard* clipboard = Clipboard::instance();
};

} // namespace

TEST_F(ClipboardTest, CopiedFramesKeepTheirFrameNumbers) {
    clipboard->clear();
    // Frames and their numbers go into two parallel lists. Each figure's id equals its frame's
    // key, so a wrong pairing would show: index 1 must hold figure 9 and key 9.
    for (const int key : {4, 9}) {
        clipboard->addFrame(makeFrame({makeFigure(key)}));
        clipboard->addFrameKey(key);
    }
    clipboard->contentKind = Clipboard::Frames;

    ASSERT_EQ(clipboard->frames.size(), clipboard->frameKeys.size());
    EXPECT_EQ(clipboard->frameKeys, (std::vector<int>{4, 9}));
    EXPECT_EQ(clipboard->frames[1].figures.front().id, 9);
    EXPECT_TRUE(clipboard->figures.empty());
}

TEST_F(ClipboardTest, FiguresAreCopiesInTheOrderAdded) {
    Figure figure = makeFigure(2, {{1, -1}});
    clipboard->addFigure(figure);
    // Moved between the two adds, so a stored reference would show (50, 50) in both entries.
    figure.location = QPointF(50, 50);
    clipboard->addFigure(figure);
    clipboard->contentKind = Clipboard::Figures;

    ASSERT_EQ(clipboard->figures.size(), 2u);
    EXPECT_EQ(clipboard->figures[0].location, QPointF(0, 0)) << "a copy, not a reference";
    EXPECT_EQ(clipboard->figures[1].location, QPointF(50, 50));
}

TEST_F(ClipboardTest, ClearEmptiesTheContentButKeepsItsKind) {
    EXPECT_EQ(clipboard->contentKind, Clipboard::Nothing) << "nothing to paste yet";
    clipboard->addFigure(makeFigure(1));
    clipboard->addFrame(Frame());
    clipboard->addFrameKey(0);
    // A kind other than Nothing, so that a clear() that reset it would be noticed.
    clipboard->contentKind = Clipboard::Figures;

    clipboard->clear();
    EXPECT_TRUE(clipboard->figures.empty());
    EXPECT_TRUE(clipboard->frames.empty());
    EXPECT_TRUE(clipboard->frameKeys.empty());
    EXPECT_EQ(clipboard->contentKind, Clipboard::Figures);
}
