// The MP4 writer on FFmpeg's libraries: libavformat's MP4 muxer, libavcodec's libx264
// and AAC encoders, and libswresample for the sound.
#include "devices/MfVideoExporter.h"

#include "devices/FfmpegLibraries.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("MfVideoExporter", text);
}

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

// What went wrong, its cause in words and what to try. FFmpeg gives a
// system error as the negated errno; its own codes mean nothing to a user.
bool failWithCode(QString* error, const QString& text, int code, const QString& advice) {
    QString message = text;
    if (code < 0 && code > -4096)
        message += QLatin1Char(' ') + tr("(%1)").arg(QString::fromLocal8Bit(std::strerror(-code)));
    return fail(error, message + QStringLiteral("\n\n") + advice);
}

QString retryAdvice() {
    return tr("Export again; if it fails again, export a GIF or PNG images instead.");
}

QString destinationAdvice() {
    return tr("Check that the drive has free space and that you may write to that folder, or "
              "choose another destination, and export again.");
}

// Sends every packet the encoder has ready to the muxer. A video packet
// lasts one frame (the codec's time unit); without it the muxer would count
// the last frame as lasting nothing.
int writePackets(AVFormatContext* output, AVCodecContext* codec, AVStream* stream,
                 AVPacket* packet) {
    for (;;) {
        int result = ff().avcodec_receive_packet(codec, packet);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return 0;
        if (result < 0)
            return result;
        if (codec->codec_type == AVMEDIA_TYPE_VIDEO && packet->duration <= 0)
            packet->duration = 1;
        ff().av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        result = ff().av_interleaved_write_frame(output, packet);
        if (result < 0)
            return result;
    }
}

} // namespace

namespace {

// Whether every pixel reads the same as RGB32: premultiplied or not, an alpha
// of 255 leaves the colour as it is.
bool opaqueArgb32(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied &&
        image.format() != QImage::Format_ARGB32)
        return false;
    const int width = image.width();
    const int height = image.height();
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xff000000u;
        for (int x = 0; x < width; ++x)
            all &= row[x];
        if ((all & 0xff000000u) != 0xff000000u)
            return false;
    }
    return true;
}

} // namespace

QImage fitFrameToVideoSize(const QImage& image, int width, int height) {
    // A frame rendered opaque is encoded from its own bytes: no copy.
    const QImage rgb = opaqueArgb32(image) ? image : image.convertToFormat(QImage::Format_RGB32);
    if (rgb.size() == QSize(width, height))
        return rgb;
    QImage fitted(width, height, QImage::Format_RGB32);
    fitted.fill(Qt::black);
    const int copyWidth = std::min(width, rgb.width());
    const int copyHeight = std::min(height, rgb.height());
    if (copyWidth < 1 || copyHeight < 1)
        return fitted;
    for (int y = 0; y < height; ++y) {
        const auto* from =
            reinterpret_cast<const QRgb*>(rgb.constScanLine(std::min(y, copyHeight - 1)));
        auto* to = reinterpret_cast<QRgb*>(fitted.scanLine(y));
        std::memcpy(to, from, std::size_t(copyWidth) * 4);
        std::fill(to + copyWidth, to + width, from[copyWidth - 1]);
    }
    return fitted;
}

namespace {

// BT.601 studio-range coefficients, as the encoder's default colour matrix
// reads them, in 15-bit fixed point.
constexpr int kYuvShift = 15;
constexpr int kRY = 8414, kGY = 16519, kBY = 3208;
constexpr int kRU = -4857, kGU = -9535, kBU = 14392;
constexpr int kRV = 14392, kGV = -12052, kBV = -2340;

constexpr int kLumaOffset = (16 << kYuvShift) + (1 << (kYuvShift - 1));
// Chroma is the mean of its 2 x 2 pixels: four sums, two more bits.
constexpr int kChromaShift = kYuvShift + 2;
constexpr int kChromaOffset = (128 << kChromaShift) + (1 << (kChromaShift - 1));

// Two rows' pixels from `from` to `to` (an even count), bytes B, G, R, X in
// memory order.
void rowPairToYuv(const uchar* top, const uchar* bottom, int from, int to, uint8_t* lumaTop,
                  uint8_t* lumaBottom, uint8_t* u, uint8_t* v) {
    for (int x = from; x < to; ++x) {
        const uchar* a = top + 4 * x;
        const uchar* b = bottom + 4 * x;
        lumaTop[x] = uint8_t((kRY * a[2] + kGY * a[1] + kBY * a[0] + kLumaOffset) >> kYuvShift);
        lumaBottom[x] = uint8_t((kRY * b[2] + kGY * b[1] + kBY * b[0] + kLumaOffset) >> kYuvShift);
    }
    for (int x = from / 2; x < to / 2; ++x) {
        const uchar* a = top + 8 * x;
        const uchar* b = bottom + 8 * x;
        const int blue = a[0] + a[4] + b[0] + b[4];
        const int green = a[1] + a[5] + b[1] + b[5];
        const int red = a[2] + a[6] + b[2] + b[6];
        u[x] = uint8_t((kRU * red + kGU * green + kBU * blue + kChromaOffset) >> kChromaShift);
        v[x] = uint8_t((kRV * red + kGV * green + kBV * blue + kChromaOffset) >> kChromaShift);
    }
}

#ifdef __SSE2__
// Sums of neighbouring 32-bit lanes: a0+a1, a2+a3, b0+b1, b2+b3.
__m128i pairSums(__m128i a, __m128i b) {
    const __m128 fa = _mm_castsi128_ps(a);
    const __m128 fb = _mm_castsi128_ps(b);
    return _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm_castps_si128(_mm_shuffle_ps(fa, fb, _MM_SHUFFLE(3, 1, 3, 1))));
}

