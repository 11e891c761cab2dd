// Sound files to WAV through FFmpeg's libraries (libavformat, libavcodec,
// libswresample), with libmpg123 for the MP3s FFmpeg cannot read.
#include "devices/AudioDecoder.h"

#include "audio/TSoundTrackWriterWav.h"
#include "devices/FfmpegLibraries.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include <mpg123.h>

namespace {

// The RIFF size field counts the data and 36 header bytes in 32 bits.
constexpr qint64 maxWavDataBytes = qint64(0xFFFFFFFFu) - 36;

// The demuxers a sound may come in; playlists and lists of other files are
// not among them.
constexpr const char* audioDemuxers =
    "wav,w64,mp3,ogg,flac,aac,aiff,mov,matroska,caf,au,wv,ape,amr,ac3,eac3,dts,tta,mpc,mpc8";

// Atomic so that the switch may be flipped on one thread while another decodes. decodeWithFfmpeg
// reads it once at its start, so a change affects the next decode and not a running one.
std::atomic<bool> ffmpegEnabled{true};

QString tr(const char* text) {
    return QCoreApplication::translate("AudioDecoder", text);
}

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

// A 16-bit WAV file begun once the decoder knows the format; it replaces the
// target only when committed.
class WavFileSink {
public:
    explicit WavFileSink(const QString& path)
        : m_file(path) {}

    // Must succeed before write() or commit(), since both use the writer made here. The file is
    // opened only at this point, so a source whose format is never learned touches no output at
    // all.
    bool begin(int sampleRate, int channels) {
        if (!m_file.open(QIODevice::WriteOnly))
            return fail();
        m_sampleRate = sampleRate;
        m_channels = channels;
        m_writer.emplace(m_file, sampleRate, channels, 16);
        return m_writer->start() || fail();
    }
    bool started() const { return m_writer.has_value(); }
    bool matches(int sampleRate, int channels) const {
        return m_sampleRate == sampleRate && m_channels == channels;
    }
    // A refused write and data past the WAV size limit both mark the sink as failed, which later
    // keeps decodeAudioToWav from trying the second decoder.
    bool write(const char* data, qint64 size) { return m_writer->append(data, size) || fail(); }
    bool hasData() const { return m_writer && m_writer->dataBytes() > 0; }
    // The writer puts the final sizes into the header before QSaveFile moves its temporary file
    // over the target. A sink destroyed without a commit discards what it wrote.
    bool commit() { return (m_writer->finish() && m_file.commit()) || fail(); }
    // The decoder stopped because the file could not take the samples.
    bool writeFailed() const { return m_writeFailed; }

private:
    // Returns false so that it can end a chain of the form "step || fail()".
    bool fail() {
        m_writeFailed = true;
        return false;
    }

    // Declared before the writer, which keeps a reference to it: members are destroyed in reverse
    // order, so the file outlives the writer.
    QSaveFile m_file;
    std::optional<WavStreamWriter> m_writer;
    int m_sampleRate = 0;
    int m_channels = 0;
    bool m_writeFailed = false;
};

// True only when the stream was read to its end. After a failure half way the sink already holds
// samples, and the caller drops them by not committing.
bool decodeWithFfmpeg(const QString& path, WavFileSink& sink) {
    if (!ffmpegEnabled || !ff().problem.isEmpty())
        return false;
    AudioStreamReader reader;
    if (!reader.open(path, audioDemuxers, AV_SAMPLE_FMT_S16) ||
        !sink.begin(reader.sampleRate(), reader.channels()))
        return false;
    for (;;) {
        switch (reader.next()) {
        case AudioStreamReader::Result::Samples:
            // AV_SAMPLE_FMT_S16 is a packed format, so the first plane holds the interleaved
            // samples of all channels.
            if (!sink.write(reinterpret_cast<const char*>(reader.planes()[0]), reader.planeBytes()))
                return false;
            break;
        case AudioStreamReader::Result::End:
            return true;
        case AudioStreamReader::Result::Failed:
            return false;
        }
    }
}

struct Mpg123Closer {
    void operator()(mpg123_handle* handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};

// Used as the second try for MP3s. Like the FFmpeg path it only fills the sink and leaves the
// commit to the caller.
bool decodeMp3File(const QString& path, WavFileSink& sink) {
    int status = MPG123_OK;
    std::unique_ptr<mpg123_handle, Mpg123Closer> handle(mpg123_new(nullptr, &status));
    if (!handle)
        return false;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Every rate, 16-bit signed samples only.
    mpg123_format_none(handle.get());
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    // Mono and stereo are allowed at each supported rate, but only as signed 16-bit, because the
    // sink writes its header for 16 bits per sample.
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle.get(), QFile::encodeName(path).constData()) != MPG123_OK)
        return false;

