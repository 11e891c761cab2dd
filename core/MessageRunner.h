#pragma once

#include <QString>

#include <functional>

// Shows a modal message; the commands that refuse with a message run it
// through one of these, which tests replace so that nothing blocks. A
// message with a title is a warning about a file the user chose.
using MessageRunner = std::function<void(const QString& text, const QString& title)>;

// The real box: an information icon, or a warning one when titled, and a
// single OK button.
void showPlainMessageBox(const QString& text, const QString& title);
