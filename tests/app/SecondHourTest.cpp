// A user's second hour, through the real main window and nothing but input:
// a figure built with the line and circle tools, a drawn stroke edited and
// restyled, a dropped picture rigged with bones, keys eased and dragged on
// the timeline, effects, a physics bake and a sound clip, playback, and a
// save that reopens to the same pictures. Each step's time on the GUI
// thread is printed, never checked.
#include "EndToEndShell.h"
#include "FakeSoundOutput.h"
#include "FileDialogAnswer.h"
#include "FocusWait.h"
#include "FxPickerClicks.h"
#include "SoundTracks.h"
#include "StepClock.h"
#include "TestEnvironment.h"

#include "audio/TSoundOutputDevice.h"
#include "audio/TSoundTrackWriterWav.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"
#include "color/ColorPickerPopup.h"
#include "core/Commands.h"
#include "core/DisplayService.h"
#include "core/ToolColorSlot.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/Interpolation.h"
#include "core/frames/PlaybackService.h"
#include "fx/FxPickerButton.h"
#include "fx/FxPickerPopup.h"
#include "fx/FxPickerRow.h"
#include "geometry/Utilities.h"
#include "library/AudioLibrary.h"
#include "model/SceneFx.h"
#include "panels/Controls.h"
#include "panels/FxStacksPage.h"
#include "panels/Properties.h"
#include "panels/Toolbar.h"
#include "panels/TopBar.h"
#include "physics/PhysicsPreviewDialog.h"
#include "physics/PhysicsService.h"
#include "project/ProjectFileService.h"
#include "settings/SceneDefaults.h"
#include "sound/SoundService.h"
#include "strokes/StrokeEditSpace.h"
#include "timeline/ATScrubBar.h"
#include "timeline/ATTrackContent.h"
#include "timeline/AdvancedTimeline.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineRows.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SegmentedToggle.h"
#include "widgets/SliderEdit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

const QColor paperColour = endToEndPaper;
// A strong blue, far from the paper and from the purple the stroke gets later, so pixels of the
// dropped picture can be told by colour alone.
const QColor pictureColour(40, 90, 200);

// The tolerance decides how strict a check is, and it works in opposite ways. Expecting a colour
// allows 40, while expecting "not paper" mostly passes 20, so that thin or softened ink already
// counts as ink.
bool near(QRgb pixel, QColor colour, int tolerance = 40) {
    return colourNear(pixel, colour, tolerance);
}

std::string describe(QRgb pixel) {
    return QColor(pixel).name().toStdString();
}

// Input goes to the widgets through the clock, which times each action under the section begun
// last. Results are read back as canvas pixels and from the Director's model.
class SecondHour : public EndToEndShell {
protected:
    // The physics runner captures variables of the test body, which are gone by now, so it is
    // dropped first. The fake sound device goes too, both while the base class still has the
    // Director to work with.
    void TearDown() override {
        hub->physics().setPhysicsPreviewRunner(nullptr);
        hub->sound().setSoundOutput(nullptr);
        EndToEndShell::TearDown();
    }

    Viewer* viewer() const { return window->viewer(); }
    Properties* properties() const {
        return window->findChild<Properties*>(QStringLiteral("PropertiesPanel"));
    }
    AdvancedTimeline* timeline() const { return window->timeline()->advancedTimeline(); }

