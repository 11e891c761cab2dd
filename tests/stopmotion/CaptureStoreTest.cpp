// Where captures live and which of them stay in memory.
#include "stopmotion/CaptureStore.h"
#include "io/XmlReader.h"
#include "io/XmlWriter.h"
#include "stopmotion/CaptureImageCache.h"

#include "FuzzCorpus.h"
#include "model/ImageReading.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// Checks how CaptureStore reads and writes its XML section and builds its folders, which capture
// indices CaptureImageCache wants to keep, and which copy of a still it loads. The section and the
// index windows are tables of cases, each run through one parameterised body. A cache works on a
// pointer to a store, so the store is declared first and outlives it. Tests that touch files put
// the store's root in a temporary directory, which has to live until the last load.
struct SectionCase {
    const char* name;
    const char* xml;
    // The root expected after reading, written with the slash that the store adds at the end.
    QString root;
    int cameraAt;
};

class CaptureSection : public ::testing::TestWithParam<SectionCase> {};

TEST_P(CaptureSection, ReadsTheRootAndTheCameraFrame) {
    const SectionCase c = GetParam();
    XmlReader reader(QByteArray(c.xml));
    // readXml expects the reader to stand on the section's own start element, so the reader is
    // moved there first.
    ASSERT_TRUE(reader.readNextStartElement());
    CaptureStore store;
    // Set before reading, to show that a section without a Root element leaves the root as it was.
    store.setRoot(QStringLiteral("/kept"));
    EXPECT_TRUE(store.readXml(reader));
    EXPECT_FALSE(reader.hasError()) << c.name;
    EXPECT_EQ(store.root(), c.root) << c.name;
    EXPECT_EQ(store.cameraAt(), c.cameraAt) << c.name;
}

// "entries" gives 3 + 1 = 4. "stored wins" keeps 2 although a capture lies at 9. In "no frame
// entry" the capture is left out, or its hold would give 4, and a Root inside an unknown element
// is passed over. In "huge" the sum is 4294966000, which is held at the largest int, 2147483647;
// wrapped to 32 bits it would be -1296.
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptureSection,
    ::testing::Values(
        // Without "CameraAt" the camera waits after the furthest capture; a
        // hold of 0 counts one frame.
        SectionCase{"entries",
                    "<StopMotionCaptures><Root>/f/A_StopMotion</Root>"
                    "<Capture><AbsFrame>0</AbsFrame><HoldFrames>3</HoldFrames></Capture>"
                    "<Capture><AbsFrame>3</AbsFrame><HoldFrames>0</HoldFrames></Capture>"
                    "</StopMotionCaptures>",
                    QStringLiteral("/f/A_StopMotion/"), 4},
        SectionCase{"stored wins",
                    "<StopMotionCaptures><CameraAt>2</CameraAt>"
                    "<Capture><AbsFrame>9</AbsFrame></Capture></StopMotionCaptures>",
                    QStringLiteral("/kept/"), 2},
        SectionCase{"negative", "<StopMotionCaptures><CameraAt>-5</CameraAt></StopMotionCaptures>",
                    QStringLiteral("/kept/"), 0},
        SectionCase{"no number", "<StopMotionCaptures><CameraAt>x</CameraAt></StopMotionCaptures>",
                    QStringLiteral("/kept/"), 0},
        SectionCase{"no frame entry",
                    "<StopMotionCaptures><Capture><HoldFrames>4</HoldFrames></Capture>"
                    "<Other><Root>/no</Root></Other></StopMotionCaptures>",
                    QStringLiteral("/kept/"), 0},
        // A hostile pair must not wrap round to a small frame.
        SectionCase{"huge",
                    "<StopMotionCaptures><Capture><AbsFrame>2147483000</AbsFrame>"
                    "<HoldFrames>2147483000</HoldFrames></Capture></StopMotionCaptures>",
                    QStringLiteral("/kept/"), 2147483647}),
    [](const auto& info) {
        // googletest allows only letters, digits and underscores in these names and wants them
        // unique, so the spaces are replaced.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(CaptureStore, WritesWhatItReadsBack) {
    CaptureStore store;
    store.setRoot(QStringLiteral("/films/Garden_StopMotion"));
    store.setCameraAt(12);
    QByteArray bytes;
    {
        // The inner block ends the writer's life before bytes is read, so nothing it might still
        // hold back is missing.
        XmlWriter writer(&bytes);
        store.writeXml(writer);
    }
    XmlReader reader(bytes);
    ASSERT_TRUE(reader.readNextStartElement());
    CaptureStore read;
    read.readXml(reader);
    // The root was set without a slash and must end in exactly one after the round trip.
    EXPECT_EQ(read.root(), QStringLiteral("/films/Garden_StopMotion/"));
    EXPECT_EQ(read.cameraAt(), 12);
}

