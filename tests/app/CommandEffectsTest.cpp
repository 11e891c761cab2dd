// No command is silent: each registered command, triggered in a real window on
// a small scene, changes what the window shows, says something, or opens a
// window. Dialogs are closed as soon as they appear, so nothing waits.
#include "CaptureShellTest.h"
#include "app/UpdateChecker.h"
#include "canvas/CanvasTestSupport.h"
#include "canvas/Viewer.h"

#include "core/Clipboard.h"
#include "core/CommandCatalogue.h"
#include "core/Commands.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/PlaybackService.h"
#include "devices/Canon.h"
#include "io/XmlWriter.h"
#include "panels/StatusBar.h"
#include "physics/PhysicsService.h"
#include "project/LayersXml.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDesktopServices>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStatusBar>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstring>

namespace {

enum Effect : unsigned {
    Picture = 1,
    Message = 2,
    Window = 4,
    State = 8,
    Copy = 16,
    Outside = 32,
    Played = 64
};

QString effectNames(unsigned effects) {
    QStringList names;
    const char* const all[] = {"picture",   "message", "window",  "state",
                               "clipboard", "outside", "playback"};
    for (int bit = 0; bit < 7; ++bit) {
        if (effects & (1u << bit))
            names << QString::fromLatin1(all[bit]);
    }
    return names.isEmpty() ? QStringLiteral("nothing") : names.join(QLatin1Char('+'));
}

// Where a command starts: key 0 current, key 3 current, after an edit, after
// an edit and its undo, in the Stop Motion workspace, after a copy, with the
// draw tool on, with the view zoomed and turned, with a marker on key 3 (or
// on key 0 with key 3 current), with three layers and a second figure in
// front, with the figure on key 3 made a clip (or that clip opened for
// editing), with the dot handles tiny, with a camera tween set, in the Rig
// workspace, with a figure of three dropped pictures selected, with the
// DSLR's live view on the capture camera at the playhead (or the camera at the
// start and the playhead at the end), with a timing-path tool other than
// bypass, with a polyfill of two corners being drawn, with a text figure
// selected, with figure 1 under live physics, or with figure 1 translucent
// and filled.
enum class Stage {
    Start,
    End,
    Edited,
    Undone,
    StopMotion,
    Copied,
    Drawing,
    Turned,
    Marked,
    MarkedBefore,
    Layered,
    Clip,
    ClipOpen,
    TinyDots,
    CameraTween,
    Rigging,
    Images,
    LiveCamera,
    CameraAway,
    PathTool,
    Polygon,
    Text,
    LivePhysics,
    Filled
};

// What a command of a family is expected to do. A family is an id or an id
// prefix ending in '_'; the longest match decides. Picture: the window's
// picture changes; Message: the status bar or a warning speaks; Window: a
// dialog, menu or panel appears; State: the scene, the selection, the
// frame, the tool or another command's check or availability changes;
// Copy: the program's copy buffer holds other content; Outside: a check for
// updates or an address to open reaches the layer that would leave the
// program; Played: playback runs over two frames or more.
struct Expected {
    const char* family;
    unsigned effect;
    Stage stage = Stage::Start;
};

const Expected expectedEffects[] = {
    {"next_marker", State, Stage::Marked},
    {"clear_all_markers", State, Stage::Marked},
    {"reset_view_rotation", Picture, Stage::Turned},
    {"reset_viewer", Picture, Stage::Turned},
    {"move_tool", State, Stage::Drawing},
    {"decrease_brush_size", State, Stage::Drawing},
    {"increase_brush_size", State, Stage::Drawing},
    {"select_all_frames", State},
    {"select_frames_to_end", State},
    {"add_selection_forward", State},
    {"next_frame", State},
    {"next_keyframe", State},
    {"last_frame", State},
    {"snap_", State},
    {"slide_small_", State},
    {"nudge_small_", State},
    {"nudge_left", State},
    {"nudge_right", State},
    {"nudge_up", State},
    {"nudge_down", State},
    {"nudge_big_up", State},
    {"nudge_big_down", State},
    {"paste_after", State, Stage::Copied},
    {"paste", State, Stage::Copied},
    {"paste_insert", State, Stage::Copied},
    {"cut", State},
    {"duplicate", State},
    {"create_group", State},
    {"character_add_figure_clips", State},
    {"character_add_to_stage", State, Stage::StopMotion},
    {"delete", State},
    {"ripple_delete", State},
    {"new_frame", State},
    {"ik_tool", State},
    {"tween_tool", State},
    {"edit_tool", State},
    {"line_tool", State},
    {"circle_tool", State},
    {"shape_", State},
    {"draw_tool", State},
    {"pen_tool", State},
    {"pencil_tool", State},
    {"blob_tool", State},
    {"eraser_tool", State},
    {"sculpt_tool", State},
    {"width_tool", State},
    {"bucket_tool", State},
    {"fill_tool", State},
    {"text_tool", State},
    {"camera_tool", State},
    {"pan_tool", State},
    {"move_backward", State},
    {"move_back", State},
    {"center_figure", State},
    {"dot_handles_half", State},
    {"dot_handles_tiny", State},
    {"toggle_fill", State},
    {"toggle_static", State},
    {"toggle_anchor", State},
    {"reset_scale", State},
    {"scale_down", State},
    {"scale_up", State},
    {"raise_fill_alpha", State},
    {"lower_fill_alpha", State},
    {"raise_alpha", State},
    {"lower_alpha", State},
    {"toggle_draw_eraser", State},
    {"new_zelk", State},
    {"dup_and_mirror_branch", State},
    {"mirror_branch", State},
    {"duplicate_branch", State},
    {"duplicate_segment", State},
    {"flip_", State},
    {"select_all", State},
    {"blank_frame", State},
    {"toggle_marker", State},
    {"next_marker_color", State},
    {"frame_to_background", State},
    {"move_to_layer1", State},
    {"move_to_layer2", State, Stage::StopMotion},
    {"explode_tweens", State},
    {"tween_frame", State},
    {"physics_start_marker", State},
    {"physics_end_marker", State},
    {"set_camera_tween_linear", State},
    {"set_camera_tween_ease_in", State},
    {"set_camera_tween_ease_out", State},
    {"set_camera_tween_ease_in_out", State},
    // The start key clears to the camera a new scene starts with.
    {"clear_camera_frame", State, Stage::CameraTween},
    {"change_curve_type", State},
    {"change_segment_type", State},
    {"copy_to_all_frames", State},
    {"convert_selection_to_image", State},
    {"frame_move_right", State},
    {"frame_ripple_retime_right", State},
    {"split_segment", State},
    {"change_all_cap_types0", State},
    {"change_all_cap_types1", State},
    {"change_all_cap_types2", State},
    {"remember_frame_rate", State},
    {"stopmotion_delete_last_capture", State},
    {"stopmotion_path_move", State, Stage::StopMotion},
    {"stopmotion_path", State, Stage::StopMotion},
    {"stopmotion_path_line", State, Stage::StopMotion},
    {"stopmotion_path_rect", State, Stage::StopMotion},
    {"stopmotion_path_circle", State, Stage::StopMotion},
    {"select_frames_to_beginning", State, Stage::End},
    {"add_selection_backward", State, Stage::End},
    {"prev_frame", State, Stage::End},
    {"prev_keyframe", State, Stage::End},
    {"first_frame", State, Stage::End},
    {"slide_small_left", State, Stage::End},
    {"nudge_small_left", State, Stage::End},
    {"stopmotion_move_capture_camera_end", State, Stage::End},
    {"undo", State, Stage::Edited},
    {"redo", State, Stage::Undone},
    {"play", State, Stage::StopMotion},
    {"layer0", State, Stage::StopMotion},
    {"stopmotion_high_quality", Picture, Stage::StopMotion},
    {"stopmotion_flip_h", Picture, Stage::StopMotion},
    {"stopmotion_difference", Picture, Stage::StopMotion},
    {"dim", Picture, Stage::StopMotion},
    {"stopmotion_focus", Message},
    {"stopmotion_go_live", Message},
    {"jump_camera", Message},
    {"nudge_big_left", State},
    {"nudge_big_right", State},
    {"bind_tool", Message},
    {"link_tips", Message},
    {"unlink_tips", Message},
    {"split_audio", Message},
    {"apply_rig_selection", Message},
    {"apply_rig_layer", Message},
    {"stopmotion_capture", Window},
    {"save", Window | Message},
    {"save_as", Window},
    {"open", Window},
    {"new", Window},
    {"new_blank_clip", Window},
    {"export_animation", Window},
    {"advanced_timeline", State | Window},
    {"color", Window},
    {"create_mouth", Window},
    {"create_eyes", Window},
    {"save_library", Window},
    {"keyframe_caddy_toggle", Window},
    {"morphs_panel_toggle", Window},
    {"motion_path_panel_toggle", Window},
    {"recover", Window},
    {"shortcuts", Window},
    {"about", Window},
    {"export_frame", Window},
    {"export_stopmotion_sequence", Window},
    {"custom_tween_frame", Window},
    {"insert_tweened_frames", Window},
    {"generate_physics_frames", Window},
    {"scene_resolution", Window},
    {"copy_position_to_frames", Window},
    {"replace_in_frames", Window},
    {"copy_to_frames", Window},
    {"delete_from_frames", Window},
    {"frame_range_movie_clip", Window},
    {"all_frame_movie_clip", Window},
    {"tween_pos_from_frame", Window},
    {"tween_from_frame", Window},
    {"create_cycle", Window},
    {"add_blank_frames", Window},
    {"make_rubber_limb", Window},
    {"replace_with_clip", Window},
    {"import_images", Window},
    {"import_image_sequence", Window},
    {"rebuild_stopmotion_from_folder", Window},
    {"import_video", Window},
    {"load_reference", Window},
    {"add_images", Window},
    {"lip_sync", Window},
    {"motion_capture", Window},
    {"capture_action", Window},
    {"save_timeline_action", Window},
    {"import_to_library", Window},
    {"settings", Window},
    {"import_scene", Window},
    {"loop", Picture},
    {"back_fx", Picture},
    {"camera_preview", Picture},
    {"fx_preview", Picture},
    {"show_dot_handles", Picture},
    {"hide_panels", Picture},
    {"actual_size", Picture},
    {"library_fx", Picture},
    {"library_toggle", Picture},
    {"mute", Picture},
    {"zoom_out", Picture},
    {"zoom_in", Picture},
    {"rotate_view_left", Picture},
    {"rotate_view_right", Picture},
    {"frame_preview", Picture},
    {"toggle_live_physics", Picture},
    {"toggle_live_dynamics", Picture},
    {"live_physics_debug_overlay", Picture},
    {"set_camera_frame", State, Stage::End},
    {"apply_rig_following", Picture | Message, Stage::StopMotion},
    {"frame_move_left", State, Stage::End},
    {"frame_ripple_retime_left", State, Stage::End},
    {"onion_skin", Picture},
    {"next_onion", Picture},
    {"rule_of_thirds", Picture},
    {"show_overlays", Picture},
    {"green_marker", State},
    {"blue_marker", State},
    {"yellow_marker", State},
    {"cyan_marker", State},
    {"magenta_marker", State},
    {"gray_marker", State},
    {"red_marker", State},
    {"white_marker", State},
    {"black_marker", State},
    {"copy", Copy},
    {"copy_layer", Copy},
    {"previous_marker", State, Stage::MarkedBefore},
    {"layer1", State, Stage::Layered},
    {"layer2", State, Stage::Layered},
    {"move_to_layer3", State, Stage::Layered},
    {"pick_across_layers", State},
    {"dot_handles_normal", State, Stage::TinyDots},
    {"set_camera_tween_none", State, Stage::CameraTween},
    {"handles_tool", State, Stage::Rigging},
    {"prev_onion", Picture, Stage::End},
    {"check_for_updates", Outside},
    {"open_backups", Outside},
    {"next_image", State, Stage::Images},
    {"previous_image", State, Stage::Images},
    {"rotate_image_cw", Window, Stage::Images},
    {"rotate_image_ccw", Window, Stage::Images},
    {"scale_image_to_canvas", State, Stage::Images},
    {"remove_image_background", Picture, Stage::Images},
    {"remove_images", Window, Stage::Images},
    {"clear_images", State, Stage::Images},
    {"bring_forward", State, Stage::Layered},
    {"bring_front", State, Stage::Layered},
    {"edit_group", State, Stage::Clip},
    {"make_unique_clip", Message, Stage::Clip},
    {"split_clip", State, Stage::Clip},
    {"finalize_edit_group", State, Stage::ClipOpen},
    {"cancel_edit_group", State, Stage::ClipOpen},
    {"stopmotion_pick_focus", Picture, Stage::LiveCamera},
    {"stopmotion_place_capture_camera", Picture, Stage::CameraAway},
    {"stopmotion_path_bypass", State, Stage::PathTool},
    {"enter_action", State, Stage::Polygon},
    {"cancel", Picture, Stage::Polygon},
    {"gradient", Window, Stage::Text},
    {"short_play", Played, Stage::End},
    {"play_fifty", Played, Stage::End},
    {"toggle_middle_dots", Picture},
    {"dim_fills", Picture, Stage::Filled},
    {"high_quality", Picture, Stage::Filled},
    {"bake_live_physics", State, Stage::LivePhysics},
};

const Expected* expectedFor(const QString& id) {
    const Expected* best = nullptr;
    std::size_t bestLength = 0;
    for (const Expected& e : expectedEffects) {
        const std::size_t length = std::strlen(e.family);
        const QLatin1String family(e.family, qsizetype(length));
        const bool prefix = e.family[length - 1] == '_';
        if ((prefix ? id.startsWith(family) : id == family) && length > bestLength) {
            best = &e;
            bestLength = length;
        }
    }
    return best;
}

// Closes every window other than the main window as soon as it shows and
// counts it; a modal one ends its own loop.
class WindowWatcher : public QObject {
public:
    explicit WindowWatcher(QWidget* main)
        : m_main(main) {
        qApp->installEventFilter(this);
    }
    ~WindowWatcher() override { qApp->removeEventFilter(this); }

