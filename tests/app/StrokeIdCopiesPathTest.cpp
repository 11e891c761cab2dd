// Routes that copy drawn strokes into a key that already holds them: the
// copies take ids of their own, the originals keep theirs, and Ctrl+Z and
// Ctrl+Y give back the ids each side held.
#include "CommandLookup.h"
#include "MainWindowFixture.h"
#include "SharedStrokeIds.h"

#include "canvas/CanvasTestSupport.h"
#include "core/ImportExportService.h"
#include "core/Undo.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "geometry/FigureFixtures.h"
#include "library/LibraryService.h"

#include <QDir>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace {

using StrokeIdCopiesPath = MainWindowTest;

// Every key's stroke ids on the first layer, in the order the key holds them.
using KeyStrokeIds = std::map<int, std::vector<QString>>;

// Walks layer, key, figure, segment and stroke in stored order, so two results compare equal only
// when the same ids sit in the same keys in the same order. It reads the first layer alone.
KeyStrokeIds strokeIdsByKey() {
    KeyStrokeIds ids;
    for (const auto& [frame, key] : Director::instance()->layers.front().frames) {
        // The subscript makes an entry even for a key without strokes. An emptied key therefore
        // shows up as an empty list, and the later at() calls find it instead of throwing.
        std::vector<QString>& held = ids[frame];
        for (const Figure& figure : key.figures)
            for (const Segment& segment : figure.segments)
                for (const DrawingStroke& stroke : segment.drawingStrokes)
                    held.push_back(stroke.strokeId);
    }
    return ids;
}

// Keeps the order of the second list and any repeats in it. From {a, b} to {a, b, c, d} it gives
// {c, d}; from {a, b} to {a, b, a, b} it gives nothing, which is how a copy that reused its
// original's ids fails the count of two.
std::vector<QString> added(const std::vector<QString>& before, const std::vector<QString>& after) {
    std::vector<QString> fresh;
    for (const QString& id : after)
        if (std::find(before.begin(), before.end(), id) == before.end())
            fresh.push_back(id);
    return fresh;
}

// Figure 1 with two strokes on its drawing limb, in keys 0 and 1, picked in
// the key the playhead is at.
void setUpDrawnFigure(int current) {
    Director* hub = Director::instance();
    Segment segment = fixtures::limb(1, -1, 0, 60);
    segment.updateAngleAndLength();
    DrawingStroke first = fixtures::strokeThrough({{0, 0}, {100, 0}}, 3);
    first.strokeId = QStringLiteral("stroke-a");
    DrawingStroke second = fixtures::strokeThrough({{0, 50}, {100, 80}}, 3);
    second.strokeId = QStringLiteral("stroke-b");
    segment.drawingStrokes = {first, second};
    Figure figure = fixtures::figureAt(QPointF(300, 250), {segment});
    figure.id = 1;
    // The same figure value goes into both keys, so stroke-a and stroke-b are each held twice in
    // the scene from the start. Sharing an id across keys is the normal state here; the routes are
    // tested for sharing within one key.
    setUpLayers(*hub, {{{0, {figure}}, {1, {figure}}}});
    hub->setPlayheadFrame(current, true, false);
    hub->selection().selectedFrames = {current};
    hub->selection().selectedFigureIds = {1};
    hub->selection().selectedSegment = 1;
    hub->selection().selectionFocus = 2;
}

// Replaces the figure and segment selection but leaves selectedFrames as it was, so the key chosen
// by the setup is not touched here.
void pick(int figureId, int segmentId) {
    Director* hub = Director::instance();
    hub->selection().selectedFigureIds = {figureId};
    hub->selection().selectedSegment = segmentId;
    hub->selection().selectionFocus = 2;
}