    // At 44100 Hz in stereo, 65536 bytes are 16384 frames, or about 0.37 seconds of sound per
    // pass.
    std::vector<unsigned char> block(64 * 1024);
    for (;;) {
        size_t done = 0;
        status = mpg123_read(handle.get(), block.data(), block.size(), &done);
        // The format is looked up when the library announces one, and also when samples arrive
        // before the sink was begun, so nothing is written without a header.
        if (status == MPG123_NEW_FORMAT || (done > 0 && !sink.started())) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK ||
                rate < 1 || channels < 1 || channels > 2)
                return false;
            // A WAV file has one format: a stream that changes it is refused.
            if (sink.started() ? !sink.matches(int(rate), channels)
                               : !sink.begin(int(rate), channels))
                return false;
        }
        // Written before the status is judged, because a call that reports the end or a new format
        // can still have delivered bytes.
        if (done > 0 && !sink.write(reinterpret_cast<const char*>(block.data()), qint64(done)))
            return false;
        if (status == MPG123_DONE)
            return true;
        if (status != MPG123_OK && status != MPG123_NEW_FORMAT)
            return false;
    }
}

} // namespace

// Keeps a reference to the device, which must be open and outlive the writer.
WavStreamWriter::WavStreamWriter(QIODevice& device, int sampleRate, int channels, int bitsPerSample)
    : m_device(device)
    , m_sampleRate(sampleRate)
    , m_channels(channels)
    , m_bitsPerSample(bitsPerSample) {}

bool WavStreamWriter::fail(const QString& text) {
    m_error = text;
    return false;
}

// Writes a header with a data size of 0. It is as long as the final one, so finish() can overwrite
// it in place without moving the samples.
bool WavStreamWriter::start() {
    const QByteArray header = wavHeader(m_channels, m_sampleRate, m_bitsPerSample, 1, 0);
    return m_device.write(header) == header.size() || fail(tr("Unable to create the WAV file."));
}

// The limit is checked before anything is written, and the sum is made in 64 bits so that it
// cannot wrap. The count grows only after a complete write.
bool WavStreamWriter::append(const char* data, qint64 size) {
    if (m_dataBytes + size > maxWavDataBytes)
        return fail(tr("The sound is too long for a WAV file (more than 4 GiB)."));
    if (m_device.write(data, size) != size)
        return fail(tr("Unable to write the WAV file."));
    m_dataBytes += size;
    return true;
}

// The cast to 32 bits loses nothing, since append() keeps the count below the limit. The device is
// left just behind the header, so no data may be appended afterwards.
bool WavStreamWriter::finish() {
    const QByteArray header =
        wavHeader(m_channels, m_sampleRate, m_bitsPerSample, 1, quint32(m_dataBytes));
    return (m_device.seek(0) && m_device.write(header) == header.size()) ||
           fail(tr("Unable to write the WAV file."));
}

bool writeWavFile(const QString& path, const QByteArray& pcm, int sampleRate, int channels,
                  int bitsPerSample, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, tr("Unable to create the WAV file."));
        return false;
    }
    WavStreamWriter writer(file, sampleRate, channels, bitsPerSample);
    // Leaving before the commit discards the temporary file, so an existing file at the path stays
    // as it was.
    if (!writer.start() || !writer.append(pcm.constData(), pcm.size()) || !writer.finish()) {
        setError(error, writer.error());
        return false;
    }
    if (!file.commit()) {
        setError(error, tr("Unable to write the WAV file."));
        return false;
    }
    return true;
}

// Goes by the size alone: 44 bytes is a bare header and gives false, 45 bytes gives true. The
// content is not looked at.
bool isNonEmptyWav(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 44;
}

void setFfmpegAudioDecodingEnabled(bool enabled) {
    ffmpegEnabled = enabled;
}

bool decodeAudioToWav(const QString& sourcePath, const QString& wavPath, QString* error) {
    if (!QFileInfo(sourcePath).isFile()) {
        setError(error, tr("The source audio file does not exist."));
        return false;
    }
    // An older output is removed first, so that the check for the file at the end cannot be met by
    // a leftover.
    QFile::remove(wavPath);
    bool decoded = false;
    bool writeFailed = false;
    {
        // The scope destroys the first sink, and with it any uncommitted temporary file, before
        // the fallback opens its own on the same path.
        WavFileSink sink(wavPath);
        // The order matters: hasData() keeps a decode without samples from being committed and
        // guarantees that commit() has a writer.
        decoded = decodeWithFfmpeg(sourcePath, sink) && sink.hasData() && sink.commit();
        writeFailed = sink.writeFailed();
    }
    // After a failed write another decoder would meet the same target, so only a failure to read
    // leads to the fallback.
    if (!decoded && !writeFailed &&
        QFileInfo(sourcePath).suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) == 0) {
        WavFileSink sink(wavPath);
        decoded = decodeMp3File(sourcePath, sink) && sink.hasData() && sink.commit();
        writeFailed = sink.writeFailed();
    }
    if (writeFailed) {
        setError(error, tr("Unable to write the WAV file."));
        return false;
    }
    if (!decoded) {
        setError(error, tr("Unable to decode the source audio file. Neither FFmpeg's libraries "
                           "nor libmpg123 could read it."));
        return false;
    }
    if (!QFileInfo(wavPath).isFile()) {
        setError(error, tr("The WAV file was not created."));
        return false;
    }
    return true;
}
