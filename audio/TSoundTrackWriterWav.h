#pragma once

#include <QByteArray>
#include <QString>

class TSoundTrack;

// Writes a track as a RIFF WAVE file with a 44-byte header: PCM, or IEEE
// float for float tracks; 24-bit words are packed back into three bytes.
class TSoundTrackWriterWav {
public:
    explicit TSoundTrackWriterWav(QString path)
        : m_path(std::move(path)) {}

    // Replaces the file only once every byte is written; false, with the
    // reason in problem, when it could not be.
    bool save(const TSoundTrack& track, QString* problem = nullptr) const;

private:
    QString m_path;
};

// The 44-byte header of a WAV file with that much data (sizes as their low
// 32 bits).
QByteArray wavHeader(int channels, int sampleRate, int bitsPerSample, int formatTag,
                     quint32 dataLength);
// The whole file as bytes.
QByteArray wavBytes(const TSoundTrack& track);
