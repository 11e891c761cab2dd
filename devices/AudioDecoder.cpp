#include "devices/AudioDecoder.h"

#include "sound/TSoundTrack.h"
#include "sound/TSoundTrackWriterWav.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>
#include <vector>

#include <dlfcn.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {

// A track holds at most INT_MAX frames; a longer sound is refused rather
// than cut.
constexpr qint64 maxDecodedBytes = qint64(INT_MAX) * 4;

QString tr(const char* text) {
    return QCoreApplication::translate("AudioDecoder", text);
}

// FFmpeg's libraries, and the eighty libraries they need, are opened on the
// first decode rather than linked: linked, the loader maps and relocates them
// all before the window can show, and they stay resident although most
// sessions never import a sound file.
#define VEXLORA_FFMPEG_FUNCTIONS(X)                                                                \
    X(av_channel_layout_default)                                                                   \
    X(av_frame_alloc)                                                                              \
    X(av_frame_free)                                                                               \
    X(av_frame_unref)                                                                              \
    X(av_packet_alloc)                                                                             \
    X(av_packet_free)                                                                              \
    X(av_packet_unref)                                                                             \
    X(avcodec_alloc_context3)                                                                      \
    X(avcodec_free_context)                                                                        \
    X(avcodec_open2)                                                                               \
    X(avcodec_parameters_to_context)                                                               \
    X(avcodec_receive_frame)                                                                       \
    X(avcodec_send_packet)                                                                         \
    X(av_find_best_stream)                                                                         \
    X(av_read_frame)                                                                               \
    X(avformat_close_input)                                                                        \
    X(avformat_find_stream_info)                                                                   \
    X(avformat_open_input)                                                                         \
    X(swr_alloc_set_opts2)                                                                         \
    X(swr_convert)                                                                                 \
    X(swr_free)                                                                                    \
    X(swr_get_out_samples)                                                                         \
    X(swr_init)

struct FfmpegApi {
#define VEXLORA_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    VEXLORA_FFMPEG_FUNCTIONS(VEXLORA_FFMPEG_MEMBER)
#undef VEXLORA_FFMPEG_MEMBER
    QString problem;
};

#define VEXLORA_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)

FfmpegApi loadFfmpeg() {
    FfmpegApi api;
    // Each library's own dependencies come first; the handles stay open.
    std::vector<void*> handles;
    for (const char* soname : {VEXLORA_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                               VEXLORA_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
                               VEXLORA_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                               VEXLORA_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)}) {
        void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            api.problem = QString::fromLocal8Bit(dlerror());
            return api;
        }
        handles.push_back(handle);
    }
    const auto find = [&handles](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* symbol = dlsym(handle, name))
                return symbol;
        }
        return nullptr;
    };
