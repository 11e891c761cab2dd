/*
 * Builds the list of effect rows once, in the constructor, and counts headers and rows as it goes
 * to work out the height the list wants. showBelow then turns that height and the anchor into a
 * size and a place on screen. A choice travels from a row's chosen signal straight to
 * effectChosen; the popup does not close itself on it, so the receiver does.
 */
#include "fx/FxPickerPopup.h"

#include "fx/FxPickerRow.h"
#include "fx/FxTypeRegistry.h"
#include "model/FigureFx.h"
#include "widgets/FontSizing.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int headerHeight = 22;
// Has to change together with the fixed height set in FxPickerRow.
constexpr int rowHeight = 36;

} // namespace

FxPickerPopup::FxPickerPopup(int pickerKind, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "FxPickerPopup { background: #2c2c2c; border: 1px solid #1a1a1a; border-radius: 6px; }"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; border: none; }"
                                         "QScrollArea > QWidget { background: transparent; }"));
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto* list = new QWidget(scroll);
    list->setAutoFillBackground(false);
    list->setStyleSheet(QStringLiteral("background: transparent;"));
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(2);

    int headers = 0;
    int rows = 0;
    const auto addRow = [&](int typeId) {
        auto* row = new FxPickerRow(pickerKind, typeId, list);
        connect(row, &FxPickerRow::chosen, this, &FxPickerPopup::effectChosen);
        layout->addWidget(row);
        ++rows;
    };
    if (pickerKind == Scene) {
        for (int typeId : FxTypeRegistry::sceneFxTypeOrder())
            addRow(typeId);
    } else {
        for (const FxTypeCategory& category : FxTypeRegistry::figureFxCategories()) {
            auto* header = new QLabel(category.name, list);
            QFont font = resizedFont(header->font(), -1, 8);
            font.setWeight(QFont::Bold);
            header->setFont(font);
            header->setStyleSheet(QStringLiteral("color: #9a9a9a; padding: 6px 8px 2px 8px;"));
            layout->addWidget(header);
            ++headers;
            for (int typeId : category.kinds) {
                // Energy and Wave follow a figure's segments, which a layer has not.
                if (pickerKind == Layer && (typeId == FigureFx::Energy || typeId == FigureFx::Wave))
                    continue;
                addRow(typeId);
            }
        }
    }
    // Three headers and ten rows give 66 + 360 + 14 = 440.
    m_contentHeight = headerHeight * headers + rowHeight * rows + 14;
    // Takes up spare height, so a short list stays packed at the top.
    layout->addStretch(1);
    scroll->setWidget(list);
}

void FxPickerPopup::showBelow(QWidget* anchor) {
    if (!anchor)
        return;
    const int width = std::max(anchor->width(), 220);
    const QPoint anchorTop = anchor->mapToGlobal(QPoint(0, 0));
    QScreen* screen = QGuiApplication::screenAt(anchorTop);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // At most 70 percent of the usable screen height: 700 of 1000.
    const int cap = screen ? int(0.7 * screen->availableGeometry().height()) : 420;
    // The cap is applied last, so it also beats the minimum of 80.
    const int height = std::min(std::max(m_contentHeight, 80), cap);
    resize(width, height);

    QPoint position = anchor->mapToGlobal(QPoint(0, anchor->height() + 2));
    // Flips above the anchor, leaving the same gap of 2 pixels.
    if (screen && position.y() + height > screen->availableGeometry().bottom())
        position = anchor->mapToGlobal(QPoint(0, -2 - height));
    // The chosen place may lie on another screen than the anchor, so the limits are taken again
    // from there.
    QScreen* target = QGuiApplication::screenAt(position);
    if (!target)
        target = QGuiApplication::primaryScreen();
    if (target) {
        const QRect area = target->availableGeometry();
        if (position.x() + width > area.right())
            position.setX(area.right() + 1 - width);
        // bottom() is the last pixel inside the area, hence the + 1: with bottom 999 and height
        // 300, y becomes 700 and the popup covers 700 to 999.
        if (position.y() + height > area.bottom())
            position.setY(area.bottom() + 1 - height);
        // Left and top are limited last, so a popup larger than the area keeps its top left corner
        // visible.
        position.setX(std::max(area.left(), position.x()));
        position.setY(std::max(area.top(), position.y()));
    }
    move(position);
    show();
    raise();
    activateWindow();
}
