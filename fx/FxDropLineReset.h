#pragma once

class QWidget;

// Puts every effect card in the container's layout back into its resting drop
// state after a card drag left or ended: drop before, drop line hidden.
// Figure and layer effect cards:
void clearFxDropLines(QWidget* container);
// Scene effect cards:
void clearSceneFxDropLines(QWidget* container);
