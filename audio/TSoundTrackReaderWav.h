#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class TSoundTrack;

// A WAV's rate and frame count, as its chunk headers give them.
struct WavShape {
    int sampleRate = 0;
    int frames = 0;

    double duration() const { return sampleRate > 0 ? double(frames) / sampleRate : 0.0; }
};

// Reads a RIFF WAVE file into a track of 32-bit integer samples at the
// file's own rate and channel count. Null for anything that is not a
// readable 8-, 16-, 24- or 32-bit mono or stereo PCM (or float) file.
class TSoundTrackReaderWav {
public:
    explicit TSoundTrackReaderWav(QString path)
        : m_path(std::move(path)) {}

    std::unique_ptr<TSoundTrack> load() const;
    // The rate and frame count load reads, from the chunk headers alone;
    // nothing where it would read no track.
    std::optional<WavShape> shape() const;

private:
    QString m_path;
};

// The same for WAV bytes held in memory. Every chunk length is checked
// against the bytes present before anything is allocated for it; a data
// chunk that claims more than the file holds is read as far as it goes.
std::unique_ptr<TSoundTrack> loadWavFromBytes(const QByteArray& bytes);

// The shape loadWavFromBytes reads, from the chunk headers alone; nothing
// where it would read no track.
std::optional<WavShape> wavShapeOf(const QByteArray& bytes);
