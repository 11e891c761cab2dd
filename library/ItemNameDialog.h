#pragma once

#include <QString>

// Asks for a library item name; only letters, digits, "_" and blanks, so a
// name can never leave the library folder. Empty when cancelled.
QString askItemName(const QString& title, const QString& prompt);
// Whether a name keeps to the characters the dialog accepts.
bool isValidItemName(const QString& name);
// The item file of a name in a folder, numbered name_2, name_3 ... when the
// name is taken.
QString freeItemPath(const QString& folder, const QString& name);
// "Vexlora/Library" in the user's Documents folder (home when there is none).
QString userLibraryFolder();
