/*
 * Shows effect stacks as columns of cards, one column each for figures, layers and the scene, and
 * turns edits on the cards into signals. The order of cards in a column is the order of the stack;
 * no separate list is kept, so positions are looked up in the layout when a signal arrives.
 * Adding, removing, moving or editing a card ends in a signal with the whole stack or with a
 * single entry. The update methods go the other way, reusing the cards when count and kinds match
 * and rebuilding them otherwise. Figure page and scope page are never both shown, and
 * updateSceneFxStack has to run before updateLayerFxStack after a figure was shown.
 */
#include "panels/FxStacksPage.h"

#include "core/Hub.h"
#include "core/figures/SelectionService.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/TimelineCellService.h"
#include "fx/FxCardFactory.h"
#include "fx/FxPickerButton.h"
#include "fx/FxPickerPopup.h"
#include "fx/FxService.h"
#include "fx/FxWidget.h"
#include "fx/SceneFxWidget.h"
#include "panels/PropertiesBuilders.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Given to cards of the layer column only; cards of the figure column keep the scope they were
// created with.
constexpr int layerScope = 1;

Hub& hub() {
    return *Hub::instance();
}

// The column ends in a stretch that pushes the cards to the top. cardCount relies on it being
// there, so whoever empties a column has to add it again.
QWidget* makeStackColumn(QWidget* parent) {
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addStretch(1);
    return stack;
}

QVBoxLayout* makeColumn(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    return layout;
}

// Cards before the trailing stretch; the stretch is never counted.
int cardCount(const QLayout* layout) {
    // A column with three cards holds four items and gives 3. The lower bound covers a layout that
    // has lost its stretch, where 0 - 1 would give -1.
    return std::max(layout->count() - 1, 0);
}

// Null for a negative or too large position, for the trailing stretch, which has no widget, and
// for a card of another type. Callers may therefore pass the result of indexOf without testing it
// first.
template <typename Card> Card* cardAt(const QLayout* layout, int position) {
    QLayoutItem* item = position >= 0 ? layout->itemAt(position) : nullptr;
    return item ? qobject_cast<Card*>(item->widget()) : nullptr;
}

// Old cards go later, not now: the card asking for the change may still be
// on the call stack. Out of the column at once, so no search finds them.
void retire(QWidget* card) {
    card->hide();
    card->setParent(nullptr);
    card->deleteLater();
}

void emptyColumn(QWidget* stack) {
    QLayout* layout = stack->layout();
    // Taking from the front until nothing is left removes the stretch as well, hence the new one
    // at the end. Deleting a layout item does not delete its widget, so retire has to look after
    // the card.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* card = item->widget())
            retire(card);
        delete item;
    }
    static_cast<QVBoxLayout*>(layout)->addStretch(1);
}

int kindOf(const FxWidget* card) {
    return card->toFigureFx().kind;
}

int kindOf(const SceneFxWidget* card) {
    return card->toSceneFx().kind;
}

// The cards can be reloaded when there is one per entry, of the entry's kind.
template <typename Card, typename Fx>
bool reloadable(const QWidget* stack, const std::vector<Fx>& fxStack) {
    // An entry for which the factory made no card leaves the column shorter than the stack, so the
    // test fails and the column is rebuilt on each refresh. Kinds are compared in order: cards of
    // kinds 2, 5 do not fit a stack of kinds 5, 2, even though the counts agree.
    const QLayout* layout = stack->layout();
    if (cardCount(layout) != int(fxStack.size()))
        return false;
    for (int i = 0; i < int(fxStack.size()); ++i) {
        const Card* card = cardAt<Card>(layout, i);
        if (!card || kindOf(card) != fxStack[std::size_t(i)].kind)
            return false;
    }
    return true;
}

// The clip id is held on the card beside its effect values and is put into the entry here, so that
// an edit sent out still names its clip.
FigureFx valueOf(const FxWidget* card) {
    FigureFx fx = card->toFigureFx();
    fx.clipId = card->clipId();
    return fx;
}

SceneFx valueOf(const SceneFxWidget* card) {
    SceneFx fx = card->toSceneFx();
    fx.clipId = card->clipId();
    return fx;
}

// Only the nearest enclosing scroll area is moved, with a margin of 8 pixels around the card.
// Without one, nothing happens.
void ensureVisible(QWidget* card) {
    for (QWidget* up = card->parentWidget(); up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up)) {
            area->ensureWidgetVisible(card, 8, 8);
            return;
        }
    }
}

} // namespace

