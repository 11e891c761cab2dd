// The still, thumbnail and live-view copy of a shot are written behind the
// press: what they hold, that nothing reads them half-written, and how a
// file that cannot be written is told.
#include "CaptureSupport.h"

#include "stopmotion/CaptureFileWriter.h"
#include "stopmotion/CaptureImageCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {

using CaptureCopies = CaptureTest;

// The file decodes whole: a JPEG cut short lacks its end marker, and the
// reader may still hand back a picture for it.
QImage readWholeJpeg(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.endsWith("\xFF\xD9"))
        return {};
    return QImage::fromData(bytes, "JPG");
}

// JPEG shifts colours a little.
bool nearColour(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

TEST_F(CaptureCopies, MatchTheShotOnceWritten) {
    const QRgb tint = qRgb(200, 30, 30);
    goLive(testFrame({1920, 1080}, tint));
    QSignalSpy committed(session, &StopMotionSession::captureCommitted);
    shoot();
    ASSERT_EQ(committed.count(), 1);
    const CaptureRecord record = committed.front().front().value<CaptureRecord>();
    EXPECT_EQ(record.image.size(), QSize(128, 72)) << "the strip's thumbnail is at hand at once";
    const QString name = QStringLiteral("stopmo_0001.jpg");
    const QString live = capturePath(CaptureStore::LiveView, name);
    // Shown from the live-view copy, written or not.
    const int row = hub->stopMotion().captureImageRow(0);
    ASSERT_GE(row, 0);
    EXPECT_EQ(hub->images[std::size_t(row)].sourcePath, live);
    // The frame itself until the writer's thread has scaled the copy.
    const QSize shown = hub->images[std::size_t(row)].pixmap.size();
    EXPECT_TRUE(shown == QSize(1280, 720) || shown == QSize(1920, 1080))
        << shown.width() << "x" << shown.height();

    engine->waitForPendingWrites();
    EXPECT_FALSE(engine->captureWriter().isPending(live));
    QCoreApplication::processEvents();
    EXPECT_EQ(hub->images[std::size_t(row)].pixmap.size(), QSize(1280, 720))
        << "the full-size frame is let go once the copy is written";
    const QImage thumb = readWholeJpeg(capturePath(CaptureStore::Thumbs, name));
    ASSERT_EQ(thumb.size(), record.image.size());
    const QImage copy = readWholeJpeg(live);
    ASSERT_EQ(copy.size(), QSize(1280, 720));
    for (const QImage* image : {&thumb, &copy}) {
        const int w = image->width();
        const int h = image->height();
        EXPECT_TRUE(nearColour(image->pixel(w / 4, h / 2), tint));
        EXPECT_TRUE(nearColour(image->pixel(3 * w / 4, h / 2), qRgb(40, 40, 40)));
    }
    EXPECT_TRUE(nearColour(thumb.pixel(10, 10), record.image.pixel(10, 10)));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(CaptureCopies, ABurstClosedAtOnceLeavesEveryFileWhole) {
    const int shots = 8;
    for (int n = 0; n < shots; ++n) {
        goLive(testFrame({1920, 1080}, qRgb(20 * n, 200 - 20 * n, 90)));
        shoot();
    }
    const QString root = session->store().root();
    // The scene closes while the copies may still be on their way.
    hub->resetScene(1920, 1080);
    for (const char* kind : {"Images", "Thumbs", "LiveView"}) {
        const QDir folder(root + QLatin1String(kind));
        const QStringList files = folder.entryList(QDir::Files);
        EXPECT_EQ(files.size(), shots) << kind << ": " << files.join(' ').toStdString();
        for (const QString& file : files)
            EXPECT_FALSE(readWholeJpeg(folder.filePath(file)).isNull())
                << kind << "/" << file.toStdString();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(CaptureCopies, ACopyThatCannotBeWrittenWarnsAndKeepsTheShot) {
    // A file stands where the LiveView folder belongs.
    const QString liveFolder = session->store().root() + QStringLiteral("LiveView");
    QDir(liveFolder).removeRecursively();
    QFile blocker(liveFolder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    goLive(testFrame({320, 180}, qRgb(9, 90, 9)));
    shoot();
    EXPECT_EQ(captureKeys(), std::vector<int>{0}) << "the still is on disk: the shot counts";
    engine->waitForPendingWrites();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.front(), QStringLiteral("The capture could not be written to the folder %1.")
                                    .arg(QDir::toNativeSeparators(liveFolder)));
    EXPECT_FALSE(engine->captureWriter().isPending(
        capturePath(CaptureStore::LiveView, QStringLiteral("stopmo_0001.jpg"))));
    EXPECT_FALSE(readWholeJpeg(capturePath(CaptureStore::Thumbs, QStringLiteral("stopmo_0001.jpg")))
                     .isNull());
}

// A file where a capture sub-folder belongs: nothing can be written there.
void blockFolder(const QString& path) {
    QDir(path).removeRecursively();
    QFile blocker(path);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

TEST_F(CaptureCopies, AStillThatCannotBeWrittenTakesBackItsFrameOnly) {
    QSignalSpy status(hub, &Director::transientStatusMessage);
    goLive(testFrame({640, 360}, qRgb(10, 120, 200)));
    shoot();
    engine->waitForPendingWrites();
    const QString images = session->store().root() + QStringLiteral("Images");
    for (const char* kind : {"Images", "Thumbs", "LiveView"})
        blockFolder(session->store().root() + QLatin1String(kind));

    goLive(testFrame({640, 360}, qRgb(200, 120, 10)));
    shoot();
    // Shown at once, from memory.
    ASSERT_EQ(captureKeys(), (std::vector<int>{0, 1}));
    const int row = hub->stopMotion().captureImageRow(1);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(hub->images[std::size_t(row)].pixmap.isNull());

    engine->waitForPendingWrites();
    EXPECT_EQ(captureKeys(), (std::vector<int>{0, 1})) << "taken back from the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(captureKeys(), std::vector<int>{0}) << "the first shot is on disk and stays";
    ASSERT_EQ(status.count(), 1);
    const QString said = status.front().front().toString();
    EXPECT_TRUE(said.contains(QStringLiteral("stopmo_0002.jpg"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(images))) << said.toStdString();
    // The copies of that shot fail without a second word.
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(session->cameraAt(), 1);
}

} // namespace
