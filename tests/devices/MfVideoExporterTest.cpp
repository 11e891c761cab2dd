/*
 * Encodes generated pictures and tones into MP4 files and checks what FFmpeg's own tools read back
 * from them. The exporter is driven through a Handle passed to each call: start() fills it,
 * addFrame() takes the pictures in order, and finish() or abort() ends the run. probeStreams()
 * then supplies the stream data and firstFrame() a decoded picture. The steps before the encoder,
 * fitting a frame to the video's size, converting it to YUV and choosing a bit rate, are also
 * tested as plain functions.
 */
#include "ExternalTools.h"
#include "ProcessThreads.h"

#include "devices/MfVideoExporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// ffprobe's view of every stream of a file, frames counted.
QJsonArray probeStreams(const QString& path) {
    // Counting frames makes ffprobe decode the whole video, which is what fills nb_read_frames. If
    // the tool fails, the array is empty, each field read from it is empty or 0, and the checks in
    // the tests fail on that.
    QByteArray out;
    if (!runTool(QStringLiteral("ffprobe"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                  QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"),
                  path},
                 &out))
        return {};
    return QJsonDocument::fromJson(out).object().value(QStringLiteral("streams")).toArray();
}

// Returns the first stream of the type, or an empty object when there is none. An empty object
// gives 0 for any number, and the silent video is recognised by its 0 channels.
QJsonObject streamOf(const QJsonArray& streams, const char* type) {
    for (const auto& each : streams) {
        if (each.toObject().value(QStringLiteral("codec_type")).toString() == QLatin1String(type))
            return each.toObject();
    }
    return {};
}

// ffprobe writes rates as fractions: "24/1" gives 24. Text without exactly one slash gives 0.
double rational(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('/'));
    return parts.size() == 2 ? parts[0].toDouble() / parts[1].toDouble() : 0.0;
}

// The first frame as FFmpeg decodes it, RGB, top row first.
QImage firstFrame(const QString& path, int width, int height) {
    // The raw output has no header, so its length is the only check on the picture's size: 320 ×
    // 240 × 3 is 230,400 bytes. Any other length gives a null image.
    QByteArray raw;
    if (!runTool(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"), path,
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-f"),
                  QStringLiteral("rawvideo"), QStringLiteral("-pix_fmt"), QStringLiteral("rgb24"),
                  QStringLiteral("-")},
                 &raw) ||
        raw.size() != qsizetype(width) * height * 3)
        return {};
    // The row length is passed because QImage otherwise expects rows padded to four bytes, and 102
    // pixels take 306. The image only borrows raw's memory, so copy() is needed before raw goes
    // out of scope.
    return QImage(reinterpret_cast<const uchar*>(raw.constData()), width, height, width * 3,
                  QImage::Format_RGB888)
        .copy();
}

// Allows 12 levels in each channel, since the colours have been through YUV and a lossy encoder.
void expectNear(QRgb got, QRgb want) {
    EXPECT_NEAR(qRed(got), qRed(want), 12);
    EXPECT_NEAR(qGreen(got), qGreen(want), 12);
    EXPECT_NEAR(qBlue(got), qBlue(want), 12);
}

// Red above and blue below, so a picture turned upside down or cropped at the wrong end is
// noticed. With an odd height the blue band gets the extra row: 57 rows are 28 red and 29 blue.
QImage twoBands(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(qRgb(220, 40, 40));
    for (int y = height / 2; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(40, 40, 220));
    }
    return image;
}