    int shown = 0;

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Show || !object->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(object);
        if (!widget->isWindow() || widget == m_main || widget->windowType() == Qt::ToolTip)
            return false;
        ++shown;
        QTimer::singleShot(0, widget, [widget = QPointer<QWidget>(widget)] {
            if (!widget)
                return;
            if (auto* dialog = qobject_cast<QDialog*>(widget.data()))
                dialog->done(QDialog::Rejected);
            else
                widget->close();
        });
        return false;
    }

private:
    QWidget* m_main;
};

// Stands in for the desktop and the update service: counts what would have
// left the program.
class Outlet : public QObject, public UpdateBackend {
    Q_OBJECT

public:
    int reached = 0;

    void setAppcastUrl(const QByteArray&) override {}
    void setEdDsaPublicKey(const QByteArray&) override {}
    void setAppDetails(const QString&, const QString&, const QString&) override {}
    void setAppBuildVersion(const QString&) override {}
    void setCanShutdownCallback(int (*)()) override {}
    void setShutdownRequestCallback(void (*)()) override {}
    void init() override {}
    void checkUpdateWithUi(QWidget*) override { ++reached; }
    void cleanup() override {}

public slots:
    void open(const QUrl& url) { reached += url.isValid(); }
};

// The catalogue is walked in slices, each a test of its own, so that no one
// test runs for minutes.
constexpr int sliceCount = 8;

