#include "panels/FxStacksPage.h"

#include "core/Director.h"
#include "core/LayerFxState.h"
#include "core/Undo.h"
#include "core/frames/LayerService.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxCardFactory.h"
#include "fx/FxClipResolve.h"
#include "fx/FxPickerButton.h"
#include "fx/FxPickerPopup.h"
#include "fx/FxService.h"
#include "fx/FxWidget.h"
#include "fx/SceneFxWidget.h"
#include "model/Layer.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int figureScope = 0;
constexpr int layerScope = 1;

FxService& effects() {
    return Director::instance()->effects();
}

QWidget* makeStack(QWidget* parent, QVBoxLayout* page, const QString& title,
                   FxPickerButton* picker) {
    auto* heading = new QLabel(title, parent);
    QFont font = heading->font();
    font.setWeight(QFont::Bold);
    heading->setFont(font);
    page->addWidget(heading);
    page->addWidget(picker);
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    page->addWidget(stack);
    return stack;
}

template <typename Card> std::vector<Card*> cardsOf(QWidget* stack) {
    std::vector<Card*> cards;
    QLayout* layout = stack->layout();
    for (int i = 0; i < layout->count(); ++i)
        if (auto* card = qobject_cast<Card*>(layout->itemAt(i)->widget()))
            cards.push_back(card);
    return cards;
}

// Later, not now: the card asking for the change may still be on the stack.
void clearCards(QWidget* stack) {
    QLayout* layout = stack->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* card = item->widget()) {
            card->hide();
            card->setParent(nullptr);
            card->deleteLater();
        }
        delete item;
    }
}

// The stack order after a card moved before or after another one.
template <typename Card>
std::vector<int> orderAfterDrop(QWidget* stack, Card* source, Card* target, bool before) {
    std::vector<Card*> cards = cardsOf<Card>(stack);
    std::erase(cards, source);
    auto at = std::find(cards.begin(), cards.end(), target);
    if (at == cards.end())
        return {};
    cards.insert(before ? at : at + 1, source);
    std::vector<int> order;
    for (Card* card : cards)
        order.push_back(card->stackIndex());
    return order;
}

template <typename Fx>
std::vector<Fx> reordered(const std::vector<Fx>& stack, const std::vector<int>& order) {
    std::vector<Fx> result;
    for (int index : order)
        if (index >= 0 && index < int(stack.size()))
            result.push_back(stack[std::size_t(index)]);
    return result.size() == stack.size() ? result : stack;
}

std::vector<int> swapped(int size, int index, int other) {
    std::vector<int> order(std::size_t(std::max(size, 0)));
    for (int i = 0; i < size; ++i)
        order[std::size_t(i)] = i;
    if (index >= 0 && other >= 0 && index < size && other < size)
        std::swap(order[std::size_t(index)], order[std::size_t(other)]);
    return order;
}

// A slider held down: the edits of the drag fold into one undo step.
bool pointerHeld() {
    return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

bool foldEffectEdit() {
    return Undo::instance()->foldTopEffectEdit();
}

} // namespace

FxStacksPage::FxStacksPage(QWidget* parent)
    : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(4);
    m_figurePicker = new FxPickerButton(FxPickerPopup::Figure, this);
    m_figurePicker->setObjectName(QStringLiteral("FigureFxPicker"));
    m_figureStack = makeStack(this, page, tr("Figure Effects"), m_figurePicker);
    m_layerPicker = new FxPickerButton(FxPickerPopup::Layer, this);
    m_layerPicker->setObjectName(QStringLiteral("LayerFxPicker"));
    m_layerStack = makeStack(this, page, tr("Layer Effects"), m_layerPicker);
    m_scenePicker = new FxPickerButton(FxPickerPopup::Scene, this);
    m_scenePicker->setObjectName(QStringLiteral("SceneFxPicker"));
    m_sceneStack = makeStack(this, page, tr("Scene Effects"), m_scenePicker);
}

void FxStacksPage::refresh() {
    const int figureId = effects().firstSelectedFigureId();
    m_figurePicker->setEnabled(figureId >= 0);
    refreshFigureCards(m_figureStack, figureScope,
                       figureId >= 0 ? effects().figureFxStackAtPlayhead(figureId)
                                     : std::vector<FigureFx>{},
                       m_figureKinds);
    refreshFigureCards(m_layerStack, layerScope, effects().layerFxStackAtPlayhead(), m_layerKinds);
    refreshSceneCards(effects().sceneFxStackAtPlayhead());
}

