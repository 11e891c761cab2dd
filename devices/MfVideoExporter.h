#pragma once

#include "io/ExportSettings.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

// The image's pixels as RGB32 bytes at exactly that size: cropped at the
// right and bottom, or extended by repeating its last column and row. An
// opaque ARGB image already holds those bytes and comes back shared, in its
// own format.
QImage fitFrameToVideoSize(const QImage& image, int width, int height);

// An RGB32 frame's pixels as the encoder's yuv420p planes (Y, U, V), BT.601
// studio range, each chroma sample the mean of its 2 x 2 pixels; an odd last
// column or row is left out.
void rgb32ToYuv420(const QImage& frame, uint8_t* const planes[3], const int strides[3]);

// One MP4 export: H.264 High video from frames handed in order, and AAC sound
// from a WAV soundtrack interleaved with it up to the end of the last frame.
// The file is written under a temporary name and takes the output name only
// when finished. The export lives in a handle, empty while none runs.
class MfVideoExporter {
public:
    using Handle = std::unique_ptr<MfVideoExporter>;

    // Odd sizes are evened (yuv420p needs even ones). A missing or unreadable
    // soundtrack gives a silent video. The encoder runs on `encoderThreads`
    // threads; 0 leaves the choice to libx264 (one and a half per core).
    static bool start(Handle& handle, int width, int height, double fps, const QString& audioPath,
                      const QString& outputPath, QString* error = nullptr, int encoderThreads = 0);
    static bool addFrame(Handle& handle, const QImage& image, QString* error = nullptr);
    static bool finish(Handle& handle, QString* error = nullptr);
    // Discards an unfinished export and its temporary file.
    static void abort(Handle& handle);
    static void release(Handle& handle);

    ~MfVideoExporter();

    int width() const { return m_width; }
    int height() const { return m_height; }
    int frameCount() const { return m_frameCount; }
    bool hasAudio() const;

private:
    struct Encoder;
    MfVideoExporter();

    std::unique_ptr<Encoder> m_encoder;
    QString m_outputPath;
    int m_width = 0;
    int m_height = 0;
    int m_frameCount = 0;
};
