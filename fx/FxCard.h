#pragma once

#include <QWidget>

class FxDropLine;

// What every effect card shares while cards are dragged over it: which side a
// drop would land on and the line that shows it.
class FxCard : public QWidget {
    Q_OBJECT

public:
    explicit FxCard(QWidget* parent = nullptr);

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
