/*
 * Builds small scenes, writes a scene out as text, and gives tests a Director in a known state.
 * The Director and its undo history are singletons that outlive a test, so SetUp puts back by hand
 * the modes, flags and hooks that are not part of a scene, and then lets resetScene rebuild the
 * scene itself. TearDown takes the hooks and panel pointers away again, so that none of them
 * outlives the test that set it.
 */
#include "HubTestSupport.h"

#include "app/MainWindow.h"
#include "audio/TSoundOutputDevice.h"
#include "core/ImportExportService.h"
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

// Takes pairs of segment id and parent id and keeps their order; makeFigure(3, {{1, -1}}) gives
// figure 3 a single segment 1 with parent -1. Parents are not checked against the ids in the list.
Figure makeFigure(int id, std::initializer_list<std::pair<int, int>> segments) {
    Figure figure;
    figure.id = id;
    for (const auto& [segmentId, parent] : segments) {
        Segment segment;
        segment.id = segmentId;
        segment.parent = parent;
        segment.dx = 10.0;
        segment.length = 10.0;
        figure.segments.push_back(segment);
    }
    return figure;
}

// The figures are copied out of the list, so changing the originals afterwards does not touch the
// frame.
Frame makeFrame(std::initializer_list<Figure> figures, int tweenType) {
    Frame frame;
    frame.figures.assign(figures.begin(), figures.end());
    frame.tweenType = tweenType;
    return frame;
}

// Existing keys are destroyed first, so references to their frames must not be used afterwards. An
// empty list leaves the layer without keys, and a number given twice makes one key.
void setKeys(Layer& layer, std::initializer_list<int> keys) {
    layer.frames.clear();
    for (const int key : keys)
        layer.frames[key] = Frame();
}

// Meant for comparing two states as strings. Fractions are written with the stream's default six
// significant digits, so 100.0001 reads as 100. Of a figure the text holds the id, the position
// and the number of segments; a change inside a segment does not show.
std::string describeScene(const Director& hub) {
    std::ostringstream out;
    for (const Layer& layer : hub.layers) {
        out << "layer '" << layer.name.toStdString() << "' visible=" << layer.visible
            << " nextFxClip=" << layer.nextFxClipId << " fxClips=" << layer.fxClips.size()
            << " fxKeys:";
        // Each effect key reads as frame/number of effects/opacity, so two effects at frame 4 with
        // opacity 1 give 4/2/1.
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
    const PropKeyframes& tracks = hub.propKeyframes;
    out << "camera:";
    for (const auto& [frame, key] : tracks.cameraKeys)
        out << ' ' << frame << '/' << key.offsetX << '/' << key.scale;
    out << "\nwind:";
    for (const auto& [frame, key] : tracks.windKeys)
        out << ' ' << frame << '/' << key.angle << '/' << key.strength;
    out << "\nsceneFxClips " << tracks.sceneFxClips.size() << " next " << tracks.nextSceneFxClipId
        << "\nmarkers:";
    for (const auto& [frame, color] : hub.markers)
        out << ' ' << frame << '=' << color.name().toStdString();
    out << " hasMarkers=" << hub.hasMarkers << "\nsound next " << hub.soundClips.nextId << ':';
    for (const SoundClip& clip : hub.soundClips.clips)
        out << ' ' << clip.id << '@' << clip.startFrame << '/' << clip.volume;
    out << "\nclips:";
    for (const Group& group : hub.groups)
        out << ' ' << group.id << " (" << group.handleStart.x() << ',' << group.handleStart.y()
            << ")-(" << group.handleEnd.x() << ',' << group.handleEnd.y() << ')';
    out << "\nimages:";
    for (const Image& image : hub.images)
        out << ' ' << image.id;
    out << '\n';
    return out.str();
}

void HubTest::SetUp() {
    hub = Director::instance();
    undo = Undo::instance();
    // The panel pointers are cleared before the reset at the end, so that it runs without a panel
    // from an earlier test.
    hub->viewer = nullptr;
    hub->exports().installRender(nullptr);
    hub->playback().timelineMode = PlaybackService::TimelineMode::None;
    hub->library = nullptr;
    hub->mainWindow = nullptr;
    // The id and the tool object are held separately, so setting the id alone could leave another
    // tool's object active.
    hub->tools().activeTool = ToolId::Move;
    hub->tools().switchToolObject(ToolId::Move);
    // The figure modes of the top bar outlive a scene.
    hub->tools().joinFiguresModeActive = false;
    hub->tools().attachFigureModeActive = false;
    hub->physics().livePhysicsOn = false;
    hub->canvasInput().canvasDragActive = false;
    hub->canvasInput().canvasGestureActive = false;
    hub->morphs().cancelMorphSession();
    hub->morphs().lastReplacedStrokeId.clear();
    hub->fps = 12;
    // Has to be off before resetScene, which would otherwise take its frame rate from the lastFps
    // an earlier test left.
    hub->playback().rememberFps = false;
    hub->playback().loopPlayback = false;
    hub->playback().playLimit = 0;
    hub->projectFiles().pendingSave = false;
    hub->projectFiles().pendingSaveAs = false;
    hub->projectFiles().pendingAutosave = false;
    hub->projectFiles().pendingCloseAfterSave = false;
    hub->sound().setSoundOutput(nullptr);
    // A test that expects a prompt must install its own runner after SetUp. This one fails the
    // test and hands back a default answer, so the code under test can go on without a dialog.
    hub->projectFiles().setProjectPromptRunner([](QWidget*, const ProjectPrompt& prompt) {
        ADD_FAILURE() << "unexpected project prompt " << prompt.title.toStdString() << ": "
                      << prompt.text.toStdString();
        return ProjectPromptAnswer();
    });
    hub->setSceneSizeRunner(nullptr);
    hub->setWarningRunner([](QWidget*, const QString& title, const QString&) {
        ADD_FAILURE() << "unexpected warning box " << title.toStdString();
        return false;
    });
    StopMotionSession::instance()->setWorkspaceActive(false);
    // Comes last because it builds the scene from the settings above.
    hub->resetScene(1920, 1080);
}

// The runners that report failures are removed as well, since they belong to a test that is now
// over.
void HubTest::TearDown() {
    hub->setWarningRunner(nullptr);
    hub->sound().setSoundOutput(nullptr);
    hub->projectFiles().setProjectPromptRunner(nullptr);
    hub->setSceneSizeRunner(nullptr);
    hub->viewer = nullptr;
    hub->exports().installRender(nullptr);
    hub->playback().timelineMode = PlaybackService::TimelineMode::None;
    hub->library = nullptr;
    hub->mainWindow = nullptr;
}