// The picture the DSLR's live view sends: grey with a dark band.
QByteArray liveViewJpeg() {
    QImage picture(480, 320, QImage::Format_RGB32);
    picture.fill(qRgb(150, 150, 150));
    QPainter(&picture).fillRect(QRect(0, 120, 480, 80), QColor(40, 40, 40));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG", 90);
    return jpeg;
}

class CommandEffectsTest : public CaptureShellTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        auto sdk = std::make_unique<FakeDslrSdk>();
        sdk->product = "Canon EOS 5D";
        sdk->properties[DslrProperty::LiveViewOutput] = 0;
        sdk->liveView.jpeg = liveViewJpeg();
        sdk->liveView.coordinateSize = QSize(1200, 800);
        sdk->liveView.zoomRect = QRect(0, 0, 240, 160);
        setUpWithCameras(setPieces(320, 180), std::move(sdk));
        Director::instance()->setWarningRunner([this](QWidget*, const QString&, const QString&) {
            ++warnings;
            return false;
        });
        auto backend = std::make_unique<Outlet>();
        outlet = backend.get();
        setUpdateBackend(std::move(backend));
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), outlet, "open");
        QObject::connect(window->statusBarWidget(), &QStatusBar::messageChanged,
                         [this](const QString& text) { messages += !text.isEmpty(); });
    }
    void TearDown() override {
        Director* hub = Director::instance();
        hub->playback().stopPlaying();
        hub->setWarningRunner(nullptr);
        for (const char* scheme : {"file", "http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        CaptureShellTest::TearDown();
        setUpdateBackend(nullptr);
    }

    // Keys 0 and 3, each with figure 1 of two segments; the figure and its
    // second segment are selected.
    void stage(Stage stage) {
        Director* hub = Director::instance();
        hub->playback().stopPlaying();
        hub->resetScene(1920, 1080);
        window->setWorkspaceMode(0);
        window->moveToolPressed();
        Layer& layer = hub->layers.front();
        layer.frames.clear();
        for (const int key : {0, 3}) {
            Frame frame;
            Figure figure;
            figure.id = 1;
            figure.location = QPointF(200 + key * 20, 150);
            for (int id : {1, 2}) {
                Segment segment;
                segment.id = id;
                segment.parent = id - 1 == 0 ? -1 : id - 1;
                segment.dx = segment.length = 120.0;
                segment.thickness = 14;
                figure.segments.push_back(segment);
            }
            if (stage == Stage::Filled) {
                // A translucent colour over an opaque fill.
                figure.color = QColor(30, 60, 200, 120);
                figure.filled = true;
                figure.setFillColor(QColor(240, 160, 20));
                for (Segment& segment : figure.segments) {
                    segment.filled = true;
                    segment.storeFillColor(QColor(20, 180, 60));
                }
            }
            for (Segment& segment : figure.segments)
                segment.shape = Utilities::instance().segmentPath(figure, segment);
            frame.figures.push_back(figure);
            if (stage == Stage::Layered) {
                figure.id = 2;
                figure.location += QPointF(0, 200);
                frame.figures.push_back(figure);
            }
            layer.frames[key] = frame;
        }
        // Key 3 is the last, so a clip made there holds one frame.
        const bool atEnd = stage == Stage::End || stage == Stage::Clip || stage == Stage::ClipOpen;
        const int current = atEnd ? 3 : 0;
        hub->currentLayer = 0;
        hub->playback().currentKey = current;
        hub->playback().playhead = current;
        hub->selection().selectedFrames = {current};
        hub->selection().selectedFigureIds = {1};
        hub->selection().selectedSegment = 2;
        hub->selection().selectionFocus = 2;
        if (stage == Stage::Layered) {
            // The whole figure, behind figure 2, is what moves.
            hub->selection().selectedSegment = -1;
            hub->layers.resize(3, Layer(layer));
            for (Layer& other : hub->layers)
                other.visible = true;
        }
        if (stage == Stage::Filled) {
            for (auto& [key, frame] : layer.frames)
                hub->buildFigureUnionPath(frame, 0, 1);
        }
        Clipboard::instance()->clear();
        Clipboard::instance()->contentKind = Clipboard::Nothing;
        hub->modified = false;
        hub->refreshAfterSceneChange();
        window->statusBarWidget()->clearMessage();
        settle();
        if (stage == Stage::Edited || stage == Stage::Undone)
            trigger("nudge_big_left");
        if (stage == Stage::Undone)
            trigger("undo");
        if (stage == Stage::Drawing)
            window->drawToolPressed();
        if (stage == Stage::Marked) {
            trigger("next_keyframe");
            trigger("toggle_marker");
            trigger("first_frame");
        }
        if (stage == Stage::MarkedBefore) {
            trigger("toggle_marker");
            trigger("next_keyframe");
        }
        if (stage == Stage::Clip || stage == Stage::ClipOpen)
            trigger("create_group");
        if (stage == Stage::ClipOpen)
            trigger("edit_group");
        if (stage == Stage::TinyDots)
            trigger("dot_handles_tiny");
        if (stage == Stage::CameraTween)
            trigger("set_camera_tween_linear");
        if (stage == Stage::Rigging)
            window->setWorkspaceMode(2);
        if (stage == Stage::Images) {
            QStringList pictures;
            for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
                QImage picture(QSize(40, 20), QImage::Format_ARGB32);
                picture.fill(colour);
                pictures << folder.filePath(colour.name().mid(1) + QStringLiteral(".png"));
                picture.save(pictures.back(), "PNG");
            }
            hub->imageCommands().addImageFiles(pictures, {300, 400}, false);
            const Figure& dropped = hub->layers.front().frames.at(0).figures.back();
            hub->selection().selectedFigureIds = {dropped.id};
            hub->selection().selectedSegment = dropped.segments.front().id;
            settle();
        }
        if (stage == Stage::Turned) {
            trigger("zoom_in");
            trigger("rotate_view_left");
        }
        if (stage == Stage::Copied) {
            // Key 0 copied from the frame row.
            hub->selection().selectionFocus = 1;
            trigger("copy");
            trigger("next_keyframe");
        }
        if (stage == Stage::Text) {
            Figure text;
            text.id = 3;
            text.setText(QStringLiteral("Hello"));
            text.location = QPointF(600, 300);
            hub->layers.front().frames.at(0).figures.push_back(text);
            hub->selection().selectedFigureIds = {3};
            hub->selection().selectedSegment = -1;
            hub->refreshAfterSceneChange();
        }
        if (stage == Stage::Polygon) {
            // Two corners of a polyfill, on the ends of figure 1's segments.
            trigger("fill_tool");
            hub->canvasInput().polyfills().buildingPolyfill = true;
            hub->canvasInput().polyfills().fillPoints = {1, 2};
            hub->redrawCanvasAndTimeline();
        }
        if (stage == Stage::LivePhysics) {
            for (auto& [key, frame] : hub->layers.front().frames)
                frame.figures.front().setPhysicsEnabled(true);
            hub->refreshAfterSceneChange();
            trigger("toggle_live_physics");
        }
        const bool camera = stage == Stage::LiveCamera || stage == Stage::CameraAway;
        if (stage == Stage::StopMotion || stage == Stage::PathTool || camera) {
            promptPath = folder.filePath(QStringLiteral("shoot.vxproj"));
            window->setWorkspaceMode(1);
        }
        if (stage == Stage::PathTool)
            trigger("stopmotion_path_move");
        if (camera)
            goLive();
        if (stage == Stage::CameraAway)
            hub->setPlayheadFrame(3, true, false);
        settle();
    }

    // The DSLR chosen in the capture panel, its live view on and the capture
    // camera at the end of its layer, where the playhead goes with it.
    void goLive() {
        auto* choice = window->findChild<QComboBox*>(QStringLiteral("StopMotionCameraChoice"));
        ASSERT_NE(choice, nullptr);
        const QString dslr = QStringLiteral("Canon EOS 5D");
        ASSERT_TRUE(QTest::qWaitFor([&] { return choice->findText(dslr) > 0; }));
        const int index = choice->findText(dslr);
        choice->setCurrentIndex(index);
        emit choice->activated(index);
        // The camera connects on its own thread; the panel holds Live View
        // until it has.
        ASSERT_TRUE(QTest::qWaitFor([] { return Canon::instance().connectionOpen; }));
        trigger("stopmotion_go_live");
        ASSERT_TRUE(QTest::qWaitFor([] { return !StopMotion::instance()->liveImage.isNull(); }));
        trigger("stopmotion_move_capture_camera_end");
    }

    // What a stage turned on (display switches, an open clip) is turned off
    // again, so the next command starts from the same window.
    static void unstage(Stage stage) {
        if (stage == Stage::TinyDots)
            trigger("dot_handles_normal");
        if (stage == Stage::Clip || stage == Stage::ClipOpen)
            trigger("cancel_edit_group");
        Director* hub = Director::instance();
        if (hub->physics().livePhysicsOn)
            trigger("toggle_live_physics");
        hub->canvasInput().polyfills().buildingPolyfill = false;
        hub->canvasInput().polyfills().fillPoints.clear();
        if (stage == Stage::LiveCamera || stage == Stage::CameraAway) {
            Canon::instance().pickFocusCheck = false;
            if (StopMotion::instance()->isLiveViewOn())
                trigger("stopmotion_go_live");
            StopMotion::instance()->selectCamera(QString());
            StopMotion::instance()->liveImage = QImage();
        }
    }

    // What the copy buffer holds: its kind, the figures by id, the keys.
    static QString copied() {
        const Clipboard* clipboard = Clipboard::instance();
        QString held = QString::number(clipboard->contentKind);
        for (const Figure& figure : clipboard->figures)
            held += QStringLiteral(" f%1").arg(figure.id);
        for (const int key : clipboard->frameKeys)
            held += QStringLiteral(" k%1").arg(key);
        return held;
    }

    static void trigger(const char* id) {
        QAction* command = Commands::instance()->find(QString::fromLatin1(id));
        command->setEnabled(true);
        command->trigger();
        settle();
    }

    static void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // The window as a user sees it, the canvas as the canvas itself read it.
    QImage shown() {
        QImage shot = window->grab().toImage();
        Viewer* viewer = window->viewer();
        if (viewer->isVisible())
            QPainter(&shot).drawImage(QRect(viewer->mapTo(window.get(), QPoint()), viewer->size()),
                                      paintSettled(*viewer, 1));
        return shot;
    }

    // The scene, the frame, the selection, the tool, the history and every
    // other command's check and availability.
    QByteArray state(const QAction* except) const {
        Director* hub = Director::instance();
        QByteArray xml;
        XmlWriter writer(&xml);
        writeLayersXml(writer, QStringLiteral("Layers"), hub->layers);
        QTextStream out(&xml);
        const SelectionService& selection = hub->selection();
        out << hub->currentLayer << ' ' << hub->playback().currentKey << ' '
            << hub->playback().playhead << ' ' << hub->playback().playing << ' '
            << hub->tools().activeTool << ' ' << selection.selectedSegment << ' '
            << Undo::instance()->revision() << ' ' << hub->modified << ' '
            << window->workspaceMode() << ' ' << selection.pickAcrossLayers;
        for (int id : selection.selectedFigureIds)
            out << " f" << id;
        for (int key : selection.selectedFrames)
            out << " k" << key;
        for (const QAction* command : Commands::instance()->allActions()) {
            if (command && command != except)
                out << ' ' << command->isEnabled() << command->isChecked();
        }
        const QSettings settings(QSettings::IniFormat, QSettings::UserScope,
                                 QStringLiteral("Vexlora"), QStringLiteral("Vexlora"));
        for (const QString& key : settings.allKeys())
            out << ' ' << key << '=' << settings.value(key).toString();
        out.flush();
        return xml;
    }

    int windowsShown() const { return watcher->shown + int(dialogs.size()) + int(prompts.size()); }

    // The effects of one trigger of the command, looking only at those
    // asked for. A picture that comes later (playback) gets a few rounds.
    unsigned effectsOf(QAction* command, Stage from, unsigned lookFor) {
        stage(from);
        const QImage before = (lookFor & Picture) ? shown() : QImage();
        const QByteArray stateBefore = (lookFor & State) ? state(command) : QByteArray();
        const int messagesBefore = messages + warnings;
        const int windowsBefore = windowsShown();
        const QString copiedBefore = copied();
        const int reachedBefore = outlet->reached;
        const bool checked = command->isChecked();
        // The frames playback shows while it runs, sampled from inside its loop.
        QSet<int> played;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&played] {
            const PlaybackService& playback = Director::instance()->playback();
            if (playback.playing)
                played.insert(playback.playhead);
        });
        if (lookFor & Played)
            watch.start();
        command->setEnabled(true);
        command->trigger();
        settle();
        watch.stop();
        unsigned effects = played.size() >= 2 ? Played : 0u;
        if ((lookFor & State) && state(command) != stateBefore)
            effects |= State;
        if (lookFor & Picture) {
            QImage after = shown();
            for (int round = 0;
                 round < 10 && after == before && Director::instance()->playback().playing;
                 ++round) {
                QTest::qWait(40);
                after = shown();
            }
            if (after != before)
                effects |= Picture;
        }
        if (messages + warnings != messagesBefore)
            effects |= Message;
        if (windowsShown() != windowsBefore)
            effects |= Window;
        if (copied() != copiedBefore)
            effects |= Copy;
        if (outlet->reached != reachedBefore)
            effects |= Outside;
        // A switch is put back, so the next command starts from the same window.
        if (command->isCheckable() && command->isChecked() != checked) {
            command->trigger();
            settle();
        }
        unstage(from);
        return effects;
    }

    std::unique_ptr<WindowWatcher> watcher;
    Outlet* outlet = nullptr;
    int messages = 0;
    int warnings = 0;
};

