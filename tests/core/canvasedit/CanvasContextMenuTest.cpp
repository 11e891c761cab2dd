/*
 * Checks which entries a right click on the canvas offers and what it does to the selection. A
 * menu runner set in SetUp stands in for showing the menu: canvasContextMenu builds it, the runner
 * writes the entries into shown, and rightClick returns them. Images, image groups, clipboard,
 * layer role and runner outlive a single click, so SetUp and TearDown reset them between tests.
 */
#include "../../geometry/FigureFixtures.h"
#include "../../tools/ToolTestSupport.h"

#include "core/Clipboard.h"
#include "core/Commands.h"
#include "geometry/FigureDrawingStrokes.h"
#include "model/Figure.h"

#include <QAction>
#include <QMenu>

#include <memory>

namespace {

// These ids come back as the names in shown, so the strings a test expects have to match them
// exactly.
const char* const menuIds[] = {"copy_layer",
                               "paste",
                               "cut",
                               "copy",
                               "flip_h",
                               "flip_v",
                               "save_library",
                               "next_image",
                               "previous_image",
                               "add_images",
                               "clear_images",
                               "scale_image_to_canvas",
                               "split_segment",
                               "remove_images",
                               "remove_image_background",
                               "rotate_image_cw",
                               "rotate_image_ccw",
                               "replace_with_clip",
                               "delete"};

// A right click through the menu runner: what the menu would list.
class CanvasContextMenuTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        for (const char* id : menuIds) {
            // The fixture owns the actions and makes a new set for each test, while registerAction
            // gets a plain pointer.
            actions.push_back(std::make_unique<QAction>());
            Commands::instance()->registerAction(actions.back().get(), id, 0);
        }
        // The runner returns as soon as it has read the menu, so no click waits for a user. It
        // captures this, which is why TearDown has to take it out.
        hub->canvasInput().menus().setCanvasMenuRunner([this](QMenu& menu, QPoint) {
            // Emptied first, so a menu without entries gives an empty list and stays distinct from
            // no menu at all.
            shown = QStringList();
            for (const QAction* action : menu.actions())
                if (!action->isSeparator())
                    shown << (action->objectName().isEmpty() ? action->text()
                                                             : action->objectName());
        });
        hub->images.clear();
        hub->imageGroups.clear();
        Clipboard::instance()->figures.clear();
    }
    void TearDown() override {
        hub->canvasInput().menus().setCanvasMenuRunner({});
        hub->images.clear();
        hub->imageGroups.clear();
        // A test may leave the layer with role 1, which changes the entries offered. This has to
        // come before the base TearDown, as it still uses hub.
        hub->layers.front().role = 0;
        ToolTest::TearDown();
    }
    QStringList rightClick(QPointF at) {
        // The runner alone overwrites this mark, so it survives exactly when no menu was run.
        shown = QStringList{QStringLiteral("<no menu>")};
        hub->canvasInput().menus().canvasContextMenu(at, {});
        return shown;
    }
    // Figure 1: a limb from the origin to (0, 100) showing images 1 and 2.
    void addImageFigure(bool capture) {
        for (const int id : {1, 2}) {
            Image image;
            image.id = id;
            if (capture)
                image.captureFileName = QStringLiteral("c%1.png").arg(id);
            // Images and groups are appended while the key's figures are replaced, so a second
            // call needs both lists cleared first or ids 1 and 2 would be there twice.
            hub->images.push_back(image);
        }
        ImageGroup group;
        group.groupId = 7;
        group.imageIds = {1, 2};
        hub->imageGroups.push_back(group);
        Figure figure = makeFigure(1, {{1, -1}});
        figure.segments[0].dx = 0;
        figure.segments[0].dy = 100;
        // dx and dy are written directly, so the angle and length have to be worked out again
        // before the figure is built. Here the length becomes 100.
        figure.segments[0].updateAngleAndLength();
        figure.segments[0].imageGroupId = 7;
        key().figures = {figure};
        hub->buildFigure(key(), 0, 1);
    }

    std::vector<std::unique_ptr<QAction>> actions;
    QStringList shown;
};

// Three steps at one empty spot: nothing to copy or paste gives no menu, a figure on the clipboard
// gives paste, and a figure elsewhere on the key puts copy_layer before it.
TEST_F(CanvasContextMenuTest, EmptyCanvasShowsPasteOnlyWithSomethingToPaste) {
    EXPECT_EQ(rightClick({300, 300}), QStringList{QStringLiteral("<no menu>")});
    Clipboard::instance()->figures.push_back(makeFigure(9, {{1, -1}}));
    EXPECT_EQ(rightClick({300, 300}), QStringList{QStringLiteral("paste")});
    key().figures = {makeFigure(2, {{1, -1}})};
    key().figures[0].location = QPointF(-300, -300);
    EXPECT_EQ(rightClick({300, 300}), (QStringList{"copy_layer", "paste"}));
}