FxStacksPage::FxStacksPage(QWidget* parent)
    : QWidget(parent) {
    auto* page = makeColumn(this);

    m_figurePage = new QWidget(this);
    auto* figure = makeColumn(m_figurePage);
    m_figurePicker = new FxPickerButton(FxPickerPopup::Figure, m_figurePage);
    m_figurePicker->setObjectName(QStringLiteral("FigureFxPicker"));
    auto* pickerRow = new QHBoxLayout;
    pickerRow->addWidget(m_figurePicker);
    figure->addLayout(pickerRow);
    m_figureStack = makeStackColumn(m_figurePage);
    figure->addWidget(m_figureStack);
    page->addWidget(m_figurePage);

    m_scopePage = new QWidget(this);
    auto* scope = makeColumn(m_scopePage);
    m_scopeToggle = new SegmentedToggle(m_scopePage);
    m_scopeToggle->setObjectName(QStringLiteral("FxScopeToggle"));
    m_scopeToggle->setSegmentCount(3);
    m_scopeToggle->setSegmentText(0, tr("Scene"));
    m_scopeToggle->setSegmentText(1, tr("Layer"));
    m_scopeToggle->setSegmentText(2, tr("Wind"));
    m_scopeToggle->setEqualSegmentWidths(true);
    m_scopeToggle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scopeToggle->setAccessibleName(tr("Scene, layer, or wind"));
    scope->addWidget(m_scopeToggle);

    m_scenePage = new QWidget(m_scopePage);
    auto* scene = makeColumn(m_scenePage);
    m_scenePicker = new FxPickerButton(FxPickerPopup::Scene, m_scenePage);
    m_scenePicker->setObjectName(QStringLiteral("SceneFxPicker"));
    scene->addWidget(m_scenePicker);
    m_sceneStack = makeStackColumn(m_scenePage);
    scene->addWidget(m_sceneStack);
    scope->addWidget(m_scenePage);

    m_layerPage = new QWidget(m_scopePage);
    auto* layer = makeColumn(m_layerPage);
    // The slider works in percent while the signals and update methods use 0 to 1, so the value is
    // divided by 100 on the way out and multiplied on the way in.
    m_layerOpacity = makeSlider(
        m_layerPage, {.width = 128, .min = 0, .max = 100, .value = 100, .defaultValue = 100,
                      .input = 2});
    m_layerOpacity->setObjectName(QStringLiteral("LayerFxOpacity"));
    auto* opacityRow = new QHBoxLayout;
    addLabeledRow(opacityRow, new QLabel(tr("Opacity:"), m_layerPage), m_layerOpacity);
    opacityRow->addStretch(1);
    layer->addLayout(opacityRow);
    m_layerPicker = new FxPickerButton(FxPickerPopup::Layer, m_layerPage);
    m_layerPicker->setObjectName(QStringLiteral("LayerFxPicker"));
    layer->addWidget(m_layerPicker);
    m_stackBlend = new QComboBox(m_layerPage);
    m_stackBlend->setObjectName(QStringLiteral("LayerFxStackBlend"));
    m_stackBlend->setFocusPolicy(Qt::StrongFocus);
    fillInterpolationCombo(m_stackBlend);
    m_stackBlend->setCurrentIndex(Linear);
    auto* blendRow = new QHBoxLayout;
    addLabeledRow(blendRow, new QLabel(tr("Stack blend:"), m_layerPage), m_stackBlend);
    layer->addLayout(blendRow);
    m_layerStack = makeStackColumn(m_layerPage);
    layer->addWidget(m_layerStack);
    scope->addWidget(m_layerPage);

    // The page gets only an empty layout here; setWindGroup puts the controls into it.
    m_windPage = new QWidget(m_scopePage);
    makeColumn(m_windPage);
    scope->addWidget(m_windPage);
    page->addWidget(m_scopePage);
    page->addStretch(1);
    // The page starts in figure mode. From then on updateFigureFxStack and updateSceneFxStack swap
    // the two pages.
    m_scopePage->hide();

    connect(m_figurePicker, &FxPickerButton::effectChosen, this,
            &FxStacksPage::onAddFigureFxClicked);
    connect(m_layerPicker, &FxPickerButton::effectChosen, this,
            &FxStacksPage::onAddLayerFxClicked);
    connect(m_scenePicker, &FxPickerButton::effectChosen, this,
            &FxStacksPage::onAddSceneFxClicked);
    // A slider value of 45 goes out as 0.45. The dragging flag is passed on, so the receiver can
    // tell a drag in progress from a finished change.
    connect(m_layerOpacity, &SliderEdit::valueChanged, this, [this](double value, bool dragging) {
        emit layerFxOpacityChanged(std::clamp(value / 100.0, 0.0, 1.0), dragging);
    });
    // A new blend preset sends the entire layer stack, since the preset travels as an argument of
    // that signal.
    connect(m_stackBlend, &QComboBox::currentIndexChanged, this, &FxStacksPage::emitLayerFxStack);
    connect(m_scopeToggle, &SegmentedToggle::currentIndexChanged, this,
            &FxStacksPage::syncSceneFxScopePages);
    // Applies the toggle's starting segment, so that just one of the three scope pages is left
    // unhidden.
    syncSceneFxScopePages();
}

