/*
 * Checks how the layers and groups of a Photoshop file become the clips and parts of a character.
 * Each test composes a small document in memory or takes one from the test data, imports it, and
 * compares the active character's parts, their clips and the pictures in the hub. A runner takes
 * the place of the dialog that asks which groups are frame sequences; it answers from frameGroups
 * and cancelFrameGroups, so these must be set before the import. Messages and their titles are
 * recorded to check refusals.
 */
#include "ClipTestSupport.h"
#include "FuzzCorpus.h"
#include "MemoryCap.h"
#include "PsdTestFile.h"

#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "io/PsdDocument.h"
#include "io/PsdFrameGroupDialog.h"

#include <QTemporaryDir>

namespace {

class PhotoshopImportTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        clips().setMessageRunner([this](const QString& text, const QString& title) {
            messages.append(text);
            titles.append(title);
        });
        // The chosen folders and their orders go back through the two reference parameters, and
        // the return value says whether the choice was accepted. The fields are read when the
        // import calls this, not when it is installed.
        setPsdFrameGroupRunner([this](QWidget*, const PsdImportResult&, const QString& name,
                                      std::vector<int>& folders,
                                      std::map<int, std::vector<int>>& orders) {
            offeredFile = name;
            folders = frameGroups.groups;
            orders = frameGroups.orders;
            return !cancelFrameGroups;
        });
    }
    void TearDown() override {
        clips().setMessageRunner(nullptr);
        // Both runners capture this fixture and would otherwise outlive it.
        setPsdFrameGroupRunner(nullptr);
        HubTest::TearDown();
    }
    ClipService& clips() { return hub->clips(); }
    CharacterService& characters() { return hub->characterCommands(); }
    bool import(const PsdTestFile& file) {
        const QString path = folder.filePath(QStringLiteral("doc.psd"));
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(file.bytes());
        // The bytes must be on disk before the importer opens the same path.
        out.close();
        return characters().importPhotoshopAsClips(path);
    }
    std::vector<QString> partNames() {
        std::vector<QString> names;
        // Needs an active character, so call it only after an import that succeeded or a character
        // that was added.
        for (const CharacterPart& part : characters().activeCharacter()->parts)
            names.push_back(part.name);
        return names;
    }
    const Group& clipOf(const CharacterPart& part) {
        // The part's clip must be in the scene, as the index is used unchecked. The reference
        // lasts only until hub->groups changes.
        return hub->groups[std::size_t(clips().getGroupIndex(part.clipId))];
    }

    QTemporaryDir folder;
    QStringList messages;
    QStringList titles;
    QString offeredFile;
    // The folders the stand-in dialog sets to frames, with their orders.
    struct {
        std::vector<int> groups;
        std::map<int, std::vector<int>> orders;
    } frameGroups;
    bool cancelFrameGroups = false;
};

TEST_F(PhotoshopImportTest, ALayerLandsWhereItSatInTheDocument) {
    characters().addBlankCharacterClip();
    const int blankClip = characters().activeCharacter()->parts[0].clipId;
    PsdTestFile file(1000, 800);
    file.addLayer(QStringLiteral("Arm"), QRect(100, 50, 200, 100), Qt::red);
    ASSERT_TRUE(import(file));
    EXPECT_TRUE(messages.isEmpty());
    const Character& character = *characters().activeCharacter();
    ASSERT_EQ(character.parts.size(), 1u) << "the lone blank part gives way";
    EXPECT_GE(clips().getGroupIndex(blankClip), 0) << "its clip stays";
    const CharacterPart& part = character.parts[0];
    EXPECT_EQ(part.name, QStringLiteral("Arm"));
    // Document coordinates are measured from the canvas centre, (500, 400) here: the corner (100,
    // 50) becomes (-400, -350), and the art's centre (200, 100) becomes (-300, -300).
    EXPECT_EQ(part.artBounds, QRectF(-400, -350, 200, 100));
    const Group& clip = clipOf(part);
    EXPECT_EQ(clip.width, 200);
    EXPECT_EQ(clip.length, 100);
    // Re-centred on the art: the part moved to the art's centre.
    EXPECT_EQ(part.offset, QPointF(-300, -300));
    const Figure& figure = clip.clipLayers[0].frames.at(0).figures[0];
    // The figure stands at the middle of the art's top edge, half the height of 100 above the
    // centre, and its segment runs down the full height.
    EXPECT_EQ(figure.location, QPointF(0, -50));
    EXPECT_NEAR(figure.segments[0].dy, 100, 1e-9);
    EXPECT_NEAR(figure.segments[0].dx, 0, 1e-9);
    EXPECT_EQ(hub->activeCharacterPart, 0);
}

