#include "project/ProjectContainer.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

QByteArray pngOf(Qt::GlobalColor color) {
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QByteArray kBody = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><body><Layers><Layer_0><Frames><Frame_0/>"
    "</Frames></Layer_0></Layers></body>");

} // namespace

TEST(ProjectContainer, LaysOutHeaderEntriesAndIndexByteForByte) {
    EXPECT_EQ(writeProjectContainer({}).toHex(),
              QByteArray("5a454c4b00000002000000000000001000000000"));
    const QByteArray two = writeProjectContainer(
        {{QStringLiteral("scene"), "ab", true}, {QStringLiteral("asset/k"), "xyz", false}});
    EXPECT_EQ(two.toHex(),
              QByteArray("5a454c4b000000020000000000000015616278797a000000020000000a0073006300"
                         "65006e006501000000000000001000000000000000020000000e00610073007300"
                         "650074002f006b0000000000000000120000000000000003"));

    QBuffer device;
    device.setData(two);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    QList<ProjectIndexEntry> entries;
    ASSERT_TRUE(readProjectIndex(device, entries));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0], (ProjectIndexEntry{QStringLiteral("scene"), true, 16, 2}));
    EXPECT_EQ(entries[1], (ProjectIndexEntry{QStringLiteral("asset/k"), false, 18, 3}));
    EXPECT_EQ(readProjectEntry(device, entries[1]), QByteArray("xyz"));
    // "ab" is no compressed body: a flagged entry that does not inflate is empty.
    EXPECT_TRUE(readProjectEntry(device, entries[0]).isEmpty());
}

TEST(ProjectContainer, FailedIndexReadLeavesTheCallersListAlone) {
    QByteArray bytes = writeProjectContainer({{QStringLiteral("scene"), "ab", false}});
    bytes[23] = 3; // the count now claims three entries where one is stored
    QBuffer device(&bytes);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    QList<ProjectIndexEntry> entries{{QStringLiteral("kept"), false, 1, 2}};
    EXPECT_FALSE(readProjectIndex(device, entries));
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].name, QStringLiteral("kept"));
}

TEST(ProjectContainer, InflateHoldsTheStatedSizeToTheData) {
    const QByteArray body(5000, 'x');
    const QByteArray packed = compressSceneBody(body);
    EXPECT_EQ(inflateSceneBody(packed), body);
    EXPECT_TRUE(inflateSceneBody(packed, 4999).isEmpty()); // beyond the cap

    QByteArray understated = packed;
    understated[2] = 0x0f; // 3976 instead of 5000: the stream says more
    understated[3] = char(0x88);
    EXPECT_TRUE(inflateSceneBody(understated).isEmpty());
    QByteArray overstated = packed;
    overstated[2] = 0x14; // 5000 + 256: the stream ends early
    EXPECT_TRUE(inflateSceneBody(overstated).isEmpty());
    EXPECT_TRUE(inflateSceneBody(packed.left(packed.size() - 3)).isEmpty());
    EXPECT_TRUE(inflateSceneBody("abc").isEmpty());
}