// The group is built elsewhere and becomes a child of the wind page, which from then on owns it.
// The given control is where firstControl sends the focus while the Wind segment is chosen; null
// falls back to the page itself.
void FxStacksPage::setWindGroup(QWidget* group, QWidget* firstControl) {
    group->setParent(m_windPage);
    m_windPage->layout()->addWidget(group);
    m_windFocus = firstControl;
}

QWidget* FxStacksPage::stackWidget(Stack stack) const {
    switch (stack) {
    case FigureStack:
        return m_figureStack;
    case LayerStack:
        return m_layerStack;
    case SceneStack:
        break;
    }
    return m_sceneStack;
}

QWidget* FxStacksPage::firstControl() const {
    // isHidden asks for the page's own state, not whether it is on screen, so the answer is right
    // even while the surrounding panel is closed.
    if (!m_figurePage->isHidden())
        return m_figurePicker;
    switch (m_scopeToggle->currentIndex()) {
    case 1:
        return m_layerPicker;
    case 2:
        return m_windFocus ? m_windFocus : m_windPage;
    default:
        return m_scenePicker;
    }
}

// ---- Emitting --------------------------------------------------------------------------------

void FxStacksPage::emitStack(Stack stack) {
    // Cards are numbered again during the walk, because a move, drop or removal just before may
    // have shifted them. Hidden cards of inactive entries are included, so they are not lost from
    // the stack that is sent.
    QLayout* layout = stackWidget(stack)->layout();
    if (stack == SceneStack) {
        std::vector<SceneFx> fxStack;
        for (int i = 0; i < cardCount(layout); ++i) {
            if (auto* card = cardAt<SceneFxWidget>(layout, i)) {
                card->setStackIndex(i);
                fxStack.push_back(valueOf(card));
            }
        }
        emit sceneFxStackChanged(fxStack);
        return;
    }
    std::vector<FigureFx> fxStack;
    for (int i = 0; i < cardCount(layout); ++i) {
        if (auto* card = cardAt<FxWidget>(layout, i)) {
            card->setStackIndex(i);
            fxStack.push_back(valueOf(card));
        }
    }
    if (stack == FigureStack) {
        emit figureFxStackChanged(fxStack);
        return;
    }
    // A combo box without a selection reports -1, which the clamp turns into preset 0. The opacity
    // goes along, so receivers get the complete state of the layer stack in one signal.
    const int tween = std::clamp(m_stackBlend->currentIndex(), 0, interpolationPresetCount - 1);
    const double opacity = std::clamp(m_layerOpacity->editValue() / 100.0, 0.0, 1.0);
    emit layerFxStackChanged(fxStack, tween, opacity);
}

void FxStacksPage::emitFigureFxStack() {
    emitStack(FigureStack);
}

void FxStacksPage::emitLayerFxStack() {
    emitStack(LayerStack);
}

void FxStacksPage::emitSceneFxStack() {
    emitStack(SceneStack);
}

// ---- Cards ----------------------------------------------------------------------------------

