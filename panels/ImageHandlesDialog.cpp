/*
 * Lets the mouse place two points on a picture and hands them back as fractions of it. The editor
 * keeps the handles as fractions only, and imageRect supplies the rectangle for painting, hit
 * testing and dragging, so the three agree at whatever size the widget has. A press picks a
 * handle, moves write its fraction and the release lets go. The dialog reads the editor's values
 * live, so after Cancel they still hold what was dragged, and the caller has to look at the
 * dialog's result.
 */
#include "panels/ImageHandlesDialog.h"

#include "tools/DialogAccessibility.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

ImageHandleEditorWidget::ImageHandleEditorWidget(const QPixmap& picture, const QPointF& start,
                                                 const QPointF& end, QWidget* parent)
    : QWidget(parent)
    , m_picture(picture)
    , m_start(start)
    , m_end(end) {
    setMinimumSize(320, 240);
    setMouseTracking(true);
}

QRectF ImageHandleEditorWidget::imageRect() const {
    const QRectF area = QRectF(rect()).adjusted(10, 10, -10, -10);
    // With no picture the bare area is returned, so the handles still have a rectangle to sit in.
    if (m_picture.isNull() || area.width() <= 0 || area.height() <= 0)
        return area;
    QSizeF size = m_picture.size();
    // Small pictures are enlarged as well. In a 320x240 widget the area is 300x220, so a 600x200
    // picture becomes 300x100 with its corner at (10, 70).
    size.scale(area.size(), Qt::KeepAspectRatio);
    QRectF placed(QPointF(), size);
    placed.moveCenter(area.center());
    return placed;
}

void ImageHandleEditorWidget::setHandles(const QPointF& start, const QPointF& end) {
    m_start = start;
    m_end = end;
    update();
}

void ImageHandleEditorWidget::setVertical() {
    setHandles(QPointF(0.5, 0.0), QPointF(0.5, 1.0));
}

void ImageHandleEditorWidget::setHorizontal() {
    setHandles(QPointF(0.0, 0.5), QPointF(1.0, 0.5));
}

// The inverse of the mapping in mouseMoveEvent. Nothing is clamped here, so a fraction outside
// 0..1 passed to setHandles lands outside the picture.
QPointF ImageHandleEditorWidget::handlePosition(const QPointF& fraction) const {
    const QRectF r = imageRect();
    return {r.left() + r.width() * fraction.x(), r.top() + r.height() * fraction.y()};
}

void ImageHandleEditorWidget::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    const double toStart =
        std::hypot(p.x() - handlePosition(m_start).x(), p.y() - handlePosition(m_start).y());
    const double toEnd =
        std::hypot(p.x() - handlePosition(m_end).x(), p.y() - handlePosition(m_end).y());
    // 16 px from the centre, over twice the drawn radius, so a near miss still grabs the handle.
    const double reach = 2.0 * handleRadius + 2.0;
    // On one spot the start handle wins.
    if (toStart <= reach && toStart <= toEnd)
        m_dragged = 1;
    else if (toEnd <= reach)
        m_dragged = 2;
    else
        m_dragged = 0;
}

void ImageHandleEditorWidget::mouseMoveEvent(QMouseEvent* event) {
    // Mouse tracking also delivers moves with no button down, and a press away from both handles
    // leaves 0 as well.
    if (m_dragged == 0)
        return;
    const QRectF r = imageRect();
    QPointF fraction(0.5, 0.5);
    // Guards the divisions and the clamp bounds; with an empty rectangle the handle goes to the
    // middle.
    if (r.width() > 0 && r.height() > 0) {
        // A drag past the edge sticks to it: with the picture from x 10 to 310, a cursor at 400
        // counts as 310 and gives 1.0.
        const double x = std::clamp(event->position().x(), r.left(), r.right());
        const double y = std::clamp(event->position().y(), r.top(), r.bottom());
        fraction = QPointF((x - r.left()) / r.width(), (y - r.top()) / r.height());
    }
    (m_dragged == 1 ? m_start : m_end) = fraction;
    update();
}

void ImageHandleEditorWidget::mouseReleaseEvent(QMouseEvent*) {
    m_dragged = 0;
}

void ImageHandleEditorWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(45, 45, 45));
    const QPen outline(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(outline);
    if (!m_picture.isNull()) {
        const QRectF r = imageRect();
        painter.drawPixmap(r, m_picture, QRectF(m_picture.rect()));
        painter.drawRect(r);
    }
    painter.setBrush(QColor(255, 127, 0));
    painter.drawEllipse(handlePosition(m_start), handleRadius, handleRadius);
    // Painted last, so it covers the start handle on a shared spot, although a press there takes
    // the start one.
    painter.setBrush(QColor(210, 0, 0));
    painter.drawEllipse(handlePosition(m_end), handleRadius, handleRadius);
}

ImageHandlesDialog::ImageHandlesDialog(const QPixmap& picture, const QPointF& start,
                                       const QPointF& end, QWidget* parent)
    : QDialog(parent)
    , m_editor(new ImageHandleEditorWidget(picture, start, end, this)) {
    const auto text = [](const char* source) {
        // The class has no Q_OBJECT and so no translation context of its own; the strings are
        // looked up under QDialog.
        return QCoreApplication::translate("QDialog", source);
    };
    setWindowTitle(text("Adjust Handles"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_editor, 1);
    auto* buttons = new QHBoxLayout;
    auto* vertical = new QPushButton(text("Vertical"), this);
    auto* horizontal = new QPushButton(text("Horizontal"), this);
    auto* save = new QPushButton(text("Save"), this);
    auto* cancel = new QPushButton(text("Cancel"), this);
    buttons->addWidget(vertical);
    buttons->addWidget(horizontal);
    buttons->addSpacing(18);
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(vertical, &QPushButton::clicked, m_editor, &ImageHandleEditorWidget::setVertical);
    connect(horizontal, &QPushButton::clicked, m_editor, &ImageHandleEditorWidget::setHorizontal);
    resize(openingSize(picture.isNull() ? QSize() : picture.size()));
    applyDialogAccessibility(this, QString(), QString());
}

// Fits the picture into 700x500, enlarging small ones, then adds room around it. A 1000x500
// picture gives 700x350 and opens at 720x420; a 100x1000 one shrinks to 50x500, is widened to
// 320x500 and opens at 340x570. An empty size is treated as 320x240.
QSize ImageHandlesDialog::openingSize(const QSize& pictureSize) {
    QSize size = pictureSize.isEmpty() ? QSize(320, 240) : pictureSize;
    size.scale(700, 500, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(320, 240));
    return size + QSize(20, 70);
}

QPointF ImageHandlesDialog::startPoint() const {
    return m_editor->startPoint();
}

QPointF ImageHandlesDialog::endPoint() const {
    return m_editor->endPoint();
}
