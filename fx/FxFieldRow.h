#pragma once

#include <QString>

class GradientData;
class QAbstractButton;
class QGridLayout;
class QIcon;
class QPushButton;
class QWidget;
struct SwatchLink;

// One labelled field row of an effect card at `row` of the card's grid: the
// label (one trailing ":" dropped) and the trailing key bar on a header line,
// the control below it. With an empty label the control sits in the header.
QWidget* addFxFieldRow(QGridLayout* grid, int row, const QString& label, QWidget* control,
                       QWidget* trailing);

// The decimals a slider step needs, so a value read back is the value
// loaded: 2 for 0.01, 3 for 0.005, at least the one a decimal field shows.
int decimalsForStep(double step);

// A 48 × 26 swatch of a paint over a checkerboard.
QIcon makePaintSwatchIcon(const GradientData& paint);
// Turns a button into a colour swatch button showing the paint.
void initSwatchButton(QPushButton* button, const GradientData& paint);
// Shows the paint as its link resolves against the project palette.
void updatePaintButtonIcon(QAbstractButton* button, const GradientData& paint,
                           const SwatchLink& link);