void FxStacksPage::connectFigureCard(FxWidget* card, Stack stack) {
    if (stack == FigureStack) {
        connect(card, &FxWidget::changed, this, &FxStacksPage::onFigureFxWidgetChanged);
        // The position is looked up when the card asks, not when it is connected, since cards
        // move. A card that is not of the Energy kind clears the selection with -1. Layer cards
        // have no such connection.
        connect(card, &FxWidget::selectRequested, this, [this, card] {
            const int position = m_figureStack->layout()->indexOf(card);
            hub().effects().setSelectedFigureFx(
                position >= 0 && kindOf(card) == FigureFx::Energy ? position : -1);
        });
        connect(card, &FxWidget::dropMoveRequested, this, &FxStacksPage::onFxDropRequested);
    } else {
        connect(card, &FxWidget::changed, this, &FxStacksPage::onLayerFxWidgetChanged);
        connect(card, &FxWidget::dropMoveRequested, this, &FxStacksPage::onLayerFxDropRequested);
    }
    QWidget* column = stackWidget(stack);
    // A card no longer in the column gives -1 from indexOf, which removeCard and moveCard both
    // reject.
    connect(card, &FxWidget::removeRequested, this,
            [this, stack, column, card] { removeCard(stack, column->layout()->indexOf(card)); });
    connect(card, &FxWidget::moveUpRequested, this, [this, stack, column, card] {
        const int at = column->layout()->indexOf(card);
        moveCard(stack, at, at - 1);
    });
    connect(card, &FxWidget::moveDownRequested, this, [this, stack, column, card] {
        const int at = column->layout()->indexOf(card);
        moveCard(stack, at, at + 1);
    });
}

FxWidget* FxStacksPage::makeFigureCard(const FigureFx& fx, Stack stack, int stackIndex) {
    QWidget* column = stackWidget(stack);
    FxWidget* card = createFigureFxWidget(fx, column);
    if (!card)
        return nullptr;
    // Index, clip id, scope and key bars are set before the card is connected, so signals it may
    // send during setup are not taken for user edits.
    card->setStackIndex(stackIndex);
    card->setClipId(fx.clipId);
    if (stack == LayerStack)
        card->setScope(layerScope);
    card->setKeyBarsVisible(true);
    auto* layout = static_cast<QVBoxLayout*>(column->layout());
    // Inserting at the card count puts the card just before the stretch: with two cards it goes to
    // index 2 and the stretch moves to 3.
    layout->insertWidget(cardCount(layout), card);
    connectFigureCard(card, stack);
    return card;
}

void FxStacksPage::addFigureCard(Stack stack, int typeId) {
    if (typeId < 0)
        return;
    FigureFx fx;
    fx.kind = typeId;
    const int position = cardCount(stackWidget(stack)->layout());
    // If the factory makes no card for the kind, nothing is sent and the stack stays as it was.
    if (!makeFigureCard(fx, stack, position))
        return;
    // The stack goes out first and the selection follows, so the selected position refers to an
    // entry that has already been announced.
    emitStack(stack);
    if (stack == FigureStack && typeId == FigureFx::Energy)
        hub().effects().setSelectedFigureFx(position);
}

void FxStacksPage::onAddFigureFxClicked(int typeId) {
    addFigureCard(FigureStack, typeId);
}

void FxStacksPage::onAddLayerFxClicked(int typeId) {
    addFigureCard(LayerStack, typeId);
}

int FxStacksPage::nextEmitterId() const {
    // Ids on the cards count as well as those the service knows. If the service offers 4 and a
    // card already holds 6, the result is 7; with no emitter cards the service's answer stands.
    int next = hub().effects().unusedEmitterId();
    const QLayout* layout = m_sceneStack->layout();
    for (int i = 0; i < cardCount(layout); ++i) {
        if (const auto* card = cardAt<SceneFxWidget>(layout, i)) {
            const SceneFx fx = card->toSceneFx();
            if (SceneFx::isEmitterKind(fx.kind))
                next = std::max(next, fx.particleEmitterId + 1);
        }
    }
    return next;
}

void FxStacksPage::onAddSceneFxClicked(int typeId) {
    if (typeId < 0)
        return;
    SceneFx fx;
    fx.kind = typeId;
    fx.tweenType = SceneFx::defaultTweenType(typeId);
    // Emitter kinds need an id of their own and start at the playhead, so a new particle system
    // begins on the frame being looked at.
    if (SceneFx::isEmitterKind(typeId)) {
        fx.particleEmitterId = nextEmitterId();
        fx.particleStartFrame = hub().playback().playhead;
    }
    SceneFxWidget* card = createSceneFxWidget(fx, m_sceneStack);
    if (!card)
        return;
    auto* layout = static_cast<QVBoxLayout*>(m_sceneStack->layout());
    layout->insertWidget(cardCount(layout), card);
    connectSceneFxWidget(card);
    // Unlike figure and layer effects, a new scene effect is sent as a single entry and not as a
    // new stack. For an emitter the selection is set afterwards, using the id chosen above.
    emit sceneFxEntryAdded(fx);
    if (SceneFx::isEmitterKind(typeId))
        hub().timelineCells().setSelectedEmitter(fx.particleEmitterId);
}

