#pragma once

#include <QString>

#include <functional>

class QWidget;

// Shows one optional warning modally and returns true when the user ticked
// "Don't show this again". The Director runs every such warning through one
// runner, which tests replace so that nothing blocks.
using OptionalWarningRunner =
    std::function<bool(QWidget* parent, const QString& title, const QString& text)>;

// The real box: information icon, a single OK button and the check box.
bool showOptionalWarningBox(QWidget* parent, const QString& title, const QString& text);
