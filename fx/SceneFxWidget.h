#pragma once

#include <QWidget>

class FxDropLine;

// The card of one effect of a scene effect stack.
class SceneFxWidget : public QWidget {
    Q_OBJECT

public:
    explicit SceneFxWidget(QWidget* parent = nullptr);

    // Where a card dragged over this one would be dropped.
    bool dropBefore() const { return m_dropBefore; }
    void setDropBefore(bool before) { m_dropBefore = before; }
    // The card's drop line; null while it has none.
    FxDropLine* dropLine() const { return m_dropLine; }
    void setDropLine(FxDropLine* line) { m_dropLine = line; }

private:
    bool m_dropBefore = true;
    FxDropLine* m_dropLine = nullptr;
};
