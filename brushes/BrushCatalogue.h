#pragma once

#include "model/BrushId.h"

#include <QImage>
#include <QList>
#include <QPixmap>
#include <QString>

struct FillTextureSettings;
struct StrokeBrushSettings;

// The brush catalogue: one integer id space for every brush, texture and stamp.
//   0 no texture; 1-8 built-in textures (1-49 reserved for textures);
//   50-52 stroke brushes; 100-112 built-in stamps (those the code singles
//   out are named in model/BrushId.h), 113 up further stamp slots
//   (pack, user, project); 5000 up texture slots (pack brush and fill
//   textures, user tile textures, project textures).
// Free functions over process-wide state, GUI thread only. Built-in images are
// generated on first use; unlisted ids resolve to fixed fallbacks.

constexpr int kFirstStampId = 100;
constexpr int kBuiltinStampCount = 13;
constexpr int kLastStampId = 4999;
// The open project's stamps take at most half the free stamp slots, so that
// the user's own imports and packs always find one.
constexpr int kProjectStampShare = (kLastStampId - kFirstStampId + 1 - kBuiltinStampCount) / 2;
constexpr int kFirstTextureId = 5000;
// Texture slots are bounded so that an id read from a file cannot make the
// catalogue grow without limit.
constexpr int kMaxTextureSlots = 65536;
// The open project's textures take at most half of them, as its stamps do.
constexpr int kProjectTextureShare = kMaxTextureSlots / 2;

// Built-in image generation; each runs its body once per process.
void ensureBuiltinTextures();
void ensureBuiltinStampTips();

// Id tests.
bool isBundledStampBrush(int id);
bool isUserStampBrush(int id);
bool isProjectStampBrush(int id);
bool isPackBrushTexture(int id);
bool isPackFillTexture(int id);
bool isUserTileTexture(int id);
bool isProjectTexture(int id);
bool brushTexturePreservesColor(int id);
bool isTintableFillTexture(int id);
bool isPanelBrushId(int id);
// Whether any stamp or texture a project would carry along is registered:
// the user's or the project's stamps and tile textures, or a pack's stamps.
bool catalogueHoldsEmbeddableAssets();

// Names (translated in the context "QObject").
QString brushTextureName(int id);
QString shippedStampName(int id);
QString shippedBrushTextureName(int id);
QString stampBrushName(int id);
QString projectStampName(int id);
QString userTileTextureName(int id);
QString shippedStampCategory(int id);
QString shippedBrushTextureCategory(int id);
QString packFillTextureCategory(int id);
QString shippedStampSourceKey(int id);
QString packBrushTextureKey(int id);
QString packFillTextureKey(int id);
int shippedStampIndexForSourceKey(const QString& key);
int findPackBrushTextureByKey(const QString& key);
int findPackFillTextureByKey(const QString& key);

// Lists and counts.
QList<int> builtinFillTextureIds();
QList<int> fillTextureIds();
QList<int> packFillTextureIds();
QList<int> packBrushTextureIds();
QList<int> userStampIds();
QList<int> userTileTextureIds();
QList<int> projectStampIds();
constexpr int builtinTextureCount() {
    return 9;
}
constexpr int strokeBrushCount() {
    return 3;
}
int stampSlotCount();
int nextStampBrushIndex();
int nextTextureId();

// Images and sizes. Pixmaps are returned by value (implicitly shared), so a
// caller never holds a reference into storage that later registrations grow.
QPixmap brushTexturePixmap(int id);
QPixmap stampTipPixmap(int id);
QPixmap stampVariantPixmap(int id, int variant);
int stampVariantCount(int id);
int stampCellSize(int id);
double brushTextureTileSize(int id);
int brushTextureTileSizePx(int id);

// Presets that shipped packs registered for their entries.
bool findPackBrushPreset(int index, StrokeBrushSettings& out);
bool findPackFillPreset(int id, FillTextureSettings& out);

// Registration of pack, user and project images. Stamps take their variant
// list over (the first image is the tip). A pack stamp's strip of variants
// may come made already, off the GUI thread; else it is made here.
int registerBundledStampBrush(QList<QPixmap> variants, const QString& name, const QString& category,
                              const QString& key, QPixmap strip = QPixmap());
int registerBundledBrushTexture(const QPixmap& pixmap, const QString& name, const QString& category,
                                int width, int height, bool preserveColor, const QString& key);
int registerBundledFillTexture(const QPixmap& pixmap, const QString& name, const QString& category,
                               int width, int height, bool preserveColor, const QString& key);
int registerUserStamp(QList<QPixmap> variants, int requestedId, const QString& name);
int registerUserTileTextureBrush(const QPixmap& pixmap, int requestedId, const QString& name,
                                 int width, int height, bool preserveColor);
bool removeUserStamp(int id);
bool unregisterUserTileTextureBrush(int id);
// -1 when no slot is free or the project's stamps hold their share.
int registerProjectStampBrush(QList<QPixmap> variants, int id, const QString& name);
int projectStampBrushCount();
// -1 when no slot is free or the project's textures hold their share.
int registerProjectTexture(const QPixmap& pixmap, int id, const QString& name, int width,
                           int height, bool preserveColor);
int projectTextureCount();
void unregisterProjectStampBrushes();
void unregisterProjectTextures();

// A stamp's variants side by side in cells of the first one's height.
QPixmap stampVariantStrip(const QList<QPixmap>& variants);
QImage stampVariantStripImage(const QList<QImage>& variants);
// The strip's cells as read-only images that share its pixels.
QList<QImage> stampStripCells(const QImage& strip, int count);
void setStampVariants(int slot, QList<QPixmap> variants, QPixmap strip = QPixmap());
void setBundledBrushDefaults(const StrokeBrushSettings& settings);
void setBundledFillTextureDefaults(const FillTextureSettings& settings);
int stampCanvasSize(int width, int height);
