#pragma once

#include "model/GradientData.h"

#include <QList>
#include <QString>

// One entry of a palette; links name it by id.
struct ColorSwatch {
    enum Kind {
        Preset = 0,
        Linked = 1, // a project colour that scene objects link to
    };

    QString id;
    QString name;
    GradientData paint;
    int kind = Preset;
};

struct ColorPalette {
    QString id;
    QString name;
    QList<ColorSwatch> swatches; // in display order
    bool builtIn = false;
};