// Four pixels' weighted sums from their 16-bit channels, two pixels a register.
__m128i weighted(__m128i pixels01, __m128i pixels23, __m128i weights) {
    return pairSums(_mm_madd_epi16(pixels01, weights), _mm_madd_epi16(pixels23, weights));
}

// Eight luma values from two registers of four sums each.
void storeLuma(uint8_t* to, __m128i low, __m128i high) {
    const __m128i offset = _mm_set1_epi32(kLumaOffset);
    low = _mm_srai_epi32(_mm_add_epi32(low, offset), kYuvShift);
    high = _mm_srai_epi32(_mm_add_epi32(high, offset), kYuvShift);
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(low, high), _mm_setzero_si128());
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
}

void storeChroma(uint8_t* to, __m128i sums) {
    sums = _mm_srai_epi32(_mm_add_epi32(sums, _mm_set1_epi32(kChromaOffset)), kChromaShift);
    const int bytes =
        _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(sums, sums), _mm_setzero_si128()));
    std::memcpy(to, &bytes, 4);
}

// The same arithmetic as rowPairToYuv, eight pixels of both rows at a time
// (exact: every product and sum fits the 32-bit lanes); returns where the
// rest starts.
int rowPairToYuvSse2(const uchar* top, const uchar* bottom, int width, uint8_t* lumaTop,
                     uint8_t* lumaBottom, uint8_t* u, uint8_t* v) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i toY = _mm_setr_epi16(kBY, kGY, kRY, 0, kBY, kGY, kRY, 0);
    const __m128i toU = _mm_setr_epi16(kBU, kGU, kRU, 0, kBU, kGU, kRU, 0);
    const __m128i toV = _mm_setr_epi16(kBV, kGV, kRV, 0, kBV, kGV, kRV, 0);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        __m128i t[4], b[4];
        for (int half = 0; half < 2; ++half) {
            const __m128i rowTop =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * x) + half);
            const __m128i rowBottom =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + 4 * x) + half);
            t[2 * half] = _mm_unpacklo_epi8(rowTop, zero);
            t[2 * half + 1] = _mm_unpackhi_epi8(rowTop, zero);
            b[2 * half] = _mm_unpacklo_epi8(rowBottom, zero);
            b[2 * half + 1] = _mm_unpackhi_epi8(rowBottom, zero);
        }
        storeLuma(lumaTop + x, weighted(t[0], t[1], toY), weighted(t[2], t[3], toY));
        storeLuma(lumaBottom + x, weighted(b[0], b[1], toY), weighted(b[2], b[3], toY));
        // Each register's two pixels over the two below them: one 2 x 2 block
        // in its low half.
        __m128i block[4];
        for (int i = 0; i < 4; ++i) {
            const __m128i columns = _mm_add_epi16(t[i], b[i]);
            block[i] = _mm_add_epi16(columns, _mm_srli_si128(columns, 8));
        }
        const __m128i blocks01 = _mm_unpacklo_epi64(block[0], block[1]);
        const __m128i blocks23 = _mm_unpacklo_epi64(block[2], block[3]);
        storeChroma(u + x / 2, weighted(blocks01, blocks23, toU));
        storeChroma(v + x / 2, weighted(blocks01, blocks23, toV));
    }
    return x;
}
#endif

} // namespace

