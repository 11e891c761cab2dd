/*
 * Builds small scenes for the Director tests, turns a scene into text for comparison, and brings
 * the shared Director to a known state around each test. The builders fill in just enough of a
 * figure, frame or layer for a test to work on. describeScene writes the Director's contents in a
 * fixed layout, so two states can be compared as strings. SetUp and TearDown matter because the
 * Director is a single instance: pointers, flags and dialog runners left by one test would
 * otherwise reach the next.
 */
#include "DirectorTestSupport.h"

#include "app/MainWindow.h"
#include "audio/TSoundOutputDevice.h"
#include "core/ToolService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/frames/PlaybackService.h"
#include "library/Library.h"
#include "morphs/MorphService.h"
#include "panels/Properties.h"
#include "panels/TopBar.h"
#include "physics/PhysicsService.h"
#include "project/ProjectFileService.h"
#include "sound/SoundService.h"
#include "stopmotion/StopMotionSession.h"

#include <sstream>

// Each pair is a segment's id and its parent's id, kept in the order given: makeFigure(3, {{1,
// -1}, {2, 1}}) makes figure 3 with segment 2 hanging on segment 1. Ids and parents aren't
// checked, so a test can also build broken chains.
Figure makeFigure(int id, std::initializer_list<std::pair<int, int>> segments) {
    Figure figure;
    figure.id = id;
    for (const auto& [segmentId, parent] : segments) {
        Segment segment;
        segment.id = segmentId;
        segment.parent = parent;
        // The same offset and length for every segment keep the figure consistent without the test
        // having to give a geometry.
        segment.dx = 10.0;
        segment.length = 10.0;
        figure.segments.push_back(segment);
    }
    return figure;
}

Frame makeFrame(std::initializer_list<Figure> figures, int tweenType) {
    Frame frame;
    // The elements of an initializer list are const, so the figures are copied into the frame.
    frame.figures.assign(figures.begin(), figures.end());
    frame.tweenType = tweenType;
    return frame;
}

// Replaces the layer's keyframes with empty ones at the given frames. Whatever the old keys held
// is lost, and a frame listed twice gives one key.
void setKeys(Layer& layer, std::initializer_list<int> keys) {
    layer.frames.clear();
    for (const int key : keys)
        layer.frames[key] = Frame();
}

// Two scenes with equal text agree in what is printed here, not in everything: a figure shows its
// id, place and number of segments, so a bent limb goes unnoticed. Numbers are written with the
// stream's usual six significant digits, so smaller differences vanish too.
std::string describeScene(const Director& director) {
    std::ostringstream out;
    for (const Layer& layer : director.layers) {
        out << "layer '" << layer.name.toStdString() << "' visible=" << layer.visible
            << " nextFxClip=" << layer.nextFxClipId << " fxClips=" << layer.fxClips.size()
            << " fxKeys:";
        // Frame, number of effects and stack opacity: a key at frame 4 with two effects at opacity
        // 1 reads 4/2/1.
        for (const auto& [frame, key] : layer.fxKeys)
            out << ' ' << frame << '/' << key.stack.size() << '/' << key.stackOpacity;
        out << '\n';
        for (const auto& [key, frame] : layer.frames) {
            out << "  key " << key << " tween=" << frame.tweenType
                << " step=" << frame.tweenStepAmount << " figures:";
            for (const Figure& figure : frame.figures)
                out << ' ' << figure.id << '@' << figure.location.x() << ',' << figure.location.y()
                    << '/' << figure.segments.size();
            out << " morphs:";
            for (const MorphChannel& channel : frame.morphChannels)
                out << ' ' << channel.name.toStdString();
            out << '\n';
        }
    }
    const PropKeyframes& tracks = director.propKeyframes;
    out << "camera:";
    // Of a camera key, only the horizontal offset and the scale appear, so a purely vertical move
    // leaves the text unchanged.
    for (const auto& [frame, key] : tracks.cameraKeys)
        out << ' ' << frame << '/' << key.offsetX << '/' << key.scale;
    out << "\nwind:";
    for (const auto& [frame, key] : tracks.windKeys)
        out << ' ' << frame << '/' << key.angle << '/' << key.strength;
    out << "\nsceneFxClips " << tracks.sceneFxClips.size() << " next " << tracks.nextSceneFxClipId
        << "\nmarkers:";
    for (const auto& [frame, color] : director.markers)
        out << ' ' << frame << '=' << color.name().toStdString();
    out << " hasMarkers=" << director.hasMarkers << "\nsound next " << director.soundClips.nextId
        << ':';
    for (const SoundClip& clip : director.soundClips.clips)
        out << ' ' << clip.id << '@' << clip.startFrame << '/' << clip.volume;
    out << "\nclips:";
    for (const Group& group : director.groups)
        out << ' ' << group.id << " (" << group.handleStart.x() << ',' << group.handleStart.y()
            << ")-(" << group.handleEnd.x() << ',' << group.handleEnd.y() << ')';
    out << "\nimages:";
    for (const Image& image : director.images)
        out << ' ' << image.id;
    out << '\n';
    return out.str();
}