TEST(CaptureStore, PathsAndFolders) {
    CaptureStore store;
    EXPECT_FALSE(store.makeFolders()) << "no root";
    store.setRoot(QStringLiteral("D:/Film_StopMotion"));
    EXPECT_EQ(store.capturePath(CaptureStore::FullRes, QStringLiteral("stopmo_0007.jpg")),
              QStringLiteral("D:/Film_StopMotion/FullRes/stopmo_0007.jpg"));
    // A folder number without a folder of its own, such as 9, falls back to Images.
    EXPECT_EQ(store.capturePath(9, QStringLiteral("a.jpg")),
              QStringLiteral("D:/Film_StopMotion/Images/a.jpg"));
    store.setCameraAt(-3);
    EXPECT_EQ(store.cameraAt(), 0);

    QTemporaryDir dir;
    // Neither "deep" nor the folder below it exists yet, so makeFolders has to create the whole
    // chain.
    store.setRoot(dir.filePath(QStringLiteral("deep/Take_StopMotion")));
    ASSERT_TRUE(store.makeFolders());
    for (const char* sub : {"Images", "LiveView", "Thumbs", "FullRes", "Tests", "TestsThumbs"})
        EXPECT_TRUE(QDir(store.root() + QLatin1String(sub)).exists()) << sub;

    // A file where a folder belongs stops the tree.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    // Opening for writing is what creates the file on disk.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    store.setRoot(blocker.fileName());
    EXPECT_FALSE(store.makeFolders());
}

// One call of wantedCaptureIndices: count captures, the index in focus, and the exact set expected
// back. The focus may lie past the last capture.
struct WindowCase {
    const char* name;
    int count;
    int focus;
    bool playing;
    std::set<int> wanted;
};

class WantedWindows : public ::testing::TestWithParam<WindowCase> {};

// Both ends are included, so range(0, 9) has ten members; a start beyond the end gives the empty
// set.
std::set<int> range(int from, int to) {
    std::set<int> out;
    for (int i = from; i <= to; ++i)
        out.insert(i);
    return out;
}

// Builds a union, so indices that several windows share, such as 7 to 9 in the idle case, are held
// once.
std::set<int> join(std::initializer_list<std::set<int>> parts) {
    std::set<int> out;
    for (const auto& part : parts)
        out.insert(part.begin(), part.end());
    return out;
}

TEST_P(WantedWindows, KeepTheEndsAndTheFocus) {
    const WindowCase c = GetParam();
    CaptureStore store;
    CaptureImageCache cache(&store);
    cache.setHighestCaptureIndex(c.focus);
    EXPECT_EQ(cache.wantedCaptureIndices(c.count, c.playing), c.wanted) << c.name;
}