// 48 frames of 320×240 at 24 fps with a three-second tone: FFmpeg reads 48
// frames of H.264 High, encoded without reordering or look-ahead, the picture
// the right way up, and AAC sound no longer than the video.
TEST(MfVideoExporter, WritesH264AndAacThatFfmpegReadsBack) {
    const QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("tone.wav"));
    // Three seconds of sound against 48 / 24 = 2 seconds of video, so the sound has to be cut.
    ASSERT_TRUE(makeTone(wav, 44100, 2, 3.0));
    const QString out = dir.filePath(QStringLiteral("out.mp4"));
    MfVideoExporter::Handle handle;
    QString error;
    ASSERT_TRUE(MfVideoExporter::start(handle, 320, 240, 24, wav, out, &error))
        << error.toStdString();
    EXPECT_TRUE(handle->hasAudio());
    const QImage frame = twoBands(320, 240);
    for (int n = 0; n < 48; ++n)
        ASSERT_TRUE(MfVideoExporter::addFrame(handle, frame, &error)) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(out)) << "the name is taken only when complete";
    ASSERT_TRUE(MfVideoExporter::finish(handle, &error)) << error.toStdString();
    MfVideoExporter::release(handle);

    const QJsonArray streams = probeStreams(out);
    const QJsonObject video = streamOf(streams, "video");
    EXPECT_EQ(video.value(QStringLiteral("codec_name")).toString(), QStringLiteral("h264"));
    EXPECT_EQ(video.value(QStringLiteral("profile")).toString(), QStringLiteral("High"));
    EXPECT_EQ(video.value(QStringLiteral("has_b_frames")).toInt(), 0) << "no frame reordered";
    EXPECT_EQ(video.value(QStringLiteral("refs")).toInt(), 1);
    // x264 writes its settings into the stream: frames encoded as they come.
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The spaces on both sides make sure that the whole option is matched, not part of a longer
    // one.
    EXPECT_TRUE(bytes.contains(" mbtree=0 ")) << "no look-ahead";
    EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 320);
    EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 240);
    // ffprobe writes this count, the sample rate and the durations as JSON strings, so toInt()
    // would give 0; width and height are numbers.
    EXPECT_EQ(video.value(QStringLiteral("nb_read_frames")).toString(), QStringLiteral("48"));
    EXPECT_DOUBLE_EQ(rational(video.value(QStringLiteral("avg_frame_rate")).toString()), 24.0);
    const QJsonObject audio = streamOf(streams, "audio");
    EXPECT_EQ(audio.value(QStringLiteral("codec_name")).toString(), QStringLiteral("aac"));
    EXPECT_EQ(audio.value(QStringLiteral("channels")).toInt(), 2);
    EXPECT_EQ(audio.value(QStringLiteral("sample_rate")).toString(), QStringLiteral("44100"));
    const double videoSeconds = video.value(QStringLiteral("duration")).toString().toDouble();
    const double audioSeconds = audio.value(QStringLiteral("duration")).toString().toDouble();
    EXPECT_NEAR(videoSeconds, 2.0, 0.01);
    EXPECT_GT(audioSeconds, 1.9);
    // AAC comes in blocks of 1,024 samples, 23 ms at 44,100 Hz, so the sound may run past the
    // video by one block: up to 2.023 s here, plus a millisecond for rounding.
    EXPECT_LE(audioSeconds, videoSeconds + 1024.0 / 44100 + 1e-3) << "cut at the last frame";

    const QImage decoded = firstFrame(out, 320, 240);
    ASSERT_FALSE(decoded.isNull());
    // Both rows lie well inside their bands, the border being at row 120, so blurring there by the
    // encoder does not count.
    expectNear(decoded.pixel(160, 30), qRgb(220, 40, 40));
    expectNear(decoded.pixel(160, 210), qRgb(40, 40, 220));
}

// Odd sizes are evened; frames of another size are cropped or extended; a
// missing soundtrack gives a silent video; a mono one a mono stream.
TEST(MfVideoExporter, OddSizesFittedFramesAndSoundtracks) {
    const QTemporaryDir dir;
    const QString mono = dir.filePath(QStringLiteral("mono.wav"));
    ASSERT_TRUE(makeTone(mono, 22050, 1, 1.0));
    struct Case {
        QString audio;
        int channels;
    };
    // The second path names no file. start() must still succeed, and the 0 channels come from the
    // empty object that streamOf() returns.
    for (const Case& c : {Case{mono, 1}, Case{dir.filePath(QStringLiteral("absent.wav")), 0}}) {
        const QString out = dir.filePath(QStringLiteral("odd.mp4"));
        MfVideoExporter::Handle handle;
        QString error;
        // The video format shares one chroma sample among 2 × 2 pixels, so both sides have to be
        // even: 101 × 57 becomes 102 × 58.
        ASSERT_TRUE(MfVideoExporter::start(handle, 101, 57, 12, c.audio, out, &error))
            << error.toStdString();
        EXPECT_EQ(handle->width(), 102);
        EXPECT_EQ(handle->height(), 58);
        // One column and row short: the last ones repeat.
        ASSERT_TRUE(MfVideoExporter::addFrame(handle, twoBands(101, 57), &error));
        ASSERT_TRUE(MfVideoExporter::addFrame(handle, twoBands(300, 300), &error));
        ASSERT_TRUE(MfVideoExporter::finish(handle, &error)) << error.toStdString();
        const QJsonArray streams = probeStreams(out);
        const QJsonObject video = streamOf(streams, "video");
        EXPECT_EQ(video.value(QStringLiteral("width")).toInt(), 102);
        EXPECT_EQ(video.value(QStringLiteral("height")).toInt(), 58);
        EXPECT_EQ(streamOf(streams, "audio").value(QStringLiteral("channels")).toInt(), c.channels);
        const QImage decoded = firstFrame(out, 102, 58);
        ASSERT_FALSE(decoded.isNull());
        // The decoded picture is the first frame, the one that was a column and a row short; a
        // black margin added there would disturb this corner.
        expectNear(decoded.pixel(100, 55), qRgb(40, 40, 220));
    }

    // The corner of the larger picture repeats the last pixel of the smaller one, which is blue.
    EXPECT_EQ(fitFrameToVideoSize(twoBands(4, 4), 6, 6).pixel(5, 5), qRgb(40, 40, 220));
    // Cropping keeps the top left: rows 0 to 3 of 8 are all red. Had the picture been scaled
    // instead, row 3 of 4 would be blue.
    EXPECT_EQ(fitFrameToVideoSize(twoBands(8, 8), 4, 4).pixel(3, 3), qRgb(220, 40, 40));
}

