#pragma once

#include <QString>

// Asks for a library item name; only letters, digits, "_" and blanks, so a
// name can never leave the library folder. Empty when cancelled.
QString askItemName(const QString& title, const QString& prompt);
// Whether a name keeps to the characters the dialog accepts.
bool isValidItemName(const QString& name);
