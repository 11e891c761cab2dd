/*
 * Builds the shared parts of effect cards: labelled rows laid into a card's grid, and buttons
 * whose icon shows a paint. A row is a widget with a header line and, when it has a label, the
 * control stretched across the line below. A button is first sized and given an icon by
 * initSwatchButton; later changes go through updatePaintButtonIcon, which resolves the swatch link
 * before drawing.
 */
#include "fx/FxFieldRow.h"

#include "color/SwatchIcon.h"
#include "core/ProjectPalette.h"
#include "model/GradientData.h"
#include "model/SwatchLink.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Used both for the drawn pixmap and for the button's icon size, so the icon is not scaled down.
// In the 52 by 30 button it leaves 2 pixels on each side.
const QSize swatchIconSize(48, 26);

// Lifts the width limits of the edit and of the slider inside it; with only the outer one lifted,
// a maximum on the slider would still stop it from growing.
void fitSliderEditToRow(SliderEdit* edit) {
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    edit->setMaximumWidth(QWIDGETSIZE_MAX);
    if (auto* slider = edit->findChild<QSlider*>()) {
        slider->setMaximumWidth(QWIDGETSIZE_MAX);
        slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

} // namespace

QWidget* addFxFieldRow(QGridLayout* grid, int row, const QString& label, QWidget* control,
                       QWidget* trailing) {
    auto* rowWidget = new QWidget(grid->parentWidget());
    rowWidget->setObjectName(QStringLiteral("fxFieldRow"));
    auto* rowLayout = new QVBoxLayout(rowWidget);
    rowLayout->setContentsMargins(0, 4, 0, 2);
    rowLayout->setSpacing(3);
    auto* header = new QWidget(rowWidget);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(8);

    QString text = label;
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    // Records that the control already sits in the header, so it is not added a second time below.
    bool placed = false;
    if (text.isEmpty()) {
        if (control) {
            headerLayout->addWidget(control, 1);
            placed = true;
        } else {
            headerLayout->addStretch(1);
        }
    } else {
        auto* name = new QLabel(text, header);
        QFont font = name->font();
        font.setPixelSize(11);
        font.setWeight(QFont::DemiBold);
        name->setFont(font);
        // The palette's text colour: readable on the light theme as on the dark.
        name->setStyleSheet(QStringLiteral("letter-spacing: 0.2px;"));
        name->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (control && !control->toolTip().isEmpty())
            name->setToolTip(control->toolTip());
        headerLayout->addWidget(name, 1);
    }
    if (trailing)
        headerLayout->addWidget(trailing, 0, Qt::AlignRight | Qt::AlignVCenter);
    rowLayout->addWidget(header);
    if (control && !placed) {
        if (auto* edit = qobject_cast<SliderEdit*>(control))
            fitSliderEditToRow(edit);
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        rowLayout->addWidget(control);
    }
    grid->addWidget(rowWidget, row, 0, 1, 2);
    return rowWidget;
}

int decimalsForStep(double step) {
    // Tries one more decimal until the scaled step is whole. For 0.005 the products are 0.05, 0.5
    // and 5, so the result is 3; a step that never comes out whole, such as 1/3, stops at 6.
    int decimals = 1;
    // Tolerates steps like 0.1 that have no exact binary form.
    while (decimals < 6 && std::abs(step * std::pow(10.0, decimals) -
                                    std::round(step * std::pow(10.0, decimals))) > 1e-9)
        ++decimals;
    return decimals;
}

QIcon makePaintSwatchIcon(const GradientData& paint) {
    QPixmap pixmap(swatchIconSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPixmap tile(8, 8);
    tile.fill(Qt::white);
    {
        // Scoped so that painting on the tile has ended before the tile becomes a brush.
        QPainter tilePainter(&tile);
        tilePainter.fillRect(0, 0, 4, 4, QColor(220, 220, 220));
        tilePainter.fillRect(4, 4, 4, 4, QColor(220, 220, 220));
    }
    // Inset by 1 pixel in the 48 by 26 pixmap so the outline is not cut off at the edges.
    const QRectF rect(1, 1, 46, 24);
    QPainterPath path;
    path.addRoundedRect(rect, 5, 5);
    painter.fillPath(path, QBrush(tile));
    painter.fillPath(path, paint.toBrush(rect));
    painter.setPen(
        QPen(QColor(140, 140, 140, 220), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawPath(path);
    painter.end();
    return QIcon(pixmap);
}

void initSwatchButton(QPushButton* button, const GradientData& paint) {
    button->setFixedSize(52, 30);
    button->setProperty("swatchButton", true);
    button->setIcon(makePaintSwatchIcon(paint));
    button->setIconSize(swatchIconSize);
}

void updatePaintButtonIcon(QAbstractButton* button, const GradientData& paint,
                           const SwatchLink& link) {
    if (!button)
        return;
    const GradientData& shown = link.resolve(paint, &projectPalette());
    button->setIcon(makeSwatchIcon(swatchIconSize, shown, link.linked));
    button->setIconSize(swatchIconSize);
}
