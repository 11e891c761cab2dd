/*
 * Exports numbered PNG frames as animated GIFs and has the result judged by giflib and by
 * ImageMagick's identify instead of by the exporter. A test saves its images through Frames,
 * numbered from 1, then passes the same pattern and a frame count to exportAnimatedGif().
 * readGif() loads the whole file into memory, and loops() and pixel() answer questions about it.
 * The last test covers exports that fail and the file they must leave alone.
 */
#include "devices/GifWriter.h"
#include "OtherPrograms.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <gif_lib.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace {

// The four in %04d is a least width, so 12345 keeps its five digits. Each %04d in the file name is
// replaced, while one in a folder name, a capital D and other conversions stay as they are.
TEST(GifWriter, FramePathsReplaceOnlyTheNumberInTheFileName) {
    const struct {
        const char* pattern;
        int n;
        const char* path;
    } cases[] = {
        {"/tmp/f_%04d.png", 7, "/tmp/f_0007.png"},
        {"/tmp/f_%04d.png", 12345, "/tmp/f_12345.png"},
        {"/x/a_%04d_%04d.png", 3, "/x/a_0003_0003.png"},
        {"/x%04d/b_%04d.png", 2, "/x%04d/b_0002.png"},
        {"/x/c_%04D.png", 2, "/x/c_%04D.png"},
        {"/x/d_%05d%s.png", 2, "/x/d_%05d%s.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framePathFromPattern(QString::fromUtf8(c.pattern), c.n),
                  QString::fromUtf8(c.path))
            << c.pattern;
}

// Lets unique_ptr close the file, which also frees the images and extension blocks read from it.
// giflib wants a place for an error code; it is ignored here, as nothing could be done about it in
// a destructor.
struct GifCloser {
    void operator()(GifFileType* gif) const {
        int code = 0;
        DGifCloseFile(gif, &code);
    }
};
using GifFile = std::unique_ptr<GifFileType, GifCloser>;

// Returns null both when the file can't be opened and when it can't be read to its end, so callers
// need one check. After DGifSlurp() the images and extensions lie in memory and can be read in any
// order.
GifFile readGif(const QString& path) {
    int code = 0;
    GifFile gif(DGifOpenFileName(QFile::encodeName(path).constData(), &code));
    if (gif && DGifSlurp(gif.get()) != GIF_OK)
        gif.reset();
    return gif;
}

// giflib attaches extensions to the image that follows them and leaves only those after the last
// image on the file itself, so both places are searched.
bool loops(GifFileType* gif) {
    const auto has = [](int count, ExtensionBlock* blocks) {
        for (int i = 0; i < count; ++i) {
            // The length is compared first, so that the eleven bytes read for the name are known
            // to be there.
            if (blocks[i].Function == APPLICATION_EXT_FUNC_CODE && blocks[i].ByteCount == 11 &&
                QByteArray(reinterpret_cast<const char*>(blocks[i].Bytes), 11) == "NETSCAPE2.0")
                return true;
        }
        return false;
    };
    return has(gif->ExtensionBlockCount, gif->ExtensionBlocks) ||
           (gif->ImageCount > 0 &&
            has(gif->SavedImages[0].ExtensionBlockCount, gif->SavedImages[0].ExtensionBlocks));
}

// Coordinates count within the frame, whose rows are as wide as the frame and not the screen. The
// frame's own palette takes precedence over the shared one. Transparency is not looked at: a
// transparent pixel gives the palette colour behind its index.
QRgb pixel(GifFileType* gif, int frame, int x, int y) {
    const SavedImage& image = gif->SavedImages[frame];
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    const int index = image.RasterBits[y * image.ImageDesc.Width + x];
    const GifColorType c = map->Colors[index];
    return qRgb(c.Red, c.Green, c.Blue);
}

// Owns the folder that a test's frames and output are written to; all of it goes when the object
// does. dir has to stay declared before pattern, whose initialiser uses it.
struct Frames {
    QTemporaryDir dir;
    QString pattern = dir.filePath(QStringLiteral("frame_%04d.png"));

    void add(const QImage& image, int n) const {
        // A failed ASSERT leaves only this function; the test itself goes on and then fails in the
        // export.
        ASSERT_TRUE(image.save(framePathFromPattern(pattern, n)));
    }
};

// Three 64×48 frames with a clear corner: giflib reads back the count, size,
// delays, endless loop, per-frame palettes, colours and transparency.
TEST(GifWriter, WritesAnAnimationGiflibReadsBack) {
    const Frames frames;
    const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200)};
    for (int n = 1; n <= 3; ++n) {
        QImage image(64, 48, QImage::Format_ARGB32);
        image.fill(colours[n - 1]);
        // 127 and 128 lie on either side of the threshold: a GIF pixel is either transparent or
        // opaque, with nothing between.
        image.setPixel(0, 0, qRgba(255, 255, 255, 127));
        image.setPixel(1, 0, qRgba(10, 20, 30, 128));
        frames.add(image, n);
    }
    const QString out = frames.dir.filePath(QStringLiteral("out.gif"));
    QString error;
    ASSERT_TRUE(exportAnimatedGif(frames.pattern, 3, 100, 24, true, true, out, &error))
        << error.toStdString();

    const GifFile gif = readGif(out);
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->SWidth, 64);
    EXPECT_EQ(gif->SHeight, 48);
    ASSERT_EQ(gif->ImageCount, 3);
    EXPECT_TRUE(loops(gif.get()));
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        EXPECT_NE(gif->SavedImages[n].ImageDesc.ColorMap, nullptr) << "a palette of its own";
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), n, &control), GIF_OK);
        // 100 / 24 is 4.17 hundredths. The running ends 4.17, 8.33 and 12.5 are cut to 4, 8 and
        // 12, so all three frames last 4.
        EXPECT_EQ(control.DelayTime, 4);
        // With transparent pixels each frame has to be cleared before the next is drawn, or the
        // old picture would show through.
        EXPECT_EQ(control.DisposalMode, DISPOSE_BACKGROUND);
        ASSERT_NE(control.TransparentColor, NO_TRANSPARENT_COLOR);
        EXPECT_EQ(gif->SavedImages[n].RasterBits[0], control.TransparentColor) << "alpha 127";
        EXPECT_NE(gif->SavedImages[n].RasterBits[1], control.TransparentColor) << "alpha 128";
        // The frame holds so few colours that the palette can carry them exactly; no tolerance is
        // needed.
        EXPECT_EQ(pixel(gif.get(), n, 1, 0), qRgb(10, 20, 30));
        EXPECT_EQ(pixel(gif.get(), n, 30, 20), colours[n]);
    }
}

