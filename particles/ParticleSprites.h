#pragma once

#include <QHash>
#include <QImage>
#include <QString>

// A picture particles can be drawn with.
struct ParticleSprite {
    QString name;
    QImage image;
};

// Every sprite the process knows, by reference ("project:<key>", "user:<id>" …).
QHash<QString, ParticleSprite>& particleSpriteRegistry();
// Forgets the sprites that came with the open project (keys beginning
// "project:"), before another body is read.
void removeProjectSprites();
