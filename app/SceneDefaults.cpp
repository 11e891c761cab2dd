/*
 * Supplies the built-in canvas paint and interpolation preset, and the settings keys that go with
 * them. Both the gradient and its XML form are built from fallbackCanvasColor, so the two stay in
 * step.
 */
#include "app/SceneDefaults.h"

QColor fallbackCanvasColor() {
    return QColor(242, 242, 240, 255);
}

GradientData fallbackCanvasBackground() {
    return GradientData::fromColor(fallbackCanvasColor());
}

int defaultInterpolationPreset() {
    return 1;
}

QString defaultCanvasGradientKey() {
    return QStringLiteral("scene/defaultcanvasgradient");
}

QString defaultCanvasColorKey() {
    return QStringLiteral("scene/defaultcanvascolor");
}

QString defaultInterpolationKey() {
    return QStringLiteral("scene/defaultinterpolation");
}

QString fallbackCanvasBackgroundXml() {
    // HexArgb puts the alpha first, so %1 becomes #fff2f2f0.
    return QStringLiteral("<BackgroundGradient type=\"0\" angle=\"90.000\" direction=\"0\">"
                          "<Stop position=\"0.000\" color=\"%1\"/></BackgroundGradient>")
        .arg(fallbackCanvasColor().name(QColor::HexArgb));
}
