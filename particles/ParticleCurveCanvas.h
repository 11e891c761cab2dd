#pragma once

#include "particles/ParticleText.h"

#include <QWidget>

class ParticleCurveEdit;

// The graph of a curve editor: life across, start (bottom) to end (top) value.
class ParticleCurveCanvas : public QWidget {
    Q_OBJECT

public:
    explicit ParticleCurveCanvas(ParticleCurveEdit* owner);

    // The points drawn: the curve's, or the diagonal's two ends.
    ParticleCurve displayedPoints() const;
    QPointF toWidget(const QPointF& point) const;
    QPointF toCurve(const QPointF& position) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF plot() const;
    int hitTest(const QPointF& position) const;

    ParticleCurveEdit* m_owner;
    int m_dragIndex = -1;
    int m_hoverIndex = -1;
};
