/*
 * Checks saving figures, clips and pictures as library items and placing such items in a scene.
 * The fixture keeps its files in a temporary folder and answers the message and name prompts
 * itself, so refusals end up in a list the tests can compare. Placing tests set up keys, write an
 * item from frames and lists built by hand, add it by its path and inspect the hub's layers, clips
 * and images. Saving tests go the other way: they select figures and keys, save, and read the file
 * back with the project loader.
 */
#include "ClipTestSupport.h"
#include "FuzzCorpus.h"

#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "library/LibraryService.h"
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

#include <QTemporaryDir>

namespace {

class LibraryItemsTest : public HubTest {
protected:
    void SetUp() override {
        HubTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        hub->clips().setMessageRunner(
            [this](const QString& text, const QString&) { messages << text; });
        hub->libraries().setLibraryFolder(folder.filePath(QStringLiteral("items")));
        hub->libraries().setNameRunner(
            [](const QString&, const QString&) { return QStringLiteral("Item"); });
    }
    void TearDown() override {
        // The message runner captures this fixture, so it has to be gone before the fixture is
        // destroyed.
        hub->clips().setMessageRunner(nullptr);
        hub->libraries().setNameRunner(nullptr);
        hub->libraries().setLibraryFolder(QString());
        HubTest::TearDown();
    }
    // Writes an item of the frames and lists under the name.
    QString writeItem(const QString& name, const std::vector<Frame>& frames,
                      const std::vector<Image>& images = {},
                      const std::vector<ImageGroup>& groups = {},
                      const std::vector<Group>& clips = {}) {
        // Saved beside the items folder, not in it. The result is the path to place from;
        // FramesLandFromTheCurrentKeyAndTheTimelineGrows treats an empty one as a failed save.
        return hub->libraries().saveItem(frames, images, groups, clips, QString(), false, true,
                                         folder.filePath(name + ".vxlib"));
    }
    // Looks the layer up at each call, since resizing hub->layers can move the layers and leave a
    // kept reference dangling. The index is not checked and must be below the layer count.
    Layer& layer(int index) { return hub->layers[std::size_t(index)]; }

