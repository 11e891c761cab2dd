/*
 * Maps an effect kind to the colour and the icon the timeline shows for it. Colours come from
 * switches whose default also catches unknown kinds, while icons come from tables indexed by kind,
 * so the icon functions check the range first. Nothing is cached: every icon request builds its
 * pixmap from the SVG resource.
 */
#include "fx/FxTimelineLook.h"

#include "model/FigureFx.h"
#include "model/SceneFx.h"

#include <QIcon>

namespace {

// Warm for light, violet for edges and screens, pink for colour, cyan else.
const QColor warm(251, 146, 60);
const QColor violet(168, 106, 221);
const QColor pink(255, 77, 139);
const QColor cyan(0, 200, 240);

// An entry's position is its kind value, so the order must follow the enum. Too few entries would
// still compile and leave null names at the end.
constexpr const char* figureIcons[FigureFx::KindCount] = {
    "fx_blur",
    "fx_glow",
    "fx_outline",
    "fx_drop_shadow",
    "fx_colorize",
    "fx_directional_blur",
    "fx_light_highlight",
    "fx_chroma_key",
    "fx_turbulent",
    "fx_pixelate",
    "fx_bloom",
    "fx_particles",
    "fx_wave",
};

constexpr const char* sceneIcons[SceneFx::KindCount] = {
    "fx_invert",    "fx_grain", "fx_noise", "fx_pixelate",     "fx_crt", "fx_chromatic_aberration",
    "fx_particles", "fx_light", "fx_vhs",   "fx_color_adjust",
};

QPixmap iconPixmap(const char* name, int size) {
    // An empty size yields a null pixmap, the same result as an unknown kind.
    if (size <= 0)
        return QPixmap();
    return QIcon(QStringLiteral(":/Resources/fx/%1.svg").arg(QLatin1String(name)))
        .pixmap(size, size);
}

} // namespace

QColor fxKindColor(int kind) {
    switch (kind) {
    case FigureFx::Glow:
    case FigureFx::LightHighlight:
    case FigureFx::Bloom:
    case FigureFx::Energy:
        return warm;
    case FigureFx::Outline:
    case FigureFx::DropShadow:
        return violet;
    case FigureFx::Colorize:
    case FigureFx::ChromaKey:
        return pink;
    default:
        return cyan;
    }
}

QColor sceneFxKindColor(int kind) {
    switch (kind) {
    case SceneFx::Invert:
    case SceneFx::ChromaticAberration:
    case SceneFx::ColorAdjust:
        return pink;
    case SceneFx::Crt:
    case SceneFx::Vhs:
        return violet;
    case SceneFx::Particles:
    case SceneFx::Light:
        return warm;
    default:
        return cyan;
    }
}

QColor windRowColor() {
    return QColor(61, 180, 230);
}

QPixmap figureFxIcon(int kind, int size) {
    if (kind < 0 || kind >= FigureFx::KindCount)
        return QPixmap();
    return iconPixmap(figureIcons[kind], size);
}

QPixmap sceneFxIcon(int kind, int size) {
    // The check must precede the lookup: -1 or KindCount would read outside the table.
    if (kind < 0 || kind >= SceneFx::KindCount)
        return QPixmap();
    return iconPixmap(sceneIcons[kind], size);
}

QPixmap windFxIcon(int size) {
    return iconPixmap("fx_wind", size);
}
