// The MP4 export's encoder thread: frames come out of the file in the
// order they went in, each once, and a cancel or a failing encoder stops
// both sides and leaves the user's file as it was.
#include "ExternalTools.h"
#include "FileSizeLimit.h"

#include "devices/VideoEncodeQueue.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kBits = 8;

// The frame's number in black and white columns, the lowest bit leftmost:
// it survives the encoder where a colour shade might not.
QImage numberedFrame(int number, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int bit = 0; bit < kBits; ++bit) {
        const QRgb colour = (number >> bit) & 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            std::fill(row + bit * width / kBits, row + (bit + 1) * width / kBits, colour);
        }
    }
    return image;
}

// The numbers of every frame FFmpeg decodes from the file, in its order.
std::vector<int> decodedNumbers(const QString& path, int width, int height) {
    QByteArray raw;
    if (!runTool(QStringLiteral("ffmpeg"),
                 {"-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "gray", "-"}, &raw))
        return {};
    std::vector<int> numbers;
    const qsizetype frameBytes = qsizetype(width) * height;
    for (qsizetype at = 0; at + frameBytes <= raw.size(); at += frameBytes) {
        int number = 0;
        for (int bit = 0; bit < kBits; ++bit) {
            const qsizetype middle =
                at + qsizetype(height / 2) * width + (2 * bit + 1) * width / (2 * kBits);
            if (quint8(raw[middle]) > 128)
                number |= 1 << bit;
        }
        numbers.push_back(number);
    }
    return numbers;
}

QImage noiseFrame(int width, int height, quint32 seed) {
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), width);
    return image;
}

class VideoEncodeQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("the user's video");
    }

    std::unique_ptr<VideoEncodeQueue> started(int width, int height, int capacity) {
        MfVideoExporter::Handle video;
        QString error;
        EXPECT_TRUE(MfVideoExporter::start(video, width, height, 24, QString(), out, &error))
            << error.toStdString();
        return std::make_unique<VideoEncodeQueue>(std::move(video), capacity);
    }

    // Only the user's file is in the folder, untouched.
    void expectOnlyTheUsersFile() const {
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
                  QStringList{QStringLiteral("clip.mp4")});
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("the user's video"));
    }

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("clip.mp4"));
};

// Frames handed in faster than the encoder takes them fill the queue to its
// bound and no further.
TEST_F(VideoEncodeQueueTest, EveryFrameIsEncodedOnceInOrderWithinTheBound) {
    constexpr int kFrames = 48;
    auto queue = started(1280, 720, 2);
    QString error;
    for (int n = 0; n < kFrames; ++n)
        ASSERT_TRUE(queue->push(numberedFrame(n, 1280, 720), &error)) << error.toStdString();
    ASSERT_TRUE(queue->finish(&error)) << error.toStdString();
    EXPECT_EQ(queue->encodedFrames(), kFrames);
    EXPECT_EQ(queue->mostWaiting(), 2);
    EXPECT_FALSE(queue->push(numberedFrame(0, 1280, 720))) << "finished";

    std::vector<int> expected(kFrames);
    for (int n = 0; n < kFrames; ++n)
        expected[std::size_t(n)] = n;
    EXPECT_EQ(decodedNumbers(out, 1280, 720), expected);
}

TEST_F(VideoEncodeQueueTest, AnAbortMidwayStopsBothSidesAndKeepsTheUsersFile) {
    auto queue = started(1280, 720, 3);
    for (int n = 0; n < 20; ++n)
        ASSERT_TRUE(queue->push(numberedFrame(n, 1280, 720)));
    queue->abort();
    EXPECT_LE(queue->encodedFrames(), 20);
    QString error;
    EXPECT_FALSE(queue->push(numberedFrame(20, 1280, 720), &error));
    EXPECT_FALSE(queue->finish(&error));
    EXPECT_EQ(error, QStringLiteral("The video exporter is not started."));
    expectOnlyTheUsersFile();

    // Dropped unfinished, as when the export leaves early.
    queue = started(320, 240, 3);
    ASSERT_TRUE(queue->push(numberedFrame(0, 320, 240)));
    queue.reset();
    expectOnlyTheUsersFile();
}

// The drive fills while frames are written: the encoder's words come back
// to the next frame handed in, and nothing more is taken.
TEST_F(VideoEncodeQueueTest, AnEncoderFailureMidwayIsSaidAndStopsTheFrames) {
    const FileSizeLimit full(256 * 1024);
    auto queue = started(320, 240, 3);
    QString error;
    int refused = -1;
    for (int n = 0; n < 400 && refused < 0; ++n) {
        if (!queue->push(noiseFrame(320, 240, quint32(n)), &error))
            refused = n;
    }
    ASSERT_GT(refused, 0) << "the failure comes once packets are written";
    EXPECT_TRUE(error.startsWith(QStringLiteral("The video encoder stopped at frame ")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("(File too large)"))) << error.toStdString();
    EXPECT_LT(queue->encodedFrames(), refused);
    const QString said = error;
    EXPECT_FALSE(queue->push(noiseFrame(320, 240, 0), &error));
    EXPECT_FALSE(queue->finish(&error));
    EXPECT_EQ(error, said);
    expectOnlyTheUsersFile();
}

} // namespace
