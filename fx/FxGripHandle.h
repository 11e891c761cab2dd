#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

// The dotted grip of an effect card. Dragging it past the start distance
// asks its callbacks for the card under the pointer, shows that card's drop
// line and reports the drop at release; Escape cancels. It knows no cards.
class FxGripHandle : public QWidget {
    Q_OBJECT

public:
    explicit FxGripHandle(QWidget* parent = nullptr);
    ~FxGripHandle() override;

    std::function<QWidget*(const QPoint& global)> targetAt;
    std::function<void(QWidget* target, bool before)> showDropIndicator;
    std::function<void()> clearDropIndicators;
    std::function<void(QWidget* target, bool before)> dropRequested;

    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void endDrag(bool cancelled, const QPoint& global);
    static bool sideBefore(QWidget* target, const QPoint& global);

    bool m_pressed = false;
    bool m_dragging = false;
    bool m_hovered = false;
    bool m_dropBefore = true;
    QPoint m_pressPos;
    QPointer<QWidget> m_target;
};
