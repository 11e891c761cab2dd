#pragma once

#include "widgets/TextInputFocus.h"

// The object or one of its ancestors records a shortcut.
bool insideKeySequenceEdit(QObject* object);
