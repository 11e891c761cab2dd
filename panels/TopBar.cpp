#include "panels/TopBar.h"

#include "core/Commands.h"
#include "core/Director.h"
#include "core/DirectorWindow.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyEditService.h"
#include "project/ProjectContainer.h"
#include "project/ProjectFileService.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The pages whose tool draws with a size, and the largest size each offers.
int brushSizeMaximum(ToolOptionsPage page) {
    switch (page) {
    case ToolOptionsPage::Sculpt:
    case ToolOptionsPage::Width:
        return 1500;
    case ToolOptionsPage::Draw:
    case ToolOptionsPage::Shape:
    case ToolOptionsPage::Eraser:
    case ToolOptionsPage::Blob:
    case ToolOptionsPage::Pencil:
    case ToolOptionsPage::Pen:
        return 100;
    default:
        return 0;
    }
}

bool pageShowsColor(ToolOptionsPage page) {
    switch (page) {
    case ToolOptionsPage::Draw:
    case ToolOptionsPage::Shape:
    case ToolOptionsPage::Polyfill:
    case ToolOptionsPage::Bucket:
    case ToolOptionsPage::Blob:
    case ToolOptionsPage::Pencil:
    case ToolOptionsPage::Pen:
        return true;
    default:
        return false;
    }
}

} // namespace