void FxStacksPage::reloadFigureCard(int stackIndex, const FigureFx& fx) {
    for (FxWidget* card : cardsOf<FxWidget>(m_figureStack)) {
        if (card->stackIndex() == stackIndex && card->toFigureFx().kind == fx.kind) {
            card->setFromFigureFx(fx);
            return;
        }
    }
}

void FxStacksPage::refreshFigureCards(QWidget* stack, int scope,
                                      const std::vector<FigureFx>& fxStack,
                                      std::vector<int>& kinds) {
    std::vector<int> now;
    for (const FigureFx& fx : fxStack)
        now.push_back(fx.kind);
    if (now != kinds) {
        clearCards(stack);
        kinds = now;
        for (std::size_t i = 0; i < fxStack.size(); ++i) {
            FxWidget* card = createFigureFxWidget(fxStack[i], stack);
            if (!card)
                continue;
            card->setStackIndex(int(i));
            card->setScope(scope);
            connectFigureCard(card);
            stack->layout()->addWidget(card);
        }
    }
    const int selected = scope == figureScope ? effects().selectedFigureFxIndex() : -1;
    for (FxWidget* card : cardsOf<FxWidget>(stack)) {
        card->setFromFigureFx(fxStack[std::size_t(card->stackIndex())]);
        card->setKeyBarsVisible(true);
        card->setSelected(card->stackIndex() == selected);
    }
}

void FxStacksPage::refreshSceneCards(const std::vector<SceneFx>& fxStack) {
    std::vector<int> now;
    for (const SceneFx& fx : fxStack)
        now.push_back(fx.kind);
    if (now != m_sceneKinds) {
        clearCards(m_sceneStack);
        m_sceneKinds = now;
        for (std::size_t i = 0; i < fxStack.size(); ++i) {
            SceneFxWidget* card = createSceneFxWidget(fxStack[i], m_sceneStack);
            if (!card)
                continue;
            card->setStackIndex(int(i));
            connectSceneCard(card);
            m_sceneStack->layout()->addWidget(card);
        }
    }
    for (SceneFxWidget* card : cardsOf<SceneFxWidget>(m_sceneStack)) {
        const SceneFx& fx = fxStack[std::size_t(card->stackIndex())];
        card->setFromSceneFx(fx);
        card->refreshKeyBars();
        card->setVisible(fx.active);
    }
}

void FxStacksPage::connectFigureCard(FxWidget* card) {
    connect(card, &FxWidget::changed, this, [this, card] { figureCardChanged(card); });
    connect(card, &FxWidget::selectRequested, this, [card] {
        if (card->scope() == figureScope)
            effects().setSelectedFigureFx(card->stackIndex());
    });
    connect(card, &FxWidget::removeRequested, this, [this, card] {
        std::vector<FigureFx> stack = figureStackOf(card->scope());
        if (card->stackIndex() < 0 || card->stackIndex() >= int(stack.size()))
            return;
        stack.erase(stack.begin() + card->stackIndex());
        setFigureStack(card->scope(), std::move(stack));
    });
    const auto moveBy = [this, card](int step) {
        const std::vector<FigureFx> stack = figureStackOf(card->scope());
        moveCard(swapped(int(stack.size()), card->stackIndex(), card->stackIndex() + step),
                 card->scope());
    };
    connect(card, &FxWidget::moveUpRequested, this, [moveBy] { moveBy(-1); });
    connect(card, &FxWidget::moveDownRequested, this, [moveBy] { moveBy(1); });
    connect(card, &FxWidget::dropMoveRequested, this,
            [this, card](FxWidget* source, FxWidget* target, bool before) {
                moveCard(orderAfterDrop(card->parentWidget(), source, target, before),
                         card->scope());
            });
}

void FxStacksPage::connectSceneCard(SceneFxWidget* card) {
    connect(card, &SceneFxWidget::changed, this, [this, card] { sceneCardChanged(card); });
    connect(card, &SceneFxWidget::removeRequested, this,
            [card] { effects().removeSceneFxEntry(card->stackIndex()); });
    const auto reorder = [this](const std::vector<int>& order) {
        if (order.empty())
            return;
        effects().sceneFxStackSet(reordered(effects().sceneFxStackAtPlayhead(), order));
        refresh();
    };
    const auto moveBy = [card, reorder](int step) {
        const int size = int(effects().sceneFxStackAtPlayhead().size());
        reorder(swapped(size, card->stackIndex(), card->stackIndex() + step));
    };
    connect(card, &SceneFxWidget::moveUpRequested, this, [moveBy] { moveBy(-1); });
    connect(card, &SceneFxWidget::moveDownRequested, this, [moveBy] { moveBy(1); });
    connect(card, &SceneFxWidget::dropMoveRequested, this,
            [this, reorder](SceneFxWidget* source, SceneFxWidget* target, bool before) {
                reorder(orderAfterDrop(m_sceneStack, source, target, before));
            });
}

