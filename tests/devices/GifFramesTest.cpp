/*
 * Runs the extraction of GIF frames to PNG files over a corpus, over single files that are costly
 * to decode and over a missing file, and checks the files written, their sizes and the exact error
 * text. Most tests go through extract(), which works in a temporary folder of its own and hands
 * back what it noted there. The cancelling test calls the variant with a progress dialog instead
 * and depends on a running event loop.
 */
#include "FuzzCorpus.h"

#include "devices/GifFrames.h"
#include "model/ImageReading.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// What extract() noted before its folder was deleted: the paths in frames no longer exist by the
// time a test reads them, and sizes follows the same order.
struct Extracted {
    bool ok = false;
    QStringList frames;
    QList<QSize> sizes;
    QString error;
};

Extracted extract(const QByteArray& bytes, int maxFrames = kMaxGifFrames) {
    QTemporaryDir folder;
    Extracted result;
    QFile gif(folder.filePath(QStringLiteral("input.gif")));
    // A result returned from here has ok false and an empty error, so a test that expects a
    // certain message still fails.
    if (!folder.isValid() || !gif.open(QIODevice::WriteOnly))
        return result;
    gif.write(bytes);
    // Closing flushes the bytes to disk; the extractor opens the file anew by its name.
    gif.close();
    // The %s and %n in the pattern are conversions to printf. They must come out unchanged in the
    // file names, which shows that the pattern is not used as a format string.
    result.ok = extractGifFrames(gif.fileName(), folder.filePath(QStringLiteral("a%s%n_%04d.png")),
                                 &result.error, &result.frames, {}, maxFrames);
    for (const QString& frame : result.frames) {
        EXPECT_TRUE(QFile::exists(frame)) << frame.toStdString();
        QImageReader written(frame);
        // Zero lifts QImageReader's allocation limit, so that this reader is not what turns a
        // large frame down.
        written.setAllocationLimit(0);
        result.sizes.append(written.size());
    }
    return result;
}

TEST(GifFrames, EveryFrameBecomesANumberedPng) {
    for (const auto& [name, bytes] : fuzzCorpus("gif_frames")) {
        SCOPED_TRACE(name.toStdString());
        const Extracted result = extract(bytes, 8);
        // Reaching the frame limit is no failure: the first frames are kept and ok stays true. A
        // damaged file counts as a success as soon as one frame could be written.
        EXPECT_LE(result.frames.size(), 8);
        EXPECT_EQ(result.ok, !result.frames.isEmpty());
        if (name == QLatin1String("seed-two-frames.gif")) {
            ASSERT_EQ(result.frames.size(), 2);
            EXPECT_TRUE(result.frames[1].endsWith(QLatin1String("/a%s%n_0002.png")))
                << "only %04d is replaced, as text";
        }
        if (name.startsWith(QLatin1String("truncated"))) {
            EXPECT_EQ(result.error, QStringLiteral("The GIF does not contain any frames."));
        }
    }
    // Relies on the first corpus entry holding at least one frame that decodes.
    const Extracted limited = extract(fuzzCorpus("gif_frames").front().second, 1);
    EXPECT_EQ(limited.frames.size(), 1);
}

TEST(GifFrames, AMissingOrWrongFileSaysWhy) {
    QString error;
    QTemporaryDir folder;
    EXPECT_FALSE(extractGifFrames(folder.filePath(QStringLiteral("none.gif")),
                                  folder.filePath(QStringLiteral("x%04d.png")), &error));
    EXPECT_EQ(error, QStringLiteral("The GIF file does not exist."));
    const Extracted text = extract("not a picture at all");
    EXPECT_FALSE(text.ok);
    EXPECT_EQ(text.error, QStringLiteral("The GIF does not contain any frames."));
}

// 330 bytes whose six frames decode 65,535 pixels wide (the header's screen
// says 100): refused before the first is written, not encoded one by one.
TEST(GifFrames, FramesWiderThanAnAnimationNeedsAreRefused) {
    QFile reproducer(testDataFolder() +
                     QStringLiteral("/fuzz/gif_frames/slow-six-frames-65535-wide.gif"));
    ASSERT_TRUE(reproducer.open(QIODevice::ReadOnly));
    const Extracted wide = extract(reproducer.readAll());
    EXPECT_FALSE(wide.ok);
    EXPECT_TRUE(wide.frames.isEmpty());
    EXPECT_EQ(wide.error, QStringLiteral("The GIF's frames are too large to extract (at most "
                                         "4096 pixels a side)."));
}