// The encoder reads a fitted frame's bytes as RGB32: an opaque ARGB frame is
// taken as it is, without a copy; any other is converted first, so that a
// translucent premultiplied pixel is not read as its darkened colour.
TEST(MfVideoExporter, FittedFramesHoldTheirRgb32Bytes) {
    struct Case {
        const char* name;
        QImage::Format format;
        QColor corner;
        // Whether the result must use the frame's own pixel memory instead of a copy.
        bool shared;
    };
    const Case cases[] = {
        {"opaque premultiplied", QImage::Format_ARGB32_Premultiplied, QColor(10, 200, 30), true},
        {"opaque straight", QImage::Format_ARGB32, QColor(10, 200, 30), true},
        {"one translucent pixel", QImage::Format_ARGB32_Premultiplied, QColor(200, 100, 50, 128),
         false},
        {"one translucent straight pixel", QImage::Format_ARGB32, QColor(200, 100, 50, 128), false},
        {"already RGB32", QImage::Format_RGB32, QColor(10, 200, 30), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage frame = twoBands(16, 8).convertToFormat(c.format);
        // The last pixel of the last row is the one that differs, so a search for translucent
        // pixels has to reach the very end of the picture.
        frame.setPixelColor(15, 7, c.corner);
        const QImage fitted = fitFrameToVideoSize(frame, 16, 8);
        const QImage expected = frame.convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(fitted.size(), expected.size());
        // Compared row by row over the 64 bytes that hold pixels. The fourth byte of each pixel is
        // included, so it must match Qt's own conversion as well.
        for (int y = 0; y < expected.height(); ++y)
            EXPECT_EQ(std::memcmp(fitted.constScanLine(y), expected.constScanLine(y), 16 * 4), 0)
                << "row " << y;
        // constBits() has to be used here: bits() would detach a shared image, and the two
        // pointers would then differ in any case.
        EXPECT_EQ(fitted.constBits() == frame.constBits(), c.shared);
    }
}

// Each 2 x 2 block of a frame becomes four luma samples and one chroma pair
// at the BT.601 studio-range values of its colours; a block of two colours
// gets the mean of their chroma. The planes' padding stays untouched.
TEST(MfVideoExporter, FramesBecomeStudioRangeYuv420) {
    // In this range luma runs from 16 for black to 235 for white, and chroma of 128 means no
    // colour. Grey 128, for example, gives 16 + 219 × 128 / 255 = 126.
    struct Case {
        const char* name;
        QRgb colour;
        int y, u, v;
    };
    const Case cases[] = {
        {"white", qRgb(255, 255, 255), 235, 128, 128}, {"black", qRgb(0, 0, 0), 16, 128, 128},
        {"red", qRgb(255, 0, 0), 81, 90, 240},         {"green", qRgb(0, 255, 0), 145, 54, 34},
        {"blue", qRgb(0, 0, 255), 41, 240, 110},       {"grey", qRgb(128, 128, 128), 126, 128, 128},
    };
    // Three blocks in a row: the colour, the colour and black side by side,
    // the colour over black.
    constexpr int kStride = 8;
    // Lies below 16, the least value a converted sample takes, so a byte written by mistake can't
    // look like padding.
    constexpr uint8_t kUntouched = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage frame(6, 2, QImage::Format_RGB32);
        frame.fill(c.colour);
        // Blackens the right column of the second block, then the lower row of the third, so that
        // the chroma mean is tested both across and down.
        frame.setPixel(3, 0, qRgb(0, 0, 0));
        frame.setPixel(3, 1, qRgb(0, 0, 0));
        frame.setPixel(4, 1, qRgb(0, 0, 0));
        frame.setPixel(5, 1, qRgb(0, 0, 0));
        // Two rows of 8 luma bytes and one row of 8 for each chroma plane. The frame fills 6 luma
        // bytes in a row and 3 chroma bytes; the rest is padding.
        std::vector<uint8_t> luma(2 * kStride, kUntouched), u(kStride, kUntouched),
            v(kStride, kUntouched);
        uint8_t* const planes[3] = {luma.data(), u.data(), v.data()};
        const int strides[3] = {kStride, kStride, kStride};
        rgb32ToYuv420(frame, planes, strides);
        for (int row = 0; row < 2; ++row) {
            for (int x = 0; x < 6; ++x) {
                // Taken from the source pixel, so the loop need not repeat where the black pixels
                // lie. For the black case it holds everywhere, with the same 16.
                const bool black = qRed(frame.pixel(x, row)) + qGreen(frame.pixel(x, row)) +
                                       qBlue(frame.pixel(x, row)) ==
                                   0;
                EXPECT_NEAR(luma[std::size_t(row * kStride + x)], black ? 16 : c.y, 1)
                    << "pixel " << x << ", " << row;
            }
        }
        EXPECT_NEAR(u[0], c.u, 1);
        EXPECT_NEAR(v[0], c.v, 1);
        // Half the block is black, whose chroma is 128. For red that makes (90 + 128) / 2 = 109 in
        // U and (240 + 128) / 2 = 184 in V.
        for (std::size_t block : {1, 2}) {
            EXPECT_NEAR(u[block], (c.u + 128) / 2.0, 1) << "block " << block;
            EXPECT_NEAR(v[block], (c.v + 128) / 2.0, 1) << "block " << block;
        }
        // The first padding byte of the first luma row and the last one of the second; in the
        // chroma planes, the byte right after the three blocks.
        EXPECT_EQ(luma[6], kUntouched);
        EXPECT_EQ(luma[kStride + 7], kUntouched);
        EXPECT_EQ(u[3], kUntouched);
        EXPECT_EQ(v[3], kUntouched);
    }
}