    QTemporaryDir folder;
    QStringList messages;
};

TEST_F(LibraryItemsTest, FramesLandFromTheCurrentKeyAndTheTimelineGrows) {
    hub->layers.resize(2);
    setKeys(layer(0), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    setKeys(layer(1), {0, 5, 9});
    // Four frames placed from key 8 take keys 8 to 11. The last key so far is 9, so 10 and 11 have
    // to be appended.
    hub->playback().currentKey = 8;
    std::vector<Frame> frames(4);
    for (Frame& frame : frames)
        frame.figures.push_back(makeFigure(7, {{1, -1}}));
    const QString path = writeItem(QStringLiteral("walk"), frames);
    ASSERT_FALSE(path.isEmpty());

    ASSERT_GT(hub->libraries().addFigureFromLibrary(path, QPointF(300, 200)), 0);
    for (const int key : {8, 9, 10, 11}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(layer(0).frames.at(key).figures.size(), 1u);
        EXPECT_EQ(layer(0).frames.at(key).figures.front().location, QPointF(300, 200));
    }
    EXPECT_EQ(layer(0).frames.at(8).figures.front().id, layer(0).frames.at(11).figures.front().id)
        << "one item figure keeps one id";
    // Layer 1 receives no figure, yet it grows by the same keys, so the layers keep a common end.
    EXPECT_TRUE(layer(1).frames.contains(10) && layer(1).frames.contains(11));

    // One undo takes back both the figures and the appended keys. Key 8 existed before the add, so
    // it stays and is merely emptied.
    undo->undoIt();
    EXPECT_FALSE(layer(0).frames.contains(10));
    EXPECT_FALSE(layer(1).frames.contains(11));
    EXPECT_TRUE(layer(0).frames.at(8).figures.empty());
}

TEST_F(LibraryItemsTest, ASingleClipItemRefreshesItsClipAndImagesMerge) {
    setKeys(layer(0), {0});
    Image image;
    image.id = 1;
    image.encodedData = QByteArrayLiteral("aGVsbG8=");
    ImageGroup group;
    group.groupId = 2;
    group.imageIds = {1};
    // The project's picture has the same bytes as the item's but id 5 instead of 1, so a merge has
    // to go by content.
    Image own = image;
    own.id = 5;
    ImageGroup ownGroup;
    ownGroup.groupId = 6;
    ownGroup.imageIds = {5};
    hub->images = {own};
    hub->imageGroups = {ownGroup};
    Figure host = makeHost(1, 3);
    // Group 2 of the item holds image 1. With image 1 merged into image 5, it holds the same as
    // the project's group 6, and the placed segment must show 6.
    host.segments.front().imageGroupId = 2;
    Group clip = makeClip(3, 2);
    // No figure 42 exists in the item, so this link must come back as -1 and not catch a project
    // figure that happens to have that id.
    clip.clipLayers.front().frames.at(0).figures.front().attachedFigure = 42;
    const QString path =
        writeItem(QStringLiteral("eye"), {makeFrame({host})}, {image}, {group}, {clip});

    hub->libraries().addFigureFromLibrary(path, QPointF());
    hub->libraries().addFigureFromLibrary(path, QPointF());
    EXPECT_EQ(hub->groups.size(), 1u) << "the second add reuses the clip";
    EXPECT_EQ(hub->images.size(), 1u);
    EXPECT_EQ(hub->imageGroups.size(), 1u);
    const Frame& key = layer(0).frames.at(0);
    ASSERT_EQ(key.figures.size(), 2u);
    EXPECT_EQ(key.figures[0].segments.front().segGroupId, hub->groups.front().id);
    EXPECT_EQ(key.figures[1].segments.front().segGroupId, hub->groups.front().id);
    EXPECT_EQ(key.figures[0].segments.front().imageGroupId, 6);
    EXPECT_EQ(hub->groups.front().clipLayers.front().frames.at(0).figures.front().attachedFigure,
              -1)
        << "an attachment the item does not carry is dropped";

    // Only the second add is undone: one of the two figures goes, while the clip brought in by the
    // first add remains.
    undo->undoIt();
    EXPECT_EQ(layer(0).frames.at(0).figures.size(), 1u);
    EXPECT_EQ(hub->groups.size(), 1u);
}

TEST_F(LibraryItemsTest, MissingItemsAndUnknownClipsAreHandled) {
    setKeys(layer(0), {0});
    EXPECT_EQ(hub->libraries().addFigureFromLibrary(folder.filePath("none.vxlib"), QPointF()), -1);
    // The exact count matters: a missing file is reported once, and the -1 alone would not show
    // that the user was told.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QLatin1String("could not be found")));

    hub->groups = {makeClip(0, 1)};
    // The item is written with an empty clip list although its figure shows clip 0. The project
    // does have a clip 0, so matching by bare id would show the wrong clip.
    const QString path = writeItem(QStringLiteral("stray"), {makeFrame({makeHost(1, 0)})});
    hub->libraries().addFigureFromLibrary(path, QPointF());
    EXPECT_EQ(layer(0).frames.at(0).figures.front().segments.front().segGroupId, -1)
        << "a clip the item does not carry is not the project's clip 0";
}

// Image groups the item does not carry, and group 0, show no picture rather
// than one of the project's.
TEST_F(LibraryItemsTest, ForeignImageGroupsShowNoPicture) {
    setKeys(layer(0), {0});
    ImageGroup own;
    own.groupId = 3;
    hub->imageGroups = {own};
    Figure figure = makeFigure(1, {{1, -1}, {2, 1}});
    // Id 3 exists in the project but not in the item, which is written without any groups. Id 0 is
    // the second case, on a segment of its own.
    figure.segments[0].imageGroupId = 3;
    figure.segments[1].imageGroupId = 0;
    const QString path = writeItem(QStringLiteral("pictures"), {makeFrame({figure})});

    hub->libraries().addFigureFromLibrary(path, QPointF());
    ASSERT_EQ(layer(0).frames.at(0).figures.size(), 1u);
    for (const Segment& segment : layer(0).frames.at(0).figures.front().segments)
        EXPECT_EQ(segment.imageGroupId, -1) << segment.id;
    EXPECT_EQ(hub->imageGroups.size(), 1u);
}

// Linked pictures hold no bytes: each stays its own file, and an id the item
// does not carry is none of the project's pictures.
TEST_F(LibraryItemsTest, LinkedPicturesStayApart) {
    setKeys(layer(0), {0});
    std::vector<Image> pictures;
    ImageGroup group;
    group.groupId = 1;
    for (const auto& [name, colour] : {std::pair{"red.png", Qt::red}, {"blue.png", Qt::blue}}) {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(colour);
        ASSERT_TRUE(picture.save(folder.filePath(name)));
        Image image;
        ASSERT_TRUE(image.linkToFile(folder.filePath(name), false));
        // Ids follow the list position, red 1 and blue 2, so the group's ids line up with the
        // pictures by index in the check below.
        image.id = int(pictures.size()) + 1;
        group.imageIds.push_back(image.id);
        pictures.push_back(image);
    }
    // Image 7 is not written to the item, but the project will have an image 7 of its own. The
    // entry must turn into -1, not point at that one.
    group.imageIds.push_back(7);
    Figure figure = makeFigure(1, {{1, -1}});
    figure.segments.front().imageGroupId = 1;
    const QString path =
        writeItem(QStringLiteral("linked"), {makeFrame({figure})}, pictures, {group});
    Image own;
    own.id = 7;
    own.encodedData = QByteArrayLiteral("aGVsbG8=");
    hub->images = {own};

    hub->libraries().addFigureFromLibrary(path, QPointF());
    // The project's own picture plus red and blue. Had the two linked pictures been taken for
    // equal because neither holds bytes, there would be two.
    ASSERT_EQ(hub->images.size(), 3u);
    ASSERT_EQ(hub->imageGroups.size(), 1u);
    const std::vector<int>& ids = hub->imageGroups.front().imageIds;
    ASSERT_EQ(ids.size(), 3u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const auto image = std::find_if(hub->images.begin(), hub->images.end(),
                                        [&](const Image& each) { return each.id == ids[i]; });
        ASSERT_NE(image, hub->images.end());
        // The images may get new ids on the way in, so each is found through the group's entry and
        // recognised by its source file.
        EXPECT_EQ(image->sourcePath, pictures[i].sourcePath);
    }
    EXPECT_EQ(ids.back(), -1);
}

// An item the reader refuses is named with the reader's reason.
TEST_F(LibraryItemsTest, AnItemThatCannotBeReadSaysWhy) {
    setKeys(layer(0), {0});
    const QString good = writeItem(QStringLiteral("good"), {makeFrame({makeFigure(1, {{1, -1}})})});
    for (const auto& [name, damaged] : damagedCopies(good)) {
        SCOPED_TRACE(name.toStdString());
        ProjectLoadState reader(damaged);
        // Set before the load, so the direct read treats the file as a library item. Its error
        // text is what the library's message is compared with afterwards.
        reader.libraryItem = true;
        ASSERT_FALSE(loadProjectFile(damaged, reader));
        // Emptied for each copy, because exactly one message per refused file is expected.
        messages.clear();

        EXPECT_EQ(hub->libraries().addFigureFromLibrary(damaged, QPointF()), -1);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.front().contains(name));
        EXPECT_TRUE(messages.front().contains(reader.error)) << messages.front().toStdString();
        EXPECT_TRUE(layer(0).frames.at(0).figures.empty());
        // A refused item must not leave an undo step behind that would undo nothing.
        EXPECT_TRUE(undo->undoEntries().empty());
    }
}

TEST_F(LibraryItemsTest, ClipsAreSavedWithEverythingTheyNest) {
    setKeys(layer(0), {0});
    Group outer = makeClip(1, 1);
    // The chain is 1 shows 2 and 2 shows 3. The scene's figure shows only clip 1, so 2 and 3 can
    // reach the item only by following the nesting; clip 4 is shown by nothing.
    outer.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 2));
    Group middle = makeClip(2, 1);
    middle.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 3));
    hub->groups = {outer, middle, makeClip(3, 1), makeClip(4, 1)};
    layer(0).frames.at(0).figures.push_back(makeHost(1, 1));
    hub->selection().selectedFrames = {0};
    // The name runner answers "Item" and SetUp chose the items folder, which gives the path read
    // back below.
    hub->libraries().frameRangeMovieClip();

    ProjectLoadState item;
    ASSERT_TRUE(loadProjectFile(folder.filePath(QStringLiteral("items/Item.vxlib")), item));
    std::vector<int> ids;
    for (const Group& clip : item.clips)
        ids.push_back(clip.id);
    EXPECT_EQ(ids.size(), 4u) << "the new clip and the three it nests, not clip 4";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 4), 0);
    EXPECT_EQ(hub->groups.size(), 4u) << "the scene is left alone";
}

