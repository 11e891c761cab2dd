#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// How the timeline shows effects: a colour per effect kind for keys and
// clip bars, and the icon of a kind beside its row's name.

// Figure and layer effect kinds (FigureFx::Kind).
QColor fxKindColor(int kind);
// Scene effect kinds (SceneFx::Kind).
QColor sceneFxKindColor(int kind);
QColor windRowColor();

// A kind's icon at size × size; a null pixmap for an unknown kind.
QPixmap figureFxIcon(int kind, int size);
QPixmap sceneFxIcon(int kind, int size);
QPixmap windFxIcon(int size);
