#pragma once

#include <QWidget>

class FxDropLine;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

// What the figure, layer and scene effect cards share: the framed card with
// its header (grip, chevron, icon, title, badge, eye, remove), the
// collapsible body with its field grid, the selected look and the drop state
// of a card drag. A card only shows one effect value: every change of a
// control emits changed() and the panel reads the whole value back.
class FxCard : public QWidget {
    Q_OBJECT

public:
    FxCard(const QString& title, QWidget* parent = nullptr);
    ~FxCard() override;

    // Where a card dragged over this one would be dropped.
    bool dropBefore() const { return m_dropBefore; }
    void setDropBefore(bool before) { m_dropBefore = before; }
    FxDropLine* dropLine() const { return m_dropLine; }

    QGridLayout* grid() const { return m_grid; }
    QLabel* iconLabel() const { return m_iconLabel; }
    QToolButton* visibilityButton() const { return m_visibilityButton; }
    QPushButton* collapseButton() const { return m_collapseButton; }
    QLabel* editingBadge() const { return m_editingBadge; }
    QWidget* body() const { return m_body; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // The eye's state; true when the effect draws.
    bool isEffectEnabled() const;
    void setEffectEnabled(bool enabled);

signals:
    void changed();
    void selectRequested();
    void removeRequested();
    void moveUpRequested();
    void moveDownRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The grip goes in front of everything else in the header.
    void insertGrip(QWidget* grip);
    // Scene cards select on a chevron click, figure and layer cards do not.
    void setSelectsOnCollapse(bool selects) { m_selectsOnCollapse = selects; }

private:
    void toggleCollapsed();

    QGridLayout* m_grid = nullptr;
    QFrame* m_cardFrame = nullptr;
    QLabel* m_editingBadge = nullptr;
    bool m_selected = false;
    QWidget* m_body = nullptr;
    FxDropLine* m_dropLine = nullptr;
    QPushButton* m_collapseButton = nullptr;
    QLabel* m_iconLabel = nullptr;
    bool m_dropBefore = true;
    QToolButton* m_visibilityButton = nullptr;
    QHBoxLayout* m_header = nullptr;
    bool m_selectsOnCollapse = false;
};
