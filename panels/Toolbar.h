#pragma once

#include <QList>
#include <QToolBar>

class QToolButton;

// The tools strip at the window's left: one button per canvas tool, then
// undo, redo and the hide-panels switch. Every button carries a registered
// command as its default action, so its icon, tooltip, check state and
// shortcut are the command's. The camera and clip-handles buttons can leave
// the strip without leaving the tab chain.
class Toolbar : public QToolBar {
    Q_OBJECT

public:
    explicit Toolbar(QWidget* parent = nullptr);

    void chainTabOrder();
    void setCameraToolVisible(bool visible);
    void setHandlesToolVisible(bool visible);

    QToolButton* shapeButton() const { return m_shapeButton; }
    QList<QWidget*> tabChain() const { return m_tabChain; }

private:
    QToolButton* addToolButton(const char* id);
    void addSpacer(int height, QSizePolicy::Policy vertical);

    QToolButton* m_handlesButton = nullptr;
    QAction* m_handlesBarAction = nullptr;
    QToolButton* m_cameraButton = nullptr;
    QAction* m_cameraBarAction = nullptr;
    QToolButton* m_shapeButton = nullptr;
    QList<QWidget*> m_tabChain;
};
