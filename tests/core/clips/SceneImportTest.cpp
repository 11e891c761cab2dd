#include "ClipTestSupport.h"
#include "StraightCubic.h"

#include "core/ImportExportService.h"
#include "core/clips/ClipService.h"
#include "core/frames/PlaybackService.h"
#include "project/ProjectFileService.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

#include <QDir>
#include <QTemporaryDir>

namespace {

// A two-layer scene saved to a file: figure 1 on layer 0 shows clip 4 (in
// the file) and figure 2 on layer 1 shows clip 9 (not in the file); keys 0
// and 1 on both layers.
class SceneImportTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        hub->layers.resize(2);
        for (Layer& layer : hub->layers)
            setKeys(layer, {0, 1});
        for (const int key : {0, 1}) {
            hub->layers[0].frames[key].figures.push_back(makeHost(1, 4));
            hub->layers[1].frames[key].figures.push_back(makeHost(2, 9));
        }
        hub->groups = {makeClip(4, 2)};
        path = folder.filePath(QStringLiteral("other.vxproj"));
        ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, path, false));

        // The scene receiving it: three layers with keys 0 to 2 and a clip
        // of its own with the id the file's clip had.
        hub->resetScene(1920, 1080);
        hub->layers.resize(3);
        for (Layer& layer : hub->layers)
            setKeys(layer, {0, 1, 2});
        hub->groups = {makeClip(4, 3)};
        hub->currentLayer = 0;
        hub->playback().currentKey = 0;
        hub->clips().setMessageRunner(
            [this](const QString& text, const QString&) { messages << text; });
    }
    void TearDown() override {
        hub->clips().setMessageRunner(nullptr);
        HubTest::TearDown();
    }
    const std::vector<Figure>& figuresAt(int layer, int key) {
        return hub->layers[std::size_t(layer)].frames.at(key).figures;
    }

    QTemporaryDir folder;
    QString path;
    QStringList messages;
};

TEST_F(SceneImportTest, OriginalLayersReceiveTheirOwnFigures) {
    ASSERT_TRUE(hub->exports().importSceneFile(path, 1, 0));
    ASSERT_EQ(figuresAt(0, 1).size(), 1u);
    ASSERT_EQ(figuresAt(1, 2).size(), 1u);
    EXPECT_TRUE(figuresAt(2, 1).empty());
    EXPECT_TRUE(figuresAt(0, 0).empty());
    EXPECT_EQ(figuresAt(0, 1).front().id, figuresAt(0, 2).front().id) << "one figure, one id";
    EXPECT_NE(figuresAt(0, 1).front().id, figuresAt(1, 1).front().id);

    // The clip comes along under a new id; one the file lacks shows nothing.
    ASSERT_EQ(hub->groups.size(), 2u);
    const int imported = figuresAt(0, 1).front().segments.front().segGroupId;
    EXPECT_EQ(imported, hub->groups.back().id);
    EXPECT_NE(imported, 4);
    EXPECT_EQ(hub->groups.back().frameCount(), 2);
    EXPECT_EQ(figuresAt(1, 1).front().segments.front().segGroupId, -1);

    // One undo step takes it all back.
    undo->undoIt();
    EXPECT_TRUE(figuresAt(0, 1).empty());
    EXPECT_TRUE(figuresAt(1, 2).empty());
    EXPECT_EQ(hub->groups.size(), 1u);
}

TEST_F(SceneImportTest, OneChosenLayerReceivesEverythingAndTheTimelineGrows) {
    ASSERT_TRUE(hub->exports().importSceneFile(path, 2, 2));
    EXPECT_EQ(figuresAt(1, 2).size(), 2u) << "\"Layer 2\" receives both loaded layers";
    EXPECT_EQ(figuresAt(1, 3).size(), 2u);
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_TRUE(hub->layers[std::size_t(layer)].frames.contains(3))
            << "key 3 appended to layer " << layer;
    undo->undoIt();
    for (int layer = 0; layer < 3; ++layer)
        EXPECT_FALSE(hub->layers[std::size_t(layer)].frames.contains(3));
}

TEST_F(SceneImportTest, RefusesWhatCannotBePlaced) {
    EXPECT_FALSE(hub->exports().importSceneFile(path, -1, 0));
    hub->layers.resize(2);
    EXPECT_FALSE(hub->exports().importSceneFile(path, 0, 3));
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(figuresAt(0, 0).empty());
    EXPECT_TRUE(undo->undoEntries().empty());
}