void FxStacksPage::connectSceneFxWidget(SceneFxWidget* widget) {
    if (!widget)
        return;
    connect(widget, &SceneFxWidget::changed, this, &FxStacksPage::onSceneFxWidgetChanged);
    connect(widget, &SceneFxWidget::removeRequested, this,
            [this, widget] { removeSceneCard(widget); });
    connect(widget, &SceneFxWidget::moveUpRequested, this, [this, widget] {
        const int at = m_sceneStack->layout()->indexOf(widget);
        moveCard(SceneStack, at, at - 1);
    });
    connect(widget, &SceneFxWidget::moveDownRequested, this, [this, widget] {
        const int at = m_sceneStack->layout()->indexOf(widget);
        moveCard(SceneStack, at, at + 1);
    });
    connect(widget, &SceneFxWidget::dropMoveRequested, this,
            &FxStacksPage::onSceneFxDropRequested);
    connect(widget, &SceneFxWidget::selectRequested, this, [widget] {
        const SceneFx fx = widget->toSceneFx();
        if (SceneFx::isEmitterKind(fx.kind))
            hub().timelineCells().setSelectedEmitter(fx.particleEmitterId);
    });
}

// ---- Removing, moving, dropping ----------------------------------------------------------

void FxStacksPage::removeCard(Stack stack, int position) {
    QLayout* layout = stackWidget(stack)->layout();
    // Covers -1 for a card that was not found, and the index of the stretch, which must stay in
    // the column.
    if (position < 0 || position >= cardCount(layout))
        return;
    QLayoutItem* item = layout->takeAt(position);
    if (QWidget* card = item->widget())
        retire(card);
    delete item;
    // The scene column reports just the position that was removed; the other two send what is left
    // of their stack. The card has already gone from the layout, so emitStack does not see it.
    if (stack == SceneStack)
        emit sceneFxEntryRemoved(position);
    else
        emitStack(stack);
}

void FxStacksPage::onFxRemoveRequested(int stackIndex) {
    removeCard(FigureStack, stackIndex);
}

void FxStacksPage::onLayerFxRemoveRequested(int stackIndex) {
    removeCard(LayerStack, stackIndex);
}

void FxStacksPage::onSceneFxRemoveRequested(int stackIndex) {
    removeCard(SceneStack, stackIndex);
}

bool FxStacksPage::confirmSceneFxRemoval(SceneFxWidget* widget) {
    if (!widget)
        return true;
    const SceneFx fx = widget->toSceneFx();
    if (!SceneFx::isEmitterKind(fx.kind))
        return true;
    const int playhead = hub().playback().playhead;
    // The question is asked only for an emitter whose owning key lies on another frame than the
    // playhead. When no owner is found, or it is the current frame, removal goes ahead without
    // asking.
    const int created = findFxKeyframeOwningParticle(hub(), fx.particleEmitterId, playhead);
    if (created < 0 || created == playhead)
        return true;
    // Frames count from 1 everywhere the user sees them.
    const QString text =
        tr("This particle system was created at frame %1. Removing it now deletes the entire "
           "system, not just its effect at the current frame.\n\nTo stop new particles from "
           "spawning here without deleting the system, set its \"End Frame\" property "
           "instead.\n\nRemove the entire particle system anyway?")
            .arg(created + 1);
    // A question runner that has been set answers in place of the message box, so no dialog opens.
    if (m_questionRunner)
        return m_questionRunner(this, tr("Remove Particle System"), text);
    return QMessageBox::warning(this, tr("Remove Particle System"), text,
                                QMessageBox::Yes | QMessageBox::No,
                                QMessageBox::No) == QMessageBox::Yes;
}

void FxStacksPage::removeSceneCard(SceneFxWidget* card) {
    // The question comes before the position is looked up, because a modal box runs its own event
    // loop and the column may change while it is open.
    if (!confirmSceneFxRemoval(card))
        return;
    removeCard(SceneStack, m_sceneStack->layout()->indexOf(card));
}

void FxStacksPage::moveCard(Stack stack, int from, int to) {
    auto* layout = static_cast<QVBoxLayout*>(stackWidget(stack)->layout());
    if (from < 0 || to < 0 || from == to)
        return;
    QLayoutItem* source = layout->itemAt(from);
    QLayoutItem* target = layout->itemAt(to);
    // This stops the last card from moving down: the item after it is the stretch, which has no
    // widget. Moving the first card up is stopped earlier by the negative target.
    if (!source || !target || !source->widget() || !target->widget())
        return;
    QWidget* card = source->widget();
    layout->removeWidget(card);
    // After the card is taken out, inserting at the target index is right in both directions.
    // Moving A from 0 to 1 in A, B, C leaves B, C, and inserting at 1 gives B, A, C.
    layout->insertWidget(to, card);
    emitStack(stack);
}

