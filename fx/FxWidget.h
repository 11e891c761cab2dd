#pragma once

#include "fx/FxCard.h"
#include "model/FigureFx.h"

class FxPropertyKeyBar;

// The card of one effect of a figure's or a layer's effect stack. The panel
// sets its stack index and scope (0 figure, 1 layer); its key bars and
// colour target address the effect through them.
class FxWidget : public FxCard {
    Q_OBJECT

public:
    FxWidget(const QString& title, QWidget* parent = nullptr);

    virtual FigureFx toFigureFx() const = 0;
    virtual void setFromFigureFx(const FigureFx& fx) = 0;

    int stackIndex() const { return m_stackIndex; }
    void setStackIndex(int index) { m_stackIndex = index; }
    int scope() const { return m_scope; }
    void setScope(int scope) { m_scope = scope; }
    // The clip backing the shown entry, -1 for none: the controls never
    // change it, so the panel keeps it beside them.
    int clipId() const { return m_clipId; }
    void setClipId(int id) { m_clipId = id; }

    bool keyBarsVisible() const { return m_keyBarsVisible; }
    // Cards with rows shown by mode hide the key bars of hidden rows again.
    virtual void setKeyBarsVisible(bool visible);
    void refreshKeyBars();
    void insertGripHandle(QWidget* grip) { insertGrip(grip); }

signals:
    void dropMoveRequested(FxWidget* source, FxWidget* target, bool before);

protected:
    // The kind and switch every card's value starts from.
    FigureFx baseFigureFx(int kind) const;
    // Tells the Director which effect colour the card's popup edits.
    void announceColorTarget(int slot) const;

private:
    int m_stackIndex = -1;
    int m_scope = 0;
    int m_clipId = -1;
    bool m_keyBarsVisible = false;
};

// A key bar of a figure or layer card for a catalogue property id; hidden
// until the panel shows the card's key bars.
FxPropertyKeyBar* addLayerKeyBar(FxWidget* card, const QString& propertyId);