TEST_F(PhotoshopImportTest, UnnamedItemsShareOneRunningNumber) {
    PsdTestFile file(100, 100);
    file.addLayer(QString(), QRect(0, 0, 10, 10), Qt::red);
    file.addLayer(QStringLiteral("Named"), QRect(10, 0, 10, 10), Qt::red);
    file.addLayer(QString(), QRect(20, 0, 10, 10), Qt::red);
    file.beginGroup();
    file.addLayer(QStringLiteral("a"), QRect(0, 50, 10, 10), Qt::red);
    file.addLayer(QStringLiteral("b"), QRect(10, 60, 10, 10), Qt::blue);
    file.addLayer(QStringLiteral("c"), QRect(20, 70, 10, 10), Qt::green);
    file.endGroup(QString());
    frameGroups.groups = {0};
    ASSERT_TRUE(import(file));
    EXPECT_EQ(offeredFile, QStringLiteral("doc.psd"));
    // The named layer uses up no number, and the unnamed group counts on from the layers: 1, 2,
    // then 3.
    EXPECT_EQ(partNames(), (std::vector<QString>{"Layer 1", "Named", "Layer 2", "Layer 3"}));
    const Group& walk = clipOf(characters().activeCharacter()->parts[3]);
    ASSERT_EQ(walk.clipLayers[0].frames.size(), 3u) << "one clip, a frame per layer";
    EXPECT_EQ(walk.clipLayers[0].frames.at(2).tweenType, 0);
    // The frames cover x 0 to 30 and y 50 to 80 together, so the clip is 30 by 30 although each
    // layer is only 10 by 10.
    EXPECT_EQ(walk.width, 30);
    EXPECT_EQ(walk.length, 30);
    EXPECT_EQ(hub->activeCharacterPart, 3);
}

TEST_F(PhotoshopImportTest, NothingToImportChangesNothing) {
    PsdTestFile hidden(100, 100);
    hidden.beginGroup();
    hidden.addLayer(QStringLiteral("In"), QRect(0, 0, 5, 5), Qt::red);
    // The layer itself is visible and only its group is hidden, so the import has to take the
    // parent's visibility into account.
    hidden.endGroup(QStringLiteral("Off"), false);
    EXPECT_FALSE(import(hidden));
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "This Photoshop file has no visible image layers to import.")});
    EXPECT_EQ(titles, QStringList{QStringLiteral("Import Photoshop File")});
    EXPECT_TRUE(hub->characters.empty());

    // A chosen group with a single frame layer is imported layer by layer.
    messages.clear();
    PsdTestFile file(100, 100);
    file.beginGroup();
    file.addLayer(QStringLiteral("a"), QRect(0, 0, 5, 5), Qt::red);
    file.addLayer(QStringLiteral("b"), QRect(5, 5, 5, 5), Qt::red);
    file.endGroup(QStringLiteral("G"));
    cancelFrameGroups = true;
    EXPECT_FALSE(import(file));
    EXPECT_TRUE(messages.isEmpty()) << "a cancelled choice says nothing";
    cancelFrameGroups = false;
    frameGroups.groups = {0};
    // The order for group 0 keeps only its second layer. One frame makes no sequence, so both
    // layers arrive as parts, including the one left out of the order.
    frameGroups.orders = {{0, {1}}};
    ASSERT_TRUE(import(file));
    EXPECT_EQ(partNames(), (std::vector<QString>{"a", "b"}));

    EXPECT_FALSE(characters().importPhotoshopAsClips(folder.filePath(QStringLiteral("none.psd"))));
    EXPECT_EQ(messages.last(), QStringLiteral("The Photoshop file could not be opened."));
}

TEST_F(PhotoshopImportTest, EachFrameKeepsItsOwnPictureAndPlace) {
    PsdTestFile file(100, 100);
    file.beginGroup();
    file.addLayer(QStringLiteral("a"), QRect(0, 0, 10, 20), Qt::red);
    file.addLayer(QStringLiteral("b"), QRect(60, 70, 30, 10), Qt::blue);
    file.endGroup(QStringLiteral("Blink"));
    frameGroups.groups = {0};
    frameGroups.orders = {{0, {0, 1}}};
    ASSERT_TRUE(import(file));
    const CharacterPart& part = characters().activeCharacter()->parts.at(0);
    // The union runs from (0, 0) to (90, 80); less the canvas centre (50, 50), it starts at (-50,
    // -50).
    EXPECT_EQ(part.artBounds, QRectF(-50, -50, 90, 80)) << "the part spans both frames";
    const Group& clip = clipOf(part);
    ASSERT_EQ(clip.clipLayers[0].frames.size(), 2u);
    // Each frame's figure stands where its layer lay, relative to the other.
    const Figure& first = clip.clipLayers[0].frames.at(0).figures.at(0);
    const Figure& second = clip.clipLayers[0].frames.at(1).figures.at(0);
    // Both figures stand at the top middle of their layers, (5, 0) and (75, 70), which are (70,
    // 70) apart.
    EXPECT_EQ(second.location - first.location, QPointF(75 - 5, 70 - 0));
    EXPECT_NEAR(first.segments[0].dy, 20, 1e-9);
    EXPECT_NEAR(second.segments[0].dy, 10, 1e-9);
    // Follows each figure from its segment to the image group and on to its first image. A broken
    // link adds no size, so the comparison below fails on it too.
    std::vector<QSize> sizes;
    for (const Figure* figure : {&first, &second})
        for (const ImageGroup& group : hub->imageGroups)
            if (group.groupId == figure->segments[0].imageGroupId)
                for (const Image& image : hub->images)
                    if (image.id == group.imageIds.at(0))
                        sizes.push_back(image.pixmap.size());
    EXPECT_EQ(sizes, (std::vector<QSize>{QSize(10, 20), QSize(30, 10)}))
        << "no frame is drawn on a canvas of the group's whole span";
}

