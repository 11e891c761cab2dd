/*
 * Lays out five labelled colour buttons in a caller's grid and copies a MouthLook into and out of
 * them. The buttons hold the state: show() writes to them through setters that emit nothing, and
 * readInto() collects their values. Picks from the buttons are joined into the one signal
 * changed(), which carries no value, so a listener calls readInto() to learn the new look.
 */
#include "lipsync/MouthLookColors.h"

#include "lipsync/LookColorButton.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Label and button are made without a parent; the widget that owns the grid's layout becomes their
// parent. The title is handed back through label only for rows that showRowsForStyle can hide.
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
    lineButton = addRow(grid, firstRow, tr("Line"), lineTip, true);
    fillButton = addRow(grid, firstRow + 1, tr("Fill"),
                        tr("Fill color. A clear fill leaves Line unfilled."), false);
    insideButton = addRow(grid, firstRow + 2, tr("Inside"), insideTip, false, &insideLabel);
    teethButton = addRow(grid, firstRow + 3, tr("Teeth"), tr("Color of the upper teeth."), false,
                         &teethLabel);
    tongueButton = addRow(grid, firstRow + 4, tr("Tongue"),
                          tr("Color of the tongue. A clear color hides it."), false, &tongueLabel);
    // colorPicked passes a colour and changed() takes none; Qt drops the surplus argument when one
    // signal is connected to another.
    for (LookColorButton* button :
         {lineButton, fillButton, insideButton, teethButton, tongueButton})
        connect(button, &LookColorButton::colorPicked, this, &MouthLookColors::changed);
    connect(lineButton, &LookColorButton::brushPicked, this, &MouthLookColors::changed);
}

void MouthLookColors::show(const MouthLook& look) {
    lineButton->setColor(look.lineColor);
    lineButton->setBrush(look.brush);
    fillButton->setColor(look.fillColor);
    insideButton->setColor(look.insideColor);
    teethButton->setColor(look.teethColor);
    tongueButton->setColor(look.tongueColor);
}

// Overwrites the colours and the brush only. Thickness, shape factors and the other shaping fields
// keep what the caller had in look.
void MouthLookColors::readInto(MouthLook& look) const {
    look.lineColor = lineButton->color();
    look.fillColor = fillButton->color();
    look.insideColor = insideButton->color();
    look.teethColor = teethButton->color();
    look.tongueColor = tongueButton->color();
    look.brush = lineButton->brush();
}

void MouthLookColors::showRowsForStyle(int style) {
    // Only the two lip styles have an opening of their own colour; the grid
    // styles draw no tongue and LED no teeth.
    const bool lips = style == 0 || style == 7;
    const bool grid = style == 9 || style == 10;
    // Each call sets both states, so a row hidden for one style returns for the next. Style 0
    // shows all three rows, style 3 hides only Inside, style 9 hides Inside and Tongue, and style
    // 10 hides all three. A hidden button keeps its colour, and readInto still returns it.
    insideLabel->setVisible(lips);
    insideButton->setVisible(lips);
    teethLabel->setVisible(style != 10);
    teethButton->setVisible(style != 10);
    tongueLabel->setVisible(!grid);
    tongueButton->setVisible(!grid);
}