void rgb32ToYuv420(const QImage& frame, uint8_t* const planes[3], const int strides[3]) {
    const int width = frame.width() & ~1;
    const int height = frame.height() & ~1;
    for (int y = 0; y < height; y += 2) {
        const uchar* top = frame.constScanLine(y);
        const uchar* bottom = frame.constScanLine(y + 1);
        uint8_t* lumaTop = planes[0] + qsizetype(y) * strides[0];
        uint8_t* lumaBottom = lumaTop + strides[0];
        uint8_t* u = planes[1] + qsizetype(y / 2) * strides[1];
        uint8_t* v = planes[2] + qsizetype(y / 2) * strides[2];
        int done = 0;
#ifdef __SSE2__
        done = rowPairToYuvSse2(top, bottom, width, lumaTop, lumaBottom, u, v);
#endif
        rowPairToYuv(top, bottom, done, width, lumaTop, lumaBottom, u, v);
    }
}

struct MfVideoExporter::Encoder {
    AVFormatContext* output = nullptr;
    QString temporaryPath;
    CodecContext video;
    AVStream* videoStream = nullptr;
    FfmpegFrame picture;
    Packet packet;
    int rateNumerator = 0;

    // The soundtrack; absent when there is none or it could not be read.
    std::unique_ptr<AudioStreamReader> reader;
    CodecContext audio;
    AVStream* audioStream = nullptr;
    AVAudioFifo* fifo = nullptr;
    FfmpegFrame audioFrame;
    qint64 audioSamples = 0;
    bool audioEnded = false;

    ~Encoder() {
        if (fifo)
            ff().av_audio_fifo_free(fifo);
        if (output) {
            if (output->pb)
                ff().avio_closep(&output->pb);
            ff().avformat_free_context(output);
        }
        if (!temporaryPath.isEmpty())
            QFile::remove(temporaryPath);
    }

    bool openAudio(const QString& path);
    void dropAudio() {
        reader.reset();
        ff().avcodec_free_context(&audio.context);
    }
    // Encodes the soundtrack up to that sample; only whole encoder frames
    // unless it is the last call.
    bool pumpAudio(qint64 until, bool last);
    // The soundtrack sample at the end of that many frames.
    qint64 sampleAt(int frames) const {
        return std::llround(double(frames) * audio.context->sample_rate * 1000.0 / rateNumerator);
    }
};

bool MfVideoExporter::Encoder::openAudio(const QString& path) {
    reader = std::make_unique<AudioStreamReader>();
    if (!reader->open(path, "wav", AV_SAMPLE_FMT_FLTP))
        return false;
    const AVCodec* codec = ff().avcodec_find_encoder_by_name("aac");
    if (!codec || !(audio.context = ff().avcodec_alloc_context3(codec)))
        return false;
    audio.context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio.context->sample_rate = reader->sampleRate();
    ff().av_channel_layout_default(&audio.context->ch_layout, reader->channels());
    audio.context->bit_rate = 128000;
    audio.context->time_base = AVRational{1, reader->sampleRate()};
    if (output->oformat->flags & AVFMT_GLOBALHEADER)
        audio.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (ff().avcodec_open2(audio.context, codec, nullptr) < 0)
        return false;
    audioStream = ff().avformat_new_stream(output, nullptr);
    if (!audioStream ||
        ff().avcodec_parameters_from_context(audioStream->codecpar, audio.context) < 0)
        return false;
    audioStream->time_base = audio.context->time_base;
    fifo = ff().av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, reader->channels(), 4096);
    return fifo && audioFrame.frame;
}

bool MfVideoExporter::Encoder::pumpAudio(qint64 until, bool last) {
    if (!audio.context)
        return true;
    const int frameSize = audio.context->frame_size > 0 ? audio.context->frame_size : 1024;
    while (audioSamples < until) {
        while (ff().av_audio_fifo_size(fifo) < frameSize && !audioEnded) {
            if (reader->next() != AudioStreamReader::Result::Samples) {
                audioEnded = true;
                break;
            }
            // The FIFO only reads the planes, though its signature does not say so.
            auto** planes = const_cast<uint8_t**>(reader->planes());
            if (ff().av_audio_fifo_write(fifo, reinterpret_cast<void**>(planes),
                                         reader->samples()) < reader->samples())
                return false;
        }
        const qint64 n = std::min<qint64>(
            {ff().av_audio_fifo_size(fifo), until - audioSamples, qint64(frameSize)});
        if (n <= 0 || (n < frameSize && !last))
            return true;
        AVFrame* frame = audioFrame.frame;
        frame->nb_samples = int(n);
        frame->format = AV_SAMPLE_FMT_FLTP;
        frame->sample_rate = audio.context->sample_rate;
        ff().av_channel_layout_default(&frame->ch_layout, audio.context->ch_layout.nb_channels);
        if (ff().av_frame_get_buffer(frame, 0) < 0 ||
            ff().av_audio_fifo_read(fifo, reinterpret_cast<void**>(frame->data), int(n)) < n)
            return false;
        frame->pts = audioSamples;
        const bool sent = ff().avcodec_send_frame(audio.context, frame) >= 0;
        ff().av_frame_unref(frame);
        if (!sent || writePackets(output, audio.context, audioStream, packet.packet) < 0)
            return false;
        audioSamples += n;
        // A short frame can only be the last one.
        if (n < frameSize)
            return true;
    }
    return true;
}

