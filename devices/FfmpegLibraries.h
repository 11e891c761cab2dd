#pragma once

// FFmpeg's libraries, and the eighty libraries they need, are opened on first
// use rather than linked: linked, the loader maps and relocates them all
// before the window can show, and they stay resident although most sessions
// never import a sound or write a video. Only the media sources include this.

#include <QByteArray>
#include <QString>

#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#define VEXLORA_FFMPEG_FUNCTIONS(X)                                                                \
    X(av_audio_fifo_alloc)                                                                         \
    X(av_audio_fifo_free)                                                                          \
    X(av_audio_fifo_read)                                                                          \
    X(av_audio_fifo_size)                                                                          \
    X(av_audio_fifo_write)                                                                         \
    X(av_buffer_create)                                                                            \
    X(av_channel_layout_default)                                                                   \
    X(av_dict_free)                                                                                \
    X(av_dict_set)                                                                                 \
    X(av_find_best_stream)                                                                         \
    X(av_frame_alloc)                                                                              \
    X(av_frame_free)                                                                               \
    X(av_frame_get_buffer)                                                                         \
    X(av_frame_make_writable)                                                                      \
    X(av_frame_unref)                                                                              \
    X(av_get_bytes_per_sample)                                                                     \
    X(av_sample_fmt_is_planar)                                                                     \
    X(av_interleaved_write_frame)                                                                  \
    X(av_log_set_level)                                                                            \
    X(av_opt_set)                                                                                  \
    X(av_packet_alloc)                                                                             \
    X(av_packet_free)                                                                              \
    X(av_packet_rescale_ts)                                                                        \
    X(av_packet_unref)                                                                             \
    X(av_read_frame)                                                                               \
    X(av_write_trailer)                                                                            \
    X(avcodec_alloc_context3)                                                                      \
    X(avcodec_find_encoder_by_name)                                                                \
    X(avcodec_free_context)                                                                        \
    X(avcodec_open2)                                                                               \
    X(avcodec_parameters_from_context)                                                             \
    X(avcodec_parameters_to_context)                                                               \
    X(avcodec_receive_frame)                                                                       \
    X(avcodec_receive_packet)                                                                      \
    X(avcodec_send_frame)                                                                          \
    X(avcodec_send_packet)                                                                         \
    X(avformat_alloc_output_context2)                                                              \
    X(avformat_close_input)                                                                        \
    X(avformat_find_stream_info)                                                                   \
    X(avformat_free_context)                                                                       \
    X(avformat_new_stream)                                                                         \
    X(avformat_open_input)                                                                         \
    X(avformat_write_header)                                                                       \
    X(avio_closep)                                                                                 \
    X(avio_open)                                                                                   \
    X(swr_alloc_set_opts2)                                                                         \
    X(swr_convert)                                                                                 \
    X(swr_free)                                                                                    \
    X(swr_get_out_samples)                                                                         \
    X(swr_init)

struct FfmpegApi {
#define VEXLORA_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    VEXLORA_FFMPEG_FUNCTIONS(VEXLORA_FFMPEG_MEMBER)
#undef VEXLORA_FFMPEG_MEMBER
    // Why the libraries could not be used; empty when they can.
    QString problem;
};

// Loaded once, by the first caller on any thread.
const FfmpegApi& ff();

// Opens a media file for reading with local files only and only the named
// demuxers (a comma-separated list), so a playlist or concat list posing as
// a sound cannot pull in other files or URLs. False on any failure.
bool openLocalMediaInput(AVFormatContext** context, const QString& path, const char* demuxers);

// Owners that free what FFmpeg allocated.
struct FormatInput {
    AVFormatContext* context = nullptr;
    ~FormatInput() { ff().avformat_close_input(&context); }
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
struct FfmpegFrame {
    AVFrame* frame = ff().av_frame_alloc();
    ~FfmpegFrame() { ff().av_frame_free(&frame); }
};

// Reads the best audio stream of a file packet by packet, converted to one
// sample format at the stream's own rate, mono or stereo (more channels are
// mixed down to two).
class AudioStreamReader {
public:
    enum class Result { Samples, End, Failed };

    // False when the file cannot be opened with those demuxers or holds no
    // audio FFmpeg decodes.
    bool open(const QString& path, const char* demuxers, AVSampleFormat format);
    // The next block of samples; a damaged packet is skipped.
    Result next();

    // The last block: one plane per channel, or one interleaved plane.
    const uint8_t* const* planes() const { return m_pointers.data(); }
    int samples() const { return m_samples; }
    int sampleRate() const { return m_sampleRate; }
    int channels() const { return m_channels; }
    // Bytes the last block fills in each plane.
    qint64 planeBytes() const;

private:
    bool convert(AVFrame* frame);

    FormatInput m_format;
    CodecContext m_codec;
    Resampler m_resampler;
    Packet m_packet;
    FfmpegFrame m_frame;
    std::vector<QByteArray> m_buffers;
    std::vector<uint8_t*> m_pointers;
    AVSampleFormat m_sampleFormat = AV_SAMPLE_FMT_NONE;
    AVSampleFormat m_inFormat = AV_SAMPLE_FMT_NONE;
    int m_inChannels = 0;
    int m_stream = -1;
    int m_sampleRate = 0;
    int m_channels = 0;
    int m_samples = 0;
    bool m_flushed = false;
};
