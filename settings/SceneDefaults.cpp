#include "settings/SceneDefaults.h"

#include "settings/SettingsStore.h"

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
    return QStringLiteral("<BackgroundGradient type=\"0\" angle=\"90.000\" direction=\"0\">"
                          "<Stop position=\"0.000\" color=\"%1\"/></BackgroundGradient>")
        .arg(fallbackCanvasColor().name(QColor::HexArgb));
}

int defaultNewSceneTweenType() {
    return 1;
}

int readDefaultInterpolation(const SettingsStore* settings) {
    if (!settings || !settings->hasSetting(defaultInterpolationKey()))
        return defaultInterpolationPreset();
    bool ok = false;
    const int value = settings->getSettingString(defaultInterpolationKey()).toInt(&ok);
    return ok ? qBound(0, value, 16) : defaultInterpolationPreset();
}

GradientData readDefaultCanvasBackground(const SettingsStore* settings) {
    if (!settings)
        return fallbackCanvasBackground();
    const QColor color(settings->getSettingString(defaultCanvasColorKey()));
    return color.isValid() ? GradientData::fromColor(color) : fallbackCanvasBackground();
}
