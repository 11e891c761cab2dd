// The timeline's ruler through the real main window: a click or a drag on it
// refreshes the Properties panel once, when the press ends, and the effect
// cards of an unchanged stack stay the same widgets while the frame changes.
#include "EndToEndShell.h"
#include "FocusWait.h"
#include "FxPickerClicks.h"

#include "app/StartupPopup.h"
#include "canvas/CanvasTestSupport.h"
#include "core/figures/SelectionService.h"
#include "fx/SceneFxWidget.h"
#include "model/SceneFx.h"
#include "panels/FxStacksPage.h"
#include "panels/Properties.h"
#include "timeline/ATScrubBar.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"
#include "widgets/IconicTabBar.h"
#include "widgets/SegmentedToggle.h"

#include <QPointer>
#include <QPushButton>

namespace {

// Turns frame numbers into mouse events on the ruler and remembers effect cards by identity, so a
// test can tell a card updated in place from a new one that merely looks the same.
class RulerClickPath : public EndToEndShell {
protected:
    Properties* panel() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
    ATScrubBar* ruler() const { return window->timeline()->advancedTimeline()->scrubBar(); }
    QPoint onRuler(int frame) const {
        // The middle of the frame's cell, less what is scrolled off: frame 6 lies six and a half
        // cells along. Aiming at the middle keeps rounding from landing on a neighbour.
        return QPoint(frame * timelineCellWidth + timelineCellWidth / 2 - ruler()->scrollX, 10);
    }
    // The held argument is the button state after the event, as Qt reports it, so a release passes
    // NoButton. The event is sent, not posted, and has been handled when this returns.
    void mouse(QEvent::Type type, int frame, Qt::MouseButtons held) {
        const QPoint at = onRuler(frame);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), QPointF(ruler()->mapToGlobal(at)), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(ruler(), &event);
    }
    // The scene cards, each held weakly: a rebuilt column deletes them.
    std::vector<QPointer<SceneFxWidget>> sceneCards() const {
        std::vector<QPointer<SceneFxWidget>> cards;
        for (auto* card : panel()->fxStacks()->sceneStack()->findChildren<SceneFxWidget*>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (card->parent())
                cards.emplace_back(card);
        return cards;
    }
    static bool sameCards(const std::vector<QPointer<SceneFxWidget>>& a,
                          const std::vector<QPointer<SceneFxWidget>>& b) {
        // A card dropped with deleteLater() lives on until its deferred deletion is delivered.
        // Delivering it here clears the weak pointers to such cards before they are compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (a.size() != b.size())
            return false;
        // Two cleared pointers compare equal, so the null check is needed to notice that both
        // lists have lost their card.
        for (std::size_t i = 0; i < a.size(); ++i)
            if (a[i].isNull() || a[i] != b[i])
                return false;
        return true;
    }
};

TEST_F(RulerClickPath, AClickOrADragRefreshesPropertiesOnceAndKeepsTheEffectCards) {
    // Set before the deferred startup runs, since that is when the dialog asks. Index 1 of the
    // toggle gives the advanced timeline, the one that owns the ruler used here.
    answer = [](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        popup.timelineToggle()->setCurrentIndex(1);
        popup.newProjectButton()->click();
        return popup.result();
    };
    window->runDeferredStartup();
    ASSERT_TRUE(window->timeline()->isAdvanced());
    auto& frames = hub->layers.front().frames;
    frames[0].figures = {discFigure(1, QPointF(-300, 0), 80, QColor(200, 40, 40))};
    frames[12].figures = {discFigure(1, QPointF(300, 0), 80, QColor(200, 40, 40))};
    hub->refreshAfterEdit(0, true);

    Properties* properties = panel();
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(activateAndWait(window.get()));
    QTest::mouseClick(properties->tabBar, Qt::LeftButton, {},
                      properties->tabBar->tabRect(Properties::FxPage).center());
    ASSERT_EQ(properties->currentPage(), Properties::FxPage);
    chooseInPicker(window.get(), properties->fxStacks()->scenePicker(), SceneFx::Particles);
    const auto cards = sceneCards();
    ASSERT_EQ(cards.size(), 1u) << "the particle system's card";

    // Each call returns the refreshes since the previous call and starts a new count, so the calls
    // must follow the steps they measure. Those caused by the setup above are left out.
    auto refreshes = [properties, before = properties->refreshCount]() mutable {
        const int count = properties->refreshCount - before;
        before = properties->refreshCount;
        return count;
    };
    QTest::mouseClick(ruler(), Qt::LeftButton, {}, onRuler(6));
    EXPECT_EQ(hub->playback().playhead, 6);
    EXPECT_EQ(refreshes(), 1) << "a click refreshes the panel once";
    EXPECT_TRUE(sameCards(sceneCards(), cards)) << "the card follows the frame in place";

    // A drag over several frames: the panel waits for the release.
    mouse(QEvent::MouseButtonPress, 2, Qt::LeftButton);
    for (int frame = 3; frame <= 9; ++frame)
        mouse(QEvent::MouseMove, frame, Qt::LeftButton);
    EXPECT_EQ(hub->playback().playhead, 9) << "the playhead follows the drag";
    // Covers the press and all seven moves.
    EXPECT_EQ(refreshes(), 0);
    // Released on the frame the last move reached, so the one refresh comes from the release and
    // not from a change of frame.
    mouse(QEvent::MouseButtonRelease, 9, Qt::NoButton);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_TRUE(sameCards(sceneCards(), cards));

    // A figure picked shows the figure's effects; once let go, the scene's
    // unchanged stack comes back in the same cards.
    hub->selection().selectedFigureIds = {1};
    // The selection is written directly into its field, so the panel has to be told.
    hub->updateProperties();
    // Asks whether the page would show inside the panel, whatever the state of the window around
    // it.
    EXPECT_FALSE(properties->fxStacks()->scopePage()->isVisibleTo(properties));
    hub->selection().selectedFigureIds.clear();
    // No explicit update follows the cleared selection; the refresh at the end of this click
    // brings the scene's page back.
    QTest::mouseClick(ruler(), Qt::LeftButton, {}, onRuler(12));
    EXPECT_TRUE(properties->fxStacks()->scopePage()->isVisibleTo(properties));
    EXPECT_TRUE(sameCards(sceneCards(), cards));
}

} // namespace
