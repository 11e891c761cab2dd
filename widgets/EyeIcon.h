#pragma once

#include <QIcon>

// The open eye of something shown, the closed eye of something hidden.
QIcon eyeIcon(bool open);