TEST(GifWriter, DelaysScaleAndLoopFollowTheSettings) {
    const Frames frames;
    QImage still(3, 3, QImage::Format_RGB32);
    still.fill(qRgb(90, 90, 90));
    frames.add(still, 1);
    const QString out = frames.dir.filePath(QStringLiteral("out.gif"));
    // A scale of 0 or below counts as 100, and 50 % of 3 pixels is cut from 1.5 to 1. A rate of 0
    // gives the delay of 12 fps, 8 hundredths; 250 fps would give 0.4 and is raised to 1, the
    // shortest delay.
    const struct {
        double fps;
        int scale;
        bool loop;
        int delay;
        int side;
    } cases[] = {{30, 100, true, 3, 3},
                 {12, 0, true, 8, 3},
                 {24, -5, false, 4, 3},
                 {0, 50, false, 8, 1},
                 {250, 100, true, 1, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        QString error;
        ASSERT_TRUE(
            exportAnimatedGif(frames.pattern, 1, c.scale, c.fps, c.loop, false, out, &error))
            << error.toStdString();
        const GifFile gif = readGif(out);
        ASSERT_TRUE(gif);
        EXPECT_EQ(gif->SWidth, c.side);
        EXPECT_EQ(loops(gif.get()), c.loop);
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), 0, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, c.delay);
        EXPECT_EQ(control.TransparentColor, NO_TRANSPARENT_COLOR);
        EXPECT_EQ(control.DisposalMode, DISPOSAL_UNSPECIFIED);
    }
}

