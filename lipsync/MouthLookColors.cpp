#include "lipsync/MouthLookColors.h"

#include "lipsync/LookColorButton.h"

#include <QGridLayout>
#include <QLabel>

namespace {

LookColorButton* addRow(QGridLayout* grid, int row, const QString& text, const QString& tip,
                        bool withBrush, QLabel** label = nullptr) {
    auto* title = new QLabel(text);
    auto* button = new LookColorButton(withBrush);
    button->setToolTip(tip);
    grid->addWidget(title, row, 0);
    grid->addWidget(button, row, 1, Qt::AlignLeft);
    if (label)
        *label = title;
    return button;
}

} // namespace

MouthLookColors::MouthLookColors(QGridLayout* grid, int firstRow, const QString& lineTip,
                                 const QString& insideTip, QObject* parent)
    : QObject(parent) {
    line = addRow(grid, firstRow, tr("Line"), lineTip, true);
    fill = addRow(grid, firstRow + 1, tr("Fill"),
                  tr("Fill color. A clear fill leaves Line unfilled."), false);
    inside = addRow(grid, firstRow + 2, tr("Inside"), insideTip, false, &insideLabel);
    teeth = addRow(grid, firstRow + 3, tr("Teeth"), tr("Color of the upper teeth."), false,
                   &teethLabel);
    tongue = addRow(grid, firstRow + 4, tr("Tongue"),
                    tr("Color of the tongue. A clear color hides it."), false, &tongueLabel);
    for (LookColorButton* button : {line, fill, inside, teeth, tongue})
        connect(button, &LookColorButton::colorPicked, this, &MouthLookColors::changed);
    connect(line, &LookColorButton::brushPicked, this, &MouthLookColors::changed);
}

void MouthLookColors::show(const MouthLook& look) {
    line->setColor(look.lineColor);
    line->setBrush(look.brush);
    fill->setColor(look.fillColor);
    inside->setColor(look.insideColor);
    teeth->setColor(look.teethColor);
    tongue->setColor(look.tongueColor);
}

void MouthLookColors::readInto(MouthLook& look) const {
    look.lineColor = line->color();
    look.fillColor = fill->color();
    look.insideColor = inside->color();
    look.teethColor = teeth->color();
    look.tongueColor = tongue->color();
    look.brush = line->brush();
}

void MouthLookColors::showRowsForStyle(int style) {
    // Only the two lip styles have an opening of their own colour; the grid
    // styles draw no tongue and LED no teeth.
    const bool lips = style == 0 || style == 7;
    const bool grid = style == 9 || style == 10;
    insideLabel->setVisible(lips);
    inside->setVisible(lips);
    teethLabel->setVisible(style != 10);
    teeth->setVisible(style != 10);
    tongueLabel->setVisible(!grid);
    tongue->setVisible(!grid);
}
