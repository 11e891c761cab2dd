/*
 * Loads the FFmpeg libraries at run time and uses them to open local media files and decode their
 * audio. Calls go through the function table that ff() fills once. AudioStreamReader::open sets up
 * the file, the decoder and the resampler in that order; each next() then decodes until convert
 * has filled the sample buffers, whose valid length planeBytes gives. The buffers are reused, so a
 * block must be consumed before the following next().
 */
#include "devices/FfmpegLibraries.h"

#include <QFile>

extern "C" {
#include <libavutil/log.h>
}

#include <vector>

#include <dlfcn.h>

namespace {

// Names the library by the major version of the headers this was built with, since the code reads
// FFmpeg's structs directly and their layout may differ between major versions.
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
            // dlerror describes the latest failure only, so it is read before any other dl call.
            api.problem = QString::fromLocal8Bit(dlerror());
            return api;
        }
        handles.push_back(handle);
    }
    // RTLD_LOCAL keeps the symbols out of the global scope, so each handle is asked in turn.
    const auto find = [&handles](const char* name) -> void* {
        for (void* handle : handles) {
            if (void* symbol = dlsym(handle, name))
                return symbol;
        }
        return nullptr;
    };
// Looks up one function by its own name and stores it in the member of that name. Only the first
// missing function is kept as the problem.
#define VEXLORA_FFMPEG_RESOLVE(name)                                                               \
    api.name = reinterpret_cast<decltype(api.name)>(find(#name));                                  \
    if (!api.name && api.problem.isEmpty())                                                        \
        api.problem = QStringLiteral("no " #name);
    VEXLORA_FFMPEG_FUNCTIONS(VEXLORA_FFMPEG_RESOLVE)
#undef VEXLORA_FFMPEG_RESOLVE
    // The encoders' statistics and the decoders' notes on damaged input
    // would fill the terminal; the results say what went wrong.
    if (api.problem.isEmpty())
        api.av_log_set_level(AV_LOG_ERROR);
    return api;
}

} // namespace

// The outcome of the first call is final: after a failure later calls return the same object with
// its problem set, without a new attempt or a second warning.
const FfmpegApi& ff() {
    static const FfmpegApi api = [] {
        FfmpegApi loaded = loadFfmpeg();
        if (!loaded.problem.isEmpty())
            qWarning("[FFmpeg] the libraries could not be loaded: %s", qPrintable(loaded.problem));
        return loaded;
    }();
    return api;
}

// If reading the stream information fails, the context is already open, so the caller has to close
// it even when this returns false.
bool openLocalMediaInput(AVFormatContext** context, const QString& path, const char* demuxers) {
    AVDictionary* options = nullptr;
    // Together the two lists confine FFmpeg to local files and the named demuxers, so that a
    // playlist cannot pull in a network address.
    ff().av_dict_set(&options, "protocol_whitelist", "file", 0);
    ff().av_dict_set(&options, "format_whitelist", demuxers, 0);
    // "file:" keeps a name with a colon from naming a protocol.
    const QByteArray name = "file:" + QFile::encodeName(path);
    const int opened = ff().avformat_open_input(context, name.constData(), nullptr, &options);
    // avformat_open_input leaves the options it did not use in the dictionary, so it is freed on
    // success and failure alike.
    ff().av_dict_free(&options);
    return opened >= 0 && ff().avformat_find_stream_info(*context, nullptr) >= 0;
}

bool AudioStreamReader::open(const QString& path, const char* demuxers, AVSampleFormat format) {
    if (!m_packet.packet || !m_frame.frame ||
        !openLocalMediaInput(&m_format.context, path, demuxers))
        return false;
    const AVCodec* codec = nullptr;
    m_stream = ff().av_find_best_stream(m_format.context, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (m_stream < 0 || !codec)
        return false;
    m_codec.context = ff().avcodec_alloc_context3(codec);
    if (!m_codec.context ||
        ff().avcodec_parameters_to_context(m_codec.context,
                                           m_format.context->streams[m_stream]->codecpar) < 0 ||
        ff().avcodec_open2(m_codec.context, codec, nullptr) < 0)
        return false;
    const int inChannels = m_codec.context->ch_layout.nb_channels;
    m_sampleRate = m_codec.context->sample_rate;
    if (inChannels < 1 || m_sampleRate < 1)
        return false;
    m_inChannels = inChannels;
    m_inFormat = m_codec.context->sample_fmt;
    // Mono stays mono and anything wider becomes stereo: six channels come out as two. The sample
    // rate is passed on unchanged.
    m_channels = inChannels == 1 ? 1 : 2;
    m_sampleFormat = format;
    // Planar formats keep each channel in its own buffer, so planar stereo needs two; interleaved
    // formats need one.
    const int planes = ff().av_sample_fmt_is_planar(format) ? m_channels : 1;
    m_buffers.resize(std::size_t(planes));
    m_pointers.resize(std::size_t(planes));
    AVChannelLayout outLayout;
    ff().av_channel_layout_default(&outLayout, m_channels);
    return ff().swr_alloc_set_opts2(&m_resampler.context, &outLayout, format, m_sampleRate,
                                    &m_codec.context->ch_layout, m_codec.context->sample_fmt,
                                    m_sampleRate, 0, nullptr) == 0 &&
           ff().swr_init(m_resampler.context) == 0;
}

// Counts what the last conversion produced, not the buffer's size, which may be larger. 1024
// stereo samples of 16 bits give 1024 * 2 * 2 = 4096 bytes interleaved, or 2048 in each plane.
qint64 AudioStreamReader::planeBytes() const {
    const int perPlane = ff().av_sample_fmt_is_planar(m_sampleFormat) ? 1 : m_channels;
    return qint64(m_samples) * perPlane * ff().av_get_bytes_per_sample(m_sampleFormat);
}

bool AudioStreamReader::convert(AVFrame* frame) {
    // The resampler reads the planes it was set up for: a frame whose header
    // changed the layout mid-stream would have it read planes that are not
    // there. The output has one format, so such a stream is refused.
    if (frame->ch_layout.nb_channels != m_inChannels || frame->format != m_inFormat ||
        frame->sample_rate != m_sampleRate) {
        ff().av_frame_unref(frame);
        return false;
    }
    // An upper bound that includes samples the resampler still holds, so the buffers sized from it
    // cannot be overrun.
    const int room = ff().swr_get_out_samples(m_resampler.context, frame->nb_samples);
    if (room < 0)
        return false;
    const int perPlane = ff().av_sample_fmt_is_planar(m_sampleFormat) ? 1 : m_channels;
    const qsizetype bytes =
        qsizetype(room) * perPlane * ff().av_get_bytes_per_sample(m_sampleFormat);
    for (std::size_t i = 0; i < m_buffers.size(); ++i) {
        m_buffers[i].resize(bytes);
        // Taken anew each time, since resizing may have moved the data.
        m_pointers[i] = reinterpret_cast<uint8_t*>(m_buffers[i].data());
    }
    m_samples =
        ff().swr_convert(m_resampler.context, m_pointers.data(), room,
                         const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
    ff().av_frame_unref(frame);
    return m_samples >= 0;
}

// Asks the decoder for a frame first and feeds it a packet only when it wants more, because one
// packet may yield several frames or none.
AudioStreamReader::Result AudioStreamReader::next() {
    for (;;) {
        const int received = ff().avcodec_receive_frame(m_codec.context, m_frame.frame);
        if (received >= 0) {
            if (!convert(m_frame.frame))
                return Result::Failed;
            if (m_samples > 0)
                return Result::Samples;
            // The resampler may take a frame and give nothing yet; an empty block is not handed
            // out.
            continue;
        }
        if (received == AVERROR_EOF)
            return Result::End;
        if (received != AVERROR(EAGAIN))
            return Result::Failed;
        if (ff().av_read_frame(m_format.context, m_packet.packet) < 0) {
            // The end of the file: drain what the decoder holds.
            if (m_flushed)
                return Result::End;
            m_flushed = true;
            // A null packet tells the decoder that no more input comes. It then gives out its
            // remaining frames and finally AVERROR_EOF.
            ff().avcodec_send_packet(m_codec.context, nullptr);
            continue;
        }
        if (m_packet.packet->stream_index == m_stream)
            ff().avcodec_send_packet(m_codec.context, m_packet.packet);
        // Packets of other streams are released too; each one read holds a reference of its own.
        ff().av_packet_unref(m_packet.packet);
    }
}
