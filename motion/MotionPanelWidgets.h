#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QSlider;
class QToolButton;
class QWidget;

class MotionService;

// The motion panel's shared pieces: its buttons, labels and the chip state
// the style sheet reads. Every widget is a child of the parent given.
namespace motionpanel {

MotionService& motion();

QToolButton* makeTransportButton(QWidget* parent, const QString& text, const QString& name);
QToolButton* makeUtilityButton(QWidget* parent, const QString& text, const QString& tooltip);
QLabel* makeMotionLabel(QWidget* parent, const QString& text, const char* name);
// A heading the style sheet knows by its name, "MotionSection".
QLabel* makeSectionLabel(QWidget* parent, const QString& text);
// "Speed" and a 0..100 slider: how fast a key- or button-driven morph eases.
QWidget* makeSpeedRow(QWidget* parent, QSlider*& slider);
// Re-polishes the chip only when what the style sheet reads changed.
void setMotionChipState(QToolButton* chip, bool empty, bool faded, bool armed);
void setTextIfChanged(QToolButton* button, const QString& text);
// Selects the item holding the value, the first one when none does.
void selectData(QComboBox* combo, int value);

} // namespace motionpanel
