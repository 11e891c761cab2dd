#pragma once

class QComboBox;

// Fills the combo with the controller and key inputs of one kind of row,
// each item's data its input code: 0 eyes, 1 limbs, 2 stick axes, 3 nod,
// 4 turn, 5 blink, 6 expressions, 7 the record button.
void fillControllerInputCombo(QComboBox* combo, int kind);
// Appends one item: the label translated in the "QObject" context, the code
// as its data.
void addControllerInputItem(QComboBox* combo, const char* label, int code);
