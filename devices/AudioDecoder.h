#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Decodes any audio file FFmpeg's libraries read (MP3, Ogg, FLAC, AAC, AIFF,
// WAV...) into a 16-bit PCM WAV file at the sound's own rate, mono or
// stereo (more channels are mixed down to two); an ".mp3" FFmpeg cannot read
// is tried again with libmpg123. The samples go to the file block by block,
// so a long sound is never held in memory. True only when the WAV file
// exists afterwards; otherwise false with the reason in `error`, and no WAV
// file is left behind.
bool decodeAudioToWav(const QString& sourcePath, const QString& wavPath, QString* error = nullptr);

// Writes interleaved little-endian PCM as a WAV file with a 44-byte header,
// replacing the file only once every byte is written.
bool writeWavFile(const QString& path, const QByteArray& pcm, int sampleRate, int channels,
                  int bitsPerSample, QString* error = nullptr);

// True when the file holds a header and at least one byte of data.
bool isNonEmptyWav(const QString& path);

// Tests turn the FFmpeg decoder off to reach the MP3 fallback.
void setFfmpegAudioDecodingEnabled(bool enabled);

// Streams PCM into a WAV file on an open device: a header placeholder first,
// the data block by block, the real header last (the device must seek).
// Every write is checked; data that would pass the format's 4 GiB limit is
// refused.
class WavStreamWriter {
public:
    WavStreamWriter(QIODevice& device, int sampleRate, int channels, int bitsPerSample);

    bool start();
    bool append(const char* data, qint64 size);
    bool finish();

    qint64 dataBytes() const { return m_dataBytes; }
    QString error() const { return m_error; }

private:
    bool fail(const QString& text);

    QIODevice& m_device;
    int m_sampleRate;
    int m_channels;
    int m_bitsPerSample;
    qint64 m_dataBytes = 0;
    QString m_error;
};
