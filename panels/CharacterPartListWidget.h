#pragma once

#include <QListWidget>

// The part rows of the character panel: an eye and a lock zone at the left of
// each row, and rows dragged to a new place with a drop line.
class CharacterPartListWidget : public QListWidget {
    Q_OBJECT

public:
    enum Roles {
        PartIndexRole = Qt::UserRole,
        ClipIdRole,
        ActivePartRole,
        LockedRole,
    };

    explicit CharacterPartListWidget(QWidget* parent = nullptr);

    // Where a drop at the viewport point would insert a row.
    int dropRowAt(QPoint point) const;
    bool isDragging() const { return m_dragging; }
    bool isEditing() const { return state() == QAbstractItemView::EditingState; }
    int dropRow() const { return m_dropRow; }

    static QString lockedTip();
    static QString activeTip();

signals:
    void dragReorderFinished();
    // The user flipped the lock of a row.
    void lockToggled(int partIndex, bool locked);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void endDrag();

    bool m_dragging = false;
    int m_dropRow = -1;
    int m_draggedRow = -1;
    int m_pressedRow = -1;
    QPoint m_pressPoint;
};