TEST_F(PhotoshopImportTest, FrameGroupsCostTheirLayersPixelsNotTheirSpan) {
    // One-pixel frames spread over 6,000 × 6,000 pixels: a canvas of the
    // span per frame would be 144 MB each. They come in as one clip, within
    // a few megabytes.
    for (const char* name :
         {"slow-frame-group-layers-far-apart.psd", "slow-frame-group-7-pixels-2gb.psd",
          "crash-frame-group-width-overflow.psd"}) {
        SCOPED_TRACE(name);
        const QString path =
            testDataFolder() + QStringLiteral("/fuzz/psd_import/") + QLatin1String(name);
        const PsdImportResult document = readPsdDocument(path);
        ASSERT_TRUE(document.error.isEmpty()) << document.error.toStdString();
        // Choices from the previous file must not carry over, as folder indexes mean something
        // else in the next document.
        frameGroups = {};
        for (const PsdFolder& folder : document.folders)
            if (folder.offersFrames)
                frameGroups.groups.push_back(folder.index);
        ASSERT_FALSE(frameGroups.groups.empty());
        // Layers some 4·10^9 pixels apart span more than an int: they come
        // in as parts of their own.
        const bool overflows = QLatin1String(name).startsWith(QLatin1String("crash"));
        EXPECT_TRUE(runsWithinMemory(
            48 << 20,
            [&] {
                // Inside the measured function, so each run starts without the character and
                // pictures of the previous file.
                hub->resetScene(1920, 1080);
                if (!characters().importPhotoshopAsClips(path) || !messages.isEmpty())
                    return false;
                const auto& parts = characters().activeCharacter()->parts;
                if (overflows)
                    return parts.size() >= 2;
                // One part proves the group stayed together, and the frame count that its layers
                // became frames of that single clip.
                return parts.size() == 1 && clipOf(parts[0]).clipLayers[0].frames.size() >= 7;
            },
            20));
    }
    // The sanitized pass runs the imports above in this process.
    hub->resetScene(1920, 1080);

    // Apart as far as one layer may be wide, a group is still one clip.
    PsdTestFile file(100, 100);
    file.beginGroup();
    file.addLayer(QStringLiteral("a"), QRect(0, 0, 10, 10), Qt::red);
    // The right edge is 29990 + 10 = 30000, the width expected below.
    file.addLayer(QStringLiteral("b"), QRect(29990, 0, 10, 10), Qt::blue);
    file.endGroup(QStringLiteral("Blink"));
    frameGroups = {};
    frameGroups.groups = {0};
    ASSERT_TRUE(import(file));
    EXPECT_EQ(partNames(), (std::vector<QString>{"Blink"}));
    EXPECT_EQ(clipOf(characters().activeCharacter()->parts[0]).width, 30000);
}

TEST_F(PhotoshopImportTest, FuzzCorpusImportsCleanly) {
    for (const auto& [name, bytes] : fuzzCorpus("psd_import")) {
        SCOPED_TRACE(name.toStdString());
        const QString path = folder.filePath(name);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        const PsdImportResult document = readPsdDocument(path);
        frameGroups = {};
        // Chooses each folder that can be a frame sequence, so the corpus also goes through the
        // building of frame clips and not just single layers.
        for (const PsdFolder& folder : document.folders)
            if (folder.offersFrames)
                frameGroups.groups.push_back(folder.index);
        // Returns true whatever the import answers, because a damaged file may be refused. What is
        // tested is that the import ends within 512 MiB.
        EXPECT_TRUE(runsWithinMemory(512 << 20, [&] {
            characters().importPhotoshopAsClips(path);
            return true;
        }));
    }
}

} // namespace
