// The pictures a library item saved from the stage carries: its icon with
// the frame-count or clip badge, and a reel spread over its frames.
#include "MainWindowFixture.h"

#include "TestSegments.h"
#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "library/LibraryService.h"
#include "model/Group.h"
#include "project/ProjectContainer.h"

#include <QAction>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

namespace {

// The mean x of the pixels well away from the icon's grey ground, or -1.
double drawnCentreX(const QImage& picture) {
    // A pixel counts when its three channel distances from grey 220 add up to more than 120. White
    // is 35 away in each channel, 105 in all, and still passes for ground; black is 660 away and
    // counts.
    double sum = 0.0;
    int count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (std::abs(c.red() - 220) + std::abs(c.green() - 220) + std::abs(c.blue() - 220) >
                120) {
                sum += x;
                ++count;
            }
        }
    // No column is -1, so a picture with nothing drawn can't be taken for one drawn at the left
    // edge.
    return count ? sum / count : -1.0;
}

// The limit is on the sum of the channels, not on each: 13 off in all three is 39 and passes, 14
// off is 42 and fails. Alpha is ignored.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) <
           40;
}

// Gives the library a temporary folder and answers its question for a name with "walk", so a save
// runs through without a dialog. Both settings live in the shared Director and are put back before
// the base class tears the window down.
class LibraryItemPictures : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        LibraryService& libraries = Director::instance()->libraries();
        libraries.setLibraryFolder(folder.path());
        libraries.setNameRunner(
            [](const QString&, const QString&) { return QStringLiteral("walk"); });
    }
    void TearDown() override {
        LibraryService& libraries = Director::instance()->libraries();
        libraries.setNameRunner(nullptr);
        libraries.setLibraryFolder(QString());
        MainWindowTest::TearDown();
    }
    // Saves what is selected at that moment, so figures and frames must be picked first.
    static void saveSelection() {
        Commands::instance()->find(QStringLiteral("save_library"))->trigger();
    }

    QTemporaryDir folder;
};

TEST_F(LibraryItemPictures, AWalkOfFramesShowsItsCountAndAReelSpreadOverIt) {
    Director* hub = Director::instance();
    Layer& layer = hub->layers.front();
    layer.frames.clear();
    std::vector<int> selected;
    for (int i = 0; i < 25; ++i) {
        Figure walker = twoSegmentFigure(1, 60.0);
        // Equal steps of 30 carry the figure from x 200 to 920 over frames 0 to 24, so its place
        // in a picture tells which frame the picture shows.
        walker.location = QPointF(200 + 30 * i, 500);
        layer.frames[i].figures = {walker};
        hub->buildFigure(layer.frames[i], 0, 1);
        selected.push_back(i);
    }
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedFrames = selected;
    saveSelection();
    const QString walk = folder.filePath(QStringLiteral("walk.vxlib"));
    ASSERT_TRUE(QFileInfo::exists(walk));

    const QImage cover = readProjectCover(walk).toImage();
    ASSERT_EQ(cover.size(), QSize(160, 160));
    EXPECT_TRUE(near(cover.pixelColor(4, 114), QColor(Qt::green))) << "the frame-count badge";
    EXPECT_FALSE(near(cover.pixelColor(4, 114), QColor(Qt::darkMagenta)));

    // One fit for the whole reel, so each picture's figure sits where its
    // frame puts it: the pictures show frames 0, 2, 5 … 24.
    const QList<QImage> reel = readProjectPreviewReel(walk, 10);
    ASSERT_EQ(reel.size(), 10);
    const double first = drawnCentreX(reel.front());
    const double last = drawnCentreX(reel.back());
    // The spread is the divisor below. Two empty pictures would both give -1 and stop here.
    ASSERT_GT(last, first + 50);
    // Scales each centre so that the first picture reads 0 and the last 24; a figure halfway
    // between reads 12. The expected frames are k * 24 / 9 rounded down for pictures k = 0 to 9: k
    // = 1 gives 2, k = 4 gives 10.
    std::vector<int> shown;
    for (const QImage& picture : reel)
        shown.push_back(int(std::lround((drawnCentreX(picture) - first) / (last - first) * 24)));
    EXPECT_EQ(shown, (std::vector<int>{0, 2, 5, 8, 10, 13, 16, 18, 21, 24}));

    // The same name again is numbered from 2.
    saveSelection();
    saveSelection();
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("walk_2.vxlib"))));
    EXPECT_TRUE(QFileInfo::exists(folder.filePath(QStringLiteral("walk_3.vxlib"))));
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("walk_1.vxlib"))));
}

TEST_F(LibraryItemPictures, AFigureShowingOneClipShowsTheClipIconWithItsLengthAndPlaysIt) {
    Director* hub = Director::instance();
    Group clip;
    clip.id = 50;
    clip.name = QStringLiteral("Hop");
    Layer clipLayer;
    for (int i = 0; i < 6; ++i) {
        Figure hopper = twoSegmentFigure(7, 40.0);
        hopper.location = QPointF(40 * i, 0);
        clipLayer.frames[i].figures = {hopper};
    }
    clip.clipLayers = {clipLayer};
    hub->groups.push_back(clip);
    // The groups were changed directly, so what was cached about them is dropped before the figure
    // is built.
    hub->clearGroupCache();
    Figure host;
    host.id = 1;
    host.location = QPointF(600, 400);
    host.segments = {segmentAlong(1, -1, 100.0, 0.0)};
    host.segments.front().segGroupId = clip.id;
    Layer& layer = hub->layers.front();
    // The host has a key on frame 0 alone, so the movement in the reel can come just from the
    // clip.
    layer.frames.clear();
    layer.frames[0].figures = {host};
    hub->buildFigure(layer.frames[0], 0, 1);
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedFrames = {0};
    saveSelection();
    const QString path = folder.filePath(QStringLiteral("walk.vxlib"));
    ASSERT_TRUE(QFileInfo::exists(path));

    const QImage cover = readProjectCover(path).toImage();
    ASSERT_EQ(cover.size(), QSize(160, 160));
    EXPECT_TRUE(near(cover.pixelColor(1, 110), QColor(Qt::darkMagenta))) << "the clip badge";
    // The reel plays the clip's six frames, the figure hopping along.
    const QList<QImage> reel = readProjectPreviewReel(path, 10);
    // Ten is an upper limit here: six frames give six pictures, none repeated.
    ASSERT_EQ(reel.size(), 6);
    EXPECT_LT(drawnCentreX(reel.front()) + 50, drawnCentreX(reel.back()));
    // The groups belong to the shared Director and would otherwise stay for the next test.
    hub->groups.clear();
    hub->clearGroupCache();
}

} // namespace