// A block converts alike wherever it sits in a row: in the wide runs the
// conversion takes many pixels at a time, at the row's end and in a frame
// two pixels wide it takes one. The fourth bytes are random: they count for
// nothing.
TEST(MfVideoExporter, EveryBlockConvertsAsOnItsOwn) {
    // 38 is no multiple of 4, 8 or 16, so a conversion that takes that many pixels at once has
    // some left over at the end of each row.
    constexpr int kWidth = 38;
    constexpr int kHeight = 4;
    QImage frame(kWidth, kHeight, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(frame.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            // A generator with a set seed gives the same picture in each run, so a failure can be
            // repeated. The multiplication is unsigned and wraps around by definition.
            seed = seed * 1664525u + 1013904223u;
            row[x] = seed;
        }
    }
    // Extremes in the first run: every channel at 0 and at 255.
    frame.setPixel(0, 0, 0x00000000u);
    frame.setPixel(1, 0, 0xffffffffu);
    frame.setPixel(2, 1, 0x00ff00ffu);
    frame.setPixel(3, 1, 0xff00ff00u);
    // Each chroma plane holds a quarter of the pixels: 38 × 4 / 4 = 38 samples, in two rows of 19.
    std::vector<uint8_t> luma(kWidth * kHeight), u(kWidth * kHeight / 4), v(u.size());
    uint8_t* const planes[3] = {luma.data(), u.data(), v.data()};
    const int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
    rgb32ToYuv420(frame, planes, strides);
    for (int y = 0; y < kHeight; y += 2) {
        for (int x = 0; x < kWidth; x += 2) {
            SCOPED_TRACE(testing::Message() << "block at " << x << ", " << y);
            // The copy is an image of its own, two pixels wide, so converting it can't use the
            // wide runs and serves as the reference.
            const QImage block = frame.copy(x, y, 2, 2);
            uint8_t ownLuma[4], ownU = 0, ownV = 0;
            uint8_t* const own[3] = {ownLuma, &ownU, &ownV};
            const int ownStrides[3] = {2, 1, 1};
            rgb32ToYuv420(block, own, ownStrides);
            // Exact equality, not a tolerance: the wide and the single path must round alike, or a
            // picture would change in tone near its right edge.
            EXPECT_EQ(luma[std::size_t(y * kWidth + x)], ownLuma[0]);
            EXPECT_EQ(luma[std::size_t(y * kWidth + x + 1)], ownLuma[1]);
            EXPECT_EQ(luma[std::size_t((y + 1) * kWidth + x)], ownLuma[2]);
            EXPECT_EQ(luma[std::size_t((y + 1) * kWidth + x + 1)], ownLuma[3]);
            // For the last block, x = 36 and y = 2, the index is 1 × 19 + 18 = 37, the final
            // sample of the plane.
            EXPECT_EQ(u[std::size_t(y / 2 * strides[1] + x / 2)], ownU);
            EXPECT_EQ(v[std::size_t(y / 2 * strides[2] + x / 2)], ownV);
        }
    }
}

