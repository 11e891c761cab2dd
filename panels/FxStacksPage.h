#pragma once

#include "model/FigureFx.h"
#include "model/SceneFx.h"
#include "panels/ColorDragRecorder.h"

#include <QWidget>

#include <vector>

class FxPickerButton;
class FxWidget;
class SceneFxWidget;
class QVBoxLayout;

// The effect stacks of the effects page: the selected figure's, the current
// layer's and the scene's, each a picker above a column of effect cards.
// Cards are reloaded in place while a stack keeps its kinds in order and
// rebuilt otherwise; their edits go to the effect commands, a slider drag as
// one undo step.
class FxStacksPage : public QWidget {
    Q_OBJECT

public:
    explicit FxStacksPage(QWidget* parent = nullptr);

    void refresh();
    // Loads the figure card at that index when it shows the entry's kind.
    void reloadFigureCard(int stackIndex, const FigureFx& fx);

    FxPickerButton* figurePicker() const { return m_figurePicker; }
    FxPickerButton* layerPicker() const { return m_layerPicker; }
    FxPickerButton* scenePicker() const { return m_scenePicker; }
    QWidget* figureStack() const { return m_figureStack; }
    QWidget* layerStack() const { return m_layerStack; }
    QWidget* sceneStack() const { return m_sceneStack; }

    // The pickers' choices; the panel connects them.
    void addFigureFx(int kind);
    void addLayerFx(int kind);
    void addSceneFx(int kind);

private:
    void refreshFigureCards(QWidget* stack, int scope, const std::vector<FigureFx>& fxStack,
                            std::vector<int>& kinds);
    void refreshSceneCards(const std::vector<SceneFx>& fxStack);
    void connectFigureCard(FxWidget* card);
    void connectSceneCard(SceneFxWidget* card);
    // The stack a figure or layer card belongs to, as it is at the playhead.
    std::vector<FigureFx> figureStackOf(int scope) const;
    void setFigureStack(int scope, std::vector<FigureFx> stack);
    void figureCardChanged(FxWidget* card);
    void sceneCardChanged(SceneFxWidget* card);
    void moveCard(std::vector<int> order, int scope);

    FxPickerButton* m_figurePicker = nullptr;
    FxPickerButton* m_layerPicker = nullptr;
    FxPickerButton* m_scenePicker = nullptr;
    QWidget* m_figureStack = nullptr;
    QWidget* m_layerStack = nullptr;
    QWidget* m_sceneStack = nullptr;
    // The kinds the cards of each stack were built for, in stack order.
    std::vector<int> m_figureKinds;
    std::vector<int> m_layerKinds;
    std::vector<int> m_sceneKinds;
    ColorDragRecorder m_dragRecorder;
};