TEST(ProjectContainer, AssetsAreStoredOnceUnderTheirKeyInKeyOrder) {
    AssetMap assets;
    const QString soundKey = storeProjectAsset(assets, "RIFF sound");
    EXPECT_EQ(storeProjectAsset(assets, "RIFF sound"), soundKey);
    const QString otherKey = storeProjectAsset(assets, "abc");
    EXPECT_EQ(otherKey, QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(assets.size(), 2u);

    QList<ProjectEntry> entries{{QStringLiteral("scene"), compressSceneBody(kBody), true}};
    for (const auto& [key, bytes] : assets)
        entries.append({QStringLiteral("asset/") + key, bytes, false});
    // A key that does not name its bytes, and names that are not keys, never enter the map.
    entries.append(
        {QStringLiteral("asset/") + otherKey.left(39) + QLatin1Char('0'), "forged", false});
    entries.append({QStringLiteral("asset/") + soundKey.toUpper(), "RIFF sound", false});
    QTemporaryDir dir;
    const QString path = writeTemp(dir, QStringLiteral("a.vxproj"), writeProjectContainer(entries));

    AssetMap read;
    EXPECT_EQ(readProjectSceneBytes(path, &read), kBody);
    EXPECT_EQ(read, assets);
    EXPECT_EQ(readProjectAsset(path, soundKey), QByteArray("RIFF sound"));
    EXPECT_EQ(readProjectAssetBase64(path, otherKey), QStringLiteral("YWJj"));
    EXPECT_TRUE(readProjectAsset(path, QStringLiteral("../x")).isEmpty());
}

TEST(ProjectContainer, CoverAndPreviewReelStopAtTheFirstMissingNumber) {
    QTemporaryDir dir;
    const QString path = writeTemp(
        dir, QStringLiteral("reel.vxproj"),
        writeProjectContainer({{QStringLiteral("scene"), compressSceneBody(kBody), true},
                               {QStringLiteral("cover"), pngOf(Qt::red), false},
                               {QStringLiteral("previewReel/0"), pngOf(Qt::green), false},
                               {QStringLiteral("previewReel/2"), pngOf(Qt::blue), false}}));
    const QPixmap cover = readProjectCover(path);
    ASSERT_FALSE(cover.isNull());
    EXPECT_EQ(cover.toImage().pixelColor(0, 0), QColor(Qt::red));
    const QList<QImage> reel = readProjectPreviewReel(path, 10);
    ASSERT_EQ(reel.size(), 1);
    EXPECT_EQ(reel[0].pixelColor(1, 1), QColor(Qt::green));
    EXPECT_TRUE(readProjectPreviewReel(path, 0).isEmpty());
    EXPECT_TRUE(isValidProjectFile(path));
    EXPECT_FALSE(isValidProjectFile(dir.filePath(QStringLiteral("missing.vxproj"))));
}

// One committed file per kind of damage; the same files seed the fuzzer.
struct HostileCase {
    const char* file;
    bool index; // readProjectIndex accepts the file
    bool opens; // loadProjectFile gives a scene
};

class HostileContainer : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileContainer, ReadsOrFailsWithAReason) {
    const QString path =
        QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project/") + QLatin1String(GetParam().file);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    QList<ProjectIndexEntry> entries;
    EXPECT_EQ(readProjectIndex(file, entries), GetParam().index);

    ProjectLoadState state;
    EXPECT_EQ(loadProjectFile(path, state), GetParam().opens) << state.error.toStdString();
    EXPECT_EQ(state.error.isEmpty(), GetParam().opens);
    EXPECT_TRUE(state.assets.empty());
    if (GetParam().opens) {
        ASSERT_EQ(state.layers.size(), 1u);
        EXPECT_EQ(state.layers[0].frames.count(0), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileContainer,
                         testing::Values(HostileCase{"bad_tag.vxproj", false, false},
                                         HostileCase{"version_3.vxproj", false, false},
                                         HostileCase{"count_2147483647.vxproj", false, false},
                                         HostileCase{"entry_past_end.vxproj", false, false},
                                         HostileCase{"negative_size.vxproj", false, false},
                                         HostileCase{"truncated_index.vxproj", false, false},
                                         HostileCase{"stated_4gib_body.vxproj", true, false},
                                         HostileCase{"plain_body.vxproj", false, true},
                                         HostileCase{"compressed_only_body.vxproj", false, true},
                                         HostileCase{"name_dotdot.vxproj", true, true},
                                         HostileCase{"media_hostile_body.xml", false, false},
                                         HostileCase{"effects_hostile_body.xml", false, true},
                                         HostileCase{"effects_oversized.vxproj", true, true}));

// Every file of the fuzzer's corpus, hostile files and writer seeds alike,
// goes through the reader without crashing.
TEST(HostileContainer, FuzzCorpusReplays) {
    const QDir corpus(QStringLiteral(VEXLORA_TEST_DATA_DIR "/fuzz/project"));
    const QStringList files = corpus.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ProjectLoadState state;
        if (!loadProjectData(file, corpus.filePath(name), state)) {
            EXPECT_FALSE(state.error.isEmpty()) << name.toStdString();
        }
    }
}
