#include "ShellTest.h"

#include "core/Commands.h"
#include "core/figures/SelectionService.h"
#include "library/Library.h"
#include "library/LibraryService.h"
#include "panels/Properties.h"
#include "panels/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

namespace {

QAction* action(const char* id) {
    return Commands::instance()->find(QString::fromLatin1(id));
}

// A key at 0 holding figure 1 (segments 1 and 2, 2 hanging from 1) and
// figure 2, figure 1 selected.
class FigureActionsTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        Director* director = Director::instance();
        Frame& key = director->layers.front().frames.at(0);
        for (const int id : {1, 2}) {
            Figure figure;
            figure.id = id;
            for (const auto& [segmentId, parent] : {std::pair{1, -1}, std::pair{2, 1}}) {
                Segment segment;
                segment.id = segmentId;
                segment.parent = parent;
                segment.dx = 10.0;
                segment.updateAngleAndLength();
                figure.segments.push_back(segment);
            }
            key.figures.push_back(figure);
        }
        director->selection().selectedFrames = {0};
        director->selection().selectedFigureIds = {1};
        director->selection().selectedSegment = -1;
        director->selection().selectedSegmentPairs.clear();
    }

    Figure& figure(int id = 1) {
        return *Director::instance()->layers.front().frames.at(0).findFigure(id);
    }
    QString statusMessage() const { return window->statusBarWidget()->currentMessage(); }
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
};

TEST_F(FigureActionsTest, CommandsReachTheSelection) {
    Director* director = Director::instance();
    action("scale_up")->trigger();
    EXPECT_NEAR(figure().scale, 1.1, 1e-9);
    action("reset_scale")->trigger();
    EXPECT_DOUBLE_EQ(figure().scale, 1.0);
    action("lower_alpha")->trigger();
    EXPECT_EQ(figure().effectiveColor().alpha(), 245);
    action("flip_h")->trigger();
    EXPECT_NEAR(figure().segments[0].dx, -10.0, 1e-9);

    director->selection().selectedSegment = 1;
    action("duplicate_branch")->trigger();
    EXPECT_EQ(figure().segments.size(), 4u);
    action("mirror_branch")->trigger();
    EXPECT_NEAR(figure().segments[2].dx, 10.0, 1e-9) << "the copy mirrored back";

    director->selection().selectedSegmentPairs = {{1, 1}, {1, 2}};
    action("link_tips")->trigger();
    EXPECT_EQ(figure().coMoveGroups.size(), 1u);
    EXPECT_TRUE(statusMessage().startsWith(QStringLiteral("Segments linked")));
    action("unlink_tips")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("Segments unlinked."));

    action("select_all")->trigger();
    EXPECT_EQ(director->selection().selectedFigureIds, (std::vector<int>{1, 2}));
    action("split_audio")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("There is no sound clip at the playhead to split."));
    action("create_mouth")->trigger();
    EXPECT_EQ(statusMessage(), QStringLiteral("Select the segment that should carry the mouth."));
}

TEST_F(FigureActionsTest, LibraryAndEffectsPagesOfThePropertiesPanel) {
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Director::instance()->library, panel->library());
    action("library_toggle")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::LibraryPage);
    EXPECT_TRUE(action("library_toggle")->isChecked());
    action("library_fx")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::PropertiesPage) << "Fx leads back first";
    EXPECT_FALSE(action("library_toggle")->isChecked());
    action("library_fx")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::FxPage);
    action("library_toggle")->trigger();
    action("library_toggle")->trigger();
    EXPECT_EQ(panel->currentPage(), Properties::PropertiesPage);
    EXPECT_FALSE(action("library_toggle")->isChecked());

    // Ctrl+L saves the selected figure under the name the user gives and
    // lists it in the panel.
    QTemporaryDir storage;
    panel->library()->setStorageFolder(storage.filePath(QStringLiteral("panel")));
    LibraryService& libraries = Director::instance()->libraries();
    libraries.setLibraryFolder(storage.filePath(QStringLiteral("items")));
    libraries.setNameRunner(
        [](const QString&, const QString&) { return QStringLiteral("Walker"); });
    action("save_library")->trigger();
    EXPECT_TRUE(QFileInfo::exists(storage.filePath(QStringLiteral("panel/Walker.vxlib"))));
    libraries.setNameRunner(nullptr);
    libraries.setLibraryFolder(QString());
}

} // namespace