void DirectorTest::SetUp() {
    director = Director::instance();
    undo = Undo::instance();
    // The pointers to views, library and window are cleared before the other steps, so that none
    // of these reaches an object of an earlier test.
    director->viewer = nullptr;
    director->playback().timelineMode = PlaybackService::TimelineMode::None;
    director->library = nullptr;
    director->mainWindow = nullptr;
    director->tools().activeTool = ToolId::Move;
    director->tools().switchToolObject(ToolId::Move);
    // The figure modes of the top bar outlive a scene.
    director->tools().joinFiguresModeActive = false;
    director->tools().attachFigureModeActive = false;
    director->physics().livePhysicsOn = false;
    director->canvasInput().canvasDragActive = false;
    director->canvasInput().canvasGestureActive = false;
    // A morph session belongs to the old scene's figures, so it is ended before resetScene
    // replaces them.
    director->morphs().cancelMorphSession();
    director->morphs().lastReplacedStrokeId.clear();
    director->fps = 12;
    director->playback().rememberFps = false;
    director->playback().loopPlayback = false;
    director->playback().playLimit = 0;
    director->projectFiles().pendingSave = false;
    director->projectFiles().pendingSaveAs = false;
    director->projectFiles().pendingAutosave = false;
    director->projectFiles().pendingCloseAfterSave = false;
    director->sound().setSoundOutput(nullptr);
    // A prompt nobody expected fails the test and gets a default answer, instead of opening a
    // dialog that waits for a click. Tests that expect one install their own runner after SetUp.
    director->projectFiles().setProjectPromptRunner([](QWidget*, const ProjectPrompt& prompt) {
        ADD_FAILURE() << "unexpected project prompt " << prompt.title.toStdString() << ": "
                      << prompt.text.toStdString();
        return ProjectPromptAnswer();
    });
    director->setSceneSizeRunner(nullptr);
    // Warnings are treated the same way; false is the answer the caller gets.
    director->setWarningRunner([](QWidget*, const QString& title, const QString&) {
        ADD_FAILURE() << "unexpected warning box " << title.toStdString();
        return false;
    });
    StopMotionSession::instance()->setWorkspaceActive(false);
    // Comes last, with the flags cleared and the runners in place, so a prompt raised by the reset
    // itself would be reported too.
    director->resetScene(1920, 1080);
}

void DirectorTest::TearDown() {
    // Takes the failing runners out again and drops the pointers a test may have set, since the
    // objects behind them can end with that test while the Director lives on.
    director->setWarningRunner(nullptr);
    director->sound().setSoundOutput(nullptr);
    director->projectFiles().setProjectPromptRunner(nullptr);
    director->setSceneSizeRunner(nullptr);
    director->viewer = nullptr;
    director->playback().timelineMode = PlaybackService::TimelineMode::None;
    director->library = nullptr;
    director->mainWindow = nullptr;
}
