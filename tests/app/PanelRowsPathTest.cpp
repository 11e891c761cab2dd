// The rows of the properties panel follow what the user did elsewhere in the
// window: live dynamics ended, a skin bone picked, the timeline switched, Esc
// in a position field, a segment of the clip being edited.
#include "MainWindowFixture.h"

#include "canvas/Viewer.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "panels/Properties.h"
#include "physics/PhysicsService.h"
#include "project/ProjectFileService.h"
#include "widgets/NumericLineEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include <functional>
#include <tuple>

namespace {

QAction* command(const char* id) {
    // Gives the action itself, so a trigger takes the same path as the user's command.
    return Commands::instance()->find(QString::fromLatin1(id));
}

// Selects through real key and mouse events instead of writing to the selection, so the panel is
// tested along the path a user's click takes.
class PanelRowsPath : public MainWindowTest {
protected:
    Properties* panel() const {
        // Null when no child has that name, which is why the tests assert the result before using
        // it.
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }

    const Frame& key() const {
        Director* hub = Director::instance();
        // Looked up at each call, so a caller sees the frame as it stands after an edit. Do not
        // keep the reference across a change of the layers or of the current key.
        return *keyAt(hub->layers, hub->currentLayer, hub->playback().currentKey);
    }

    // A click of the move tool on the end dot of a segment of the figure, or
    // on its root dot for segment -1.
    void clickSegmentEnd(int figureId, int segmentId) {
        const Figure* figure = key().findFigure(figureId);
        // A fatal assertion leaves only this helper, not the calling test, so callers check the
        // selection afterwards.
        ASSERT_TRUE(figure);
        const int index = figure->segmentIndex(segmentId);
        // A negative index is accepted only when the root was asked for. Otherwise a segment id
        // missing from the figure would quietly become a click on the root dot.
        ASSERT_TRUE(index >= 0 || segmentId < 0);
        Viewer* viewer = window->viewer();
        // Takes a position of the figure and gives the point that the mouse events below use as
        // their place within the viewer.
        const QPointF at = viewer->screenToScenePoint(
            index < 0 ? figure->location
                      : Utilities::instance().segmentPosition(
                            *figure, figure->segments[std::size_t(index)]));
        // Press and release fall on the same point, so this is a click and not a drag. The held
        // buttons include the left one on the press and are empty on the release, as Qt reports
        // them. sendEvent delivers at once, so the selection can be read on return.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewer->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(viewer, &event);
        }
    }

    // S makes a stick figure; its hand, segment 9, is selected. The figure's id.
    int stickFigureWithHandSelected() {
        // Focus comes first, so that S is not typed into a field that happens to hold it.
        window->takeFocus();
        keyClick(Qt::Key_S);
        // back() on an empty list is undefined, so a key press that made no figure returns early.
        if (key().figures.empty())
            return -1;
        const int id = key().figures.back().id;
        clickSegmentEnd(id, 9);
        // Also -1 when the click missed the hand, so one check by the caller covers both failures.
        return Director::instance()->selection().selectedSegment == 9 ? id : -1;
    }
};

TEST_F(PanelRowsPath, TheLivePreviewButtonGoesOffHoweverLiveDynamicsEnds) {
    Director* hub = Director::instance();
    ASSERT_GE(stickFigureWithHandSelected(), 0);
    Properties* properties = panel();
    ASSERT_TRUE(properties);
    QPushButton* button = properties->livePreviewButton;
    ASSERT_TRUE(button && button->isVisible());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString project = folder.filePath(QStringLiteral("live.vxproj"));
    // Saved before any run of live dynamics, to give the last case a file to open. The temporary
    // folder has to outlive the loop, as it deletes its contents when destroyed.
    ASSERT_TRUE(hub->projectFiles().saveToFile(hub->layers, false, project, false));

    struct End {
        const char* how;
        std::function<void()> end;
    };
    // Opening a project stays last, because it replaces the scene with the selected figure that
    // each case starts from.
    const End ends[] = {
        {"Esc", [this] { keyClick(Qt::Key_Escape); }},
        {"the canvas's end button",
         [this] {
             // Looked at when the case runs, with live dynamics already on. A failed assertion
             // leaves just this lambda, and the checks after the call still run.
             QPushButton* end = window->viewer()->endLiveDynamicsButton;
             ASSERT_TRUE(end && end->isVisible());
             QTest::mouseClick(end, Qt::LeftButton);
         }},
        {"the command", [] { command("toggle_live_dynamics")->trigger(); }},
        {"opening a project",
         [hub, &project] {
             // Marks the scene as unchanged, so that unsaved work cannot hold up the opening.
             hub->modified = false;
             ASSERT_TRUE(hub->projectFiles().openProject(project));
         }},
    };
    for (const End& end : ends) {
        SCOPED_TRACE(end.how);
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(hub->physics().liveDynamicsOn);
        ASSERT_TRUE(button->isChecked());
        end.end();
        EXPECT_FALSE(hub->physics().liveDynamicsOn);
        // In these cases the button itself was not pressed to end the run, so it has to follow the
        // change. Left checked, it would be switched off by the next round's click instead of on.
        EXPECT_FALSE(button->isChecked());
    }
}

