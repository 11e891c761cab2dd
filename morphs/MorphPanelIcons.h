#pragma once

#include <QIcon>

// A 16 x 16 rounded box with an arrow leaving it (the panel floats out) or,
// when docked, entering it.
QIcon makeFloatDockIcon(bool docked);