// Pictures that hold no bytes (linked files, captures, an image whose asset
// is missing) stay the pictures they are, a capture by a copy of its still
// under a name of this project's; an id of the group that the file does not
// carry is none of the project's.
TEST_F(SceneImportTest, PicturesWithoutBytesStayApart) {
    hub->resetScene(1920, 1080);
    setKeys(hub->layers.front(), {0});
    const auto linked = [this](const QString& name, Qt::GlobalColor colour) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(colour);
        const QString file = folder.filePath(name);
        EXPECT_TRUE(picture.save(file));
        Image image;
        EXPECT_TRUE(image.linkToFile(file, false));
        return image;
    };
    std::vector<Image> pictures = {linked("red.png", Qt::red), linked("blue.png", Qt::blue)};
    const QString stills = folder.filePath(QStringLiteral("pictures_StopMotion/Images"));
    ASSERT_TRUE(QDir().mkpath(stills));
    for (const QString& capture : {QStringLiteral("c1.png"), QStringLiteral("c2.png")}) {
        QImage still(4, 4, QImage::Format_RGB32);
        still.fill(Qt::green);
        EXPECT_TRUE(still.save(stills + QLatin1Char('/') + capture));
        Image image;
        image.setCaptureFileName(capture);
        pictures.push_back(image);
    }
    pictures.resize(6); // two whose assets are missing
    ImageGroup group;
    group.groupId = 1;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].id = int(i) + 1;
        group.imageIds.push_back(pictures[i].id);
    }
    group.imageIds.push_back(7);
    hub->images = pictures;
    hub->imageGroups = {group};
    Figure figure = makeFigure(1, {{1, -1}});
    figure.segments.front().imageGroupId = 1;
    hub->layers.front().frames[0].figures.push_back(figure);
    const QString file = folder.filePath(QStringLiteral("pictures.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, file, false));

    hub->resetScene(1920, 1080);
    setKeys(hub->layers.front(), {0, 1});
    Image own;
    own.id = 7;
    own.encodedData = QByteArrayLiteral("aGVsbG8=");
    hub->images = {own};
    ASSERT_TRUE(hub->exports().importSceneFile(file, 1, 0));

    ASSERT_EQ(hub->images.size(), 7u) << "every picture of the file kept its own";
    ASSERT_EQ(hub->imageGroups.size(), 1u);
    const std::vector<int>& ids = hub->imageGroups.front().imageIds;
    ASSERT_EQ(ids.size(), 7u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(i);
        const auto image = std::find_if(hub->images.begin(), hub->images.end(),
                                        [&](const Image& each) { return each.id == ids[i]; });
        ASSERT_NE(image, hub->images.end());
        EXPECT_NE(image->id, 7);
        EXPECT_EQ(image->sourcePath, pictures[i].sourcePath);
        if (pictures[i].captureFileName.isEmpty()) {
            EXPECT_TRUE(image->captureFileName.isEmpty());
        } else {
            EXPECT_FALSE(image->captureFileName.isEmpty());
            EXPECT_NE(image->captureFileName, pictures[i].captureFileName);
        }
    }
    EXPECT_EQ(ids.back(), -1) << "the file's image 7 is not the project's";
}

// A capture whose still the other project's folder lacks stays behind, and
// the import says so rather than show a still of this project's.
TEST_F(SceneImportTest, ACaptureWithoutItsStillIsLeftOutAndSaidSo) {
    hub->resetScene(1920, 1080);
    setKeys(hub->layers.front(), {0});
    Image capture;
    capture.id = 1;
    capture.setCaptureFileName(QStringLiteral("stopmo_0001.jpg"));
    hub->images = {capture};
    ImageGroup group;
    group.groupId = 1;
    group.imageIds = {1};
    hub->imageGroups = {group};
    Figure figure = makeFigure(1, {{1, -1}});
    figure.segments.front().imageGroupId = 1;
    hub->layers.front().frames[0].figures.push_back(figure);
    const QString file = folder.filePath(QStringLiteral("lost.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, file, false));

    hub->resetScene(1920, 1080);
    setKeys(hub->layers.front(), {0, 1});
    messages.clear();
    ASSERT_TRUE(hub->exports().importSceneFile(file, 1, 0));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(
        QStringLiteral("Stop-motion captures left out of the imported scene: 1.")))
        << messages.front().toStdString();
    EXPECT_TRUE(messages.front().contains(QStringLiteral("lost_StopMotion")));
    EXPECT_TRUE(hub->images.empty());
    ASSERT_EQ(hub->imageGroups.size(), 1u);
    EXPECT_EQ(hub->imageGroups.front().imageIds, std::vector<int>{-1});
}

// An older program's file holds strokes without ids. The import gives them
// ids as an open does, one per stroke carried across the keys: a stroke
// without one would take a new id at every open of the receiving project.
TEST_F(SceneImportTest, StrokesOfAnOlderFileArriveWithIds) {
    hub->resetScene(1920, 1080);
    setKeys(hub->layers.front(), {0, 1});
    Figure figure = makeFigure(1, {{1, -1}});
    DrawingStroke stroke;
    stroke.cubics = {straightCubic({100, 100}, {160, 170})};
    figure.segments.front().drawingStrokes = {stroke};
    for (const int key : {0, 1})
        hub->layers.front().frames[key].figures.push_back(figure);
    const QString file = folder.filePath(QStringLiteral("older.vxproj"));
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, file, false));

    hub->resetScene(1920, 1080);
    setKeys(hub->layers.front(), {0, 1, 2});
    ASSERT_TRUE(hub->exports().importSceneFile(file, 1, 0));
    const Segment& first = figuresAt(0, 1).front().segments.front();
    const Segment& second = figuresAt(0, 2).front().segments.front();
    ASSERT_EQ(first.drawingStrokes.size(), 1u);
    ASSERT_EQ(second.drawingStrokes.size(), 1u);
    EXPECT_FALSE(first.drawingStrokes[0].strokeId.isEmpty());
    EXPECT_EQ(first.drawingStrokes[0].strokeId, second.drawingStrokes[0].strokeId);
}

// A file the reader refuses is named with the reader's reason, and nothing
// changes.
TEST_F(SceneImportTest, AFileThatCannotBeReadSaysWhy) {
    for (const auto& [name, damaged] : damagedCopies(path)) {
        SCOPED_TRACE(name.toStdString());
        ProjectLoadState reader(damaged);
        ASSERT_FALSE(loadProjectFile(damaged, reader));
        messages.clear();

        EXPECT_FALSE(hub->exports().importSceneFile(damaged, 1, 0));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(name));
        EXPECT_TRUE(messages.front().contains(reader.error)) << messages.front().toStdString();
        EXPECT_TRUE(figuresAt(0, 1).empty());
        EXPECT_TRUE(undo->undoEntries().empty());
    }
}

} // namespace