#define VEXLORA_FFMPEG_RESOLVE(name)                                                               \
    api.name = reinterpret_cast<decltype(api.name)>(find(#name));                                  \
    if (!api.name && api.problem.isEmpty())                                                        \
        api.problem = QStringLiteral("no " #name);
    VEXLORA_FFMPEG_FUNCTIONS(VEXLORA_FFMPEG_RESOLVE)
#undef VEXLORA_FFMPEG_RESOLVE
    return api;
}

// Loaded once, by the first caller on any thread.
const FfmpegApi& ff() {
    static const FfmpegApi api = [] {
        FfmpegApi loaded = loadFfmpeg();
        if (!loaded.problem.isEmpty())
            qWarning("[AudioDecoder] FFmpeg's libraries could not be loaded: %s",
                     qPrintable(loaded.problem));
        return loaded;
    }();
    return api;
}

struct FormatContext {
    AVFormatContext* context = nullptr;
    ~FormatContext() { ff().avformat_close_input(&context); }
};
struct CodecContext {
    AVCodecContext* context = nullptr;
    ~CodecContext() { ff().avcodec_free_context(&context); }
};
struct Resampler {
    SwrContext* context = nullptr;
    ~Resampler() { ff().swr_free(&context); }
};
struct Packet {
    AVPacket* packet = ff().av_packet_alloc();
    ~Packet() { ff().av_packet_free(&packet); }
};
struct Frame {
    AVFrame* frame = ff().av_frame_alloc();
    ~Frame() { ff().av_frame_free(&frame); }
};

// Decodes the best audio stream into interleaved 16-bit samples.
class PcmDecoder {
public:
    bool open(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (ff().avformat_open_input(&m_format.context, name.constData(), nullptr, nullptr) < 0 ||
            ff().avformat_find_stream_info(m_format.context, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        m_stream =
            ff().av_find_best_stream(m_format.context, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return false;
        m_codec.context = ff().avcodec_alloc_context3(codec);
        if (!m_codec.context ||
            ff().avcodec_parameters_to_context(m_codec.context,
                                               m_format.context->streams[m_stream]->codecpar) < 0 ||
            ff().avcodec_open2(m_codec.context, codec, nullptr) < 0)
            return false;
        const int inChannels = m_codec.context->ch_layout.nb_channels;
        sampleRate = m_codec.context->sample_rate;
        if (inChannels < 1 || sampleRate < 1)
            return false;
        channels = inChannels == 1 ? 1 : 2;
        AVChannelLayout outLayout;
        ff().av_channel_layout_default(&outLayout, channels);
        return ff().swr_alloc_set_opts2(&m_resampler.context, &outLayout, AV_SAMPLE_FMT_S16,
                                        sampleRate, &m_codec.context->ch_layout,
                                        m_codec.context->sample_fmt, sampleRate, 0, nullptr) == 0 &&
               ff().swr_init(m_resampler.context) == 0;
    }

    bool decode() {
        Packet packet;
        Frame frame;
        if (!packet.packet || !frame.frame)
            return false;
        while (ff().av_read_frame(m_format.context, packet.packet) >= 0) {
            const bool ours = packet.packet->stream_index == m_stream;
            // A damaged packet is skipped; decoding goes on with the next.
            const bool sent = ours && ff().avcodec_send_packet(m_codec.context, packet.packet) >= 0;
            ff().av_packet_unref(packet.packet);
            if (sent && !receive(frame.frame))
                return false;
        }
        ff().avcodec_send_packet(m_codec.context, nullptr);
        return receive(frame.frame) && !pcm.isEmpty();
    }

    QByteArray pcm;
    int sampleRate = 0;
    int channels = 0;

private:
    // Takes every frame the decoder has ready.
    bool receive(AVFrame* frame) {
        while (ff().avcodec_receive_frame(m_codec.context, frame) >= 0) {
            const int room = ff().swr_get_out_samples(m_resampler.context, frame->nb_samples);
            const qint64 bytes = qint64(room) * channels * 2;
            if (room < 0 || pcm.size() + bytes > maxDecodedBytes)
                return false;
            const qsizetype at = pcm.size();
            pcm.resize(at + bytes);
            auto* out = reinterpret_cast<uint8_t*>(pcm.data() + at);
            const int made = ff().swr_convert(m_resampler.context, &out, room,
                                              const_cast<const uint8_t**>(frame->extended_data),
                                              frame->nb_samples);
            pcm.resize(at + qint64(std::max(made, 0)) * channels * 2);
            ff().av_frame_unref(frame);
        }
        return true;
    }

    FormatContext m_format;
    CodecContext m_codec;
    Resampler m_resampler;
    int m_stream = -1;
};

void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

bool decodeAudioToWav(const QString& sourcePath, const QString& wavPath, QString* error) {
    if (!QFileInfo(sourcePath).isFile()) {
        setError(error, tr("The source audio file does not exist."));
        return false;
    }
    QFile::remove(wavPath);
    if (!ff().problem.isEmpty()) {
        setError(error, tr("Unable to decode the source audio file."));
        return false;
    }
    PcmDecoder decoder;
    if (!decoder.open(sourcePath) || !decoder.decode()) {
        setError(error, tr("Unable to decode the source audio file."));
        return false;
    }
    const int frames = int(decoder.pcm.size() / (decoder.channels * 2));
    auto track = TSoundTrack::create(decoder.sampleRate, 16, decoder.channels, frames, true, 1);
    if (!track) {
        setError(error, tr("Unable to decode the source audio file."));
        return false;
    }
    std::memcpy(track->buffer(), decoder.pcm.constData(),
                std::size_t(frames) * decoder.channels * 2);
    QString problem;
    if (!TSoundTrackWriterWav(wavPath).save(*track, &problem)) {
        setError(error, tr("Unable to create the WAV file."));
        return false;
    }
    if (!QFileInfo(wavPath).isFile()) {
        setError(error, tr("The WAV file was not created."));
        return false;
    }
    return true;
}
