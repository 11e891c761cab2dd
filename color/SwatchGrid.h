#pragma once

#include "model/ColorPalette.h"

#include <QPoint>
#include <QWidget>

// A palette's swatches in rows of eight round discs, painted by this one
// widget: a palette at the swatch cap costs no more widgets than an empty
// one. A left click chooses a swatch, a double-click activates it, a right
// click (or the menu key) asks for its menu, a drag past the start distance
// asks for a drag; a tooltip names the swatch under the pointer. With the
// keyboard focus, the arrows move a cursor and Space or Return chooses.
class SwatchGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int columns = 8;

    explicit SwatchGrid(QWidget* parent = nullptr);

    // The swatch side for a grid width; the side margin that centres eight
    // columns in a width.
    static int swatchSizeForWidth(int width);
    static int sideMarginFor(int width, int swatchSize);

    void setSwatches(const QList<ColorSwatch>& swatches);
    const QList<ColorSwatch>& swatches() const { return m_swatches; }
    int count() const { return int(m_swatches.size()); }
    void setSwatchSize(int size);
    int swatchSize() const { return m_size; }
    void setDragsEnabled(bool enabled) { m_dragsEnabled = enabled; }
    // The swatch wearing the white ring; -1 for none.
    void setMarkedIndex(int index);
    int markedIndex() const { return m_marked; }
    // The swatch ringed as a drop's target; -1 for none.
    void setDropTargetIndex(int index);
    int dropTargetIndex() const { return m_dropTarget; }

    int indexAt(const QPoint& pos) const;
    QRect swatchRect(int index) const;
    QPixmap swatchPixmap(int index) const;
    static QString toolTipFor(const ColorSwatch& swatch);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void swatchClicked(int index);
    void swatchActivated(int index);
    // `pos` in this widget's coordinates.
    void swatchMenuRequested(int index, const QPoint& pos);
    void swatchDragRequested(int index);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int sideMargin() const;
    void moveCursorTo(int index);
    void updateSwatch(int index);

    QList<ColorSwatch> m_swatches;
    int m_size = 14;
    int m_marked = -1;
    int m_dropTarget = -1;
    int m_cursor = 0;
    int m_pressIndex = -1;
    QPoint m_pressPos;
    bool m_dragsEnabled = false;
};
