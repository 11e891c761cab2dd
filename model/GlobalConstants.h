#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>

// Ids and lists that several parts of the program compare against or walk.
// Each is defined once; its users refer to that one object.

// The last frame of the time axis; a shift that moves a key past it (or
// before frame 0) drops the key instead of wrapping its frame number.
inline constexpr int maxTotalFrame = 9'999'999;

// Built-in particle sprites.
namespace BuiltinSpriteId {
extern const QString CartoonPuff;
extern const QString Circle;
extern const QString Diamond;
extern const QString Glow;
extern const QString GlowLine;
extern const QString Line;
extern const QString RainStreak;
extern const QString SmokePuff;
extern const QString SnowDot;
extern const QString Snowflake;
extern const QString SoftCircle;
extern const QString Spark;
extern const QString Square;
extern const QString Star;
} // namespace BuiltinSpriteId

// Item data of the action entries of the particle sprite combo box, told apart
// from sprite ids when an item is chosen.
namespace SpriteComboAction {
extern const QString Import;  // "Import Image..."
extern const QString Delete;  // "Delete From My Sprites..."
extern const QString Promote; // "Save To My Sprites"
} // namespace SpriteComboAction

// Item data of the action entries of the particle preset combo box.
namespace PresetComboAction {
extern const QString Save;   // "Save Current as Preset..."
extern const QString Import; // "Import Preset..."
extern const QString Export; // "Export Current..."
extern const QString Delete; // "Delete a Preset..."
} // namespace PresetComboAction

// The palettes that come with the program, in the order the palette store
// loads them.
extern const QStringList builtInPaletteResources;

// MIME type of a frame dragged in the Photoshop import dialog.
extern const QString psdFrameMimeType;

// Length of a WAV file's "fmt " chunk: its 8-byte header plus 16.
inline constexpr std::int32_t wavFormatChunkLength = 24;

// Fill of one kind of handle marker drawn over the canvas.
extern const QColor handleFillColor;
