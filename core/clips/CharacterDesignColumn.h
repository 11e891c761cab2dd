#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

// The column of the Character workspace beside the canvas; it can host the
// morphs panel in its morphs slot.
class CharacterDesignColumn : public QWidget {
    Q_OBJECT

public:
    explicit CharacterDesignColumn(QWidget* parent = nullptr);

    // Moves the widget into the morphs slot, replacing any other one.
    void embedMorphsPanel(QWidget* panel);
    // Takes the hosted widget out of the slot's layout (it stays a child of
    // the slot until re-parented) and hides the slot.
    void releaseMorphsPanel();
    QWidget* hostedWidget() const { return m_hosted; }
    QWidget* morphsSlot() const { return m_slot; }

private:
    QWidget* m_slot = nullptr;
    QVBoxLayout* m_slotLayout = nullptr;
    QPointer<QWidget> m_hosted;
};
