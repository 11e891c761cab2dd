// A press on a scene cell of the advanced timeline brings up the panel page
// that edits what it selected, whatever page was shown before.
#include "MainWindowFixture.h"

#include "core/figures/SelectionService.h"
#include "panels/FxStacksPage.h"
#include "panels/Properties.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"
#include "widgets/SegmentedToggle.h"

#include <functional>

namespace {

// The keys a test places live in the shared Director, not in the window, so TearDown empties both
// scene tracks before the base class takes its own things down.
class TimelinePanelPages : public MainWindowTest {
protected:
    void TearDown() override {
        PropKeyframes& tracks = Director::instance()->propKeyframes;
        tracks.windKeys.clear();
        tracks.backgroundKeys.clear();
        MainWindowTest::TearDown();
    }

    // The first row passing the test; -1 when none.
    static int rowWhere(const AdvancedTimeline* timeline,
                        const std::function<bool(const TimelineRow&)>& test) {
        // Rows are read afresh on each call, so an index found here holds only until a row is
        // expanded or collapsed.
        for (int row = 0; row < timelineRowCount(timeline); ++row)
            if (test(timelineRowAt(row, timeline)))
                return row;
        return -1;
    }

    // Gives a point in the track content's own coordinates. Frame 12 lands twelve and a half cell
    // widths from the left, well away from the borders with frames 11 and 13.
    static QPoint cellCentre(int row, int frame) {
        return QPoint(frame * timelineCellWidth + timelineCellWidth / 2,
                      row * timelineRowHeight + timelineRowHeight / 2);
    }
};

TEST_F(TimelinePanelPages, APressedSceneCellShowsThePageThatEditsIt) {
    Director* hub = Director::instance();
    PropKeyframes& tracks = hub->propKeyframes;
    tracks.windKeys[5] = WindKeyframe();
    tracks.windKeys[12] = WindKeyframe();
    // Keys at 0 and 10 let one track serve two kinds of press: frame 10 hits a key, and frame 5
    // hits the span between two keys.
    tracks.backgroundKeys[0] = BackgroundKey();
    tracks.backgroundKeys[10] = BackgroundKey();
    Layer& layer = hub->layers[std::size_t(hub->currentLayer)];
    layer.fxKeys[0] = LayerFxKey();
    layer.fxKeys[10] = LayerFxKey();
    window->setAdvancedTimeline(true, false);
    AdvancedTimeline* timeline = window->timeline()->advancedTimeline();
    Properties* panel = window->findChild<Properties*>();
    ASSERT_TRUE(timeline && panel);
    // The last case looks for the current layer's opacity row, and a row that is not listed fails
    // the lookup.
    timeline->setLayerExpanded(hub->currentLayer, true);

    const auto background = [](const TimelineRow& row) {
        // The kind is tested first, so sceneTrack counts only for rows that are scene tracks.
        return row.kind == TimelineRowKind::SceneTrack && row.sceneTrack == SceneTrack::Background;
    };
    const auto sceneFx = [](const TimelineRow& row) {
        return row.kind == TimelineRowKind::SceneTrack && row.sceneTrack == SceneTrack::Fx;
    };
    const auto wind = [](const TimelineRow& row) { return row.kind == TimelineRowKind::Wind; };
    const auto layerOpacity = [](const TimelineRow& row) {
        return row.kind == TimelineRowKind::LayerOpacity;
    };
    struct Case {
        const char* what;
        bool expanded; // the scene effects row shows its wind row
        std::function<bool(const TimelineRow&)> row;
        int frame;
        // Differs from page in every case, so a press that changes nothing cannot pass.
        int pageBefore;
        int page;
        int scope; // the effects page's Scene, Layer, Wind toggle; -1 not looked at
    };
    const Case cases[] = {
        {"a wind key", true, wind, 12, Properties::PropertiesPage, Properties::FxPage, 2},
        {"a wind key from the library", true, wind, 5, Properties::LibraryPage, Properties::FxPage,
         2},
        {"a wind key on the collapsed effects row", false, sceneFx, 5, Properties::PhysicsPage,
         Properties::FxPage, -1},
        {"a background key", false, background, 10, Properties::FxPage, Properties::PropertiesPage,
         -1},
        {"a background span", false, background, 5, Properties::PhysicsPage,
         Properties::PropertiesPage, -1},
        {"a span of the layer's effect keys", false, layerOpacity, 5, Properties::PropertiesPage,
         Properties::FxPage, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must come before the row lookup, because showing or hiding the wind row changes which
        // rows there are.
        timeline->setSceneFxExpanded(c.expanded);
        if (c.pageBefore == Properties::FxPage)
            panel->showFxFrameOnly();
        else if (c.pageBefore == Properties::PhysicsPage)
            panel->showPhysicsTab();
        else if (c.pageBefore == Properties::LibraryPage)
            panel->showLibraryTab();
        else
            panel->hideFx();
        // Puts the toggle on 0, so the 2 expected after a wind press has to come from the press
        // itself. The effects page may not exist yet, hence the test.
        if (panel->fxStacks())
            panel->fxStacks()->scopeToggle()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        // Confirms the starting page was really reached, above all for the last branch, which
        // relies on hideFx leading to the properties page. A failed ASSERT ends the whole test, so
        // later cases do not run.
        ASSERT_EQ(panel->currentPage(), c.pageBefore);
        const int row = rowWhere(timeline, c.row);
        ASSERT_GE(row, 0);
        QTest::mouseClick(timeline->trackContent(), Qt::LeftButton, Qt::NoModifier,
                          cellCentre(row, c.frame));
        EXPECT_EQ(panel->currentPage(), c.page);
        // Cases with -1 check the page alone.
        if (c.scope >= 0) {
            ASSERT_TRUE(panel->fxStacks());
            EXPECT_EQ(panel->fxStacks()->scopeToggle()->currentIndex(), c.scope);
            EXPECT_TRUE(panel->fxStacks()->windPage()->isVisible());
        }
    }
}

} // namespace