// The selection saved as an item: what lands in the file, and the link of
// the shown clips to it.
TEST_F(LibraryItemsTest, SavingTheSelectionGathersItsFramesClipsAndLinks) {
    setKeys(layer(0), {0, 1, 2, 3, 4, 5});
    Group shown = makeClip(1, 1);
    shown.clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 2));
    hub->groups = {shown, makeClip(2, 1)};
    for (const int key : {0, 1, 2, 3, 4, 5})
        layer(0).frames.at(key).figures = {makeFigure(5, {{1, -1}}), makeHost(6, 1)};
    const auto saved = [this](const QString& path) {
        ProjectLoadState item;
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a lambda
        // returning the item cannot do.
        EXPECT_TRUE(loadProjectFile(path, item));
        return item;
    };

    // One clip alone: the first frame showing it, not all six.
    hub->selection().selectedFigureIds = {6};
    hub->selection().selectedFrames = {0, 1, 2, 3, 4, 5};
    const QString one = hub->libraries().saveToLibrary(false, folder.filePath("one.vxlib"));
    ASSERT_FALSE(one.isEmpty());
    ProjectLoadState item = saved(one);
    ASSERT_EQ(item.layers.size(), 1u);
    EXPECT_EQ(item.layers.front().frames.size(), 1u);
    EXPECT_EQ(item.clips.size(), 2u) << "the shown clip and the clip nested in it";
    // The link is stored as the canonical path, so the expected value is resolved the same way in
    // case the temporary folder lies behind a symbolic link.
    EXPECT_EQ(hub->groups[0].path, QFileInfo(one).canonicalFilePath());
    EXPECT_TRUE(hub->groups[1].path.isEmpty()) << "a nested clip is not linked";

    // A figure hanging on the saved one comes along on every frame, and the
    // single-clip narrowing no longer applies.
    for (const int key : {0, 1, 2}) {
        // Index 0 is figure 5 on each key. It is hung on figure 6, which alone stays selected, so
        // figure 5 can reach the file only through its attachment.
        Figure& hanging = layer(0).frames.at(key).figures[0];
        hanging.attachedFigure = 6;
        hanging.attachedSegment = 1;
    }
    hub->selection().selectedFrames = {0, 1, 2};
    item = saved(hub->libraries().saveToLibrary(false, folder.filePath("group.vxlib")));
    ASSERT_EQ(item.layers.front().frames.size(), 3u);
    for (const auto& [key, frame] : item.layers.front().frames) {
        SCOPED_TRACE(key);
        ASSERT_EQ(frame.figures.size(), 2u);
        EXPECT_EQ(frame.findFigure(5)->attachedFigure, 6);
    }

    // A selected key without the figures still gives an empty frame.
    layer(0).frames.at(4).figures.clear();
    hub->selection().selectedFigureIds = {5};
    // Figure 5 is on key 3 but no longer on key 4. Two frames are expected, the second empty, so
    // the gap keeps its place in the timing.
    hub->selection().selectedFrames = {3, 4};
    item = saved(hub->libraries().saveToLibrary(false, folder.filePath("gap.vxlib")));
    ASSERT_EQ(item.layers.front().frames.size(), 2u);
    // The frames are ordered by key, so the one before the end is the last, the frame for key 4.
    EXPECT_TRUE(std::prev(item.layers.front().frames.end())->second.figures.empty());

    // A clip that shows itself is refused with a message; nothing is written.
    hub->groups[1].clipLayers.front().frames.at(0).figures.push_back(makeHost(9, 1));
    hub->selection().selectedFigureIds = {6};
    EXPECT_TRUE(hub->libraries().saveToLibrary(false, folder.filePath("loop.vxlib")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath("loop.vxlib")));
    // The list is not cleared anywhere in this test, so the comparison also proves that the
    // earlier saves raised no message.
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Can't save to the library: a clip contains itself or one of its "
                            "ancestors.")});
}

