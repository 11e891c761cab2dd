#include "FuzzCorpus.h"

#include "devices/GifFrames.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Extracted {
    bool ok = false;
    QStringList frames;
    QString error;
};

Extracted extract(const QByteArray& bytes, int maxFrames = 3000) {
    QTemporaryDir folder;
    Extracted result;
    QFile gif(folder.filePath(QStringLiteral("input.gif")));
    if (!folder.isValid() || !gif.open(QIODevice::WriteOnly))
        return result;
    gif.write(bytes);
    gif.close();
    result.ok = extractGifFrames(gif.fileName(), folder.path(), QStringLiteral("a%s%n"),
                                 result.frames, result.error, maxFrames);
    for (const QString& frame : result.frames)
        EXPECT_TRUE(QFile::exists(frame)) << frame.toStdString();
    return result;
}

TEST(GifFrames, EveryFrameBecomesANumberedPng) {
    for (const auto& [name, bytes] : fuzzCorpus("gif_frames")) {
        SCOPED_TRACE(name.toStdString());
        const Extracted result = extract(bytes, 8);
        EXPECT_LE(result.frames.size(), 8);
        EXPECT_EQ(result.ok, !result.frames.isEmpty());
        if (name == QLatin1String("seed-two-frames.gif")) {
            ASSERT_EQ(result.frames.size(), 2);
            EXPECT_TRUE(result.frames[1].endsWith(QLatin1String("/a%s%n0002.png")));
        }
        if (name.startsWith(QLatin1String("truncated"))) {
            EXPECT_EQ(result.error, QStringLiteral("The GIF does not contain any frames."));
        }
    }
    const Extracted limited = extract(fuzzCorpus("gif_frames").front().second, 1);
    EXPECT_EQ(limited.frames.size(), 1);
}

TEST(GifFrames, AMissingOrWrongFileSaysWhy) {
    QStringList frames;
    QString error;
    QTemporaryDir folder;
    EXPECT_FALSE(extractGifFrames(folder.filePath(QStringLiteral("none.gif")), folder.path(),
                                  QStringLiteral("x"), frames, error));
    EXPECT_EQ(error, QStringLiteral("The GIF file does not exist."));
    const Extracted text = extract("not a picture at all");
    EXPECT_FALSE(text.ok);
    EXPECT_EQ(text.error, QStringLiteral("The GIF does not contain any frames."));
}

} // namespace
