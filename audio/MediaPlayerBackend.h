#pragma once

class QMediaPlayer;
class QObject;

// Whether Qt Multimedia can build a media player on this machine. Qt's
// GStreamer backend crashes inside QMediaPlayer's constructor when the
// elements it links are missing, so the answer is found before any player
// exists. Decided once per process; a missing backend is logged once.
bool mediaPlayerAvailable();

// Every media player of the program is made here: nullptr when no player can
// be built, and sound then stays silent while everything else goes on.
QMediaPlayer* createMediaPlayer(QObject* parent);
