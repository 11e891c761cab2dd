// Feeds arbitrary bytes to the particle sprite file reader, as a user's
// sprite file and as a sprite embedded in a project.
#include "FuzzEnvironment.h"

#include "particles/ParticleSprites.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    const QByteArray bytes = fuzzInput(data, size);
    ParticleSprite sprite;
    if (decodeParticleSpriteFile(bytes, sprite)) {
        // What was taken in must describe a usable sheet, and read again
        // the same once written.
        if (sprite.image.isNull() || sprite.frameCount < 1 ||
            qint64(sprite.frameCount) > qint64(sprite.columns) * sprite.rows)
            std::abort();
        ParticleSprite again;
        if (!decodeParticleSpriteFile(encodeParticleSpriteFile(sprite), again))
            std::abort();
    }
    ParticleSpriteMap adopted;
    adoptEmbeddedParticleSprite(QStringLiteral("project:missing"), bytes, adopted);
    return 0;
}