MfVideoExporter::MfVideoExporter() = default;
MfVideoExporter::~MfVideoExporter() = default;

bool MfVideoExporter::hasAudio() const {
    return m_encoder && m_encoder->audio.context;
}

bool MfVideoExporter::start(Handle& handle, int width, int height, double fps,
                            const QString& audioPath, const QString& outputPath, QString* error,
                            int encoderThreads) {
    abort(handle);
    if (width < 1 || height < 1)
        return fail(error, tr("Invalid video size."));
    if (!ff().problem.isEmpty())
        return fail(error, tr("The video exporter could not start: FFmpeg's libraries could "
                              "not be loaded (%1).\n\nInstall the ffmpeg package and export "
                              "again.")
                               .arg(ff().problem));
    Handle exporter(new MfVideoExporter);
    exporter->m_width = width + (width & 1);
    exporter->m_height = height + (height & 1);
    exporter->m_outputPath = outputPath;
    const double rate = fps > 0 ? fps : 12.0;

    auto encoder = std::make_unique<Encoder>();
    Encoder& e = *encoder;
    e.rateNumerator = int(std::lround(rate * 1000.0));
    // The container follows from the output name; the file takes it only
    // once it is complete.
    const QByteArray name = QFile::encodeName(outputPath);
    int result = ff().avformat_alloc_output_context2(&e.output, nullptr, nullptr, name.constData());
    if (result < 0 || !e.output || !e.packet.packet || !e.picture.frame)
        return failWithCode(error, tr("The MP4 video could not be set up."), result, retryAdvice());

    const AVCodec* codec = ff().avcodec_find_encoder_by_name("libx264");
    if (!codec || !(e.video.context = ff().avcodec_alloc_context3(codec)))
        return fail(error, tr("The H.264 encoder (libx264) is not available in FFmpeg's "
                              "libraries.\n\nInstall the ffmpeg package, or export a GIF or PNG "
                              "images instead."));
    AVCodecContext* video = e.video.context;
    video->width = exporter->m_width;
    video->height = exporter->m_height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1000, e.rateNumerator};
    video->framerate = AVRational{e.rateNumerator, 1000};
    video->bit_rate = videoBitrateFor(exporter->m_width, exporter->m_height, rate);
    video->sample_aspect_ratio = AVRational{1, 1};
    video->field_order = AV_FIELD_PROGRESSIVE;
    if (e.output->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    ff().av_opt_set(video->priv_data, "profile", "high", 0);
    ff().av_opt_set(video->priv_data, "preset", "fast", 0);
    // Animation is flat colour with hard edges, well within the bit rate:
    // there B-frames and a second reference cost a fifth to a third of the
    // encoder's time and gain no measurable quality.
    video->max_b_frames = 0;
    video->refs = 1;
    // Each frame is encoded as it comes, with no look-ahead: the encoder
    // holds no 30 frames (half its memory at 1080p), the export's last frames
    // do not wait on them, and at these bit rates the look-ahead's
    // macroblock tree gains nothing visible.
    ff().av_opt_set(video->priv_data, "rc-lookahead", "0", 0);
    if (encoderThreads > 0)
        video->thread_count = encoderThreads;
    result = ff().avcodec_open2(video, codec, nullptr);
    if (result < 0)
        return failWithCode(error, tr("The H.264 encoder (libx264) could not be opened."), result,
                            tr("Choose a smaller size preset and export again."));
    e.videoStream = ff().avformat_new_stream(e.output, nullptr);
    if (!e.videoStream ||
        (result = ff().avcodec_parameters_from_context(e.videoStream->codecpar, video)) < 0)
        return failWithCode(error, tr("The MP4 video could not be set up."), result, retryAdvice());
    e.videoStream->time_base = video->time_base;
    e.videoStream->sample_aspect_ratio = video->sample_aspect_ratio;

    if (!audioPath.isEmpty() && QFileInfo(audioPath).isFile() && !e.openAudio(audioPath))
        e.dropAudio();

    e.picture.frame->format = AV_PIX_FMT_YUV420P;
    e.picture.frame->width = exporter->m_width;
    e.picture.frame->height = exporter->m_height;
    if (ff().av_frame_get_buffer(e.picture.frame, 0) < 0)
        return fail(error, tr("There was not enough memory for a video frame.\n\nClose other "
                              "programs or choose a smaller size preset, and export again."));

    const QFileInfo target(outputPath);
    e.temporaryPath =
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".part");
    const QByteArray temporary = "file:" + QFile::encodeName(e.temporaryPath);
    result = ff().avio_open(&e.output->pb, temporary.constData(), AVIO_FLAG_WRITE);
    if (result < 0) {
        e.temporaryPath.clear();
        return failWithCode(error,
                            tr("The video file could not be created in \"%1\".")
                                .arg(QDir::toNativeSeparators(target.absolutePath())),
                            result, destinationAdvice());
    }
    result = ff().avformat_write_header(e.output, nullptr);
    if (result < 0)
        return failWithCode(error, tr("The video file could not be written."), result,
                            destinationAdvice());
    exporter->m_encoder = std::move(encoder);
    handle = std::move(exporter);
    return true;
}

