/*
 * Drives the character workspace through the real window, from making or importing a part to what
 * ends up in the scene or the picture list. Both tests switch to workspace 1, take the panel from
 * the character column and press its buttons by accessible name, letting events run before they
 * look at the result. The first draws on a new part's board, adds the character to the frame and
 * undoes that. The second feeds a small Photoshop document through a replaced file chooser and
 * checks the part's place, size and opacity.
 */
#include "FocusWait.h"
#include "PsdTestFile.h"
#include "ShellTest.h"
#include "TestEnvironment.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "panels/CharacterDesignColumn.h"
#include "panels/CharacterPanel.h"
#include "panels/CharacterPartListWidget.h"
#include "widgets/SegmentedToggle.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The event is delivered directly and handled before this returns. `button` is the one that
// changed and `buttons` those still held: a drag's moves pass no button with the left one held,
// and its release passes the left one with none held.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, widget->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Hidden buttons are searched too, and the first match wins. The result is null when no button has
// the name.
QToolButton* buttonNamed(QWidget* panel, const QString& name) {
    for (QToolButton* button : panel->findChildren<QToolButton*>())
        if (button->accessibleName() == name)
            return button;
    return nullptr;
}

using CharacterPathTest = ShellTest;

TEST_F(CharacterPathTest, NewClipDrawnOnTheBoardIsAddedToTheFrame) {
    Director* hub = Director::instance();
    window->workspaceSwitch()->setCurrentIndex(1);
    ASSERT_TRUE(hub->characterCommands().characterWorkspaceActive);
    CharacterPanel* panel = window->characterColumn()->panel();
    QCoreApplication::processEvents();
    ASSERT_EQ(hub->characters.size(), 1u);
    EXPECT_EQ(panel->partList()->count(), 1) << "a first character with a blank part";

    QToolButton* newClip = buttonNamed(panel, QStringLiteral("New Clip"));
    ASSERT_NE(newClip, nullptr);
    newClip->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(hub->characters[0].parts.size(), 2u);
    // The list runs against the order of the parts: with two parts, index 1 in `parts` is row 0 in
    // the list.
    EXPECT_EQ(hub->activeCharacterPart, 1);
    EXPECT_EQ(panel->partList()->count(), 2);
    EXPECT_EQ(panel->partList()->currentRow(), 0) << "the new part's row is on top";
    // Kept as a plain number, because the figure added to the frame is later matched to this part
    // by its clip id.
    const int clipId = hub->characters[0].parts[1].clipId;

    Viewer* viewer = window->viewer();
    ASSERT_TRUE(focusAndWait(viewer));
    Commands::instance()->find(QStringLiteral("draw_tool"))->trigger();
    ASSERT_EQ(hub->tools().activeTool, ToolId::Draw);
    // The arguments are points on the board; the results serve as widget positions for the mouse
    // events.
    const QPointF from = viewer->screenToScenePoint(QPointF(-40, -80));
    const QPointF to = viewer->screenToScenePoint(QPointF(40, 80));
    sendMouse(viewer, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Twelve equal steps make the drag: step 3 is a quarter of the way and step 12 lands exactly
    // on `to`, where the button is released.
    for (int step = 1; step <= 12; ++step)
        sendMouse(viewer, QEvent::MouseMove, from + (to - from) * step / 12.0, Qt::NoButton,
                  Qt::LeftButton);
    sendMouse(viewer, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    // While the character workspace is active, the front layer's key 0 is the part's board and not
    // the scene's frame.
    ASSERT_EQ(hub->layers.front().frames.at(0).figures.size(), 1u)
        << "the stroke lands on the part's board";
    for (int i = 0; i < 3; ++i) {
        paintCanvas(*viewer);
        QCoreApplication::processEvents();
    }
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("character-path-board.png")));

    auto* addToFrame = panel->findChild<QPushButton*>(QStringLiteral("AddToFrameButton"));
    ASSERT_NE(addToFrame, nullptr);
    addToFrame->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(window->workspaceMode(), 0) << "back in Animation";
    EXPECT_FALSE(hub->characterCommands().characterWorkspaceActive);
    // The same expression now reads the scene's key, since the workspace has been left. The
    // character has two parts, but the first is still blank and gives no figure.
    const Frame& key = hub->layers.front().frames.at(0);
    ASSERT_EQ(key.figures.size(), 1u) << "one figure for the one drawn part";
    ASSERT_EQ(key.figures[0].segments.size(), 1u);
    // The figure shows the part through its clip: its one segment names the clip id noted when the
    // part was made.
    EXPECT_EQ(key.figures[0].segments[0].segGroupId, clipId);
    EXPECT_EQ(hub->selection().selectedFigureIds, std::vector<int>{key.figures[0].id});
    for (int i = 0; i < 3; ++i) {
        paintCanvas(*viewer);
        QCoreApplication::processEvents();
    }
    window->grab().save(QDir(pictureFolder()).filePath(QStringLiteral("character-path-stage.png")));

    Undo::instance()->undoIt();
    // The key is looked up again after the undo, not read through the earlier reference.
    EXPECT_TRUE(hub->layers.front().frames.at(0).figures.empty()) << "one undo step";
}

TEST_F(CharacterPathTest, APhotoshopLayerComesInWithItsOpacityAndMask) {
    Director* hub = Director::instance();
    window->workspaceSwitch()->setCurrentIndex(1);
    CharacterPanel* panel = window->characterColumn()->panel();
    QCoreApplication::processEvents();

    // A blue lid at half opacity whose mask hides its right half.
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("lid.psd"));
    PsdTestFile document(200, 100);
    // The layer covers x 10 to 50 and y 10 to 30 of a 200 by 100 document.
    document.addLayer(QStringLiteral("Lid"), QRect(10, 10, 40, 20), QColor(0, 0, 255), true,
                      PsdTestFile::Rle);
    document.setOpacity(128);
    // The mask shows x 10 to 30 and hides what lies outside it, so 20 of the layer's 40 columns
    // remain.
    document.setMask(QRect(10, 10, 20, 20), 255, 0);
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(document.bytes());
    out.close();

    // The chooser returns the path without opening a dialog. It refers to locals of this test, so
    // it is removed right after the click.
    CharacterPanel::setFileChooser([&](QWidget*, const QString&) { return path; });
    QToolButton* import = buttonNamed(panel, QStringLiteral("Import Photoshop"));
    ASSERT_NE(import, nullptr);
    import->click();
    CharacterPanel::setFileChooser(nullptr);
    QCoreApplication::processEvents();

    const Character* character = hub->characterCommands().activeCharacter();
    ASSERT_NE(character, nullptr);
    ASSERT_EQ(character->parts.size(), 1u);
    EXPECT_EQ(character->parts[0].name, QStringLiteral("Lid"));
    // Part coordinates start at the document's centre, (100, 50): the corner (10, 10) becomes
    // (-90, -40), and the width is the 20 columns the mask leaves.
    EXPECT_EQ(character->parts[0].artBounds, QRectF(-90, -40, 20, 20)) << "the masked half is gone";
    ASSERT_FALSE(hub->images.empty());
    const QImage picture = hub->images.back().pixmap.toImage();
    ASSERT_EQ(picture.size(), QSize(20, 20));
    // The layer's opacity is carried in the picture's own pixels: opaque blue at 128 of 255 gives
    // an alpha of 128.
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 128);
}

} // namespace
