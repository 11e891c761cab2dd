#pragma once

class QAbstractButton;

// Marks a button as a colour swatch for the style sheet; null is ignored.
void markSwatchButton(QAbstractButton* button);
