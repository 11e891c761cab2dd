#pragma once

#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QWidget>

#include <functional>
#include <vector>

class FxPickerButton;
class FxWidget;
class QComboBox;
class SceneFxWidget;
class SegmentedToggle;
class SliderEdit;

// The effects page: the selected figure's effect cards, or, with no figure
// selected, the scene's and the current layer's cards and the wind under a
// Scene/Layer/Wind toggle. Each stack is a column of cards over a trailing
// stretch, card i being entry i from the top. The page edits nothing itself:
// every add, remove, move, drop or edit leaves as a signal carrying the whole
// stack top to bottom (or the one edited entry), and the refresh writes the
// values back, reloading the cards in place while the kinds line up.
class FxStacksPage : public QWidget {
    Q_OBJECT

public:
    explicit FxStacksPage(QWidget* parent = nullptr);

    // Places the wind group on the toggle's "Wind" page; `firstControl` takes
    // the focus when that page shows.
    void setWindGroup(QWidget* group, QWidget* firstControl);

    // ---- Refresh, never emitting ---------------------------------------------------------------
    void updateFigureFxStack(const std::vector<FigureFx>& stack, bool enabled);
    void updateLayerFxStack(const std::vector<FigureFx>& stack, int stackTweenType,
                            double stackOpacity);
    void updateSceneFxStack(const std::vector<SceneFx>& stack);
    void updateLayerFxOpacity(double stackOpacity);
    void markCanvasEditedFigureFx(bool scrollTo);
    void markCanvasEditedSceneFx(bool scrollTo);
    void applyCanvasEditedFigureFx(int stackIndex, const FigureFx& fx);
    // Every card's key bars from the animated properties at the playhead.
    void refreshKeyBars();
    // In a clip edit the scene-level pages do not apply.
    void setScenePagesOff(bool off);

    // Asks a Yes/No question, true for Yes; a null runner restores the
    // warning box.
    using QuestionRunner =
        std::function<bool(QWidget* parent, const QString& title, const QString& text)>;
    void setQuestionRunner(QuestionRunner runner) { m_questionRunner = std::move(runner); }

    // The control the panel's focus proxy points at on this page.
    QWidget* firstControl() const;

    FxPickerButton* figurePicker() const { return m_figurePicker; }
    FxPickerButton* layerPicker() const { return m_layerPicker; }
    FxPickerButton* scenePicker() const { return m_scenePicker; }
    QWidget* figureStack() const { return m_figureStack; }
    QWidget* layerStack() const { return m_layerStack; }
    QWidget* sceneStack() const { return m_sceneStack; }
    QWidget* figurePage() const { return m_figurePage; }
    QWidget* scopePage() const { return m_scopePage; }
    QWidget* scenePage() const { return m_scenePage; }
    QWidget* layerPage() const { return m_layerPage; }
    QWidget* windPage() const { return m_windPage; }
    SegmentedToggle* scopeToggle() const { return m_scopeToggle; }
    SliderEdit* layerOpacitySlider() const { return m_layerOpacity; }
    QComboBox* stackBlendCombo() const { return m_stackBlend; }

public slots:
    void emitFigureFxStack();
    void emitLayerFxStack();
    void emitSceneFxStack();
    void onAddFigureFxClicked(int typeId);
    void onAddLayerFxClicked(int typeId);
    void onAddSceneFxClicked(int typeId);
    void onFxRemoveRequested(int stackIndex);
    void onLayerFxRemoveRequested(int stackIndex);
    void onSceneFxRemoveRequested(int stackIndex);
    void onFxMoveRequested(int stackIndex, int direction);
    void onLayerFxMoveRequested(int stackIndex, int direction);
    void onSceneFxMoveRequested(int stackIndex, int direction);
    void onFxDropRequested(FxWidget* source, FxWidget* target, bool before);
    void onLayerFxDropRequested(FxWidget* source, FxWidget* target, bool before);
    void onSceneFxDropRequested(SceneFxWidget* source, SceneFxWidget* target, bool before);
    void onFigureFxWidgetChanged();
    void onLayerFxWidgetChanged();
    void onSceneFxWidgetChanged();
    void connectSceneFxWidget(SceneFxWidget* widget);
    // The particle-system question; true when none is needed or the user agrees.
    bool confirmSceneFxRemoval(SceneFxWidget* widget);
    void syncSceneFxScopePages();

signals:
    void figureFxStackChanged(std::vector<FigureFx> stack);
    void figureFxPropertyEdit(int stackIndex, FigureFx fx);
    void layerFxStackChanged(std::vector<FigureFx> stack, int stackTweenType, double stackOpacity);
    void layerFxPropertyEdit(int stackIndex, FigureFx fx);
    void layerFxOpacityChanged(double stackOpacity, bool dragging);
    void sceneFxStackChanged(std::vector<SceneFx> stack);
    void sceneFxPropertyEdit(int stackIndex, SceneFx fx);
    void sceneFxNonTweenEntryEdit(int stackIndex, SceneFx fx);
    void sceneFxParticleEdit(SceneFx fx);
    void sceneFxEntryAdded(SceneFx fx);
    void sceneFxEntryRemoved(int stackIndex);
    // The focus target changed with the shown page.
    void shownPageChanged();

private:
    enum Stack { FigureStack, LayerStack, SceneStack };
    QWidget* stackWidget(Stack stack) const;
    void emitStack(Stack stack);
    void connectFigureCard(FxWidget* card, Stack stack);
    FxWidget* makeFigureCard(const FigureFx& fx, Stack stack, int stackIndex);
    void rebuildFigureCards(Stack stack, const std::vector<FigureFx>& fxStack);
    void reloadFigureCards(Stack stack, const std::vector<FigureFx>& fxStack);
    void addFigureCard(Stack stack, int typeId);
    void removeCard(Stack stack, int position);
    void moveCard(Stack stack, int from, int to);
    void dropCard(Stack stack, QWidget* source, QWidget* target, bool before);
    void figureCardChanged(Stack stack);
    void removeSceneCard(SceneFxWidget* card);
    // 1 + the highest emitter id on the scene cards and in the scene keys.
    int nextEmitterId() const;

    QWidget* m_figurePage = nullptr;
    QWidget* m_scopePage = nullptr;
    SegmentedToggle* m_scopeToggle = nullptr;
    QWidget* m_scenePage = nullptr;
    QWidget* m_layerPage = nullptr;
    QWidget* m_windPage = nullptr;
    QWidget* m_windFocus = nullptr;
    FxPickerButton* m_figurePicker = nullptr;
    FxPickerButton* m_layerPicker = nullptr;
    FxPickerButton* m_scenePicker = nullptr;
    QWidget* m_figureStack = nullptr;
    QWidget* m_layerStack = nullptr;
    QWidget* m_sceneStack = nullptr;
    SliderEdit* m_layerOpacity = nullptr;
    QComboBox* m_stackBlend = nullptr;
    QuestionRunner m_questionRunner;
    bool m_scenePagesOff = false;
    // True while the figure stack was refreshed more recently than the scene
    // stack: the layer stack waits for the scene's refresh.
    bool m_sceneStackRebuild = true;
};
