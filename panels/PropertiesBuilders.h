#pragma once

#include <QString>

#include <initializer_list>

class QAbstractButton;
class QColor;
class QPixmap;
class QSize;
class QBoxLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class SliderEdit;

// Building blocks of the Properties page.

// A hidden row: the label right-aligned in a column at least labelWidth
// wide, the control stretching beside it.
QWidget* makeLabeledRow(QWidget* parent, QLabel* label, QWidget* control, int labelWidth);
// The label and the control side by side at the end of a box layout.
void addLabeledRow(QBoxLayout* layout, QLabel* label, QWidget* control);
// A hidden button that follows the registered command's text, tool tip and
// enabled state and triggers it; a bare hidden button for an unknown id.
void bindButtonToCommand(QPushButton* button, const QString& commandId);
// Buttons and checkable group boxes take the focus by Tab and by click.
void giveButtonsStrongFocus(QWidget* widget);
// A pixmap of that size filled with the colour.
QPixmap solidPixmap(QSize size, const QColor& color);
// A 48 x 26 colour swatch button with a white start icon.
QPushButton* makeSwatchButton(QWidget* parent, const QString& toolTip,
                              const QString& accessibleName);
// A small 22 x 22 gradient swatch button with a magenta start icon.
QPushButton* makeSmallSwatchButton(QWidget* parent);
struct SliderSpec {
    int width = 150;
    double min = 0.0;
    double max = 1.0;
    double value = 0.0;
    double defaultValue = 0.0;
    double step = 1.0;
    // 0 the widget's own (one decimal), 1 decimal input, 2 integer input.
    int input = 0;
    int decimals = -1;
};
SliderEdit* makeSlider(QWidget* parent, const SliderSpec& spec);
// The column of rows of the Pose, Deform, Clipping, Dynamics and Morphs groups.
QVBoxLayout* makeGroupColumn(QGroupBox* group);
// Shows or hides every widget of the list.
void setAllVisible(std::initializer_list<QWidget*> widgets, bool visible);
