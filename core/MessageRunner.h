#pragma once

#include <QString>

#include <functional>

// Shows a modal message without parent and title; the commands that refuse
// with a message run it through one of these, which tests replace so that
// nothing blocks.
using MessageRunner = std::function<void(const QString& text)>;

// The real box: an information icon and a single OK button.
void showPlainMessageBox(const QString& text);
