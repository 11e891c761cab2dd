#pragma once

#include <QString>

// What the user is told when the stamp, tile texture or fill preset store
// could not be written: the change lasts only until the program closes.
QString unsavedStampsMessage();
QString unsavedTexturesMessage();
QString unsavedFillPresetsMessage();
