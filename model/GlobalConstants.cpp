/*
 * Defines the strings, the palette list and the colour that the header declares extern. Including
 * that header is what gives these const objects external linkage; without it they would be private
 * to this translation unit and its users would fail to link. They are set up during static
 * initialization, so another unit's static initializer must not rely on them being ready.
 */
#include "model/GlobalConstants.h"

namespace BuiltinSpriteId {
const QString CartoonPuff = QStringLiteral("builtin:cartoonpuff");
const QString Circle = QStringLiteral("builtin:circle");
const QString Diamond = QStringLiteral("builtin:diamond");
const QString Glow = QStringLiteral("builtin:glow");
const QString GlowLine = QStringLiteral("builtin:glowline");
const QString Line = QStringLiteral("builtin:line");
const QString RainStreak = QStringLiteral("builtin:rainstreak");
const QString SmokePuff = QStringLiteral("builtin:smokepuff");
const QString SnowDot = QStringLiteral("builtin:snowdot");
const QString Snowflake = QStringLiteral("builtin:snowflake");
const QString SoftCircle = QStringLiteral("builtin:softcircle");
const QString Spark = QStringLiteral("builtin:spark");
const QString Square = QStringLiteral("builtin:square");
const QString Star = QStringLiteral("builtin:star");
} // namespace BuiltinSpriteId

namespace SpriteComboAction {
// The double underscores keep these values apart from the "builtin:" ids, so comparing item data
// cannot take an action for a built-in sprite.
const QString Import = QStringLiteral("__import__");
const QString Delete = QStringLiteral("__delete__");
const QString Promote = QStringLiteral("__promote__");
} // namespace SpriteComboAction

namespace PresetComboAction {
const QString Save = QStringLiteral("act:save");
const QString Import = QStringLiteral("act:import");
const QString Export = QStringLiteral("act:export");
const QString Delete = QStringLiteral("act:delete");
} // namespace PresetComboAction

// Each path must match a compiled-in Qt resource, and moving an entry changes the load order.
const QStringList builtInPaletteResources = {
    QStringLiteral(":/palettes/essentials.json"),   QStringLiteral(":/palettes/neutrals.json"),
    QStringLiteral(":/palettes/earth.json"),        QStringLiteral(":/palettes/foliage.json"),
    QStringLiteral(":/palettes/sky_water.json"),    QStringLiteral(":/palettes/skin_tones.json"),
    QStringLiteral(":/palettes/warm_accents.json"), QStringLiteral(":/palettes/cool_accents.json"),
    QStringLiteral(":/palettes/retro_print.json"),
};

const QString psdFrameMimeType = QStringLiteral("application/x-vexlora-psd-frame");

const QColor handleFillColor = QColor(Qt::blue);