bool MfVideoExporter::addFrame(Handle& handle, const QImage& image, QString* error) {
    if (!handle || !handle->m_encoder)
        return fail(error, tr("The video exporter is not started."));
    if (image.isNull())
        return fail(error, tr("Unable to encode an empty video frame."));
    MfVideoExporter& x = *handle;
    Encoder& e = *x.m_encoder;
    const QImage frame = fitFrameToVideoSize(image, x.m_width, x.m_height);
    AVFrame* picture = e.picture.frame;
    int result = ff().av_frame_make_writable(picture);
    if (result < 0)
        return failWithCode(error, tr("There was not enough memory for a video frame."), result,
                            tr("Close other programs or choose a smaller size preset, and "
                               "export again."));
    rgb32ToYuv420(frame, picture->data, picture->linesize);
    picture->pts = x.m_frameCount;
    result = ff().avcodec_send_frame(e.video.context, picture);
    if (result >= 0)
        result = writePackets(e.output, e.video.context, e.videoStream, e.packet.packet);
    if (result < 0)
        return failWithCode(error,
                            tr("The video encoder stopped at frame %1.").arg(x.m_frameCount + 1),
                            result, destinationAdvice());
    ++x.m_frameCount;
    // The sound so far goes in beside the pictures.
    if (e.audio.context && !e.pumpAudio(e.sampleAt(x.m_frameCount), false))
        e.audioEnded = true;
    return true;
}

bool MfVideoExporter::finish(Handle& handle, QString* error) {
    if (!handle || !handle->m_encoder)
        return fail(error, tr("The video exporter is not started."));
    MfVideoExporter& x = *handle;
    Encoder& e = *x.m_encoder;
    if (x.m_frameCount <= 0) {
        abort(handle);
        return fail(error, tr("There are no frames to export."));
    }
    // The sound stops with the last frame; its problems leave the sound
    // written so far.
    if (e.audio.context && e.pumpAudio(e.sampleAt(x.m_frameCount), true) &&
        ff().avcodec_send_frame(e.audio.context, nullptr) >= 0)
        writePackets(e.output, e.audio.context, e.audioStream, e.packet.packet);
    int result = ff().avcodec_send_frame(e.video.context, nullptr);
    if (result >= 0)
        result = writePackets(e.output, e.video.context, e.videoStream, e.packet.packet);
    if (result >= 0)
        result = ff().av_write_trailer(e.output);
    if (result >= 0)
        result = ff().avio_closep(&e.output->pb);
    if (result >= 0 && std::rename(QFile::encodeName(e.temporaryPath).constData(),
                                   QFile::encodeName(x.m_outputPath).constData()) != 0)
        result = AVERROR(errno);
    if (result < 0) {
        abort(handle);
        return failWithCode(error, tr("The video file could not be finished."), result,
                            destinationAdvice());
    }
    e.temporaryPath.clear();
    x.m_encoder.reset();
    return true;
}

void MfVideoExporter::abort(Handle& handle) {
    handle.reset();
}

void MfVideoExporter::release(Handle& handle) {
    handle.reset();
}