void FxStacksPage::onFxMoveRequested(int stackIndex, int direction) {
    moveCard(FigureStack, stackIndex, stackIndex + direction);
}

void FxStacksPage::onLayerFxMoveRequested(int stackIndex, int direction) {
    moveCard(LayerStack, stackIndex, stackIndex + direction);
}

void FxStacksPage::onSceneFxMoveRequested(int stackIndex, int direction) {
    moveCard(SceneStack, stackIndex, stackIndex + direction);
}

void FxStacksPage::dropCard(Stack stack, QWidget* source, QWidget* target, bool before) {
    if (!source || !target || source == target)
        return;
    auto* layout = static_cast<QVBoxLayout*>(stackWidget(stack)->layout());
    const int from = layout->indexOf(source);
    const int onto = layout->indexOf(target);
    // Both cards must be in this column, so a card dragged over from another stack is ignored.
    if (from < 0 || onto < 0 || from >= cardCount(layout) || onto >= cardCount(layout))
        return;
    layout->removeWidget(source);
    // Removing the source shifts a later target down by one. In A, B, C, dropping A after C gives
    // 2 - 1 + 1 = 2, so B, C, A; dropping C before A gives 0 - 0 + 0 = 0, so C, A, B.
    layout->insertWidget(onto - (from < onto ? 1 : 0) + (before ? 0 : 1), source);
    emitStack(stack);
}

void FxStacksPage::onFxDropRequested(FxWidget* source, FxWidget* target, bool before) {
    dropCard(FigureStack, source, target, before);
}

void FxStacksPage::onLayerFxDropRequested(FxWidget* source, FxWidget* target, bool before) {
    dropCard(LayerStack, source, target, before);
}

void FxStacksPage::onSceneFxDropRequested(SceneFxWidget* source, SceneFxWidget* target,
                                          bool before) {
    dropCard(SceneStack, source, target, before);
}

// ---- Card edits ---------------------------------------------------------------------------

void FxStacksPage::figureCardChanged(Stack stack) {
    // sender() is valid only while a slot runs from a signal, so a direct call finds no card and
    // returns.
    auto* card = qobject_cast<FxWidget*>(sender());
    if (!card)
        return;
    const int position = stackWidget(stack)->layout()->indexOf(card);
    FxService& effects = hub().effects();
    if (stack == FigureStack && position >= 0)
        effects.setSelectedFigureFx(position);
    // An entry with property keys is sent alone with its position, so that the edit can be applied
    // to its keys. Without such keys the whole stack is sent.
    const bool keyed = stack == FigureStack ? effects.figureFxEntryUsesPropertyKeys(position)
                                            : effects.layerFxEntryUsesPropertyKeys(position);
    if (!keyed) {
        emitStack(stack);
    } else if (stack == FigureStack) {
        emit figureFxPropertyEdit(position, valueOf(card));
    } else {
        emit layerFxPropertyEdit(position, valueOf(card));
    }
}

void FxStacksPage::onFigureFxWidgetChanged() {
    figureCardChanged(FigureStack);
}

void FxStacksPage::onLayerFxWidgetChanged() {
    figureCardChanged(LayerStack);
}

void FxStacksPage::onSceneFxWidgetChanged() {
    auto* card = qobject_cast<SceneFxWidget*>(sender());
    if (!card)
        return;
    const int position = m_sceneStack->layout()->indexOf(card);
    const SceneFx fx = valueOf(card);
    // The order of these tests matters. Emitters are recognised by the id inside the entry and
    // need no position; Invert goes out as an entry that does not tween; only the remaining kinds
    // are checked for property keys, with the whole stack as the last resort.
    if (SceneFx::isEmitterKind(fx.kind)) {
        hub().timelineCells().setSelectedEmitter(fx.particleEmitterId);
        emit sceneFxParticleEdit(fx);
    } else if (fx.kind == SceneFx::Invert) {
        emit sceneFxNonTweenEntryEdit(position, fx);
    } else if (hub().effects().sceneFxEntryUsesPropertyKeys(position)) {
        emit sceneFxPropertyEdit(position, fx);
    } else {
        emitSceneFxStack();
    }
}

// ---- Scope pages -----------------------------------------------------------------------------