TopBar::TopBar(QWidget* parent)
    : QWidget(parent)
    , m_brushSize(new QSlider(Qt::Horizontal, this))
    , m_colorButton(new QToolButton(this))
    , m_rigFrameLabel(new QLabel(this))
    , m_moveDragMode(new QComboBox(this))
    , m_attachFigure(new QPushButton(this))
    , m_joinFigures(new QPushButton(this))
    , m_splitFigure(new QPushButton(tr("Split Figure"), this))
    , m_tempRoot(new QPushButton(this))
    , m_changeRoot(new QPushButton(tr("Change Root"), this)) {
    m_moveDragMode->addItems({tr("Move"), tr("Rotate"), tr("Solo Rotate"), tr("Free")});
    m_attachFigure->setCheckable(true);
    m_joinFigures->setCheckable(true);
    m_brushSize->setFixedWidth(120);
    m_brushSize->setAccessibleName(tr("Brush size"));
    m_brushSize->setToolTip(tr("Thickness"));
    // A drag of the size writes the settings once, when it is let go.
    connect(m_brushSize, &QSlider::valueChanged, this,
            [this](int value) { emit topBarThicknessChanged(value, m_brushSize->isSliderDown()); });
    connect(m_brushSize, &QSlider::sliderReleased, this,
            [this] { emit topBarThicknessChanged(m_brushSize->value(), false); });
    connect(m_moveDragMode, &QComboBox::currentIndexChanged, this,
            &TopBar::topBarMoveDragModeChanged);
    m_colorButton->setAccessibleName(tr("Tool colour"));
    connect(m_tempRoot, &QPushButton::clicked, this,
            [] { Director::instance()->figures().toggleTempRoot(); });
    connect(m_changeRoot, &QPushButton::clicked, this,
            [] { Director::instance()->figures().changeFigureRoot(); });
    connect(m_splitFigure, &QPushButton::clicked, this,
            [] { Director::instance()->keys().ripOffSelectedSegment(); });
    connect(m_attachFigure, &QPushButton::toggled, this, [](bool active) {
        Director::instance()->selection().topBarAttachFigureModeChanged(active);
    });
    connect(m_joinFigures, &QPushButton::toggled, this, [](bool active) {
        Director::instance()->selection().topBarJoinFiguresModeChanged(active);
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    buildMenuBar();
    layout->addWidget(m_menuBar);
    for (QWidget* row : std::initializer_list<QWidget*>{
             m_brushSize, m_colorButton, m_rigFrameLabel, m_moveDragMode, m_attachFigure,
             m_joinFigures, m_splitFigure, m_tempRoot, m_changeRoot})
        layout->addWidget(row);
    layout->addStretch(1);
    hideAllToolOptions();
    connectToolOptions();
}

void TopBar::connectToolOptions() {
    ToolSettingsService* options = &Director::instance()->toolSettings();
    using S = ToolSettingsService;
    connect(this, &TopBar::topBarThicknessChanged, options, &S::topBarThicknessChanged);
    connect(this, &TopBar::topBarPrecisionChanged, options, &S::topBarPrecisionChanged);
    connect(this, &TopBar::topBarStrokeSmoothingChanged, options, &S::topBarStrokeSmoothingChanged);
    connect(this, &TopBar::topBarStabilizationChanged, options, &S::topBarStabilizationChanged);
    connect(this, &TopBar::topBarStaticChanged, options, &S::topBarStaticChanged);
    connect(this, &TopBar::topBarPressureChanged, options, &S::topBarPressureChanged);
    connect(this, &TopBar::topBarDrawBehindChanged, options, &S::topBarDrawBehindChanged);
    connect(this, &TopBar::topBarBrushTextureChanged, options, &S::topBarBrushTextureChanged);
    connect(this, &TopBar::topBarEraserModeChanged, options, &S::topBarEraserModeChanged);
    connect(this, &TopBar::topBarEraserStabilizationChanged, options,
            &S::topBarEraserStabilizationChanged);
    connect(this, &TopBar::topBarIkChainLengthChanged, options, &S::topBarIkChainLengthChanged);
    connect(this, &TopBar::topBarCharacterPlaceholderReachChanged, options,
            &S::topBarCharacterPlaceholderReachChanged);
    connect(this, &TopBar::topBarDrawSnapChanged, options, &S::topBarDrawSnapChanged);
    connect(this, &TopBar::topBarDrawSnapRadiusChanged, options, &S::topBarDrawSnapRadiusChanged);
    connect(this, &TopBar::topBarBucketHoleChanged, options, &S::topBarBucketHoleChanged);
    connect(this, &TopBar::topBarBucketHairlinesChanged, options, &S::topBarBucketHairlinesChanged);
    connect(this, &TopBar::topBarBucketGapSizeChanged, options, &S::topBarBucketGapSizeChanged);
    connect(this, &TopBar::topBarShapePointRoundingChanged, options,
            &S::topBarShapePointRoundingChanged);
    connect(this, &TopBar::topBarShapeStarPointsChanged, options, &S::topBarShapeStarPointsChanged);
    connect(this, &TopBar::topBarShapeStarIndentChanged, options, &S::topBarShapeStarIndentChanged);
    connect(this, &TopBar::penAutoCurveToggled, options, &S::penAutoCurveToggled);
    connect(this, &TopBar::penAutoCurveStrengthChanged, options, &S::penAutoCurveStrengthChanged);
    connect(this, &TopBar::topBarMoveDragModeChanged, options, &S::topBarMoveDragModeChanged);
    CanvasInputService* canvas = &Director::instance()->canvasInput();
    connect(this, &TopBar::topBarShapeRelativeThicknessChanged, canvas,
            &CanvasInputService::topBarShapeRelativeThicknessChanged);
    connect(this, &TopBar::topBarSegmentInheritChanged, canvas,
            &CanvasInputService::topBarSegmentInheritChanged);
    connect(this, &TopBar::topBarEditSelectionModeChanged, canvas,
            &CanvasInputService::topBarEditSelectionModeChanged);
}

void TopBar::beginBatchUpdate() {
    if (m_batchDepth++ == 0)
        setUpdatesEnabled(false);
}

void TopBar::endBatchUpdate() {
    if (m_batchDepth == 0)
        return;
    if (--m_batchDepth > 0)
        return;
    setUpdatesEnabled(true);
    if (m_relayoutPending) {
        m_relayoutPending = false;
        requestRelayout();
    }
    update();
}

void TopBar::requestRelayout() {
    if (m_batchDepth > 0) {
        m_relayoutPending = true;
        return;
    }
    ++m_relayoutCount;
    if (layout())
        layout()->activate();
    updateGeometry();
}

void TopBar::buildMenuBar() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setAccessibleName(tr("Application menu bar"));
    Commands* commands = Commands::instance();
    // An entry is a command id, "-" a separator; ids not registered add nothing.
    const auto fill = [commands](QMenu* menu, std::initializer_list<const char*> ids) {
        for (const char* id : ids) {
            if (id[0] == '-')
                menu->addSeparator();
            else if (QAction* action = commands->find(QString::fromLatin1(id)))
                menu->addAction(action);
        }
    };
    QMenu* file = m_menuBar->addMenu(tr("File"));
    fill(file, {"new", "-", "open"});
    m_recentMenu = file->addMenu(tr("Open Recent"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &TopBar::populateRecentScenesMenu);
    fill(file, {"save", "save_as", "-", "recover", "open_backups", "-", "save_library", "-"});
    fill(file->addMenu(tr("Import")),
         {"import_images", "import_image_sequence", "import_video",
          "rebuild_stopmotion_from_folder", "import_to_library", "import_scene"});
    fill(file, {"export_animation"});
    fill(file->addMenu(tr("Export")), {"export_frame", "export_stopmotion_sequence"});
    fill(file, {"-", "about", "check_for_updates"});
    fill(m_menuBar->addMenu(tr("Edit")), {"undo",
                                          "redo",
                                          "-",
                                          "cut",
                                          "copy",
                                          "paste",
                                          "paste_insert",
                                          "paste_after",
                                          "delete",
                                          "-",
                                          "copy_to_all_frames",
                                          "copy_to_frames",
                                          "copy_position_to_frames",
                                          "replace_in_frames",
                                          "convert_selection_to_image",
                                          "delete_from_frames",
                                          "-",
                                          "apply_rig_selection",
                                          "apply_rig_layer",
                                          "apply_rig_following",
                                          "-",
                                          "select_all",
                                          "select_all_frames",
                                          "select_frames_to_end",
                                          "select_frames_to_beginning",
                                          "-",
                                          "create_group",
                                          "frame_range_movie_clip",
                                          "all_frame_movie_clip",
                                          "split_clip",
                                          "make_unique_clip",
                                          "-",
                                          "settings",
                                          "scene_resolution"});
    fill(m_menuBar->addMenu(tr("View")), {"reset_viewer",
                                          "zoom_in",
                                          "zoom_out",
                                          "rotate_view_left",
                                          "rotate_view_right",
                                          "reset_view_rotation",
                                          "actual_size",
                                          "fx_preview",
                                          "camera_preview",
                                          "-",
                                          "toggle_middle_dots",
                                          "high_quality",
                                          "-",
                                          "onion_skin",
                                          "-",
                                          "dim",
                                          "dim_fills",
                                          "show_overlays",
                                          "-",
                                          "rule_of_thirds",
                                          "-",
                                          "hide_panels",
                                          "library_toggle",
                                          "keyframe_caddy_toggle",
                                          "morphs_panel_toggle",
                                          "motion_capture",
                                          "capture_action",
                                          "motion_path_panel_toggle",
                                          "load_reference",
                                          "-",
                                          "advanced_timeline"});
    fill(m_menuBar->addMenu(tr("Scene")), {"new_frame",
                                           "blank_frame",
                                           "add_blank_frames",
                                           "duplicate",
                                           "tween_frame",
                                           "custom_tween_frame",
                                           "insert_tweened_frames",
                                           "-",
                                           "play",
                                           "loop",
                                           "short_play",
                                           "play_fifty",
                                           "-",
                                           "first_frame",
                                           "last_frame",
                                           "prev_frame",
                                           "next_frame",
                                           "-",
                                           "mute",
                                           "-",
                                           "frame_to_background",
                                           "-",
                                           "pick_across_layers"});
    fill(m_menuBar->addMenu(tr("Figure")), {"new_zelk",
                                            "-",
                                            "move_backward",
                                            "move_back",
                                            "bring_forward",
                                            "bring_front",
                                            "-",
                                            "center_figure",
                                            "flip_h",
                                            "flip_v",
                                            "-",
                                            "reset_scale",
                                            "scale_down",
                                            "scale_up",
                                            "-",
                                            "lower_alpha",
                                            "raise_alpha",
                                            "lower_fill_alpha",
                                            "raise_fill_alpha",
                                            "-",
                                            "color",
                                            "-",
                                            "save_library",
                                            "-",
                                            "new_blank_clip",
                                            "character_add_figure_clips",
                                            "character_add_to_stage",
                                            "create_group",
                                            "edit_group",
                                            "split_clip",
                                            "make_unique_clip",
                                            "-",
                                            "lip_sync",
                                            "motion_capture",
                                            "capture_action",
                                            "save_timeline_action",
                                            "-",
                                            "split_segment",
                                            "make_rubber_limb",
                                            "-",
                                            "link_tips",
                                            "unlink_tips"});
}

void TopBar::populateRecentScenesMenu() {
    m_recentMenu->clear();
    Director* director = Director::instance();
    director->projectFiles().loadRecentFiles();
    const QStringList paths = director->projectFiles().recentFiles;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        QAction* entry = m_recentMenu->addAction(info.baseName());
        entry->setToolTip(path);
        connect(entry, &QAction::triggered, this, [path] {
            if (isValidProjectFile(path))
                Director::instance()->projectFiles().openProject(path);
        });
    }
    if (m_recentMenu->isEmpty())
        m_recentMenu->addAction(tr("(No Recent Scenes)"))->setEnabled(false);
}

QMenuBar* TopBar::detachMenuBar() {
    auto* row = qobject_cast<QHBoxLayout*>(layout());
    if (!m_menuBar || !row)
        return nullptr;
    if (row->indexOf(m_menuBar) >= 0) {
        row->removeWidget(m_menuBar);
        m_menuBar->setParent(nullptr);
        if (focusProxy() == m_menuBar)
            setFocusProxy(nullptr);
        requestRelayout();
    }
    return m_menuBar;
}

void TopBar::reattachMenuBar() {
    auto* row = qobject_cast<QHBoxLayout*>(layout());
    if (!m_menuBar || !row)
        return;
    if (row->indexOf(m_menuBar) >= 0)
        return;
    m_menuBar->setStyleSheet(QString());
    row->insertWidget(0, m_menuBar);
    m_menuBar->show();
    setFocusProxy(m_menuBar);
    requestRelayout();
}

void TopBar::showPage(ToolOptionsPage page) {
    m_page = page;
    const int maximum = brushSizeMaximum(page);
    m_brushSize->setVisible(maximum > 0);
    if (maximum > 0) {
        const QSignalBlocker blocker(m_brushSize);
        m_brushSize->setRange(0, maximum);
        m_brushSize->setValue(
            int(std::lround(Director::instance()->canvasInput().activeToolSize())));
    }
    m_colorButton->setVisible(pageShowsColor(page));
    requestRelayout();
}

void TopBar::showEditOptions() {
    showPage(ToolOptionsPage::Edit);
}
void TopBar::showShapeOptions(bool showFill, bool showInherit, bool showShapeControls) {
    m_shapeFlags = {showFill, showInherit, showShapeControls};
    showPage(ToolOptionsPage::Shape);
}
void TopBar::showDrawOptions() {
    showPage(ToolOptionsPage::Draw);
}
void TopBar::showPolyfillOptions() {
    showPage(ToolOptionsPage::Polyfill);
}
void TopBar::showIkOptions() {
    showPage(ToolOptionsPage::Ik);
}
void TopBar::showBucketOptions() {
    showPage(ToolOptionsPage::Bucket);
}
void TopBar::showEraserOptions() {
    showPage(ToolOptionsPage::Eraser);
}
void TopBar::showBlobOptions() {
    showPage(ToolOptionsPage::Blob);
}
void TopBar::showSculptOptions() {
    showPage(ToolOptionsPage::Sculpt);
}
void TopBar::showPencilOptions() {
    showPage(ToolOptionsPage::Pencil);
}
void TopBar::showPenOptions() {
    showPage(ToolOptionsPage::Pen);
}
void TopBar::showHandlesOptions() {
    showPage(ToolOptionsPage::Handles);
}
void TopBar::showWidthOptions() {
    showPage(ToolOptionsPage::Width);
}
void TopBar::showBindOptions() {
    showPage(ToolOptionsPage::Bind);
}

void TopBar::hideAllToolOptions() {
    for (QWidget* row : std::initializer_list<QWidget*>{
             m_brushSize, m_colorButton, m_rigFrameLabel, m_moveDragMode, m_attachFigure,
             m_joinFigures, m_splitFigure, m_tempRoot, m_changeRoot})
        row->setVisible(false);
    m_page = ToolOptionsPage::None;
    requestRelayout();
}

void TopBar::setRigFrameLabel(int count) {
    m_rigFrameLabel->setText(count < 2 ? tr("Rig: this frame") : tr("Rig: %1 frames").arg(count));
}

void TopBar::setMoveDragMode(bool visible, bool rotate, bool solo, bool free) {
    const QSignalBlocker blocker(m_moveDragMode);
    m_moveDragMode->setVisible(visible);
    m_moveDragMode->setCurrentIndex(free ? 3 : solo ? 2 : rotate ? 1 : 0);
    requestRelayout();
}

void TopBar::setAttachFigureState(bool visible, bool active, bool attached, bool enabled) {
    const QSignalBlocker blocker(m_attachFigure);
    m_attachFigure->setVisible(visible);
    m_attachFigure->setEnabled(enabled);
    m_attachFigure->setChecked(active);
    if (active) {
        m_attachFigure->setText(tr("Cancel"));
        m_attachFigure->setToolTip(tr("Cancel the current attach figure workflow"));
    } else if (attached) {
        m_attachFigure->setText(tr("Detach Figure"));
        m_attachFigure->setToolTip(tr("Detach attached figure"));
    } else {
        m_attachFigure->setText(tr("Attach Figure"));
        m_attachFigure->setToolTip(tr("Attach figure to another"));
    }
    requestRelayout();
}

void TopBar::setJoinFiguresState(bool visible, bool active, bool enabled) {
    const QSignalBlocker blocker(m_joinFigures);
    m_joinFigures->setVisible(visible);
    m_joinFigures->setEnabled(enabled);
    m_joinFigures->setChecked(active);
    m_joinFigures->setText(active ? tr("Cancel") : tr("Join Figures"));
    m_joinFigures->setToolTip(active ? tr("Cancel the current join figures workflow")
                                     : tr("Join two figures into one"));
    requestRelayout();
}

void TopBar::setSplitFigureState(bool visible, bool enabled) {
    m_splitFigure->setVisible(visible);
    m_splitFigure->setEnabled(enabled);
    requestRelayout();
}

void TopBar::setTempRootState(bool visible, bool active, bool enabled) {
    m_tempRoot->setVisible(visible);
    m_tempRoot->setEnabled(enabled);
    m_tempRoot->setText(active ? tr("Clear Temp Root") : tr("Set Temp Root"));
    m_tempRoot->setToolTip(active ? tr("Clear the temporary root for the selected figure")
                                  : tr("Set temporary figure root"));
    requestRelayout();
}

void TopBar::setChangeRootState(bool visible, bool enabled) {
    m_changeRoot->setVisible(visible);
    m_changeRoot->setEnabled(enabled);
    requestRelayout();
}

void TopBar::setColorButtonSwatch(const GradientData& paint, bool fill) {
    // A fill shows as a filled square, a stroke colour as a thick ring.
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = paint.firstColor();
    if (fill) {
        painter.fillRect(swatch.rect(), color);
    } else {
        painter.setPen(QPen(color, 4));
        painter.drawEllipse(QRectF(swatch.rect()).adjusted(2, 2, -2, -2));
    }
    painter.end();
    m_colorButton->setIcon(QIcon(swatch));
}

void TopBar::nudgeBrushSize(int direction) {
    if (!m_brushSize->isVisibleTo(this) || direction == 0)
        return;
    const int value = m_brushSize->value();
    const int step = value < 10    ? 1
                     : value < 50  ? 5
                     : value < 100 ? 10
                     : value < 200 ? 20
                     : value < 300 ? 25
                     : value < 500 ? 50
                                   : 100;
    const int next = std::clamp(value + (direction > 0 ? step : -step), m_brushSize->minimum(),
                                m_brushSize->maximum());
    if (next != value)
        m_brushSize->setValue(next);
}

void TopBar::refreshColorSwatches() {
    update();
}