// In proportion to the first line the small video would get about 1 million, yet 12 million is the
// floor; the largest is held at 150 million. A rate of 0 counts as 12 fps, as it does in the GIF
// export.
TEST(MfVideoExporter, BitRatesStayWithinTheirLimits) {
    EXPECT_EQ(videoBitrateFor(1920, 1080, 30), 35000000);
    EXPECT_EQ(videoBitrateFor(320, 240, 24), 12000000);
    EXPECT_EQ(videoBitrateFor(7680, 4320, 60), 150000000);
    EXPECT_EQ(videoBitrateFor(1920, 1080, 0), videoBitrateFor(1920, 1080, 12));
}

// Asked for two threads, libx264 runs on fewer than it takes by itself, and
// the video holds every frame either way.
TEST(MfVideoExporter, EncodesOnTheThreadsAsked) {
    if (QThread::idealThreadCount() < 4)
        GTEST_SKIP() << "libx264 takes few threads here by itself";
    const QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("threads.mp4"));
    // Encodes a short video and returns how many threads start() added. 0 leaves the number to
    // libx264. The lambda returns a value, so it has to use EXPECT: ASSERT works only in functions
    // that return void.
    const auto threadsWhileEncoding = [&](int asked) {
        MfVideoExporter::Handle handle;
        QString error;
        const int before = processThreads();
        EXPECT_TRUE(MfVideoExporter::start(handle, 640, 480, 24, QString(), out, &error, asked))
            << error.toStdString();
        // Taken as a difference so that threads already running in the process do not count, and
        // before the first frame, as the encoder's threads exist once it is open.
        const int added = processThreads() - before;
        for (int n = 0; n < 12; ++n)
            EXPECT_TRUE(MfVideoExporter::addFrame(handle, twoBands(640, 480), &error));
        EXPECT_TRUE(MfVideoExporter::finish(handle, &error)) << error.toStdString();
        EXPECT_EQ(
            streamOf(probeStreams(out), "video").value(QStringLiteral("nb_read_frames")).toString(),
            QStringLiteral("12"));
        return added;
    };
    const int own = threadsWhileEncoding(0);
    EXPECT_LT(threadsWhileEncoding(2), own);
}

// Failures say why, and never touch the file already at the output path.
TEST(MfVideoExporter, FailuresKeepTheUsersFile) {
    const QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("keep.mp4"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's video");
    old.close();
    MfVideoExporter::Handle handle;
    QString error;
    // A start that fails leaves the handle empty, and addFrame() on an empty handle reports an
    // error instead of using it.
    EXPECT_FALSE(MfVideoExporter::start(handle, 0, 10, 24, QString(), out, &error));
    EXPECT_EQ(error, QStringLiteral("Invalid video size."));
    EXPECT_FALSE(handle);
    EXPECT_FALSE(MfVideoExporter::addFrame(handle, twoBands(8, 8), &error));
    EXPECT_EQ(error, QStringLiteral("The video exporter is not started."));

    ASSERT_TRUE(MfVideoExporter::start(handle, 64, 64, 24, QString(), out, &error));
    // A refused frame does not end the run, but it does not count either: finish() then finds no
    // frames, fails and empties the handle.
    EXPECT_FALSE(MfVideoExporter::addFrame(handle, QImage(), &error));
    EXPECT_EQ(error, QStringLiteral("Unable to encode an empty video frame."));
    EXPECT_FALSE(MfVideoExporter::finish(handle, &error));
    EXPECT_EQ(error, QStringLiteral("There are no frames to export."));
    EXPECT_FALSE(handle);

    // The handle can be started again after a failed finish(). This time a frame has been encoded,
    // so abort() has real output to throw away.
    ASSERT_TRUE(MfVideoExporter::start(handle, 64, 64, 24, QString(), out, &error));
    ASSERT_TRUE(MfVideoExporter::addFrame(handle, twoBands(64, 64), &error));
    MfVideoExporter::abort(handle);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the user's video");
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    // The one entry left is the user's own file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file is left";
}

} // namespace
