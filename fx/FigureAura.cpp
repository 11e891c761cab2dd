/*
 * Turns aura elements into energy effects and maps charge sprites between index and reference. The
 * reading loops take one child at a time and use it up entirely, by reading its text or skipping
 * it, so the reader is ready for the next sibling.
 */
#include "fx/FigureAura.h"

#include "io/XmlReader.h"

namespace {

// Text that is no number gives 0 instead of failing the read: " 12.5 " gives 12.5 and "abc" gives
// 0.
double numberOrZero(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}

FigureFx readAura(XmlReader& reader) {
    FigureFx fx;
    fx.kind = FigureFx::Energy;
    while (reader.readNextStartElement()) {
        const QString name = reader.name().toString();
        if (name != QLatin1String("Kind") && name != QLatin1String("Enabled") &&
            name != QLatin1String("Color") && name != QLatin1String("Intensity") &&
            name != QLatin1String("Energy")) {
            // Without the skip the next call would step into this element's children and take them
            // for the aura's own.
            reader.skipCurrentElement();
            continue;
        }
        const QString text = reader.readElementText(XmlReader::SkipChildElements);
        if (name == QLatin1String("Kind")) {
            fx.auraMode = text == QLatin1String("Lightning") ? 1 : 0;
        } else if (name == QLatin1String("Enabled")) {
            fx.enabled = text != QLatin1String("false");
        } else if (name == QLatin1String("Color")) {
            fx.auraColor = QColor(text);
            if (fx.auraColor.isValid())
                fx.auraGradient = GradientData::fromColor(fx.auraColor);
        } else if (name == QLatin1String("Intensity")) {
            fx.auraIntensity = numberOrZero(text);
        } else {
            fx.auraEnergy = numberOrZero(text);
        }
    }
    // Catches a Color that did not parse, and sets the gradient with it so the two agree.
    if (!fx.auraColor.isValid()) {
        fx.auraColor = QColor(140, 220, 255);
        fx.auraGradient = GradientData::fromColor(fx.auraColor);
    }
    // Done after the loop and the fallback, so the lightning pair gets the final colour whatever
    // the order of the children.
    fx.auraLightningColor = fx.auraColor;
    fx.auraLightningGradient = fx.auraGradient;
    return fx;
}

} // namespace

QString auraChargeSpriteId(int index) {
    const QString id = FigureFx::chargeSpriteId(index);
    return id.isEmpty() ? FigureFx::chargeSpriteId(0) : id;
}

int auraChargeSpriteIndex(const QString& refOrName) {
    for (int i = 0; i < FigureFx::ChargeSpriteCount; ++i)
        if (refOrName == FigureFx::chargeSpriteId(i) || refOrName == FigureFx::chargeSpriteName(i))
            return i;
    return 0;
}

std::vector<FigureFx> readFigureAuraElements(XmlReader& reader) {
    std::vector<FigureFx> effects;
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Aura"))
            effects.push_back(readAura(reader));
        else
            reader.skipCurrentElement();
    }
    return effects;
}
