#include "model/Image.h"
#include "model/ImageGroup.h"
#include "model/ImageReading.h"
#include "model/ImageWorker.h"

#include "FuzzCorpus.h"
#include "MemoryCap.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QImage filled(int w, int h, const QColor& color) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QString sha1(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QColor pixelOf(const QPixmap& pixmap, int x, int y) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32).pixelColor(x, y);
}

QImage imageOf(const QPixmap& pixmap) {
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

class ImageFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString fifo() {
        const QString path = dir.filePath("pipe.png");
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        return path;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(ImageFiles, JpegBytesAreKeptAndHashed) {
    const QByteArray jpeg = encoded(filled(8, 6, QColor(200, 40, 40)), "JPEG");
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    const QString path = writeFile(dir, "photo.jpg", jpeg);

    Image image;
    ASSERT_TRUE(image.loadFromFile(path));
    EXPECT_EQ(QByteArray::fromBase64(image.encodedData), jpeg);
    EXPECT_EQ(image.hash, sha1(jpeg));
    EXPECT_EQ(image.sourcePath, path);
    EXPECT_FALSE(image.linkedExternal);
    EXPECT_EQ(image.pixmap.size(), QSize(8, 6));

    // Stored as text and read back, the bytes and the hash stay the same.
    Image reloaded;
    reloaded.setEncodedText(QString::fromUtf8(image.encodedData));
    EXPECT_TRUE(reloaded.hash.isEmpty());
    ASSERT_TRUE(reloaded.decodePixmap());
    EXPECT_EQ(reloaded.contentHash(), sha1(jpeg));
    EXPECT_EQ(QByteArray::fromBase64(reloaded.encodedData), jpeg);
}

TEST_F(ImageFiles, PixmapsAreKeptAsPng) {
    Image image;
    ASSERT_TRUE(image.setFromPixmap(QPixmap::fromImage(filled(4, 4, QColor(0, 0, 255)))));
    const QString hash = image.hash;
    EXPECT_TRUE(QByteArray::fromBase64(image.encodedData).startsWith("\x89PNG"));
    image.hash.clear();
    EXPECT_EQ(image.contentHash(), hash);

    image.clearEncodedData();
    EXPECT_TRUE(image.encodedData.isEmpty());
    EXPECT_TRUE(image.hash.isEmpty());
}

TEST_F(ImageFiles, UndecodableDataChangesNothing) {
    Image image;
    image.setFromPixmap(QPixmap::fromImage(filled(2, 2, Qt::red)));
    const QByteArray before = image.encodedData;
    image.setEncodedText("bm90IGFuIGltYWdl");
    EXPECT_FALSE(image.decodePixmap());
    EXPECT_EQ(image.pixmap.size(), QSize(2, 2));

    const QString text = writeFile(dir, "notes.png", "not an image");
    Image other;
    EXPECT_FALSE(other.loadFromFile(text));
    EXPECT_FALSE(other.loadFromFile(dir.filePath("missing.png")));
    EXPECT_TRUE(other.encodedData.isEmpty());
    EXPECT_TRUE(other.sourcePath.isEmpty());
}

TEST_F(ImageFiles, OnlyRegularFilesAreRead) {
    const QString pipe = fifo();
    Image image;
    image.id = 3;
    EXPECT_FALSE(image.loadFromFile(pipe));
    EXPECT_FALSE(image.linkToFile(pipe, true));
    EXPECT_FALSE(image.linkToFile(dir.path(), false));
    EXPECT_FALSE(image.linkedExternal);
    EXPECT_TRUE(image.sourcePath.isEmpty());

    // A project that names a FIFO as a linked image does not read it.
    image.linkedExternal = true;
    image.sourcePath = pipe;
    EXPECT_FALSE(image.hasLinkedFile());
    EXPECT_FALSE(image.loadLinkedFile());
}

TEST_F(ImageFiles, LinkedFilesLoadNowOrLater) {
    const QString path = writeFile(dir, "frame.png", encoded(filled(5, 3, Qt::green), "PNG"));
    Image image;
    image.setFromPixmap(QPixmap::fromImage(filled(2, 2, Qt::red)));
    // A relative path is kept as an absolute one.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const bool linked = image.linkToFile("frame.png", false);
    QDir::setCurrent(cwd);
    ASSERT_TRUE(linked);
    EXPECT_TRUE(image.linkedExternal);
    EXPECT_EQ(image.sourcePath, QFileInfo(path).absoluteFilePath());
    EXPECT_TRUE(image.encodedData.isEmpty());
    EXPECT_TRUE(image.pixmap.isNull());
    EXPECT_TRUE(image.hasLinkedFile());
    ASSERT_TRUE(image.loadLinkedFile());
    EXPECT_EQ(image.pixmap.size(), QSize(5, 3));

    Image now;
    EXPECT_TRUE(now.linkToFile(path, true));
    EXPECT_EQ(now.pixmap.size(), QSize(5, 3));

    // A link to a file that does not decode is recorded, and the read fails.
    const QString broken = writeFile(dir, "broken.png", "xx");
    Image bad;
    EXPECT_FALSE(bad.linkToFile(broken, true));
    EXPECT_TRUE(bad.linkedExternal);

    QFile::remove(path);
    EXPECT_FALSE(image.hasLinkedFile());
}

namespace {

// A GIF that declares its size and holds almost nothing else.
QByteArray gifDeclaring(int width, int height) {
    QFile file(QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/image/slow-declared-2050x11778.gif"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    bytes[6] = char(width & 0xFF);
    bytes[7] = char(width >> 8);
    bytes[8] = char(height & 0xFF);
    bytes[9] = char(height >> 8);
    return bytes;
}

} // namespace

TEST_F(ImageFiles, PicturesPastTheBoundAreRefusedWithAReason) {
    // 57 bytes of PNG declaring 9000 × 9000 pixels.
    const QString path =
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/image/too-large-9000x9000.png");
    const QString tooLarge = QStringLiteral(
        "The image is too large (9000 × 9000 pixels); images of at most 67 million pixels can "
        "be used.");
    QString error;
    Image file;
    EXPECT_FALSE(file.loadFromFile(path, &error));
    EXPECT_EQ(error, tooLarge);
    EXPECT_TRUE(file.encodedData.isEmpty());

    Image embedded;
    QFile source(path);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    embedded.setEncodedText(QString::fromLatin1(source.readAll().toBase64()));
    error.clear();
    EXPECT_FALSE(embedded.decodePixmap(&error));
    EXPECT_EQ(error, tooLarge);

    Image linked;
    ASSERT_TRUE(linked.linkToFile(path, false));
    error.clear();
    EXPECT_FALSE(linked.loadLinkedFile(&error));
    EXPECT_EQ(error, tooLarge);
    EXPECT_TRUE(linked.pixmap.isNull());

    // A GIF's reader tells the size of its first frame, not of the picture:
    // the decoder stops at the same bound.
    Image gif;
    gif.setEncodedText(QString::fromLatin1(gifDeclaring(60000, 60000).toBase64()));
    error.clear();
    EXPECT_FALSE(gif.decodePixmap(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(ImageFiles, LargeDeclaredPicturesClearInLinearTime) {
    // 25 bytes declaring 2050 × 11778 pixels, within the bound: clearing its
    // background and bleeding its edges once took seconds.
    const QString path =
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/image/slow-declared-2050x11778.gif");
    Image image;
    QString error;
    if (!image.loadFromFile(path, &error)) {
        EXPECT_FALSE(error.isEmpty());
        return;
    }
    ASSERT_TRUE(image.ensureClearPixmap());
    EXPECT_EQ(image.clearedPixmap.size(), image.pixmap.size());
}

TEST(ImageTest, CaptureFileNamesAreBareNames) {
    struct Case {
        const char* name;
        bool bare;
    };
    const Case cases[] = {
        {"IMG_0001.jpg", true}, {"..", false},       {".", false}, {"../x.jpg", false},
        {"/etc/passwd", false}, {"a\\b.jpg", false}, {"", false},  {"..hidden.jpg", true}};
    for (const Case& c : cases)
        EXPECT_EQ(Image::isBareFileName(c.name), c.bare) << c.name;

    Image image;
    EXPECT_TRUE(image.setCaptureFileName("IMG_0002.jpg"));
    EXPECT_EQ(image.captureFileName, "IMG_0002.jpg");
    EXPECT_FALSE(image.setCaptureFileName("../../outside.jpg"));
    EXPECT_TRUE(image.captureFileName.isEmpty());
    EXPECT_TRUE(image.setCaptureFileName(""));
}

TEST(ImageTest, CopiesStartWithoutCaches) {
    Image image;
    image.setFromPixmap(QPixmap::fromImage(filled(4, 4, Qt::red)));
    image.id = 9;
    image.clearImage = true;
    image.captureFileName = "c.jpg";
    image.edgeBleedState = 2;
    image.clearImage = false;
    EXPECT_EQ(image.opaqueBounds(), QRectF(0, 0, 4, 4));

    const Image copy(image);
    EXPECT_EQ(copy.id, 9);
    EXPECT_EQ(copy.encodedData, image.encodedData);
    EXPECT_EQ(copy.hash, image.hash);
    EXPECT_EQ(copy.captureFileName, "c.jpg");
    EXPECT_EQ(copy.edgeBleedState, 2);
    EXPECT_EQ(copy.pixmap.size(), QSize(4, 4));
    EXPECT_EQ(copy.parent(), nullptr);
    EXPECT_EQ(copy.opaqueBounds(), QRectF(0, 0, 4, 4));

    // Assignment drops the target's caches: its bounds follow the new pixmap.
    Image target;
    target.setFromPixmap(QPixmap::fromImage(filled(2, 2, Qt::red)));
    EXPECT_EQ(target.opaqueBounds(), QRectF(0, 0, 2, 2));
    target = image;
    EXPECT_EQ(target.opaqueBounds(), QRectF(0, 0, 4, 4));
}

TEST(ImageTest, OpaqueBoundsAndOutline) {
    Image clear;
    clear.setFromPixmap(QPixmap::fromImage(filled(6, 4, Qt::transparent)));
    EXPECT_EQ(clear.opaqueBounds(), QRectF(0, 0, 6, 4));
    EXPECT_TRUE(clear.opaqueOutline().isEmpty());

    QImage shape = filled(10, 8, Qt::transparent);
    for (int y = 2; y < 5; ++y)
        for (int x = 3; x < 7; ++x)
            shape.setPixelColor(x, y, QColor(0, 0, 0, 255));
    shape.setPixelColor(9, 7, QColor(0, 0, 0, 11)); // counts for bounds, not for the outline
    Image image;
    image.setFromPixmap(QPixmap::fromImage(shape));
    EXPECT_EQ(image.opaqueBounds(), QRectF(3, 2, 7, 6));
    EXPECT_EQ(image.opaqueOutline().boundingRect(), QRectF(3, 2, 4, 3));

    Image large;
    large.setFromPixmap(QPixmap::fromImage(filled(1000, 500, Qt::black)));
    const QPainterPath outline = large.opaqueOutline();
    ASSERT_GT(outline.elementCount(), 0);
    EXPECT_DOUBLE_EQ(outline.boundingRect().height(), 500.0);
    EXPECT_DOUBLE_EQ(QRectF(outline.elementAt(0), outline.elementAt(2)).height(), 3.90625);

    Image empty;
    EXPECT_TRUE(empty.opaqueBounds().isNull());
    EXPECT_TRUE(empty.opaqueOutline().isEmpty());
}

TEST(ImageTest, BackgroundClearing) {
    const QColor white(255, 255, 255);
    const QColor red(255, 0, 0);
    QImage picture = filled(8, 6, white);
    // A red box with a white hole, and a bluish-white pixel touching the edge.
    for (int y = 1; y < 5; ++y)
        for (int x = 2; x < 6; ++x)
            picture.setPixelColor(x, y, red);
    picture.setPixelColor(3, 2, white);
    picture.setPixelColor(7, 5, QColor(250, 250, 0));
    Image image;
    image.setFromPixmap(QPixmap::fromImage(picture));
    ASSERT_TRUE(image.ensureClearPixmap());
    EXPECT_EQ(image.edgeBleedState, 2);
    EXPECT_EQ(pixelOf(image.clearedPixmap, 0, 0), QColor(0, 0, 0, 0));
    EXPECT_EQ(pixelOf(image.clearedPixmap, 2, 1), red);
    EXPECT_EQ(pixelOf(image.clearedPixmap, 3, 2), white); // enclosed: not connected
    // Blue takes no part in the likeness test.
    EXPECT_EQ(pixelOf(image.clearedPixmap, 7, 5), QColor(0, 0, 0, 0));
    EXPECT_TRUE(image.ensureClearPixmap());

    // Top-row pixels equal to the seed are cleared even when not connected.
    QImage walled = filled(5, 3, white);
    for (int y = 0; y < 3; ++y)
        walled.setPixelColor(2, y, red);
    Image top;
    top.setFromPixmap(QPixmap::fromImage(walled));
    ASSERT_TRUE(top.ensureClearPixmap());
    EXPECT_EQ(pixelOf(top.clearedPixmap, 4, 0), QColor(0, 0, 0, 0));
    EXPECT_EQ(pixelOf(top.clearedPixmap, 4, 1), white);

    Image transparent;
    transparent.setFromPixmap(QPixmap::fromImage(filled(7, 7, Qt::transparent)));
    ASSERT_TRUE(transparent.ensureClearPixmap());
    EXPECT_EQ(pixelOf(transparent.clearedPixmap, 6, 6), QColor(0, 0, 0, 0));

    transparent.clearImage = true;
    EXPECT_TRUE(transparent.opaqueOutline().isEmpty());
    EXPECT_FALSE(Image().ensureClearPixmap());
}

// Pictures drawn in characters: '.' white and '~' near-white reached from the
// corner clear; ':' white and '=' near-white shut in by red '#' stay.
TEST(ImageTest, TheClearReachesEveryConnectedPixelAndNoOther) {
    const QString wall(127, QLatin1Char('#'));
    const QString pocket(61, QLatin1Char(':'));
    const std::vector<std::pair<const char*, QStringList>> cases = {
        {"a box with a hole, an island with a near-white core",
         {"..........", ".#####....", ".#:::#.###", ".#:#:#.#=#", ".#:::#.###", ".#####....",
          "~~~~~~~~~~"}},
        // Reaching the right side takes the fill down, up and down again.
        {"a winding passage",
         {"..#...#...", "~.#.#.#.#.", "..#.#.#~#.", "....#...#.", "#########.", "::::=:::#."}},
        // A dead end one pixel wide in the first column of the second word,
        // between two holes each ending where a word does.
        {"walls across 64-pixel words",
         {QString(130, QLatin1Char('.')),
          "." + wall.left(63) + "." + wall.left(63) + "..",
          ".#" + pocket + "#.#" + pocket + "#..",
          "." + wall + "..",
          QString(130, QLatin1Char('~'))}},
    };
    const QRgb white = qRgb(255, 255, 255);
    const QRgb nearWhite = qRgb(243, 250, 0);
    const QRgb red = qRgb(255, 0, 0);
    for (const auto& [name, rows] : cases) {
        QImage picture(int(rows[0].size()), int(rows.size()), QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const char c = rows[y][x].toLatin1();
                picture.setPixel(x, y,
                                 c == '#'                ? red
                                 : c == '~' || c == '=' ? nearWhite
                                                        : white);
            }
        const QImage cleared =
            Image::clearedPicture(picture).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const char c = rows[y][x].toLatin1();
                const QRgb expected = c == '.' || c == '~' ? 0 : picture.pixel(x, y);
                EXPECT_EQ(cleared.pixel(x, y), expected) << name << " at " << x << "," << y;
            }
    }
}

TEST(ImageTest, EdgeBleeding) {
    QImage picture = filled(14, 3, Qt::transparent);
    picture.setPixelColor(0, 1, QColor(255, 0, 0, 255));
    picture.setPixelColor(1, 1, QColor(0, 0, 255, 100)); // takes the red of its neighbour
    picture.setPixelColor(5, 1, QColor(0, 255, 0, 200)); // 200 and above never change
    picture.setPixelColor(6, 1, QColor(0, 0, 255, 255));
    picture.setPixelColor(12, 1, QColor(0, 255, 0, 199)); // no more opaque neighbour
    picture.setPixelColor(12, 0, QColor(255, 0, 0, 150));

    Image image;
    image.setFromPixmap(QPixmap::fromImage(picture));
    const QImage before = imageOf(image.pixmap);
    image.ensureEdgeBleed();
    EXPECT_EQ(image.edgeBleedState, 2);
    const QImage after = imageOf(image.pixmap);
    EXPECT_EQ(after.pixelColor(1, 1), QColor(255, 0, 0, 100));
    EXPECT_EQ(after.pixelColor(5, 1), before.pixelColor(5, 1));
    EXPECT_EQ(after.pixelColor(12, 1), before.pixelColor(12, 1));
    EXPECT_EQ(after.pixelColor(3, 1), before.pixelColor(3, 1));

    // Done once: a second call changes nothing until the pixmap changes.
    image.pixmap = QPixmap::fromImage(picture);
    image.ensureEdgeBleed();
    EXPECT_EQ(imageOf(image.pixmap).pixelColor(1, 1), before.pixelColor(1, 1));
    image.resetDerived();
    EXPECT_EQ(image.edgeBleedState, 0);
}

TEST(ImageTest, AClearMadeAwayFromTheWindowComesBackWithItsEdgesBled) {
    // A white page with a red block whose edge is half transparent blue: the
    // clear a worker makes hands back the final pixels, so the window thread
    // only wraps them, and they equal a clear made on the spot.
    QImage picture = filled(8, 6, Qt::white);
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 5; ++x)
            picture.setPixelColor(x, y, Qt::red);
    picture.setPixelColor(5, 2, QColor(0, 0, 255, 100));

    const QImage cleared = Image::clearedPicture(picture);
    EXPECT_EQ(cleared.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(cleared.pixelColor(5, 2), QColor(255, 0, 0, 100)) << "bled by the worker";

    Image onTheSpot;
    onTheSpot.setFromPixmap(QPixmap::fromImage(picture));
    ASSERT_TRUE(onTheSpot.ensureClearPixmap());
    Image adopted;
    adopted.setFromPixmap(QPixmap::fromImage(picture));
    adopted.adoptClearedPicture(cleared);
    EXPECT_EQ(adopted.edgeBleedState, 2);
    EXPECT_EQ(imageOf(adopted.clearedPixmap), imageOf(onTheSpot.clearedPixmap));
    EXPECT_EQ(imageOf(QPixmap::fromImage(cleared)), imageOf(adopted.clearedPixmap));
}

TEST(ImageTest, EachBleedPassReadsThePassBefore) {
    // A chain of ever less opaque pixels, each one hop (three rows) apart:
    // red spreads one hop a pass, so after three passes it reaches the third
    // pixel and not yet the fourth.
    QImage picture = filled(3, 13, Qt::transparent);
    picture.setPixelColor(1, 0, QColor(255, 0, 0, 255));
    const int rows[] = {3, 6, 9, 12};
    const int alphas[] = {190, 170, 150, 130};
    for (int i = 0; i < 4; ++i)
        picture.setPixelColor(1, rows[i], QColor(0, 0, 255, alphas[i]));
    Image image;
    image.setFromPixmap(QPixmap::fromImage(picture));
    image.ensureEdgeBleed();
    const QImage after = imageOf(image.pixmap);
    EXPECT_EQ(after.pixelColor(1, 9), QColor(255, 0, 0, 150));
    EXPECT_EQ(after.pixelColor(1, 12), QColor(0, 0, 255, 130));
}

TEST(ImageGroupTest, IdsAndText) {
    ImageGroup group;
    EXPECT_EQ(group.groupId, -1);
    EXPECT_FALSE(group.mouthSetup.present);
    EXPECT_EQ(group.imageIdsText(), "");

    group.setImageIdsText("3,,5");
    EXPECT_EQ(group.imageIds, (std::vector<int>{3, 0, 5}));
    EXPECT_EQ(group.imageIdAt(2), 5);
    EXPECT_EQ(group.imageIdAt(3), -1);
    EXPECT_EQ(group.imageIdAt(-1), -1);
    EXPECT_EQ(group.imageIdsText(), "3,0,5");
    group.setImageIdsText("7,x,-2");
    EXPECT_EQ(group.imageIds, (std::vector<int>{7, 0, -2}));
    group.setImageIdsText("");
    EXPECT_TRUE(group.imageIds.empty());

    group.imageIds = {4};
    EXPECT_FALSE(group.addImageId(4, false));
    EXPECT_EQ(group.imageIds, std::vector<int>{4});
    EXPECT_TRUE(group.addImageId(4, true));
    EXPECT_EQ(group.imageIds, (std::vector<int>{4, 4}));

    group.groupId = 12;
    group.mouthSetup.present = true;
    group.mouthSetup.phonemes["ai"] = 1;
    const ImageGroup copy(group);
    EXPECT_EQ(copy.groupId, 12);
    EXPECT_EQ(copy.imageIds, group.imageIds);
    EXPECT_EQ(copy.mouthSetup, group.mouthSetup);
}

namespace {

struct Delivery {
    int count = 0;
    int captureIndex = -1;
    QImage image;
    QString path;
    bool onGuiThread = false;
};

// Starts a worker as the capture code does and waits for it to finish.
Delivery runWorker(int captureIndex, QStringList candidates) {
    Delivery delivery;
    QObject receiver;
    auto* worker = new ImageWorker(captureIndex, std::move(candidates));
    bool finished = false;
    QObject::connect(worker, &ImageWorker::imageReady, &receiver,
                     [&](int index, const QImage& image, const QString& path) {
                         ++delivery.count;
                         delivery.captureIndex = index;
                         delivery.image = image;
                         delivery.path = path;
                         delivery.onGuiThread = QThread::currentThread() == receiver.thread();
                     });
    QObject::connect(worker, &QThread::finished, &receiver, [&] { finished = true; });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished && delivery.count > 0; }, 5000));
    QTest::qWait(20);
    return delivery;
}

} // namespace

TEST_F(ImageFiles, WorkerDeliversTheFirstDecodableCandidateOnce) {
    const QString notImage = writeFile(dir, "a.png", "text");
    const QString good = writeFile(dir, "b.png", encoded(filled(3, 2, Qt::red), "PNG"));
    const QString later = writeFile(dir, "c.png", encoded(filled(9, 9, Qt::red), "PNG"));
    const Delivery d =
        runWorker(7, {"", dir.filePath("missing.png"), dir.path(), fifo(), notImage, good, later});
    EXPECT_EQ(d.count, 1);
    EXPECT_TRUE(d.onGuiThread);
    EXPECT_EQ(d.captureIndex, 7);
    EXPECT_EQ(d.image.size(), QSize(3, 2));
    EXPECT_EQ(d.path, good);
}

TEST_F(ImageFiles, WorkerReportsANullImageWhenNothingDecodes) {
    const Delivery d = runWorker(2, {dir.filePath("missing.png")});
    EXPECT_EQ(d.count, 1);
    EXPECT_TRUE(d.onGuiThread);
    EXPECT_EQ(d.captureIndex, 2);
    EXPECT_TRUE(d.image.isNull());
    EXPECT_TRUE(d.path.isEmpty());

    EXPECT_EQ(runWorker(3, {}).count, 1);
}

// A worker still reading when the process ends: its owner lives as long as
// the process and deletes it when it goes, as the Director's capture loaders
// do, after Qt has let go of what the image readers share; by then the
// worker must be over.
TEST_F(ImageFiles, AWorkerStillReadingWhenTheProcessEndsIsOverBeforeItsOwnerGoes) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()),
                                                     QLatin1String(test->name()));
    static const char* const kVariable = "VEXLORA_ENDING_TEST";
    if (qEnvironmentVariable(kVariable) == name) {
        struct Owner {
            QTemporaryDir folder;
            ImageWorker* worker = nullptr;
            ~Owner() {
                const bool over = worker->isFinished();
                worker->wait();
                delete worker;
                std::fflush(nullptr);
                if (!over)
                    _exit(2);
            }
        };
        static Owner owner;
        // A header declaring 65535 x 16384, past the bound: each candidate
        // makes a reader and its handler, reads the header and is refused,
        // for longer than the process takes to end. The file stays until the
        // owner goes.
        const QString huge =
            writeFile(owner.folder, "huge.gif",
                      QByteArray::fromHex("474946383961ffff00400000002c0000013b3b000202440100"));
        owner.worker = new ImageWorker(0, QStringList(20000, huge));
        owner.worker->start();
        return;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kVariable), name);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=") + name});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << "2: the worker was still reading";
}