    // ---- Input ----
    void mouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Qt reports no causing button for a move; the button being held is passed in the separate
        // set. On release that set is empty, as the button is already up.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        clock.action(QStringLiteral("%1 at %2,%3")
                         .arg(type == QEvent::MouseButtonPress     ? "press"
                              : type == QEvent::MouseButtonRelease ? "release"
                                                                   : "move")
                         .arg(at.x())
                         .arg(at.y()),
                     [&] {
                         // sendEvent returns when the widget has handled the event, so the
                         // measured time is that of the whole handling and not of queueing it.
                         QMouseEvent event(type, at, widget->mapToGlobal(at), button, held,
                                           modifiers);
                         QApplication::sendEvent(widget, &event);
                     });
    }
    // A drag along the points, in widget coordinates.
    void dragThrough(QWidget* widget, const std::vector<QPointF>& points) {
        // The press takes the first point and each later point is a move. The release repeats the
        // last point, so the list must not be empty.
        mouse(widget, QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
        for (std::size_t i = 1; i < points.size(); ++i)
            mouse(widget, QEvent::MouseMove, points[i], Qt::LeftButton);
        mouse(widget, QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
    }
    // Spreads steps + 1 points evenly: from 0 to 60 in 6 steps gives 0, 10, 20 and so on up to 60,
    // which is one press, six moves and a release.
    void drag(QWidget* widget, QPointF from, QPointF to, int steps = 6) {
        std::vector<QPointF> points;
        for (int i = 0; i <= steps; ++i)
            points.push_back(from + (to - from) * double(i) / steps);
        dragThrough(widget, points);
    }
    // Takes a scene point and gives the position in the viewer widget, whichever way the called
    // name reads. Its results go into mouse events on the viewer.
    QPointF onCanvas(QPointF scene) const { return viewer()->screenToScenePoint(scene); }
    void dragOnCanvas(QPointF from, QPointF to, int steps = 6) {
        drag(viewer(), onCanvas(from), onCanvas(to), steps);
    }
    void clickOnCanvas(QPointF scene) {
        mouse(viewer(), QEvent::MouseButtonPress, onCanvas(scene), Qt::LeftButton);
        mouse(viewer(), QEvent::MouseButtonRelease, onCanvas(scene), Qt::NoButton);
    }
    // A negative x stands for "no place given" and means the widget's centre.
    void click(QWidget* widget, QPoint at = QPoint(-1, -1)) {
        const QPoint where = at.x() < 0 ? widget->rect().center() : at;
        clock.action(QStringLiteral("click on %1").arg(widget->metaObject()->className()),
                     [&] { QTest::mouseClick(widget, Qt::LeftButton, {}, where); });
    }
    // Focus comes first because the key goes to the viewer, and earlier steps may have left it in
    // a field of the panel. The wait stays outside the clock, so it does not count as the key's
    // time.
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_TRUE(focusAndWait(viewer()));
        clock.action(
            QStringLiteral("key %1").arg(QKeySequence(QKeyCombination(modifiers, k)).toString()),
            [&] { QTest::keyClick(viewer(), k, modifiers); });
    }
    // Selecting everything lets the typed text replace the old value instead of adding to it, and
    // Return commits it as a user would.
    void typeInto(QLineEdit* field, const QString& text) {
        ASSERT_TRUE(focusAndWait(field));
        field->selectAll();
        clock.action(QStringLiteral("typing %1").arg(text), [&] {
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
        });
    }
    // The tools strip's button of a command.
    QToolButton* stripButton(const char* id) const {
        // Matches by the action a button carries, which does not depend on its label or place.
        // Gives null when the strip has no such button, so callers check.
        QAction* action = Commands::instance()->find(QString::fromLatin1(id));
        for (QToolButton* button : window->toolsBar()->findChildren<QToolButton*>())
            if (button->defaultAction() == action)
                return button;
        return nullptr;
    }
    // Also checks the tool that became active, since a later drag with the wrong tool would fail
    // far from its cause.
    void pickTool(const char* id, int toolId) {
        QToolButton* button = stripButton(id);
        ASSERT_NE(button, nullptr) << id;
        click(button);
        ASSERT_EQ(hub->tools().activeTool, toolId) << id;
    }
    // Each scroll area around the control is scrolled, so nested ones work too. The events are
    // processed before returning because a click aims at the control's place after scrolling.
    void bringIntoView(QWidget* control) {
        for (QScrollArea* scroll : properties()->findChildren<QScrollArea*>())
            if (scroll->widget() && scroll->widget()->isAncestorOf(control))
                scroll->ensureWidgetVisible(control);
        QCoreApplication::processEvents();
    }
    void chooseInPicker(FxPickerButton* button, int kind) {
        bringIntoView(button);
        ::chooseInPicker(window.get(), button, kind);
    }

    // ---- What the user sees ----
    QImage canvasPicture() {
        // Paints until two pictures in a row are equal, as work may arrive over several turns of
        // the event loop. The first comparison is in the third round, so at least three paints
        // happen. After twelve the last one is returned even if it still differs.
        QImage last;
        for (int i = 0; i < 12; ++i) {
            paintCanvas(*viewer());
            QCoreApplication::processEvents();
            QImage now = readCanvas(*viewer());
            if (i > 1 && now == last)
                break;
            last = std::move(now);
        }
        return last;
    }
    QRgb pixel(const QImage& picture, QPointF scene) const {
        return pixelAtScene(*viewer(), picture, scene);
    }
    // Pixels of the picture's colour inside the scene rectangle.
    int countNear(const QImage& picture, QRectF scene, QColor colour, int tolerance = 40) const {
        // Samples every second scene unit with both edges included, so a 40 by 40 area gives 21 by
        // 21, or 441 samples. Counts are comparable only between areas of the same size.
        int count = 0;
        for (double y = scene.top(); y <= scene.bottom(); y += 2)
            for (double x = scene.left(); x <= scene.right(); x += 2)
                count += near(pixel(picture, {x, y}), colour, tolerance) ? 1 : 0;
        return count;
    }
    // Pixels that are not the paper's inside the scene rectangle.
    int countInk(const QImage& picture, QRectF scene) const {
        int count = 0;
        for (double y = scene.top(); y <= scene.bottom(); y += 2)
            for (double x = scene.left(); x <= scene.right(); x += 2)
                count += near(pixel(picture, {x, y}), paperColour, 30) ? 0 : 1;
        return count;
    }
    // Moves the playhead by a click on the timeline's ruler.
    void scrubTo(int frame) {
        // Aims at the middle of the frame's cell and takes off the bar's scroll offset, because
        // the click is in widget coordinates. The playhead is checked at once, as later steps read
        // the frame shown.
        ATScrubBar* bar = timeline()->scrubBar();
        const QPoint at(frame * timelineCellWidth + timelineCellWidth / 2 - bar->scrollX, 10);
        click(bar, at);
        ASSERT_EQ(hub->playback().playhead, frame);
    }
    // A row number is not a layer number: the timeline also has rows for other tracks, such as
    // sound, so the row is searched by its kind. Gives -1 when the layer has none.
    int layerRow(int layer) const {
        for (int row = 0; row < timelineRowCount(timeline()); ++row)
            if (timelineRowAt(row, timeline()).kind == TimelineRowKind::Layer &&
                timelineRowAt(row, timeline()).layer == layer)
                return row;
        return -1;
    }
    // Positions are relative to the track content itself, so no scroll offset is taken off here as
    // it is for the scrub bar.
    static QPoint cellCentre(int row, int frame) {
        return QPoint(frame * timelineCellWidth + timelineCellWidth / 2,
                      row * timelineRowHeight + timelineRowHeight / 2);
    }
    std::vector<int> keysOf(int layer) const {
        std::vector<int> keys;
        for (const auto& entry : hub->layers[std::size_t(layer)].frames)
            keys.push_back(entry.first);
        return keys;
    }
    Frame& key0() { return hub->layers.front().frames.at(0); }
    // The pointer leads into the frame's own figures, so it is good only until they change. The
    // test looks a figure up again after an edit. A layer or frame that does not exist is not
    // caught here, only an unknown id.
    const Figure* figureById(int layer, int frame, int id) {
        for (const Figure& figure : hub->layers[std::size_t(layer)].frames.at(frame).figures)
            if (figure.id == id)
                return &figure;
        return nullptr;
    }
    QString title() const { return window->windowTitle(); }

    // A member and not a local of the test, so the project, picture and sound files stay until the
    // fixture itself is destroyed, after TearDown.
    QTemporaryDir folder;
    StepClock clock{"second hour"};
};