std::vector<FigureFx> FxStacksPage::figureStackOf(int scope) const {
    if (scope == layerScope)
        return effects().layerFxStackAtPlayhead();
    const int figureId = effects().firstSelectedFigureId();
    return figureId >= 0 ? effects().figureFxStackAtPlayhead(figureId) : std::vector<FigureFx>{};
}

void FxStacksPage::setFigureStack(int scope, std::vector<FigureFx> stack) {
    Director* director = Director::instance();
    if (scope == layerScope) {
        const int layerIndex = director->currentLayer;
        const int playhead = director->playback().playhead;
        int tween = 0;
        if (director->isValidLayer(layerIndex)) {
            const auto& keys = director->layers[std::size_t(layerIndex)].fxKeys;
            auto key = keys.upper_bound(playhead);
            if (key != keys.begin())
                tween = std::prev(key)->second.stackTweenType;
        }
        const double opacity =
            director->layerCommands().getResolvedLayerFxState(playhead, layerIndex).stackOpacity;
        effects().layerFxStackSet(std::move(stack), tween, opacity);
    } else {
        effects().figureFxStackSet(std::move(stack));
    }
    refresh();
}

void FxStacksPage::moveCard(std::vector<int> order, int scope) {
    if (order.empty())
        return;
    setFigureStack(scope, reordered(figureStackOf(scope), order));
}

void FxStacksPage::figureCardChanged(FxWidget* card) {
    const int index = card->stackIndex();
    const int scope = card->scope();
    FigureFx fx = card->toFigureFx();
    m_dragRecorder.step(
        pointerHeld(),
        [index, scope, fx]() mutable {
            const std::vector<FigureFx> stack =
                scope == layerScope
                    ? effects().layerFxStackAtPlayhead()
                    : effects().figureFxStackAtPlayhead(effects().firstSelectedFigureId());
            if (index < 0 || index >= int(stack.size()))
                return;
            // The card hands back no clip id: the entry keeps its own.
            fx.clipId = stack[std::size_t(index)].clipId;
            if (scope == layerScope)
                effects().applyLayerFxPropertyEdit(index, fx);
            else
                effects().applyFigureFxPropertyEdit(index, fx);
        },
        foldEffectEdit);
}

void FxStacksPage::sceneCardChanged(SceneFxWidget* card) {
    const int index = card->stackIndex();
    SceneFx fx = card->toSceneFx();
    m_dragRecorder.step(
        pointerHeld(),
        [index, fx]() mutable {
            if (isEmitterFx(fx)) {
                effects().applyParticleEmitterEdit(fx);
                return;
            }
            const std::vector<SceneFx> stack = effects().sceneFxStackAtPlayhead();
            if (index < 0 || index >= int(stack.size()))
                return;
            fx.clipId = stack[std::size_t(index)].clipId;
            effects().applySceneFxPropertyEdit(index, fx);
        },
        foldEffectEdit);
}

void FxStacksPage::addFigureFx(int kind) {
    if (effects().firstSelectedFigureId() < 0)
        return;
    std::vector<FigureFx> stack = figureStackOf(figureScope);
    FigureFx fx;
    fx.kind = kind;
    stack.push_back(fx);
    setFigureStack(figureScope, std::move(stack));
}

void FxStacksPage::addLayerFx(int kind) {
    std::vector<FigureFx> stack = figureStackOf(layerScope);
    FigureFx fx;
    fx.kind = kind;
    stack.push_back(fx);
    setFigureStack(layerScope, std::move(stack));
}

void FxStacksPage::addSceneFx(int kind) {
    SceneFx fx;
    fx.kind = kind;
    fx.tweenType = SceneFx::defaultTweenType(kind);
    if (isEmitterFx(fx))
        fx.particleEmitterId = effects().unusedEmitterId();
    effects().addSceneFxEntry(fx);
    refresh();
}