void FxStacksPage::syncSceneFxScopePages() {
    // With the scene pages off, -1 matches no segment and all three pages are hidden. The toggle
    // keeps its index, so the same page returns when they are switched on again.
    const int shown = m_scenePagesOff ? -1 : m_scopeToggle->currentIndex();
    m_scenePage->setVisible(shown == 0);
    m_layerPage->setVisible(shown == 1);
    m_windPage->setVisible(shown == 2);
    emit shownPageChanged();
}

void FxStacksPage::setScenePagesOff(bool off) {
    if (off == m_scenePagesOff)
        return;
    m_scenePagesOff = off;
    m_scopeToggle->setVisible(!off);
    syncSceneFxScopePages();
}

// ---- Refresh ---------------------------------------------------------------------------------

void FxStacksPage::reloadFigureCards(Stack stack, const std::vector<FigureFx>& fxStack) {
    // Cards are used without a null test, so this may be called only after reloadable has
    // confirmed a matching card for every entry.
    const QLayout* layout = stackWidget(stack)->layout();
    for (int j = 0; j < int(fxStack.size()); ++j) {
        FxWidget* card = cardAt<FxWidget>(layout, j);
        card->setFromFigureFx(fxStack[std::size_t(j)]);
        card->setStackIndex(j);
        card->setClipId(fxStack[std::size_t(j)].clipId);
        card->setKeyBarsVisible(true);
        card->refreshKeyBars();
    }
}

void FxStacksPage::rebuildFigureCards(Stack stack, const std::vector<FigureFx>& fxStack) {
    emptyColumn(stackWidget(stack));
    int position = 0;
    // The position advances only when a card was made, so the indexes on the cards have no gaps.
    for (const FigureFx& fx : fxStack)
        if (makeFigureCard(fx, stack, position))
            ++position;
}

void FxStacksPage::updateFigureFxStack(const std::vector<FigureFx>& stack, bool enabled) {
    // The flag is true while the figure page was the last to be refreshed. The first figure
    // refresh after a scene refresh therefore rebuilds the cards even if they would match; later
    // ones reuse them.
    if (m_sceneStackRebuild && reloadable<FxWidget>(m_figureStack, stack)) {
        reloadFigureCards(FigureStack, stack);
    } else {
        m_sceneStackRebuild = true;
        rebuildFigureCards(FigureStack, stack);
    }
    markCanvasEditedFigureFx(false);
    // Read before the pages are swapped, so shownPageChanged is sent only on a real change and not
    // on each refresh.
    const bool pageChanged = m_figurePage->isHidden();
    m_figurePage->show();
    m_scopePage->hide();
    m_figurePicker->setEnabled(enabled);
    if (pageChanged)
        emit shownPageChanged();
}

void FxStacksPage::updateLayerFxOpacity(double stackOpacity) {
    // Signals are blocked so that showing a stored value is not sent back as an edit. The earlier
    // blocking state is restored, which keeps a caller's own block intact. An opacity of 0.456 is
    // shown as 46.
    const bool wasBlocked = m_layerOpacity->blockSignals(true);
    m_layerOpacity->setValue(std::round(std::clamp(stackOpacity, 0.0, 1.0) * 100.0));
    m_layerOpacity->blockSignals(wasBlocked);
}

void FxStacksPage::updateLayerFxStack(const std::vector<FigureFx>& stack, int stackTweenType,
                                      double stackOpacity) {
    // While figure mode is on, the layer cards are left alone. updateSceneFxStack clears the flag,
    // so it has to run first when going back to the scope page.
    if (m_sceneStackRebuild)
        return;
    {
        const bool wasBlocked = m_stackBlend->blockSignals(true);
        m_stackBlend->setCurrentIndex(std::clamp(stackTweenType, 0, interpolationPresetCount - 1));
        m_stackBlend->blockSignals(wasBlocked);
    }
    updateLayerFxOpacity(stackOpacity);
    if (reloadable<FxWidget>(m_layerStack, stack))
        reloadFigureCards(LayerStack, stack);
    else
        rebuildFigureCards(LayerStack, stack);
}

