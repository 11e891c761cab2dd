#include "devices/AudioDecoder.h"

#include "sound/TSoundTrack.h"
#include "sound/TSoundTrackWriterWav.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <cstring>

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

struct FormatContext {
    AVFormatContext* context = nullptr;
    ~FormatContext() { avformat_close_input(&context); }
};
struct CodecContext {
    AVCodecContext* context = nullptr;
    ~CodecContext() { avcodec_free_context(&context); }
};
struct Resampler {
    SwrContext* context = nullptr;
    ~Resampler() { swr_free(&context); }
};
struct Packet {
    AVPacket* packet = av_packet_alloc();
    ~Packet() { av_packet_free(&packet); }
};
struct Frame {
    AVFrame* frame = av_frame_alloc();
    ~Frame() { av_frame_free(&frame); }
};

// Decodes the best audio stream into interleaved 16-bit samples.
class PcmDecoder {
public:
    bool open(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        if (avformat_open_input(&m_format.context, name.constData(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(m_format.context, nullptr) < 0)
            return false;
        const AVCodec* codec = nullptr;
        m_stream = av_find_best_stream(m_format.context, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (m_stream < 0 || !codec)
            return false;
        m_codec.context = avcodec_alloc_context3(codec);
        if (!m_codec.context ||
            avcodec_parameters_to_context(m_codec.context,
                                          m_format.context->streams[m_stream]->codecpar) < 0 ||
            avcodec_open2(m_codec.context, codec, nullptr) < 0)
            return false;
        const int inChannels = m_codec.context->ch_layout.nb_channels;
        sampleRate = m_codec.context->sample_rate;
        if (inChannels < 1 || sampleRate < 1)
            return false;
        channels = inChannels == 1 ? 1 : 2;
        AVChannelLayout outLayout;
        av_channel_layout_default(&outLayout, channels);
        return swr_alloc_set_opts2(&m_resampler.context, &outLayout, AV_SAMPLE_FMT_S16, sampleRate,
                                   &m_codec.context->ch_layout, m_codec.context->sample_fmt,
                                   sampleRate, 0, nullptr) == 0 &&
               swr_init(m_resampler.context) == 0;
    }

    bool decode() {
        Packet packet;
        Frame frame;
        if (!packet.packet || !frame.frame)
            return false;
        while (av_read_frame(m_format.context, packet.packet) >= 0) {
            const bool ours = packet.packet->stream_index == m_stream;
            // A damaged packet is skipped; decoding goes on with the next.
            const bool sent = ours && avcodec_send_packet(m_codec.context, packet.packet) >= 0;
            av_packet_unref(packet.packet);
            if (sent && !receive(frame.frame))
                return false;
        }
        avcodec_send_packet(m_codec.context, nullptr);
        return receive(frame.frame) && !pcm.isEmpty();
    }

    QByteArray pcm;
    int sampleRate = 0;
    int channels = 0;

private:
    // Takes every frame the decoder has ready.
    bool receive(AVFrame* frame) {
        while (avcodec_receive_frame(m_codec.context, frame) >= 0) {
            const int room = swr_get_out_samples(m_resampler.context, frame->nb_samples);
            const qint64 bytes = qint64(room) * channels * 2;
            if (room < 0 || pcm.size() + bytes > maxDecodedBytes)
                return false;
            const qsizetype at = pcm.size();
            pcm.resize(at + bytes);
            auto* out = reinterpret_cast<uint8_t*>(pcm.data() + at);
            const int made =
                swr_convert(m_resampler.context, &out, room,
                            const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            pcm.resize(at + qint64(std::max(made, 0)) * channels * 2);
            av_frame_unref(frame);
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
