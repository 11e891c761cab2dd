#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QString>

#include <map>

// A picture particles can be drawn with: a sheet of `columns` × `rows` cells
// of which the first `frameCount` are used.
struct ParticleSprite {
    QString name;
    QImage image;
    int columns = 1;
    int rows = 1;
    int frameCount = 1;
    bool coloured = false;
    bool animated = false;
    // The file bytes the sprite was decoded from, so that saving it again
    // stores the same bytes under the same key.
    QByteArray fileBytes;
};

// Sprites by reference, as a project read collects them before it is opened.
using ParticleSpriteMap = std::map<QString, ParticleSprite>;

// Every sprite the process knows, by reference ("project:<key>", "user:<id>" …).
QHash<QString, ParticleSprite>& particleSpriteRegistry();
// Forgets the sprites that came with the open project (keys beginning
// "project:"), before another body is read.
void removeProjectSprites();
// Replaces the project's sprites by those of a project being opened.
void registerProjectSprites(const ParticleSpriteMap& sprites);

// The sprite under the reference, or null. A "user:" reference not found
// loads the user sprite folder (once per run) and looks again.
const ParticleSprite* findParticleSprite(const QString& ref);
// "particle_sprites" in the per-user application data folder.
QString particleSpritesFolder();
// Registers the sprite files of the user folder as "user:" and the file's
// base name; does nothing after the first call of a run.
void loadUserParticleSprites();

// The sprite file bytes (".vxsprite"): a Qt 6.0 data stream of "VXPS",
// version 1, name, columns, rows, frame count, the two flags and the sheet as PNG.
QByteArray encodeParticleSpriteFile(const ParticleSprite& sprite);
// The sprite's own file bytes, else its encoding.
QByteArray particleSpriteFileBytes(const ParticleSprite& sprite);
// False when the bytes are no sprite file, are cut short or hold no usable
// picture; the sprite may then be partly filled.
bool decodeParticleSpriteFile(const QByteArray& bytes, ParticleSprite& sprite);

// The reference an effect keeps after reading `ref` with embedded sprite
// bytes: `ref` itself when it resolves, else "project:" and the SHA-1 of the
// bytes when they decode (the sprite then goes into `adopted`), else `ref`.
// Project sprites of the registry do not count: a project being read brings
// its own, which replace them when it is opened.
QString adoptEmbeddedParticleSprite(const QString& ref, const QByteArray& bytes,
                                    ParticleSpriteMap& adopted);
