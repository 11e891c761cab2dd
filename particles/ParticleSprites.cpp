#include "particles/ParticleSprites.h"

QHash<QString, ParticleSprite>& particleSpriteRegistry() {
    static QHash<QString, ParticleSprite> registry;
    return registry;
}

void removeProjectSprites() {
    QHash<QString, ParticleSprite>& registry = particleSpriteRegistry();
    for (auto it = registry.begin(); it != registry.end();) {
        if (it.key().startsWith(QLatin1String("project:")))
            it = registry.erase(it);
        else
            ++it;
    }
}