// 65 bytes whose frames were once read past the image bound: 18 s of
// decoding and encoding. Read within it, the file takes a fraction of that.
TEST(GifFrames, ATinyFileOfHugeFramesIsReadWithinTheImageBound) {
    QFile reproducer(testDataFolder() +
                     QStringLiteral("/fuzz/gif_frames/slow-65-bytes-unbounded.gif"));
    ASSERT_TRUE(reproducer.open(QIODevice::ReadOnly));
    // The test is about these exact bytes; a changed file stops here rather than passing for
    // another reason.
    ASSERT_EQ(reproducer.size(), 65);
    const Extracted result = extract(reproducer.readAll());
    // Either outcome is accepted, frames or a refusal, as long as ok and the list agree; the
    // bounds below hold for whatever was written.
    EXPECT_EQ(result.ok, !result.frames.isEmpty()) << result.error.toStdString();
    qint64 pixels = 0;
    for (const QSize& size : result.sizes) {
        EXPECT_TRUE(size.isValid());
        // Widened before multiplying: two sides of 65,535 make 4,294,836,225, too much for a
        // 32-bit int.
        EXPECT_LE(qint64(size.width()) * size.height(), kMaxImagePixels)
            << size.width() << " x " << size.height();
        pixels += qint64(size.width()) * size.height();
    }
    EXPECT_LE(pixels, kMaxImagePixels) << "all frames together";
}

// 775 bytes of 32 frames and 599 bytes of 14 on a 4096 × 4096 screen, each
// frame within the frame bound: together far past what an animation needs,
// so the file is refused from its header and a scan of its blocks, before a
// frame is decoded (writing them out took 22 s and 19 s).
TEST(GifFrames, FramesPastWhatAnAnimationNeedsInAllAreRefusedUpFront) {
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // second follows it.
    for (const auto& [file, frames] : {std::pair{"slow-32-frames-of-4096x4096.gif", 32},
                                       {"slow-14-frames-of-4096x4096.gif", 14}}) {
        SCOPED_TRACE(file);
        QFile reproducer(testDataFolder() + QStringLiteral("/fuzz/gif_frames/") +
                         QLatin1String(file));
        ASSERT_TRUE(reproducer.open(QIODevice::ReadOnly));
        const QByteArray bytes = reproducer.readAll();
        // One 4096 × 4096 frame has 16,777,216 pixels, so four of them reach the 67 million
        // allowed. Capped at 8 frames the total is still 134 million and the file is refused. The
        // message names all 32 or 14 frames, not the capped number.
        for (const int maxFrames : {kMaxGifFrames, 8}) {
            QElapsedTimer clock;
            clock.start();
            const Extracted result = extract(bytes, maxFrames);
            EXPECT_LT(clock.elapsed(), 1000) << "refused before decoding, not after";
            EXPECT_FALSE(result.ok);
            EXPECT_TRUE(result.frames.isEmpty());
            EXPECT_EQ(result.error,
                      QStringLiteral("The GIF's frames are too large to extract (%1 frames of "
                                     "4096 × 4096 pixels; at most 67 million pixels in all).")
                          .arg(frames));
        }
    }
}

// A tiny file that declares a huge frame takes seconds to decode: the GUI
// keeps running meanwhile, and Cancel stops it before anything is written.
TEST(GifFrames, AHugeFrameIsReadOffTheGuiThreadAndCanBeCancelled) {
    const QByteArray tall = QByteArray::fromHex("474946383961001000400000002c0000013b3b0002024401"
                                                "00");
    QTemporaryDir folder;
    QFile gif(folder.filePath(QStringLiteral("tall.gif")));
    ASSERT_TRUE(gif.open(QIODevice::WriteOnly));
    gif.write(tall);
    gif.close();
    int ticks = 0;
    QTimer tick;
    tick.setInterval(10);
    // Runs only when the extraction lets the GUI thread handle events. The dialog is made inside
    // the call and not handed out, so it is looked up among the top-level windows; cancelling on
    // each tick works however late it appears.
    QObject::connect(&tick, &QTimer::timeout, [&ticks] {
        ++ticks;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(top))
                dialog->cancel();
        }
    });
    // Has to start before the call below, which returns only when the reading has ended.
    tick.start();
    QString error;
    const QStringList frames = extractGifFramesWithProgress(
        gif.fileName(), folder.filePath(QStringLiteral("f_%04d.png")), nullptr, &error);
    EXPECT_TRUE(frames.isEmpty());
    EXPECT_EQ(error, QStringLiteral("Reading the GIF's frames was cancelled."));
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("f_0001.png"))));
    EXPECT_GT(ticks, 0) << "events ran while the file was read";
}

} // namespace
