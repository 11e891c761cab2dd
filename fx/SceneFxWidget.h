#pragma once

#include "fx/FxCard.h"
#include "model/SceneFx.h"

class FxPropertyKeyBar;
class QComboBox;

// The card of one effect of the scene's effect stack. Row 0 of its grid is
// the "Tween" row: the interpolation between the entry's stack keys, hidden
// while the entry is animated through property keys.
class SceneFxWidget : public FxCard {
    Q_OBJECT

public:
    SceneFxWidget(const QString& title, QWidget* parent = nullptr);

    virtual SceneFx toSceneFx() const = 0;
    virtual void setFromSceneFx(const SceneFx& fx) = 0;

    int stackIndex() const { return m_stackIndex; }
    void setStackIndex(int index) { m_stackIndex = index; }
    // The clip backing the shown entry, -1 for none (see FxWidget).
    int clipId() const { return m_clipId; }
    void setClipId(int id) { m_clipId = id; }

    void refreshKeyBars();
    void setTweenControlsVisible(bool visible);
    void setTweenType(int type);
    QComboBox* tweenCombo() const { return m_tweenCombo; }
    QWidget* tweenRow() const { return m_tweenRow; }
    void insertGripHandle(QWidget* grip) { insertGrip(grip); }

signals:
    void dropMoveRequested(SceneFxWidget* source, SceneFxWidget* target, bool before);

protected:
    // The kind, switch and tween every card's value starts from.
    SceneFx baseSceneFx(int kind) const;
    // The switch and tween of a loaded value.
    void loadBase(const SceneFx& fx);

private:
    QComboBox* m_tweenCombo = nullptr;
    QWidget* m_tweenRow = nullptr;
    int m_stackIndex = -1;
    int m_clipId = -1;
};

// A key bar of a scene card for a catalogue property id; shown at once.
FxPropertyKeyBar* addSceneKeyBar(SceneFxWidget* card, const QString& propertyId);
