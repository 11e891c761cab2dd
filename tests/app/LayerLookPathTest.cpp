/*
 * Makes two edits to a layer's row with real mouse and key events and checks where each one lands
 * in the undo history. A small table pairs an action on the panel with a test that recognises its
 * result, so one body serves both edits. For each row the scene and history are reset, a layer is
 * added and edited, and undo and then redo are pressed twice from the canvas.
 */
#include "ShellTest.h"

#include "FocusWait.h"
#include "core/Undo.h"
#include "canvas/Viewer.h"
#include "timeline/ATLayerPanel.h"
#include "timeline/RenameLineEdit.h"
#include "timeline/Timeline.h"

#include <QKeyEvent>
#include <QToolButton>

namespace {

// The body needs shows to be false on the fresh layer and true after edit, so a row's new value
// must differ from what a new layer starts with.
struct LookCase {
    const char* name;
    // Done on the top row of the layer panel, the newest layer's.
    std::function<void(ATLayerPanel*)> edit;
    std::function<bool(const Layer&)> shows;
};

const QColor chosenColour(200, 40, 90);

} // namespace

// A layer's rename and its colour are each one step of the history: Ctrl+Z
// takes back the name or colour and keeps the layer, and undoing and redoing
// the layer's adding brings it back as the user left it.
TEST_F(ShellTest, LayerRenameAndColourAreEachOneUndoStep) {
    ASSERT_TRUE(window->setAdvancedTimeline(true, true));
    Director* hub = Director::instance();
    AdvancedTimeline* timeline = window->timeline()->advancedTimeline();
    ATLayerPanel* panel = timeline->layerPanel();
    ATLayerPanel::setColorDialogRunner(
        [](const QColor&, QWidget*, const QString&) { return chosenColour; });
    const LookCase cases[] = {
        {"rename",
         [](ATLayerPanel* panel) {
             QTest::mouseDClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(60, 14));
             RenameLineEdit* editor = panel->editor();
             ASSERT_NE(editor, nullptr);
             editor->setText(QStringLiteral("Sky"));
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QCoreApplication::sendEvent(editor, &enter);
         },
         [](const Layer& layer) { return layer.name == QStringLiteral("Sky"); }},
        {"colour",
         [](ATLayerPanel* panel) {
             QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(2, 14));
         },
         [](const Layer& layer) { return layer.color == chosenColour; }},
    };
    for (const LookCase& c : cases) {
        SCOPED_TRACE(c.name);
        hub->resetScene(1920, 1080);
        // Cleared after the reset, so the two undos below meet just the edit and the layer's
        // adding.
        Undo::instance()->clear();
        QCoreApplication::processEvents();
        const auto undoRedo = [this](Qt::Key key) {
            ASSERT_TRUE(focusAndWait(window->viewer()));
            QTest::keyClick(window->viewer(), key, Qt::ControlModifier);
            QCoreApplication::processEvents();
        };
        QToolButton* add = nullptr;
        for (QToolButton* button : timeline->findChildren<QToolButton*>())
            if (button->toolTip() == QStringLiteral("Add Content Layer"))
                add = button;
        ASSERT_NE(add, nullptr);
        add->click();
        ASSERT_EQ(hub->layers.size(), 2u);
        // A copy, since undo and redo change the layers it is compared with later.
        const Layer added = hub->layers[1];
        ASSERT_FALSE(c.shows(added));

        c.edit(panel);
        ASSERT_EQ(hub->layers.size(), 2u);
        EXPECT_TRUE(c.shows(hub->layers[1]));
        EXPECT_TRUE(hub->modified);

        undoRedo(Qt::Key_Z);
        ASSERT_EQ(hub->layers.size(), 2u) << "Ctrl+Z took the layer away, not the edit";
        EXPECT_EQ(hub->layers[1].name, added.name);
        EXPECT_EQ(hub->layers[1].color, added.color);
        undoRedo(Qt::Key_Z);
        EXPECT_EQ(hub->layers.size(), 1u);

        // The first redo adds the layer again, the second repeats the edit.
        undoRedo(Qt::Key_Y);
        undoRedo(Qt::Key_Y);
        ASSERT_EQ(hub->layers.size(), 2u);
        EXPECT_TRUE(c.shows(hub->layers[1]));
    }
    ATLayerPanel::setColorDialogRunner(nullptr);
}
