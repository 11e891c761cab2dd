#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A custom stamp or tile texture carried inside the open project.
struct EmbeddedAsset {
    QString id;
    QString name;
    int index = -1; // stamps: brush index; textures: texture id
    bool preserveColor = false;
    QByteArray data;
    bool resolved = false; // an asset this machine already has
    // Stamps: how many square cells the picture's strip holds.
    int variants = 1;
};

// The open project's embedded stamps or textures, held by the Director.
class EmbeddedAssets {
public:
    // The id of the first record with this index; empty when there is none.
    QString embeddedAssetId(int index) const;

    QList<EmbeddedAsset> assets;
};