// Segment 1 hangs from the root and is skinned to the bones it names;
// segment 2 hangs from it.
Figure skinnedPair(std::vector<SegmentSkinBone> bones) {
    Figure figure;
    figure.id = 77;
    // With both segments 150 long and pointing the same way, segment 1 ends at (0, 0) and segment
    // 2 at (0, 150). The dots lie well apart, so a click picks just one.
    figure.location = QPointF(0, -150);
    Segment upper;
    upper.id = 1;
    upper.dy = 150;
    upper.thickness = 10;
    // Only the vector was set by hand; angle and length have to be brought in line with it before
    // the segment is copied.
    upper.updateAngleAndLength();
    upper.setSkinBones(std::move(bones));
    // The copy takes over the vector, the thickness and the bones. The bones are cleared below, so
    // that only segment 1 has a skin.
    Segment lower = upper;
    lower.id = 2;
    lower.parent = 1;
    lower.setSkinBones({});
    figure.segments = {upper, lower};
    return figure;
}

TEST_F(PanelRowsPath, ASkinBoneShowsNoRowsOfItsOwnLook) {
    Director* hub = Director::instance();
    Properties* properties = panel();
    ASSERT_TRUE(properties);
    const SegmentSkinBone toLower{2, QPointF(0.5, 0.5), QPointF(0.5, 1.0), true, 0.0};
    SegmentSkinBone leftOut = toLower;
    // Differs from toLower in this flag alone, so the third case shows that naming a bone is not
    // enough: it has to be included.
    leftOut.included = false;
    struct Case {
        const char* what;
        std::vector<SegmentSkinBone> bones;
        int clicked;
        bool lookRows;
    };
    const Case cases[] = {
        {"the skin's bone", {toLower}, 2, false},
        {"the skinned segment itself", {toLower}, 1, true},
        {"a bone left out of the skin", {leftOut}, 2, true},
        {"a segment of a figure without a skin", {}, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from an empty scene, so figure 77 can be added again without meeting
        // the one before.
        hub->resetScene(1920, 1080);
        window->moveToolPressed();
        ASSERT_GE(
            hub->clips().addFigure(skinnedPair(c.bones), true, 0, true, false, false, false, -1),
            0);
        clickSegmentEnd(77, c.clicked);
        ASSERT_EQ(hub->selection().selectedSegment, c.clicked);
        ASSERT_TRUE(properties->lengthEdit->isVisible()) << "the segment's section is shown";
        // A plain limb shows its thickness and colour; a bone shows none of
        // the rows of its look.
        if (c.lookRows) {
            // isVisibleTo asks whether the row would show if the panel did, so the answer does not
            // depend on the windows around the panel.
            EXPECT_TRUE(properties->thicknessRow->isVisibleTo(properties));
            EXPECT_TRUE(properties->segmentColorGroup->isVisibleTo(properties));
            continue;
        }
        const QWidget* const rows[] = {properties->thicknessRow, properties->segmentColorGroup,
                                       properties->segmentGradientGroup, properties->bendModeRow,
                                       properties->deformGroup};
        for (const QWidget* row : rows)
            EXPECT_FALSE(row->isVisibleTo(properties)) << &row - rows;
    }
}

TEST_F(PanelRowsPath, TheAdvancedTimelineTakesTheTweeningRowsOffThePanel) {
    Properties* properties = panel();
    ASSERT_TRUE(properties);
    QAction* advanced = command("advanced_timeline");
    ASSERT_TRUE(advanced);
    // The timeline may start in either mode. Starting from classic, the first press gives advanced
    // and hides the group, and the second gives classic and shows it; the test ends in the mode it
    // found.
    const bool before = advanced->isChecked();
    // Nothing selected: the scene's rows, tweening among them in the frame strip.
    for (int press = 0; press < 2; ++press) {
        keyClick(Qt::Key_X, Qt::AltModifier);
        const bool isAdvanced = advanced->isChecked();
        ASSERT_EQ(isAdvanced, press == 0 ? !before : before);
        // Refreshes the panel directly, so the group is judged by the mode just set.
        Director::instance()->updateProperties();
        EXPECT_EQ(properties->tweeningGroup->isVisibleTo(properties), !isAdvanced)
            << (isAdvanced ? "advanced" : "classic");
    }
}

TEST_F(PanelRowsPath, EscWhileTypingInAPositionFieldPutsItsValueBack) {
    Director* hub = Director::instance();
    const int figureId = stickFigureWithHandSelected();
    ASSERT_GE(figureId, 0);
    Properties* properties = panel();
    ASSERT_TRUE(properties);
    struct Case {
        NumericLineEdit* field;
        bool segment; // the field shows the hand, not the figure
    };
    const Case cases[] = {{properties->lengthEdit, true},
                          {properties->angleEdit, true},
                          {properties->xEdit, false},
                          {properties->yEdit, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString());
        // Selected anew in each round, since the selection decides which fields are shown: length
        // and angle for the hand, x and y for the whole figure.
        if (c.segment)
            clickSegmentEnd(figureId, 9);
        else
            clickSegmentEnd(figureId, -1);
        ASSERT_EQ(hub->selection().selectedSegment >= 0, c.segment);
        ASSERT_TRUE(c.field->isVisible());
        const QString shown = c.field->text();
        // Returns copies read from the current frame at each call, so the value taken before
        // typing is not changed by a later edit. It covers the figure's place as well as the
        // hand's vector, whichever field is under test.
        const auto placed = [this, figureId] {
            const Figure& figure = *key().findFigure(figureId);
            const Segment& hand = figure.segments[std::size_t(figure.segmentIndex(9))];
            return std::tuple(figure.location, hand.length, hand.dx, hand.dy);
        };
        const auto before = placed();
        const std::size_t steps = Undo::instance()->undoEntries().size();
        ASSERT_TRUE(focusAndWait(c.field));
        // Selecting the old text makes 57 replace it instead of being added to it.
        c.field->selectAll();
        QTest::keyClicks(c.field, QStringLiteral("57"));
        // Had the field shown 57 from the start, finding the old text after Esc would prove
        // nothing.
        ASSERT_NE(c.field->text(), shown);
        QTest::keyClick(c.field, Qt::Key_Escape);
        EXPECT_EQ(c.field->text(), shown);
        // Giving up the focus must not commit the typed 57. The next two checks would catch that
        // as a moved figure or an extra undo step.
        EXPECT_FALSE(c.field->hasFocus());
        EXPECT_EQ(placed(), before);
        EXPECT_EQ(Undo::instance()->undoEntries().size(), steps);
    }
}

// A one-segment figure whose segment shares the figure's id.
Figure bar(int id, QPointF at, QPointF vector) {
    Figure figure;
    figure.id = id;
    figure.location = at;
    Segment segment;
    segment.id = id;
    segment.thickness = 12;
    segment.setVector(vector);
    // Keeps the derived angle and length in step with the vector just set.
    segment.updateAngleAndLength();
    figure.segments.push_back(segment);
    return figure;
}

TEST_F(PanelRowsPath, ASegmentOfTheEditedClipCanBeMadeALookTarget) {
    Director* hub = Director::instance();
    Frame& frame = hub->layers.front().frames.at(0);
    // Bar 1 runs from (-300, 0) to (-300, 200) and bar 2 from (-100, 0) to (100, 0), so their end
    // dots are far apart. This replaces whatever figures the frame held.
    frame.figures = {bar(1, QPointF(-300, 0), QPointF(0, 200)),
                     bar(2, QPointF(-100, 0), QPointF(200, 0))};
    for (const int id : {1, 2})
        hub->buildFigure(frame, 0, id);
    // Grouping works on the selection, so both bars have to be in it before the key press.
    hub->selection().selectedFrames = {0};
    hub->selection().selectedFigureIds = {1, 2};
    Viewer* viewer = window->viewer();
    ASSERT_TRUE(focusAndWait(viewer));
    QTest::keyClick(viewer, Qt::Key_G, Qt::ControlModifier);
    ASSERT_EQ(hub->groups.size(), 1u);
    const int clipId = hub->groups.front().id;
    Properties* properties = panel();
    ASSERT_TRUE(properties);

    clickSegmentEnd(frame.figures.front().id, 1);
    ASSERT_EQ(hub->selection().selectedSegment, 1);
    EXPECT_FALSE(properties->lookTargetCheck->isVisible()) << "the scene's own segment";

    // From here the clip is being edited, so the same click now picks a segment of the clip and
    // the check box appears.
    QTest::keyClick(viewer, Qt::Key_G, Qt::AltModifier);
    ASSERT_TRUE(hub->clips().clipEditActive);
    clickSegmentEnd(1, 1);
    ASSERT_EQ(hub->selection().selectedSegment, 1);
    ASSERT_TRUE(properties->lookTargetCheck->isVisible());
    EXPECT_FALSE(properties->lookTargetCheck->isChecked());
    // Aims at the box near the left edge. The default spot is the widget's centre, which can lie
    // beyond the label, where a check box ignores clicks.
    QTest::mouseClick(properties->lookTargetCheck, Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, properties->lookTargetCheck->height() / 2));
    // Checks the clip's own record as well as the box, as a box could change its mark without the
    // clip being told.
    EXPECT_TRUE(hub->groups.front().isLookTarget(1));
    EXPECT_TRUE(properties->lookTargetCheck->isChecked());

    // The other bar is no look target; the first one still is.
    clickSegmentEnd(2, 2);
    ASSERT_EQ(hub->selection().selectedSegment, 2);
    ASSERT_TRUE(properties->lookTargetCheck->isVisible());
    EXPECT_FALSE(properties->lookTargetCheck->isChecked());
    clickSegmentEnd(1, 1);
    EXPECT_TRUE(properties->lookTargetCheck->isChecked());
    // The mark went onto the clip made above, not onto a new one in its place.
    EXPECT_EQ(hub->groups.front().id, clipId);
}

} // namespace
