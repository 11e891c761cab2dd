#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

// One row of resources/icons.csv.
struct IconEntry {
    QString name;   // under :/Resources
    QString source; // breeze/... or icons/...
    QSize size;     // PNGs only
    QString tone;
};

// The rows of the icon table in the source tree.
QVector<IconEntry> iconTable();

// Every ":/Resources/..." string literal in the program's sources (tests
// excluded), as written: a name may hold a %1 placeholder or end in "/".
QStringList resourceNamesInCode();

// Mean colour of the clearly opaque pixels of an image; invalid when none.
QColor meanOpaqueColour(const QImage& image);
