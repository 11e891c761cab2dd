#include "panels/FxStacksPage.h"

#include "../core/DirectorTestSupport.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "fx/FxGripHandle.h"
#include "fx/FxService.h"
#include "fx/FxWidget.h"
#include "fx/SceneFxWidget.h"
#include "panels/DirectorProperties.h"
#include "panels/IconicTabBar.h"
#include "panels/Properties.h"
#include "widgets/SliderEdit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

// The slider of a card's row under that label.
SliderEdit* rowSlider(QWidget* card, const QString& label) {
    for (QLabel* name : card->findChildren<QLabel*>())
        if (name->text() == label && name->parentWidget() && name->parentWidget()->parentWidget())
            return name->parentWidget()->parentWidget()->findChild<SliderEdit*>();
    return nullptr;
}

// A figure with a keyed Blur, Glow and Bloom, selected, and the panel shown.
class FxStacksPageTest : public DirectorTest {
protected:
    void SetUp() override {
        DirectorTest::SetUp();
        Figure figure = makeFigure(1, {{1, -1}});
        for (int kind : {FigureFx::Blur, FigureFx::Glow, FigureFx::Bloom}) {
            FigureFx fx;
            fx.kind = kind;
            figure.fxStack.push_back(fx);
        }
        director->layers.front().frames[0].figures = {figure};
        director->frames().invalidateCaches();
        setProperties(*director, &panel);
        director->selection().selectedFigureIds = {1};
        // The page refreshes its stacks while it is shown.
        panel.tabBar->setCurrentIndex(Properties::FxPage);
        director->updateProperties();
        panel.resize(270, 2000);
        panel.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        director->properties = nullptr;
        DirectorTest::TearDown();
    }
    std::vector<FxWidget*> cards() const {
        std::vector<FxWidget*> found;
        QLayout* layout = panel.fxStacks()->figureStack()->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (auto* card = qobject_cast<FxWidget*>(layout->itemAt(i)->widget()))
                found.push_back(card);
        return found;
    }
    std::vector<int> kinds() const {
        std::vector<int> result;
        for (const FigureFx& fx : director->effects().figureFxStackAtPlayhead(1))
            result.push_back(fx.kind);
        return result;
    }

    Properties panel;
};

} // namespace

TEST_F(FxStacksPageTest, CardsFollowTheStackAndReloadInPlace) {
    ASSERT_EQ(cards().size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(cards()[i]->stackIndex(), int(i));
        EXPECT_EQ(cards()[i]->scope(), 0);
        EXPECT_TRUE(cards()[i]->keyBarsVisible());
    }
    FxWidget* glow = cards()[1];
    director->updateProperties();
    EXPECT_EQ(cards()[1], glow) << "the same kinds in the same order reload in place";

    // An edit reaches the figure's effect, keeping the entry's own clip.
    const std::size_t steps = undo->undoEntries().size();
    SliderEdit* strength = rowSlider(glow, QStringLiteral("Strength"));
    ASSERT_NE(strength, nullptr);
    strength->setValueAndNotify(2.5);
    const std::vector<FigureFx> stack = director->effects().figureFxStackAtPlayhead(1);
    ASSERT_EQ(stack.size(), 3u);
    EXPECT_DOUBLE_EQ(stack[1].glowStrength, 2.5);
    EXPECT_GE(stack[1].clipId, 0);
    EXPECT_GT(undo->undoEntries().size(), steps);
}

TEST_F(FxStacksPageTest, PickerRemoveAndDropEditTheStack) {
    panel.onAddFigureFxClicked(FigureFx::Wave);
    EXPECT_EQ(kinds(),
              (std::vector<int>{FigureFx::Blur, FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave}));
    ASSERT_EQ(cards().size(), 4u);

    emit cards()[0]->removeRequested();
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), (std::vector<int>{FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave}));

    // The Wave card dropped before the Glow card.
    std::vector<FxWidget*> now = cards();
    ASSERT_EQ(now.size(), 3u);
    now[2]->findChild<FxGripHandle*>()->dropRequested(now[0], true);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), (std::vector<int>{FigureFx::Wave, FigureFx::Glow, FigureFx::Bloom}));
    // The Wave card dropped after the Bloom card.
    now = cards();
    now[0]->findChild<FxGripHandle*>()->dropRequested(now[2], false);
    QCoreApplication::processEvents();
    EXPECT_EQ(kinds(), (std::vector<int>{FigureFx::Glow, FigureFx::Bloom, FigureFx::Wave}));

    panel.onAddSceneFxClicked(SceneFx::Grain);
    panel.onAddSceneFxClicked(SceneFx::Particles);
    const std::vector<SceneFx> scene = director->effects().sceneFxStackAtPlayhead();
    ASSERT_EQ(scene.size(), 2u);
    EXPECT_EQ(panel.fxStacks()->sceneStack()->findChildren<SceneFxWidget*>().size(), 2);
    panel.grab().save(QStringLiteral("/tmp/fx-stacks-panel.png"));
}