// Hundredths do not divide most rates: the delays spread the remainder, so
// the whole lasts what the scene does as another program reads it.
TEST(GifWriter, TheWholePlaysAtTheScenesRate) {
    const Frames frames;
    QImage still(2, 2, QImage::Format_RGB32);
    still.fill(qRgb(40, 80, 120));
    // Enough for the longest case; the others export only the first few of the same files.
    for (int n = 1; n <= 48; ++n)
        frames.add(still, n);
    const QString out = frames.dir.filePath(QStringLiteral("timing.gif"));
    // The expected total is frames × 100 / fps, cut to a whole number: 5 frames at 12 fps make
    // 41.67, so 41, and 30 at 29.97 make 100.1, so 100.
    const struct {
        double fps;
        int frames;
        int hundredths;
    } cases[] = {{12, 24, 200}, {12, 5, 41}, {24, 48, 200}, {30, 45, 150}, {29.97, 30, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        ASSERT_TRUE(exportAnimatedGif(frames.pattern, c.frames, 100, c.fps, true, false, out));
        QByteArray delays;
        // %T prints a frame's delay in hundredths of a second, which gives one line for each
        // frame.
        ASSERT_TRUE(runOtherProgram(QStringLiteral("identify"),
                                    {QStringLiteral("-format"), QStringLiteral("%T\n"), out},
                                    &delays));
        int total = 0;
        int shortest = INT_MAX, longest = 0;
        const QList<QByteArray> lines = delays.trimmed().split('\n');
        ASSERT_EQ(lines.size(), c.frames);
        for (const QByteArray& line : lines) {
            total += line.toInt();
            shortest = std::min(shortest, line.toInt());
            longest = std::max(longest, line.toInt());
        }
        EXPECT_EQ(total, c.hundredths);
        // At 12 fps, 24 frames fill 200 hundredths with sixteen delays of 8 and eight of 9.
        EXPECT_LE(longest - shortest, 1) << "the remainder spread, not heaped on one frame";
    }
}

// A photo-like frame with more colours than a palette holds: dithering keeps
// the average colour of every region close to the source.
TEST(GifWriter, ManyColoursAreDitheredCloseToTheSource) {
    const Frames frames;
    // Red follows x and green follows y, so all 8,192 pixels differ in colour, against 256 palette
    // entries.
    QImage image(128, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 128; ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 4, (x + y) % 256));
    }
    frames.add(image, 1);
    const QString out = frames.dir.filePath(QStringLiteral("out.gif"));
    ASSERT_TRUE(exportAnimatedGif(frames.pattern, 1, 100, 12, false, false, out));
    const GifFile gif = readGif(out);
    ASSERT_TRUE(gif);
    ASSERT_EQ(gif->ImageCount, 1);
    EXPECT_LE(gif->SavedImages[0].ImageDesc.ColorMap->ColorCount, 256);
    for (int by = 0; by < 64; by += 16) {
        for (int bx = 0; bx < 128; bx += 16) {
            // Sums over 16 × 16 pixels, so the division by 256 below is by the number of pixels.
            // Single pixels may be far off their source; only the mean of a region has to lie
            // within 4 levels.
            double want[3] = {}, got[3] = {};
            for (int y = by; y < by + 16; ++y) {
                for (int x = bx; x < bx + 16; ++x) {
                    const QRgb a = image.pixel(x, y), b = pixel(gif.get(), 0, x, y);
                    want[0] += qRed(a), want[1] += qGreen(a), want[2] += qBlue(a);
                    got[0] += qRed(b), got[1] += qGreen(b), got[2] += qBlue(b);
                }
            }
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got[k] / 256, want[k] / 256, 4.0) << bx << "," << by;
        }
    }
}

TEST(GifWriter, FailuresSayWhyAndKeepTheOldFile) {
    const Frames frames;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    frames.add(image, 1);
    const QString out = frames.dir.filePath(QStringLiteral("out.gif"));
    QFile old(out);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the user's file");
    old.close();

    QString error;
    EXPECT_FALSE(exportAnimatedGif(frames.pattern, 0, 100, 12, true, false, out, &error));
    EXPECT_EQ(error, QStringLiteral("There are no frames to export."));
    // Only frame 1 was saved, so the export fails after a frame has already been read, and even
    // then the old file must survive.
    EXPECT_FALSE(exportAnimatedGif(frames.pattern, 2, 100, 12, true, false, out, &error));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("Frame 2 could not be read back from \"%1\"")
            .arg(QDir::toNativeSeparators(framePathFromPattern(frames.pattern, 2)))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("export again"))) << error.toStdString();
    // Opens the path anew, so this reads whatever now lies there, not what was written through
    // this object before.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "the user's file");
}

} // namespace