TEST(ImageTest, EveryFuzzInputDecodesOrGivesAReason) {
    const auto corpus = fuzzCorpus("image");
    ASSERT_FALSE(corpus.isEmpty());
    for (const auto& [name, bytes] : corpus) {
        Image image;
        image.setEncodedText(QString::fromLatin1(bytes.toBase64()));
        QString error;
        if (!image.decodePixmap(&error)) {
            EXPECT_FALSE(error.isEmpty()) << name.toStdString();
            continue;
        }
        EXPECT_LE(qint64(image.pixmap.width()) * image.pixmap.height(), kMaxImagePixels);
        ASSERT_TRUE(image.ensureClearPixmap()) << name.toStdString();
        EXPECT_EQ(image.clearedPixmap.size(), image.pixmap.size()) << name.toStdString();
    }
}

// 25 bytes declaring 4096 × 16384, at the image bound: cleared, bled and
// outlined, the steps work in one copy of the picture beside the pixmap
// (converting and scaling a copy of their own each, they took four copies).
TEST(ImageTest, ClearingAndOutliningAPictureAtTheBoundShareOneCopy) {
    QFile file(testDataFolder() + QStringLiteral("/fuzz/image/slow-declared-4096x16384.gif"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    constexpr qint64 picture = kMaxImagePixels * 4;
    EXPECT_TRUE(runsAloneWithinMemory(3 * picture + picture / 2, [&bytes] {
        Image image;
        image.setEncodedText(QString::fromLatin1(bytes.toBase64()));
        if (!image.decodePixmap() || !image.ensureClearPixmap())
            return false;
        // The picture is opaque: its outline covers it, its clear is empty.
        const bool outlined = image.opaqueOutline().boundingRect() == QRectF(0, 0, 4096, 16384);
        image.clearImage = true;
        return outlined && image.clearedPixmap.size() == image.pixmap.size();
    }));
}