TEST_P(CommandEffectsTest, EveryCommandChangesTheWindowOrSaysSo) {
    watcher = std::make_unique<WindowWatcher>(window.get());
    QStringList failures;
    const std::vector<CommandEntry>& catalogue = commandCatalogue();
    const std::size_t first = catalogue.size() * std::size_t(GetParam()) / sliceCount;
    const std::size_t end = catalogue.size() * std::size_t(GetParam() + 1) / sliceCount;
    for (std::size_t index = first; index < end; ++index) {
        const CommandEntry& entry = catalogue[index];
        const QString id = QString::fromLatin1(entry.id);
        QAction* command = Commands::instance()->find(id);
        ASSERT_NE(command, nullptr) << entry.id;
        const Expected* expected = expectedFor(id);
        if (!expected) {
            failures << QStringLiteral("%1: no expected effect").arg(id);
            continue;
        }
        const unsigned effect = expected->effect;
        const unsigned seen = effectsOf(command, expected->stage, effect);
        if ((seen & effect) == 0)
            failures << QStringLiteral("%1: expected %2, saw %3")
                            .arg(id, effectNames(effect), effectNames(seen));
    }
    watcher.reset();
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Slices, CommandEffectsTest, ::testing::Range(0, sliceCount));

} // namespace

#include "CommandEffectsTest.moc"
