#pragma once

#include <QDialog>

#include <memory>

// The small window-modal notice shown while the window is busy, painted
// before the work starts; it closes when the pointer goes. None without a
// shown parent: window-modal to a hidden window it would stand alone.
std::unique_ptr<QDialog> showWaitDialog(QWidget* parent, const QString& text);
