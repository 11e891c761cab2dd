#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <map>

struct SceneFx;

// A picture particles can be drawn with: a sheet of `columns` × `rows` cells
// of which the first `frameCount` are used, row by row from the top left.
struct ParticleSprite {
    QString id;
    QString name;
    QImage image; // ARGB32 premultiplied once registered
    int columns = 1;
    int rows = 1;
    int frameCount = 1;
    bool coloured = false;
    bool animated = false;
    // Drawn from one counter whenever the record is made or registered, so a
    // cache notices a new sheet under a known id without comparing pixels.
    qint64 revision = 0;
    // The file bytes the sprite was decoded from, so that saving it again
    // stores the same bytes under the same key.
    QByteArray fileBytes;
};

// Sprites by reference, as a project read collects them before it is opened.
using ParticleSpriteMap = std::map<QString, ParticleSprite>;

// Every sprite the process knows, by reference ("builtin:circle",
// "user:<id>", "project:<sha1>"), ordered by id. The first use generates the
// fourteen built-ins.
QMap<QString, ParticleSprite>& particleSpriteLibrary();
// Whether that first use came; before it the library holds no sprite at all.
bool particleSpriteLibraryGenerated();
// The next value of the process-wide revision counter.
qint64 nextParticleSpriteRevision();
// Tinted frames by key; emptied wholesale.
QHash<QString, QImage>& particleSpriteTintCache();

// The sprite under the reference, or null. A "user:" reference not found
// loads the user sprite folder (once per run) and looks again.
const ParticleSprite* findParticleSprite(const QString& ref);
// The sprite under the reference, else "builtin:circle".
const ParticleSprite& resolveParticleSprite(const QString& ref);
// Normalises the grid and format, draws a new revision, stores the sprite
// under its id (replacing one there) and empties the tint cache.
QString registerParticleSprite(ParticleSprite sprite);
// A record with those fields and a new revision, not registered.
ParticleSprite makeParticleSprite(const QString& id, const QString& name, const QImage& image,
                                  int columns, int rows, int frameCount);
// A transparent ARGB32 premultiplied image.
QImage newSpriteCanvas(int width, int height);
// The thirteen built-ins offered to users, in menu order.
QStringList builtinParticleSpriteIds();
// Library ids beginning with the prefix, in library order; a "user:" prefix
// loads the user folder first.
QStringList listParticleSpriteIds(const QString& prefix);
// The built-in that stands for a particle shape number.
QString spriteIdForParticleShape(int shape);
// The reference the effect draws with: its sprite when that resolves, else
// the sprite of its shape.
QString effectiveParticleSpriteRef(const SceneFx& effect);
// One frame of the resolved sprite, tinted (mode 0 colour only, 1 multiply,
// 2 untouched), from the cache. Draw it at once: the cache may be emptied.
QImage tintedParticleSpriteFrame(const QString& ref, int frame, const QColor& colour, int tintMode);
// Frame 0 of the sprite scaled into a size × size square.
QPixmap particleSpriteThumbnail(const QString& ref, int size, const QColor& colour);
// A sprite sheet packed from an imported picture: at most `maxCellSize`
// pixels a cell and 2048 a side; no id, name or revision.
ParticleSprite buildParticleSpriteSheet(const QImage& picture, int columns, int rows, int frames,
                                        int maxCellSize);

// ---- Sprite files -------------------------------------------------------------------------

// "particle_sprites" in the per-user application data folder.
QString particleSpritesFolder();
// Registers the sprite files of the user folder as "user:" and the file's
// base name; does nothing after the first call of a run.
void loadUserParticleSprites();
// Stores the sprite as a new user sprite file (atomically) and returns its
// new "user:" id; the sprite is registered even when the file cannot be written.
QString saveUserParticleSprite(ParticleSprite sprite);
// Deletes the user sprite file named by a "user:" reference. Only keys of
// [0-9A-Za-z_-] naming a file listed in the folder are accepted.
void deleteUserParticleSprite(const QString& ref);
// Stores a copy of a project sprite as a new user sprite; other references
// come back unchanged.
QString promoteProjectParticleSprite(const QString& ref);
// Forgets the sprites that came with the open project (keys beginning
// "project:"), before another body is read.
void removeProjectParticleSprites();
// Replaces the project's sprites by those of a project being opened.
void registerProjectSprites(const ParticleSpriteMap& sprites);

// The sprite file bytes (".vxsprite"): a Qt 6.0 data stream of "VXPS",
// version 1, name, columns, rows, frame count, the two flags and the sheet as PNG.
QByteArray encodeParticleSpriteFile(const ParticleSprite& sprite);
// The sprite's own file bytes, else its encoding.
QByteArray particleSpriteFileBytes(const ParticleSprite& sprite);
// False when the bytes are no sprite file, are cut short, hold no usable
// picture or a sheet above 8192 px a side; the sprite may then be partly filled.
bool decodeParticleSpriteFile(const QByteArray& bytes, ParticleSprite& sprite);

// The reference an effect keeps after reading `ref` with embedded sprite
// bytes: `ref` itself when it resolves, else "project:" and the SHA-1 of the
// bytes when they decode (the sprite then goes into `adopted`), else `ref`.
// Project sprites of the library do not count: a project being read brings
// its own, which replace them when it is opened.
QString adoptEmbeddedParticleSprite(const QString& ref, const QByteArray& bytes,
                                    ParticleSpriteMap& adopted);
// The same for a preset: an adopted sprite is registered at once.
QString adoptEmbeddedParticleSprite(const QString& ref, const QByteArray& bytes);