// Idle, 30 captures keep the first ten (0 to 9), the last ten (20 to 29) and five on either side
// of the focus 12 (7 to 17). Playing drops the ends and what lies behind and keeps 12 to 17. With
// 3 captures and the focus at 8, the windows are cut down to 0 to 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, WantedWindows,
    ::testing::Values(WindowCase{"idle", 30, 12, false,
                                 join({range(0, 9), range(20, 29), range(7, 17)})},
                      WindowCase{"playing", 30, 12, true, range(12, 17)},
                      WindowCase{"focus past the end", 3, 8, false, range(0, 2)},
                      WindowCase{"none", 0, 0, false, {}}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(CaptureImageCache, LoadsThePreferredCopyFirstAndFallsBack) {
    QTemporaryDir dir;
    CaptureStore store;
    store.setRoot(dir.path());
    ASSERT_TRUE(store.makeFolders());
    const QString name = QStringLiteral("stopmo_0001.jpg");
    // The two copies made in this test differ in size, so the size of the loaded pixmap tells
    // which one was used.
    QImage full(64, 36, QImage::Format_RGB32);
    full.fill(Qt::red);
    ASSERT_TRUE(full.save(store.capturePath(CaptureStore::Images, name)));

    CaptureImageCache cache(&store);
    QSignalSpy updated(&cache, &CaptureImageCache::cacheUpdated);
    // The order of this list is the order of loading. LiveView leads without setPreferLiveView
    // having been called, so it is the preference a new cache starts with.
    EXPECT_EQ(cache.candidatePaths(name),
              (QStringList{store.capturePath(CaptureStore::LiveView, name),
                           store.capturePath(CaptureStore::Images, name)}));
    QString from;
    EXPECT_EQ(cache.loadCapturePixmap(name, &from).size(), QSize(64, 36));
    EXPECT_EQ(from, store.capturePath(CaptureStore::Images, name)) << "no LiveView copy yet";

    // A broken LiveView copy is passed over, a good one wins.
    QFile broken(store.capturePath(CaptureStore::LiveView, name));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    // Closed before the load, so that the text is on disk and not in the file's buffer.
    broken.close();
    EXPECT_FALSE(cache.loadCapturePixmap(name, &from).isNull());
    EXPECT_EQ(from, store.capturePath(CaptureStore::Images, name));
    QImage live(32, 18, QImage::Format_RGB32);
    live.fill(Qt::blue);
    ASSERT_TRUE(live.save(store.capturePath(CaptureStore::LiveView, name), "JPG"));
    EXPECT_EQ(cache.loadCapturePixmap(name, &from).size(), QSize(32, 18));

    cache.setPreferLiveView(true);
    EXPECT_EQ(updated.count(), 0) << "unchanged";
    // A real change signals once and turns the order round: the 64 x 36 copy from Images wins
    // although the LiveView copy is now good.
    cache.setPreferLiveView(false);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(cache.loadCapturePixmap(name).size(), QSize(64, 36));
    EXPECT_FALSE(cache.hasImageFile(QStringLiteral("stopmo_0002.jpg")));
    // from still holds the path of an earlier load, and a failed load has to empty it.
    EXPECT_TRUE(cache.loadCapturePixmap(QStringLiteral("stopmo_0002.jpg"), &from).isNull());
    EXPECT_TRUE(from.isEmpty());
}

// A still left in the folder is sized from its header (the folder rebuild)
// and shown through the cache: both must agree, turned or not.
TEST(CaptureImageCache, FuzzCorpusStillsShowAtTheirHeaderSize) {
    const auto inputs = fuzzCorpus("capture_still");
    // An empty corpus would let the loop pass without checking anything.
    ASSERT_FALSE(inputs.isEmpty());
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name.toStdString());
        // Each input gets a directory of its own, so no still from the round before can be picked
        // up.
        QTemporaryDir dir;
        CaptureStore store;
        store.setRoot(dir.path());
        ASSERT_TRUE(store.makeFolders());
        const QString still = QStringLiteral("stopmo_0001.jpg");
        QFile file(store.capturePath(CaptureStore::Images, still));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        QImageReader reader(file.fileName());
        const QSize header = orientedImageSize(reader);
        const QPixmap shown = CaptureImageCache(&store).loadCapturePixmap(still);
        // Inputs named "seed-" have to load. The others may fail to, and are compared with their
        // header only when they do load.
        if (name.startsWith(QLatin1String("seed-"))) {
            ASSERT_FALSE(shown.isNull());
        }
        if (!shown.isNull()) {
            EXPECT_EQ(shown.size(), header);
        }
    }
}

} // namespace
