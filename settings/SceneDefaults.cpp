/*
 * Supplies the defaults of a new scene and turns a background paint into XML text and back.
 * Writing and parsing agree on one element name, so a change to it must be made in both. The
 * default background is looked up in steps: stored gradient, stored colour, built-in paint.
 */
#include "settings/SceneDefaults.h"

#include "color/GradientXml.h"
#include "io/XmlWriter.h"
#include "settings/SettingsStore.h"

#include "io/XmlReader.h"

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

QString backgroundGradientToXml(const GradientData& paint) {
    QByteArray text;
    XmlWriter writer(&text);
    writeUnlinkedGradientXml(writer, QStringLiteral("BackgroundGradient"), paint);
    return QString::fromUtf8(text);
}

GradientData parseBackgroundGradient(const QString& text, const GradientData& fallback) {
    if (text.isEmpty())
        return fallback;
    XmlReader reader(text);
    // Moves the reader onto the root element, where readBackgroundGradientElement expects it to
    // stand.
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("BackgroundGradient"))
        return fallback;
    return readBackgroundGradientElement(reader, fallback);
}

GradientData readBackgroundGradientElement(XmlReader& reader,
                                           const GradientData& fallback) {
    GradientData paint = readGradientElement(reader, fallback);
    paint.normalize();
    return paint;
}

int defaultNewSceneTweenType() {
    return 1;
}

GradientData readDefaultCanvasBackground(const SettingsStore* settings) {
    if (!settings)
        return fallbackCanvasBackground();
    const QString gradient = settings->getSettingString(defaultCanvasGradientKey());
    // A stored gradient decides alone: if it cannot be parsed, the result is GradientData() and
    // the colour key is not consulted.
    if (!gradient.isEmpty())
        return parseBackgroundGradient(gradient, GradientData());
    // A missing key reads as an empty string, which makes an invalid QColor.
    const QColor color(settings->getSettingString(defaultCanvasColorKey()));
    return color.isValid() ? GradientData::fromColor(color) : fallbackCanvasBackground();
}
