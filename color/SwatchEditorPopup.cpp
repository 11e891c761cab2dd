/*
 * Edits one palette swatch in a frameless popup: openForSwatch loads the name and paint into the
 * fields, and the user's changes stay here until commitEdit emits them in swatchEditCommitted. The
 * palette and swatch ids kept between those two calls say what is being edited, and both
 * commitEdit and cancelEdit clear them before closing. The window can be dragged by its header,
 * and both opening and dragging pass through the same clamp to the screen.
 */
#include "color/SwatchEditorPopup.h"

#include "color/ColorPaletteStore.h"
#include "color/ColorPickerPopup.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

SwatchEditorPopup::SwatchEditorPopup(QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint) {
    setFrameShape(QFrame::NoFrame);
    setObjectName(QStringLiteral("SwatchEditorPopup"));
    setAttribute(Qt::WA_StyledBackground);
    // Leaves the corners outside the rounded body see-through; paintEvent draws that body itself.
    setAttribute(Qt::WA_TranslucentBackground);
    setAutoFillBackground(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);

    m_headerBar = new QWidget(this);
    m_headerBar->setCursor(Qt::SizeAllCursor);
    auto* header = new QHBoxLayout(m_headerBar);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(6);
    m_titleLabel = new QLabel(m_headerBar);
    m_titleLabel->setObjectName(QStringLiteral("MainWindowPlainLabel"));
    QFont font = m_titleLabel->font();
    font.setWeight(QFont::Bold);
    font.setPointSize(font.pointSize() + 1);
    m_titleLabel->setFont(font);
    header->addWidget(m_titleLabel);
    header->addStretch();
    layout->addWidget(m_headerBar);

    m_nameEdit = new QLineEdit(this);
    m_nameEdit->setPlaceholderText(tr("Swatch name"));
    m_nameEdit->setAccessibleName(tr("Swatch name"));
    layout->addWidget(m_nameEdit);

    m_colorEditor = new ColorPickerPopup(this, {false, true, true});
    // Nothing outside changes while the user works here.
    m_colorEditor->liveUpdates = false;
    layout->addWidget(m_colorEditor);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addStretch();
    m_cancelButton = new QPushButton(tr("Cancel"), this);
    m_saveButton = new QPushButton(tr("Save"), this);
    m_saveButton->setDefault(true);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);
    connect(m_saveButton, &QPushButton::clicked, this, &SwatchEditorPopup::commitEdit);
    connect(m_cancelButton, &QPushButton::clicked, this, &SwatchEditorPopup::cancelEdit);
}

void SwatchEditorPopup::openForSwatch(const QString& paletteId, const ColorSwatch& swatch,
                                      const QPoint& anchor) {
    m_editedPaletteId = paletteId;
    m_editedSwatchId = swatch.id;
    m_nameAtOpen = swatch.name;
    // The lookup may give null, in which case the title falls back to a generic word; the pointer
    // is used only for the title and isn't kept.
    const ColorPalette* palette = ColorPaletteStore::instance().findPalette(paletteId);
    m_titleLabel->setText(tr("Edit swatch: %1").arg(palette ? palette->name : tr("Palette")));
    m_nameEdit->setText(swatch.name);
    m_colorEditor->setGradient(swatch.paint);
    // Must come before the move, because the clamp reads the widget's current size.
    adjustSize();
    move(clampToAvailableScreen(this, anchor + QPoint(8, 8)));
    show();
    raise();
    activateWindow();
}

QPoint SwatchEditorPopup::clampToAvailableScreen(const QWidget* widget, const QPoint& p) {
    QScreen* screen = QGuiApplication::screenAt(p);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return p;
    const QRect a = screen->availableGeometry();
    const QSize size = widget->size();
    // QRect::right() is left + width - 1, hence the + 1. On a screen spanning x 0 to 1919, a popup
    // 300 wide asked for x 1800 lands at 1620. The outer max wins when the popup is larger than
    // the screen, so its top left corner stays visible.
    return {std::max(a.left(), std::min(p.x(), a.right() + 1 - size.width())),
            std::max(a.top(), std::min(p.y(), a.bottom() + 1 - size.height()))};
}

// With the ids empty, commitEdit emits nothing until openForSwatch sets them again.
void SwatchEditorPopup::clearEdit() {
    m_editedPaletteId.clear();
    m_editedSwatchId.clear();
    m_nameAtOpen.clear();
}

void SwatchEditorPopup::commitEdit() {
    if (!m_editedPaletteId.isEmpty() && !m_editedSwatchId.isEmpty()) {
        const QString typed = m_nameEdit->text().trimmed();
        // A name left blank or only spaces keeps the one the swatch had at opening. The emit has
        // to precede clearEdit, which empties the ids and that name.
        emit swatchEditCommitted(m_editedPaletteId, m_editedSwatchId, m_colorEditor->currentPaint(),
                                 typed.isEmpty() ? m_nameAtOpen : typed);
    }
    clearEdit();
    close();
}

void SwatchEditorPopup::cancelEdit() {
    clearEdit();
    close();
}

void SwatchEditorPopup::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_headerBar &&
        m_headerBar->geometry().contains(event->position().toPoint())) {
        m_dragging = true;
        // Keeps the grabbed point under the cursor: pressing at (130, 110) with the popup at (100,
        // 100) stores (30, 10), so moving to (200, 150) puts the popup at (170, 140).
        m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void SwatchEditorPopup::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(clampToAvailableScreen(this, event->globalPosition().toPoint() - m_dragOffset));
        event->accept();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void SwatchEditorPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QFrame::mouseReleaseEvent(event);
}

void SwatchEditorPopup::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(QColor(17, 17, 17), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(QColor(48, 48, 48));
    // The half pixel inset centres the 1 pixel outline inside the widget, so its outer edge isn't
    // cut off.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
