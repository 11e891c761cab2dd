#pragma once

#include <QString>

// What the user is told when the stamp or tile texture store could not be
// written: the change lasts only until the program closes.
QString unsavedStampsMessage();
QString unsavedTexturesMessage();
