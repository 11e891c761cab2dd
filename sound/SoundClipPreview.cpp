#include "sound/SoundClipPreview.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"

#include "core/Director.h"
#include "panels/Properties.h"
#include "sound/ProjectSoundAssets.h"

#include <QBuffer>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

QString soundClipDisplayName(const Director& director, int clipId) {
    const SoundClip* clip = director.sound().soundClipById(clipId);
    if (!clip)
        return QString();
    if (!clip->displayName.isEmpty())
        return clip->displayName;
    if (isProjectAssetRef(clip->soundFile))
        return QStringLiteral("audio.wav");
    return QFileInfo(clip->soundFile).fileName();
}

void previewSoundClip(Director& director, int clipId) {
    director.sound().stopAllSounds();
    const SoundClip* clip = director.sound().soundClipById(clipId);
    QMediaPlayer* player = director.sound().mediaPlayer;
    if (!clip || clip->soundFile.isEmpty() || !player)
        return;
    // The player reads a sound kept in the project from memory; the buffer
    // of the previous preview goes once the player has let go of it.
    const QList<QBuffer*> previous = player->findChildren<QBuffer*>();
    if (isProjectAssetRef(clip->soundFile)) {
        auto* buffer = new QBuffer(player);
        buffer->setData(director.projectFiles().soundAssetBytes(projectAssetKey(clip->soundFile)));
        buffer->open(QIODevice::ReadOnly);
        player->setSourceDevice(buffer);
    } else {
        player->setSource(QUrl::fromLocalFile(clip->soundFile));
    }
    for (QBuffer* buffer : previous)
        buffer->deleteLater();
    player->play();
    director.sound().soundPreviewTimer->start(50);
}

void stopFrameSoundPreview(Director& director) {
    QMediaPlayer* player = director.sound().mediaPlayer;
    if (player && player->playbackState() != QMediaPlayer::StoppedState)
        player->stop();
    director.sound().soundPreviewTimer->stop();
    if (director.properties)
        director.properties->clearSoundPlayPosition();
}

bool isFrameSoundPreviewPlaying(const Director& director) {
    const QMediaPlayer* player = director.sound().mediaPlayer;
    return player && player->playbackState() == QMediaPlayer::PlayingState;
}
