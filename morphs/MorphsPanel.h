#pragma once

#include "panels/DockablePanel.h"

class QLabel;

// The morphs of the selected clip's drawing.
class MorphsPanel : public DockablePanel {
    Q_OBJECT

public:
    explicit MorphsPanel(QWidget* parent = nullptr);

    // Rebuilds the panel for the current selection.
    void refresh();

private:
    QLabel* m_status = nullptr;
};