// One scene runs through all the sections, and figure counts, ids and places carry over from each
// to the next. Moving or dropping a step shifts what later ones expect, so the conditions they
// build on are asserted fatally.
TEST_F(SecondHour, BuildRigAnimateAddEffectsSoundAndReopen) {
    // ---- A new scene from the start-up dialog, in the advanced timeline.
    clock.begin(QStringLiteral("new scene"));
    // The cast has no check of its own; the list of dialogs compared below shows that the start-up
    // popup was the only one. Index 1 of the toggle is the advanced timeline that the later steps
    // need.
    answer = [](QDialog& dialog) {
        auto& popup = static_cast<StartupPopup&>(dialog);
        popup.timelineToggle()->setCurrentIndex(1);
        popup.newProjectButton()->click();
        return popup.result();
    };
    window->runDeferredStartup();
    ASSERT_EQ(dialogs, QStringList{QStringLiteral("StartupPopup")});
    ASSERT_TRUE(window->timeline()->isAdvanced());
    EXPECT_EQ(title(), QStringLiteral("Vexlora - Untitled"));
    window->takeFocus();
    ASSERT_TRUE(focusAndWait(viewer()));
    {
        const QImage empty = canvasPicture();
        EXPECT_TRUE(near(pixel(empty, {0, 0}), paperColour)) << describe(pixel(empty, {0, 0}));
    }

    // ---- Line, line, circle: one figure of three segments.
    clock.begin(QStringLiteral("line and circle tools"));
    // Read before drawing, as this is the colour that the line and circle are expected to have on
    // the canvas.
    const QColor ink = hub->toolSettings().toolColorSlot(SegmentSlot).color;
    pickTool("line_tool", ToolId::Line);
    dragOnCanvas({-600, -250}, {-600, -50});
    // The second drag grows the selected figure from its selected end.
    dragOnCanvas({-560, 100}, {-420, 100});
    pickTool("circle_tool", ToolId::Circle);
    // Starts where the second line ended, at (-420, 100), so the circle joins that figure. Hence
    // one figure with three segments.
    dragOnCanvas({-420, 100}, {-420, 20});
    ASSERT_EQ(key0().figures.size(), 1u);
    const int bodyId = key0().figures.front().id;
    ASSERT_EQ(key0().figures.front().segments.size(), 3u);
    EXPECT_EQ(title(), QStringLiteral("Vexlora - Untitled*"));
    {
        const QImage built = canvasPicture();
        for (const QPointF at : {QPointF(-600, -150), QPointF(-600, -50)})
            EXPECT_FALSE(near(pixel(built, at), paperColour, 20))
                << "the first line at " << at.x() << "," << at.y() << " "
                << describe(pixel(built, at));
        // The adjusted rectangle runs from (-604, -14) to (-400, 110). It takes in the second line
        // at y 100 but not the first, which ends at y -50.
        EXPECT_GT(countNear(built, QRectF(-600, -10, 0, 0).adjusted(-4, -4, 200, 120), ink, 60), 20)
            << "the second line and the circle in the ink";
        EXPECT_TRUE(near(pixel(built, {0, -300}), paperColour));
    }

    // ---- A draw-tool stroke across the figure.
    clock.begin(QStringLiteral("draw stroke"));
    pickTool("draw_tool", ToolId::Draw);
    {
        std::vector<QPointF> wave;
        // 25 points from x -700 to -340, swinging 30 units around y -150. The wave crosses the
        // first line, yet it has to become a figure of its own.
        for (int i = 0; i <= 24; ++i)
            wave.push_back(onCanvas({-700 + 15.0 * i, -150 + 30 * std::sin(i / 4.0)}));
        dragThrough(viewer(), wave);
    }
    ASSERT_EQ(key0().figures.size(), 2u);
    const int strokeId = key0().figures.back().id;
    {
        const QImage drawn = canvasPicture();
        // The wave's own formula at i = 6, which gives about (-610, -120). That is a point the
        // pointer really passed and not one between two moves.
        const QPointF onStroke(-700 + 15.0 * 6, -150 + 30 * std::sin(6 / 4.0));
        EXPECT_FALSE(near(pixel(drawn, onStroke), paperColour, 20))
            << describe(pixel(drawn, onStroke));
    }

    // ---- The edit tool drags one anchor of the stroke.
    clock.begin(QStringLiteral("edit tool anchor"));
    pickTool("edit_tool", ToolId::Edit);
    QPointF anchor;
    {
        const Figure* stroke = figureById(0, 0, strokeId);
        ASSERT_NE(stroke, nullptr);
        bool found = false;
        // The callback cannot end the walk, so the flag keeps the first chain that fits. A chain
        // needs two pieces to have an inner anchor: with 2 pieces, piece 0 ends at the joint with
        // piece 1; with 6, piece 2 is taken.
        forEachStrokeEditChain(*stroke, StrokeChains::Outlines, [&](const StrokeEditChain& c) {
            if (!found && c.chain.size() >= 2) {
                anchor = c.space.drawingToWorld(c.chain[c.chain.size() / 2 - 1].p3);
                found = true;
            }
        });
        ASSERT_TRUE(found) << "the stroke has inner anchors";
    }
    // The click is needed only if another figure is selected. The assertion then makes sure that
    // the drag edits the stroke and not the figure it crosses.
    if (hub->selection().selectedFigureIds != std::vector<int>{strokeId})
        clickOnCanvas(anchor);
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{strokeId});
    // The place is checked to be bare paper first, so ink found there afterwards must have come
    // with the anchor.
    const QPointF anchorMoved = anchor + QPointF(0, 90);
    {
        const QImage before = canvasPicture();
        EXPECT_TRUE(near(pixel(before, anchorMoved), paperColour))
            << describe(pixel(before, anchorMoved));
        dragOnCanvas(anchor, anchorMoved);
        const QImage after = canvasPicture();
        EXPECT_FALSE(near(pixel(after, anchorMoved), paperColour, 20))
            << "the stroke runs through the dragged anchor, got "
            << describe(pixel(after, anchorMoved));
    }

    // ---- Properties: a colour and a taper for the stroke.
    clock.begin(QStringLiteral("properties colour and taper"));
    pickTool("move_tool", ToolId::Move);
    Properties* panel = properties();
    ASSERT_NE(panel, nullptr);
    const QColor purple = QColor::fromHsv(280, 255, 200);
    {
        ASSERT_TRUE(panel->figureColorButton->isVisible());
        bringIntoView(panel->figureColorButton);
        click(panel->figureColorButton);
        ColorPickerPopup* popup = panel->figureColorPopup;
        // The popup is a window of its own, and its field can take the focus only once that window
        // is on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        typeInto(popup->hexField(), purple.name());
        popup->closePopup();
        const QImage coloured = canvasPicture();
        EXPECT_TRUE(near(pixel(coloured, anchorMoved), purple))
            << "the stroke in the chosen colour, got " << describe(pixel(coloured, anchorMoved));
    }
    {
        // The first line, picked by its end dot, thickens towards its start.
        clickOnCanvas({-600, -50});
        // Both checks matter: the taper slider acts on the selected segment, so a click that hit
        // another one would change the wrong line.
        ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{bodyId});
        ASSERT_EQ(hub->selection().selectedSegment, 1);
        SliderEdit* taper = panel->taperStartSlider;
        ASSERT_TRUE(taper->isVisible());
        bringIntoView(taper);
        typeInto(taper->field(), QStringLiteral("6"));
        EXPECT_EQ(panel->taperStartSlider->editValue(), 6);
        // Segment 1 is an id; segmentIndex turns it into the place in the list. The model is read
        // as well as the slider, because the slider could show the value without passing it on.
        const Figure* body = key0().findFigure(bodyId);
        ASSERT_NE(body, nullptr);
        EXPECT_DOUBLE_EQ(body->segments[std::size_t(body->segmentIndex(1))].taperStart(), 6)
            << "the typed taper reaches the segment";
    }

    // ---- The options bar: a thicker draw tool draws a thicker stroke.
    clock.begin(QStringLiteral("options bar thickness"));
    pickTool("draw_tool", ToolId::Draw);
    {
        SliderEdit* thickness = window->topBar()->slider(9);
        ASSERT_TRUE(thickness->isVisible());
        typeInto(thickness->field(), QStringLiteral("40"));
        EXPECT_EQ(hub->toolSettings().toolColorSlot(DrawSlot).thickness, 40);
        // At y 300 this line lies clear of the earlier figures. If 40 is the full width, the ink
        // reaches 20 units to each side, so a sample 12 units off is covered; a width under 24
        // would miss it.
        dragOnCanvas({-700, 300}, {-400, 300}, 12);
        ASSERT_EQ(key0().figures.size(), 3u);
        const QImage thick = canvasPicture();
        EXPECT_FALSE(near(pixel(thick, {-550, 312}), paperColour, 20))
            << "ink 12 units off the line, got " << describe(pixel(thick, {-550, 312}));
    }

    // ---- A picture dropped on the canvas, two bones pulled out, one bent.
    clock.begin(QStringLiteral("picture and bones"));
    int pictureId = -1;
    {
        QImage picture(60, 300, QImage::Format_ARGB32);
        picture.fill(pictureColour);
        const QString path = folder.filePath(QStringLiteral("limb.png"));
        ASSERT_TRUE(picture.save(path));
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        const QPointF drop = onCanvas({300, 0});
        clock.action(QStringLiteral("drop"), [&] {
            // The enter event goes first, as in a real drag, where a widget hears of the drag
            // before anything is dropped on it.
            QDragEnterEvent enter(drop.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(viewer(), &enter);
            QDropEvent event(drop, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewer(), &event);
        });
        // The fourth figure after the built one, the wave and the thick line. New figures go to
        // the end of the list, so the last one is the picture.
        ASSERT_EQ(key0().figures.size(), 4u);
        pictureId = key0().figures.back().id;
    }
    const Figure* dropped = figureById(0, 0, pictureId);
    ASSERT_NE(dropped, nullptr);
    ASSERT_EQ(dropped->segments.size(), 1u);
    // The figure has a single segment, so its location and that segment's end are the two ends of
    // the picture.
    const QPointF top = dropped->location;
    const QPointF bottom = Utilities::instance().segmentPosition(*dropped, dropped->segments[0]);
    {
        const QImage shown = canvasPicture();
        EXPECT_TRUE(near(pixel(shown, (top + bottom) / 2), pictureColour))
            << describe(pixel(shown, (top + bottom) / 2));
    }
    // The bone tool takes the dropped picture as it stands.
    ASSERT_EQ(hub->selection().selectedFigureIds, std::vector<int>{pictureId});
    pickTool("bind_tool", ToolId::Bind);
    clickOnCanvas((top + bottom) / 2);
    const QPointF along = (top - bottom) / 300.0; // one unit up the picture
    // Measured from the bottom, the bones run from 50 to 110 and from 170 to 230, so both lie
    // inside the 300 units of the picture with a gap of 60 between them. With the picture's own
    // segment that makes three.
    dragOnCanvas(bottom + along * 50, bottom + along * 110);
    dragOnCanvas(bottom + along * 170, bottom + along * 230);
    ASSERT_EQ(figureById(0, 0, pictureId)->segments.size(), 3u) << "two bones";
    pickTool("move_tool", ToolId::Move);
    {
        const QImage straight = canvasPicture();
        // Looked up again because the two bones changed the figure since it was dropped.
        const Figure* rig = figureById(0, 0, pictureId);
        const Segment& last = rig->segments.back();
        const QPointF end = Utilities::instance().segmentPosition(*rig, last);
        const QPointF joint = Utilities::instance().segmentPosition(
            *rig, rig->segments[std::size_t(rig->segmentIndex(last.parent))]);
        // The move tool turns the bone by the end dot it draws.
        const std::optional<QPointF> endDot = drawnJointDot(*viewer(), straight, onCanvas(end));
        ASSERT_TRUE(endDot) << "the last bone's end dot is drawn";
        // The dot is already a widget position, while the target is converted from the scene. The
        // target keeps the distance between joint and end, so the drag asks for a turn and not for
        // a stretch.
        drag(viewer(), *endDot, onCanvas(joint + QPointF(QLineF(joint, end).length(), 0)));
        const QImage bent = canvasPicture();
        // The area begins 40 units beside the joint. Upright, the 60 units wide picture reaches
        // only about 30 to each side, so more blue here means that it bent over. Both counts use
        // the same rectangle.
        EXPECT_GT(
            countNear(bent, QRectF(joint.x() + 40, joint.y() - 20, 40, 40), pictureColour),
            countNear(straight, QRectF(joint.x() + 40, joint.y() - 20, 40, 40), pictureColour))
            << "the picture bends aside with its bone";
    }

    // ---- Keys at 0, 12 and 24, eased; the figure moves right between them.
    clock.begin(QStringLiteral("keys and ease"));
    // The key is added at the playhead, so the scrub has to come first.
    scrubTo(12);
    key(Qt::Key_A);
    ASSERT_EQ(keysOf(0), (std::vector<int>{0, 12}));
    // Clicking bare paper first drops the earlier selection, so the drag takes the figure under
    // the pointer. The line moves from x -600 to -400 here and to -200 at the key at 24.
    clickOnCanvas({0, -400});
    dragOnCanvas({-600, -200}, {-400, -200});
    scrubTo(24);
    key(Qt::Key_A);
    clickOnCanvas({0, -400});
    dragOnCanvas({-400, -200}, {-200, -200});
    ASSERT_EQ(keysOf(0), (std::vector<int>{0, 12, 24}));
    {
        const QImage last = canvasPicture();
        EXPECT_FALSE(near(pixel(last, {-200, -200}), paperColour, 20))
            << "the line where the key at 24 has it, got " << describe(pixel(last, {-200, -200}));
        EXPECT_TRUE(near(pixel(last, {-600, -200}), paperColour, 20))
            << describe(pixel(last, {-600, -200}));
    }
    scrubTo(0);
    {
        // The box works on the key at the playhead, which is why the test went back to frame 0
        // before this. The loop is bounded, so a box that ignores the key press ends in a failed
        // check and not in an endless run.
        QComboBox* ease = window->playbackControls()->tweenTypeBox;
        ASSERT_TRUE(focusAndWait(ease));
        // Each pick hands the keys back to the canvas, so the box is focused again.
        for (int i = 0; i < 8 && ease->currentIndex() < EaseIn; ++i) {
            ASSERT_TRUE(focusAndWait(ease));
            clock.action(QStringLiteral("ease down"), [&] { QTest::keyClick(ease, Qt::Key_Down); });
        }
        EXPECT_EQ(hub->layers.front().frames.at(0).tweenType, EaseIn);
    }

    // ---- The key at 12 dragged to 10 on the timeline.
    clock.begin(QStringLiteral("timeline key drag"));
    {
        const int row = layerRow(0);
        ASSERT_GE(row, 0);
        QWidget* track = timeline()->trackContent();
        // The click picks the key first; the drag then carries it two cells to the left in four
        // moves.
        click(track, cellCentre(row, 12));
        drag(track, cellCentre(row, 12), cellCentre(row, 10), 4);
        EXPECT_EQ(keysOf(0), (std::vector<int>{0, 10, 24}));
    }

    // ---- A blur on the layer and a particle emitter, from the effects tab.
    clock.begin(QStringLiteral("effects"));
    QAction* fxPreview = Commands::instance()->find(QStringLiteral("fx_preview"));
    // Triggering the command toggles it, so it is done only when the preview is off.
    if (!fxPreview->isChecked())
        fxPreview->trigger();
    ASSERT_TRUE(fxPreview->isChecked());
    {
        const QImage plain = canvasPicture();
        click(panel->tabBar, panel->tabBar->tabRect(Properties::FxPage).center());
        ASSERT_EQ(panel->currentPage(), Properties::FxPage);
        FxStacksPage* stacks = panel->fxStacks();
        chooseInPicker(stacks->layerPicker(), FigureFx::Blur);
        chooseInPicker(stacks->scenePicker(), SceneFx::Particles);
        scrubTo(6);
        const QImage withFx = canvasPicture();
        EXPECT_NE(withFx, plain);
    }

    // ---- A physics bake of 24 frames on a new layer's ball.
    clock.begin(QStringLiteral("physics bake"));
    {
        // Found by its tool tip, so a change of that text has to be made here too.
        QToolButton* addLayer = nullptr;
        for (QToolButton* button : timeline()->findChildren<QToolButton*>())
            if (button->toolTip() == QStringLiteral("Add Content Layer"))
                addLayer = button;
        ASSERT_NE(addLayer, nullptr);
        click(addLayer);
        ASSERT_EQ(hub->layers.size(), 2u);
        EXPECT_TRUE(hub->selection().selectedFigureIds.empty())
            << "nothing of the first layer stays picked";
        scrubTo(0);
        pickTool("circle_tool", ToolId::Circle);
        // The ball's centre is taken as (500, -380), halfway along this drag. The same point is
        // sampled after the bake to see that the ball has left.
        dragOnCanvas({500, -420}, {500, -340});
        ASSERT_EQ(hub->layers[1].frames.at(0).figures.size(), 1u);
        click(panel->tabBar, panel->tabBar->tabRect(Properties::PhysicsPage).center());
        bringIntoView(panel->physicsEnabledButton);
        click(panel->physicsEnabledButton);
        ASSERT_TRUE(hub->layers[1].frames.at(0).figures.front().physicsEnabled());
        bool shown = false;
        // Runs in place of showing the dialog to a user: it enters the length, previews and then
        // applies. The flag proves that the shortcut got this far, as otherwise only a missing
        // bake would show.
        hub->physics().setPhysicsPreviewRunner([&](PhysicsPreviewDialog& dialog) {
            shown = true;
            dialog.framesEdit->setText(QStringLiteral("24"));
            dialog.previewButton->click();
            dialog.applyButton->click();
        });
        key(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_TRUE(shown);
        EXPECT_GE(keysOf(1).size(), 24u);
        scrubTo(24);
        const QImage fallen = canvasPicture();
        EXPECT_TRUE(near(pixel(fallen, {500, -380}), paperColour, 30))
            << "the ball left its place, got " << describe(pixel(fallen, {500, -380}));
    }

    // ---- A WAV file as a sound clip, from the sound tab.
    clock.begin(QStringLiteral("sound clip"));
    auto device = std::make_unique<FakeSoundOutput>();
    // The pointer is kept because ownership moves to the sound service on the next line. It stays
    // usable until TearDown replaces the device.
    FakeSoundOutput* output = device.get();
    hub->sound().setSoundOutput(std::move(device));
    {
        const QString wav = folder.filePath(QStringLiteral("hum.wav"));
        // A constant level of 8000 instead of zeros, so the file holds samples that are not
        // silence.
        ASSERT_TRUE(TSoundTrackWriterWav(wav).save(
            *makeSoundTrack16(22050, 2, std::vector<qint16>(2 * 22050, 8000))));
        click(panel->tabBar, panel->tabBar->tabRect(Properties::SoundPage).center());
        ASSERT_EQ(panel->currentPage(), Properties::SoundPage);
        bringIntoView(panel->chooseSoundButton);
        click(panel->chooseSoundButton);
        auto* library = panel->findChild<AudioLibrary*>();
        ASSERT_NE(library, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(library));
        {
            // Has to exist before the click, which opens the file dialog and returns only after it
            // is answered. The braces end it straight after, so it answers no later dialog.
            const FileDialogAnswer answer(wav);
            click(library->loadButton());
        }
        ASSERT_EQ(hub->soundClips.clips.size(), 1u);
        EXPECT_EQ(hub->soundClips.clips.front().displayName, QStringLiteral("hum.wav"));
        // Lets the timeline take in the new clip before its rows are searched.
        QCoreApplication::processEvents();
        bool soundRow = false;
        for (int row = 0; row < timelineRowCount(timeline()); ++row)
            soundRow = soundRow || timelineRowAt(row, timeline()).sceneTrack == SceneTrack::Sound;
        EXPECT_TRUE(soundRow) << "the timeline shows the sound row";
    }

    // ---- Play from 0 and stop: playback runs inside the key's handling, so
    // the second Space arrives while it plays.
    clock.begin(QStringLiteral("play and stop"));
    scrubTo(0);
    int playedTo = -1;
    QTimer::singleShot(400, viewer(), [&] {
        // If playback is not running at this moment, another Space would start it instead of
        // stopping it. The early return leaves -1 in playedTo, which the check below reports.
        if (!hub->playback().playing)
            return;
        playedTo = hub->playback().playhead;
        QTest::keyClick(viewer(), Qt::Key_Space);
    });
    key(Qt::Key_Space);
    EXPECT_FALSE(hub->playback().playing);
    EXPECT_GT(playedTo, 0) << "the playhead ran before the stop";
    ASSERT_TRUE(output->played) << "playback handed the device the soundtrack";
    // Playback began at frame 0, so the sound has to begin at its first sample too.
    EXPECT_EQ(output->firstSample, 0);

    // ---- Save with Ctrl+S; the pictures at 0, 6 and 24.
    clock.begin(QStringLiteral("save"));
    pickTool("move_tool", ToolId::Move);
    // Leaves nothing selected, so that the compared pictures carry no selection marks that the
    // reopened project would lack.
    clickOnCanvas({0, -500});
    const QString path = folder.filePath(QStringLiteral("second-hour.vxproj"));
    promptPath = path;
    // Forgets earlier prompts, so the count below belongs to this save alone.
    prompts.clear();
    ASSERT_TRUE(activateAndWait(window.get()));
    clock.action(QStringLiteral("Ctrl+S"),
                 [&] { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); });
    ASSERT_EQ(prompts.size(), 1);
    // The file is written while the window goes on; the title tells when.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hub->projectFiles().saveInProgress(); }, 20000));
    EXPECT_EQ(title(), QStringLiteral("Vexlora - second-hour"));
    // What the canvas shows on a grid of scene points: the reopened window
    // may lay the canvas out at another size.
    const auto sceneGrid = [this](const QImage& picture) {
        // 41 rows of 73 points, 2993 in all. The order is fixed, so the same index means the same
        // scene point in both pictures.
        std::vector<QRgb> grid;
        for (int y = -500; y <= 500; y += 25)
            for (int x = -900; x <= 900; x += 25)
                grid.push_back(pixel(picture, QPointF(x, y)));
        return grid;
    };
    std::map<int, std::vector<QRgb>> saved;
    // Frames 0 and 24 are keys of the first layer, while 6 lies between its keys at 0 and 10 and
    // so also tests the tween.
    for (int frame : {0, 6, 24}) {
        scrubTo(frame);
        const QImage picture = canvasPicture();
        saved[frame] = sceneGrid(picture);
    }
    // The README's picture of the second hour; a grab of the window leaves
    // the GL canvas out, so its own picture goes in its place.
    {
        QImage shot = window->grab().toImage();
        QPainter painter(&shot);
        painter.drawImage(viewer()->mapTo(window.get(), QPoint(0, 0)), canvasPicture());
        // Ends the painting before the image is saved, while the painter would otherwise still be
        // active on it.
        painter.end();
        EXPECT_TRUE(shot.save(QDir(pictureFolder()).filePath(QStringLiteral("second-hour.png"))));
    }

    // ---- Close, start again, reopen from the recent tile.
    clock.begin(QStringLiteral("close and reopen"));
    EXPECT_TRUE(window->close());
    restartFromFirstRecentTile(QStringLiteral("second-hour"));
    // A fatal failure inside a called function ends only that function. Without this check the
    // test would go on with a window that may not have opened the project.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(title(), QStringLiteral("Vexlora - second-hour"));
    ASSERT_EQ(hub->soundClips.clips.size(), 1u);
    for (int frame : {0, 6, 24}) {
        scrubTo(frame);
        const QImage reopened = canvasPicture();
        const std::vector<QRgb> grid = sceneGrid(reopened);
        ASSERT_EQ(grid.size(), saved[frame].size());
        // Each point may be off by 48, and at most one in a hundred may be further off: of 2993
        // points 29 pass, as 2900 is not above 2993, and 30 fail.
        int differing = 0;
        for (std::size_t i = 0; i < grid.size(); ++i)
            differing += near(grid[i], QColor(saved[frame][i]), 48) ? 0 : 1;
        // Edges sampled at another scale may land on the other side.
        EXPECT_LE(differing * 100, int(grid.size()))
            << "frame " << frame << ": " << differing << " of " << grid.size() << " differ";
    }
    clock.print();
}

} // namespace
