#pragma once

#include <QDialog>
#include <QPixmap>

class QPushButton;

// The picture a segment shows with its two handles, which the mouse drags.
// Handles are fractions of the picture (0..1 inside it).
class ImageHandleEditorWidget : public QWidget {
public:
    ImageHandleEditorWidget(const QPixmap& picture, const QPointF& start, const QPointF& end,
                            QWidget* parent = nullptr);

    // Where the picture is drawn: the widget less a 10 px margin, the picture
    // fitted in it and centred.
    QRectF imageRect() const;
    QPointF startPoint() const { return m_start; }
    QPointF endPoint() const { return m_end; }
    void setHandles(const QPointF& start, const QPointF& end);
    // The start handle runs down the middle of the picture to the end handle.
    void setVertical();
    void setHorizontal();

    static constexpr double handleRadius = 7.0;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPointF handlePosition(const QPointF& fraction) const;

    QPixmap m_picture;
    QPointF m_start;
    QPointF m_end;
    // 0 none, 1 start, 2 end.
    int m_dragged = 0;
};

// "Adjust Handles": the editor and the presets; Save accepts with the handles.
class ImageHandlesDialog : public QDialog {
public:
    ImageHandlesDialog(const QPixmap& picture, const QPointF& start, const QPointF& end,
                       QWidget* parent = nullptr);

    QPointF startPoint() const;
    QPointF endPoint() const;
    ImageHandleEditorWidget* editor() const { return m_editor; }
    // The size the dialog opens with for a picture of that size.
    static QSize openingSize(const QSize& pictureSize);

private:
    ImageHandleEditorWidget* m_editor = nullptr;
};