// Runs each route on a freshly built scene: prepare, note the ids, act, compare, then undo and
// redo once. To add a route, put whatever it needs beforehand in prepare and keep act to a single
// undo step, since only one undo is triggered before the ids must match again.
TEST_F(StrokeIdCopiesPath, ACopyBesideItsOriginalTakesIdsOfItsOwn) {
    Director* hub = Director::instance();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString scene = QDir(folder.path()).filePath(QStringLiteral("same.vxproj"));
    const QString items = QDir(folder.path()).filePath(QStringLiteral("items"));
    hub->libraries().setLibraryFolder(items);
    hub->libraries().setNameRunner(
        [](const QString&, const QString&) { return QStringLiteral("Drawn"); });
    // These answers stand in for the import prompts. The path is the file that the import route's
    // prepare step saves from the open scene, so the strokes coming in carry the very ids already
    // present.
    hub->exports().setSceneImportRunners(
        [&scene](const QString&, const QString&, const QString&) { return scene; },
        [](int, int& frame, int& importTo) {
            frame = 1;
            importTo = 0;
            return true;
        });
    const struct {
        const char* route;
        // Serves both as the playhead's frame during setup and as the key whose ids are compared
        // before and after.
        int key;
        // Done first, outside the step whose undo is checked.
        std::function<void()> prepare;
        std::function<void()> act;
        // The copy lands in both keys under one figure id.
        bool bothKeys = false;
    } routes[] = {
        {"Copy, Paste", 0, [] { command("copy")->trigger(); }, [] { command("paste")->trigger(); }},
        {"Duplicate Segment", 0, [] {}, [] { command("duplicate_segment")->trigger(); }},
        {"Import Scene of a save of the scene", 0,
         [&] { ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, scene, false)); },
         [] { command("import_scene")->trigger(); }, true},
        {"Add to Library, then the item dropped in", 0, [] { command("save_library")->trigger(); },
         [&] {
             // The file name follows from the name runner's answer above, "Drawn"; changing one
             // means changing the other.
             const QString item = QDir(items).filePath(QStringLiteral("Drawn.vxlib"));
             ASSERT_GT(hub->libraries().addFigureFromLibrary(item, QPointF(600, 300)), 0);
         }},
        // Two shows of one clip, each split: the second split's figures are
        // the first's again.
        {"Split Clip of both shows of a clip", 1,
         [&] {
             command("create_group")->trigger();
             ASSERT_EQ(hub->groups.size(), 1u);
             command("copy")->trigger();
             command("paste")->trigger();
             // A copy of the figures, not a reference: the first split changes the key's list, and
             // hosts[1] is still read after it.
             const std::vector<Figure> hosts = hub->layers.front().frames.at(1).figures;
             ASSERT_EQ(hosts.size(), 2u);
             pick(hosts[0].id, hosts[0].segments.front().id);
             command("split_clip")->trigger();
             pick(hosts[1].id, hosts[1].segments.front().id);
         },
         [] { command("split_clip")->trigger(); }},
    };
    for (const auto& r : routes) {
        SCOPED_TRACE(r.route);
        hub->resetScene(1920, 1080);
        setUpDrawnFigure(r.key);
        r.prepare();
        const KeyStrokeIds before = strokeIdsByKey();
        // Counted after prepare, so its undo steps do not pass for the route's own.
        const std::size_t steps = Undo::instance()->undoEntries().size();
        r.act();
        ASSERT_GT(Undo::instance()->undoEntries().size(), steps) << "the route did nothing";
        const KeyStrokeIds after = strokeIdsByKey();
        const std::vector<QString> copies = added(before.at(r.key), after.at(r.key));
        // With Copy, Paste the key goes from two ids to four, and two of those must be new. The
        // total catches lost or surplus strokes, the count of new ids catches reused ones.
        EXPECT_EQ(after.at(r.key).size(), before.at(r.key).size() + 2) << "two strokes copied";
        EXPECT_EQ(copies.size(), 2u) << "the copies' ids are new";
        EXPECT_EQ(sharedStrokeIdFault(hub->layers, hub->groups), std::nullopt);
        if (r.bothKeys) {
            // The lists are compared in order, so the first copied stroke must have the same new
            // id in key 1 as in key 0, and likewise the second.
            EXPECT_EQ(added(before.at(1), after.at(1)), copies)
                << "one id per copied stroke across the keys";
        }

        command("undo")->trigger();
        EXPECT_EQ(strokeIdsByKey(), before) << "Ctrl+Z";
        command("redo")->trigger();
        // Redo has to bring back the ids the route first gave out; making fresh ones again would
        // fail here.
        EXPECT_EQ(strokeIdsByKey(), after) << "Ctrl+Y";
    }
    // The runners and the library folder belong to the shared Director, while the path they use
    // and the temporary folder end with this test, so they are taken back here.
    hub->exports().setSceneImportRunners(nullptr, nullptr);
    hub->libraries().setNameRunner(nullptr);
    hub->libraries().setLibraryFolder(QString());
}

} // namespace