void FxStacksPage::updateSceneFxStack(const std::vector<SceneFx>& stack) {
    const QLayout* layout = m_sceneStack->layout();
    // Cards of an unchanged stack take the new values in place, also after
    // the figure page was shown: a particle system's card is costly to make.
    if (reloadable<SceneFxWidget>(m_sceneStack, stack)) {
        m_sceneStackRebuild = false;
        for (int j = 0; j < int(stack.size()); ++j) {
            SceneFxWidget* card = cardAt<SceneFxWidget>(layout, j);
            card->setFromSceneFx(stack[std::size_t(j)]);
            card->setStackIndex(j);
            card->setClipId(stack[std::size_t(j)].clipId);
            card->refreshKeyBars();
            // An inactive entry keeps its card, only hidden, so that positions in the column still
            // match those in the stack.
            card->setVisible(stack[std::size_t(j)].active);
        }
    } else {
        m_sceneStackRebuild = false;
        emptyColumn(m_sceneStack);
        auto* column = static_cast<QVBoxLayout*>(m_sceneStack->layout());
        int position = 0;
        for (const SceneFx& fx : stack) {
            SceneFxWidget* card = createSceneFxWidget(fx, m_sceneStack);
            if (!card)
                continue;
            card->setStackIndex(position);
            card->setClipId(fx.clipId);
            column->insertWidget(position++, card);
            connectSceneFxWidget(card);
            card->refreshKeyBars();
            card->setVisible(fx.active);
        }
    }
    const bool pageChanged = m_scopePage->isHidden();
    m_figurePage->hide();
    m_scopePage->show();
    // Runs after the cards are in place, since new cards have not been marked yet. Passing false
    // keeps a mere refresh from scrolling the panel.
    markCanvasEditedSceneFx(false);
    if (pageChanged)
        emit shownPageChanged();
}

void FxStacksPage::refreshKeyBars() {
    const QLayout* scene = m_sceneStack->layout();
    for (int i = 0; i < cardCount(scene); ++i)
        if (SceneFxWidget* card = cardAt<SceneFxWidget>(scene, i))
            card->refreshKeyBars();
    for (QWidget* column : {m_layerStack, m_figureStack}) {
        const QLayout* layout = column->layout();
        for (int i = 0; i < cardCount(layout); ++i)
            if (FxWidget* card = cardAt<FxWidget>(layout, i))
                card->refreshKeyBars();
    }
}

// ---- Canvas edits ------------------------------------------------------------------------------

void FxStacksPage::markCanvasEditedFigureFx(bool scrollTo) {
    const FxService& effects = hub().effects();
    const int selected = effects.selectedFigureFxIndex();
    const std::vector<int>& figures = hub().selection().selectedFigureIds;
    // The service's selection counts only if it belongs to the first selected figure. Otherwise
    // the same index would mark a card in the stack of a different figure.
    const bool applies =
        selected >= 0 && !figures.empty() && figures.front() == effects.selectedFigureFxFigureId();
    const QLayout* layout = m_figureStack->layout();
    FxWidget* marked = nullptr;
    for (int i = 0; i < cardCount(layout); ++i) {
        FxWidget* card = cardAt<FxWidget>(layout, i);
        if (!card)
            continue;
        const bool mark = applies && i == selected && kindOf(card) == FigureFx::Energy;
        // Set on every card, so the mark is also taken off the one that had it before.
        card->setSelected(mark);
        if (mark)
            marked = card;
    }
    if (marked && scrollTo)
        ensureVisible(marked);
}

void FxStacksPage::markCanvasEditedSceneFx(bool scrollTo) {
    const int emitter = hub().selection().selectedEmitterId;
    const QLayout* layout = m_sceneStack->layout();
    SceneFxWidget* marked = nullptr;
    for (int i = 0; i < cardCount(layout); ++i) {
        SceneFxWidget* card = cardAt<SceneFxWidget>(layout, i);
        if (!card)
            continue;
        const SceneFx fx = card->toSceneFx();
        // Matched by emitter id and not by position, so the mark follows a particle system when
        // its card moves. A negative id means no emitter is selected and clears all marks.
        const bool mark =
            emitter >= 0 && SceneFx::isEmitterKind(fx.kind) && fx.particleEmitterId == emitter;
        card->setSelected(mark);
        if (mark)
            marked = card;
    }
    if (marked && scrollTo)
        ensureVisible(marked);
}

void FxStacksPage::applyCanvasEditedFigureFx(int stackIndex, const FigureFx& fx) {
    FxWidget* card = cardAt<FxWidget>(m_figureStack->layout(), stackIndex);
    // An edit that no longer fits the column, because the index is out of range or the card is of
    // another kind, is dropped. The values are only shown on the card; no stack signal is sent
    // from here, as the edit came from the canvas.
    if (!card || stackIndex >= cardCount(m_figureStack->layout()) || kindOf(card) != fx.kind)
        return;
    card->setFromFigureFx(fx);
    card->setStackIndex(stackIndex);
}
