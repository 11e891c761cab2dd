#pragma once

#include <QIcon>
#include <QString>

#include <functional>

// An icon whose file is read the first time it is drawn or measured. Qt reads
// a picture file (and parses an SVG) when the icon is made, so icons made for
// hidden rows, menus and commands would otherwise be read while the window is
// built, before it can show. A file that exists counts as an icon until read.
QIcon deferredIcon(const QString& fileName);

// An icon that `make` gives the first time it is drawn or measured; it counts
// as an icon until then.
QIcon deferredIcon(std::function<QIcon()> make);
