#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Category ids of the brush panel's tabs: "favorites", "builtin:%1" for the
// built-in categories (0 Ink, 1 Tile, 2 Nature, 4 Texture), "bundled:%1" for
// each category folder of the shipped brush packs, and "custom".

// Names of the shipped brush category folders that are not built-in category
// words, trimmed, in the order registered, each once (case ignored).
const QStringList& bundledBrushCategories();
// Registers the category folder of a shipped brush pack.
void registerShippedBrushCategory(const QString& folderName);
// Names of the shipped fill-texture category folders, trimmed, in the order
// registered, each once (case ignored).
const QStringList& bundledFillCategories();
void registerShippedFillCategory(const QString& folderName);
// Appends the trimmed text unless it is empty or already listed (case and
// surrounding blanks ignored).
void appendUniqueTrimmed(QStringList& list, const QString& text);

// The panel's tabs in order: favourites, Ink, Tile, Nature, Texture, the shipped
// categories sorted without regard to case, Custom.
QStringList brushPanelCategoryIds();
// The colour picker's fill-texture tabs in order: favourites, built-in, the
// shipped fill categories sorted without regard to case, custom.
QStringList textureCategoryIds();
// "★ Favs", "Built-in", "Custom", or a shipped category's pretty name.
QString textureCategoryDisplayName(const QString& id);
// "custom" for a user tile texture, the shipped category of a shipped fill
// texture, else "builtin".
QString textureCategoryIdForTexture(int textureId);
// The tab of a shipped pack's category folder: its built-in category when the
// folder is named by a built-in word, else its own "bundled:" id.
QString categoryIdForFolder(const QString& folderName);
std::optional<int> builtinBrushCategoryForName(const QString& name);
QString builtinCategoryId(int index);
// 0 for an id that is not "builtin:"; else its number (0 when none), clamped to 0..5.
int builtinCategoryIndex(const QString& id);
QString bundledCategoryId(const QString& name);
// The text after "bundled:", untrimmed; empty for another id.
QString bundledCategoryName(const QString& id);
bool isBuiltinCategoryId(const QString& id);
bool isBundledCategoryId(const QString& id);
// The tab caption of a category id (translated in the context "QObject").
QString brushCategoryDisplayName(const QString& id);
// Trimmed, "_" as blanks, first letter upper-cased.
QString prettyCategoryName(const QString& name);
// Equal after trimming, without regard to case.
bool sameCategoryName(const QString& a, const QString& b);