TEST_F(CanvasContextMenuTest, EntriesFollowWhatTheClickHits) {
    struct Case {
        const char* name;
        bool capture;
        int role;
        QPointF at;
        // Both lists are partial: an entry named in neither is not checked for that row.
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"the image segment",
         false,
         0,
         {0, 50},
         {"remove_images", "rotate_image_cw", "add_images", "clear_images", "next_image",
          "scale_image_to_canvas", "replace_with_clip"},
         {"split_segment"}},
        {"a capture", true, 0, {0, 50}, {"remove_images"}, {"rotate_image_cw", "rotate_image_ccw"}},
        {"the stop-motion layer",
         false,
         1,
         {0, 50},
         {"remove_images"},
         {"add_images", "clear_images"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub->images.clear();
        hub->imageGroups.clear();
        hub->layers.front().role = c.role;
        // Cleared so that the selection checked below can only come from the click.
        hub->selection().selectedFigureIds.clear();
        addImageFigure(c.capture);
        // (0, 50) is the middle of the limb that runs from the origin to (0, 100).
        const QStringList entries = rightClick(c.at);
        EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{1});
        // The selected segment is given by its id, 1, not by its index, which would be 0.
        EXPECT_EQ(hub->selection().selectedSegment, 1);
        for (const QString& id : c.present)
            EXPECT_TRUE(entries.contains(id)) << id.toStdString();
        for (const QString& id : c.absent)
            EXPECT_FALSE(entries.contains(id)) << id.toStdString();
        // Whatever the click hits in these rows, cut opens the menu and delete closes it.
        EXPECT_EQ(entries.front(), QStringLiteral("cut"));
        EXPECT_EQ(entries.back(), QStringLiteral("delete"));
    }
}

TEST_F(CanvasContextMenuTest, ARightClickKeepsAMultiSelectionAndATextFigureHasNoFlips) {
    Figure text;
    text.id = 3;
    text.setText(QStringLiteral("Hello"));
    key().figures = {makeFigure(1, {{1, -1}}), makeFigure(2, {{1, -1}}), text};
    key().figures[1].location = QPointF(0, 200);
    for (const int id : {1, 2})
        hub->buildFigure(key(), 0, id);
    hub->selection().selectedFigureIds = {2, 1};
    // The click lands on figure 1, which is already selected, so figure 2 stays selected too and
    // even the order 2, 1 is kept.
    const QStringList entries = rightClick({5, 0});
    EXPECT_EQ(hub->selection().selectedFigureIds, (std::vector<int>{2, 1}));
    EXPECT_TRUE(entries.contains("flip_h"));

    hub->selection().selectedFigureIds = {3};
    // Nothing lies at (1000, 1000), so the menu follows the text figure that is already selected.
    const QStringList textEntries = rightClick({1000, 1000});
    EXPECT_FALSE(textEntries.contains("flip_h"));
    EXPECT_FALSE(textEntries.contains("save_library"));
    EXPECT_TRUE(textEntries.contains("delete"));
}

// A drawing is hit by its ink; the segment laid along it inside the square is
// no part of what the user sees.
TEST_F(CanvasContextMenuTest, ADrawingIsPickedByItsInk) {
    Figure drawing;
    drawing.id = 4;
    addDrawingStroke(drawing, fixtures::squareStroke(-50, -50, 100, 4), hub->utilities);
    // Makes sure the drawing does have such a segment. Without it the click inside would miss for
    // the wrong reason and prove nothing.
    ASSERT_TRUE(drawing.segments.front().hasDrawingReferenceRect());
    key().figures = {drawing};
    hub->buildFigure(key(), 0, 4);

    // The nearest ink starts at y = 48, so (0, 25) is a miss. With the clipboard empty and nothing
    // selected, copy_layer is all that is left.
    const QStringList inside = rightClick({0, 25});
    EXPECT_TRUE(hub->selection().selectedFigureIds.empty());
    EXPECT_EQ(inside, QStringList{QStringLiteral("copy_layer")});

    // x = 50 is the centre line of the square's right side. The figure is selected as a whole,
    // hence the -1 for the segment.
    const QStringList onInk = rightClick({50, 0});
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{4});
    EXPECT_EQ(hub->selection().selectedSegment, -1);
    EXPECT_TRUE(onInk.contains(QStringLiteral("cut")));
}

} // namespace