TEST_F(LibraryItemsTest, AnEmptyOrUnwrittenItemIsSaidAloud) {
    setKeys(layer(0), {0, 1});
    layer(0).frames.at(0).figures = {makeFigure(5, {{1, -1}})};
    // Three of the cases share this text: the user gets the same advice whether figures, keys or
    // their overlap is missing.
    const QString nothing = QStringLiteral(
        "Nothing was saved to the library: select figures on a key of the current layer first.");
    struct Case {
        const char* name;
        std::vector<int> figures, frames;
        QString path, message;
    };
    const Case cases[] = {
        {"no figure selected", {}, {0}, folder.filePath("a.vxlib"), nothing},
        {"the selected keys hold none of them", {5}, {1}, folder.filePath("b.vxlib"), nothing},
        {"no key selected", {5}, {}, folder.filePath("c.vxlib"), nothing},
        {"the folder cannot be written",
         {5},
         {0},
         QStringLiteral("/proc/vexlora/d.vxlib"),
         QStringLiteral("The library item could not be saved to /proc/vexlora/d.vxlib.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        hub->selection().selectedFigureIds = c.figures;
        hub->selection().selectedFrames = c.frames;
        EXPECT_TRUE(hub->libraries().saveToLibrary(false, c.path).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(c.path));
        EXPECT_EQ(messages, QStringList{c.message});
    }
}

TEST_F(LibraryItemsTest, FuzzCorpusPlacesCleanly) {
    const auto corpus = fuzzCorpus("library_item");
    // Without files the loop would run zero times and the test would pass having checked nothing.
    ASSERT_FALSE(corpus.isEmpty());
    hub->setWarningRunner([](QWidget*, const QString&, const QString&) { return false; });
    for (const auto& [name, bytes] : corpus) {
        SCOPED_TRACE(name.toStdString());
        // The reset at the end of each round discards the keys, so key 0 is set up again for the
        // next file.
        setKeys(layer(0), {0});
        const QString path = folder.filePath(name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the buffered bytes, so the library reads the whole file. The result of
        // the add is not checked: an item may be refused, as long as the call returns.
        file.close();
        hub->libraries().addFigureFromLibrary(path, QPointF(10, 20));
        hub->resetScene(1920, 1080);
    }
}

} // namespace
