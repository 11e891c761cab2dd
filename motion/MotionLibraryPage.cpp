/*
 * Builds the panel for choosing a library pose or action, turning it, previewing it and writing it
 * to the timeline. Each control passes its change to the motion service, and refreshLibraryState()
 * brings the service's state back into the controls. The flag m_updating is set during that pass
 * so handlers do not send the values out again. Dial positions are remembered separately for poses
 * and actions, because both modes share the same two sliders. The galleries are filled on first
 * show, and their pictures are redrawn only when the view they depend on changes.
 */
#include "motion/MotionLibraryPage.h"

#include "core/Hub.h"
#include "core/frames/PlaybackService.h"
#include "motion/LibraryGallery.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionPanelWidgets.h"
#include "motion/MotionService.h"
#include "motion/PoseSketch.h"
#include "widgets/SliderEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Upper limit on the frames one Apply writes for a looping action. The end label, the cycle limit
// and apply() all use it, so what is shown matches what is written.
constexpr int maxLibraryFrames = 2000;

MotionService& motion() {
    return Hub::instance()->motion();
}

LibraryMotion& libraryMotion() {
    return motion().libraryMotion();
}

// Looks the text up in the MotionPanel translation context and not in this page's own. Library
// names need this call; names of captured actions are shown as they are.
QString panelText(const QString& text) {
    return QCoreApplication::translate("MotionPanel", text.toUtf8().constData());
}

QToolButton* makeButton(QWidget* parent, const QString& text, const char* name,
                        const QString& tooltip, bool checkable) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(text);
    button->setToolTip(tooltip);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setCheckable(checkable);
    // Expanding width lets the buttons of a row share it evenly, whatever their text.
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFixedHeight(26);
    return button;
}

QLabel* sectionLabel(QWidget* parent, const QString& text, const QString& tooltip) {
    QLabel* label = motionpanel::makeSectionLabel(parent, text);
    label->setToolTip(tooltip);
    return label;
}

// Without a valid current layer the answer is false, so the index into the layer list is used only
// after the check.
bool layerLocked() {
    Hub* hub = Hub::instance();
    return hub->isValidLayer(hub->currentLayer) &&
           hub->layers[std::size_t(hub->currentLayer)].locked;
}

// Frames of one pass of an action at the frame rate and speed.
int actionFrames(float seconds, int frameRate, int speed) {
    // Speed is a percentage: an action of 24 frames takes 12 at speed 200 and 48 at 50. Speeds
    // under 25 count as 25, which also rules out division by zero, and the result is at least one
    // frame.
    return std::max(
        1, int(std::lround(motionFrameCount(seconds, frameRate) / (std::max(speed, 25) / 100.0))));
}

} // namespace

// Here actionId is the row number in actionEntries(), the same number the gallery uses as its id.
// Zero means an unknown id or an action that does not loop, and callers take it as having no
// cycles to offer.
int actionFramesPerCycle(int actionId, int frameRate, int speed) {
    MotionLibrary& library = MotionLibrary::instance();
    const std::vector<ActionInfo> actions = library.actionEntries();
    if (actionId < 0 || std::size_t(actionId) >= actions.size() ||
        !actions[std::size_t(actionId)].loops)
        return 0;
    return actionFrames(library.clipDuration(false, actions[std::size_t(actionId)].id), frameRate,
                        speed);
}

// Builds the rows from top to bottom and connects them. Handlers that write to the service first
// test m_updating, so a value set by refreshLibraryState() is not mistaken for user input.
MotionLibraryPage::MotionLibraryPage(QWidget* parent)
    : QWidget(parent) {
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(6);

    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(4);
    m_actionsButton = makeButton(this, tr("Actions"), "MotionTransport",
                                 tr("A whole action, written from the playhead."), true);
    m_posesButton =
        makeButton(this, tr("Poses"), "MotionTransport",
                   tr("One frame from the library, written on the current frame."), true);
    auto* modes = new QButtonGroup(this);
    modes->setExclusive(true);
    modes->addButton(m_actionsButton);
    modes->addButton(m_posesButton);
    m_actionsButton->setChecked(true);
    auto* capture = makeButton(this, tr("Capture"), "MotionTransport",
                               tr("Record an action from the camera into the library."), false);
    modeRow->addWidget(m_actionsButton);
    modeRow->addWidget(m_posesButton);
    modeRow->addWidget(capture);
    page->addLayout(modeRow);
    // The clicked signal comes from the user only. The setChecked calls in setLibraryMode()
    // therefore cannot start another mode change.
    connect(m_posesButton, &QToolButton::clicked, this, [this] { setLibraryMode(true); });
    connect(m_actionsButton, &QToolButton::clicked, this, [this] { setLibraryMode(false); });
    connect(capture, &QToolButton::clicked, this, &MotionLibraryPage::captureRequested);

    m_search = new QLineEdit(this);
    m_search->setPlaceholderText(tr("Search"));
    m_search->setClearButtonEnabled(true);
    page->addWidget(m_search);

    m_stack = new QStackedWidget(this);
    // Fills both gallery pointers in a fixed order: actions become stack page 0 and poses page 1,
    // the numbers setLibraryMode() switches between.
    for (LibraryGallery** gallery : {&m_actions, &m_poses}) {
        auto* area = new QScrollArea(m_stack);
        setupGalleryScrollArea(area);
        *gallery = new LibraryGallery(area);
        area->setWidget(*gallery);
        m_stack->addWidget(area);
    }
    page->addWidget(m_stack, 1);
    // Both galleries get the filter, so the search still applies after a change of mode.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_actions->setFilter(text.trimmed());
        m_poses->setFilter(text.trimmed());
    });
    // The gallery of the inactive mode can change its selection too, for instance when its entries
    // are replaced. Only the visible one may move the preview.
    connect(m_poses, &LibraryGallery::currentIndexChanged, this, [this] {
        if (!m_poseMode)
            return;
        previewSelection(true);
        refreshLibraryState();
    });
    // The last real action is remembered before the mode test, so setLibraryMode() can select it
    // again on the way back from poses.
    connect(m_actions, &LibraryGallery::currentIndexChanged, this, [this](int id) {
        if (id >= 0)
            m_rememberedAction = id;
        if (m_poseMode)
            return;
        previewSelection(false);
        refreshLibraryState();
    });

    // buildDialRow() creates the slider and stores it in the member passed to it, so m_side is
    // usable only after this call.
    m_sideRow = buildDialRow(
        m_side, tr("Side"), tr("Left side, facing screen-left."), tr("Side"),
        tr("Right side, facing screen-right."),
        tr("Turn the character. The left end is the left side, the middle is the front, and the "
           "right end is the right side."));
    m_side->setValue(0);
    m_angleRow = buildDialRow(
        m_angle, tr("Below"), tr("Camera below the figure, looking up."), tr("Above"),
        tr("Camera above the figure, looking down."),
        tr("Move the camera up or down. The middle is level and the slider catches there. Drag "
           "right to look down from above, or left to look up from below."));
    m_angle->setValue(90);
    page->addWidget(m_sideRow);
    page->addWidget(m_angleRow);
    // Connected after the starting values are set. Otherwise building the page would already write
    // a turn and a pitch to the service.
    connect(m_side, &QSlider::valueChanged, this, &MotionLibraryPage::onSideChanged);
    connect(m_angle, &QSlider::valueChanged, this, &MotionLibraryPage::onAngleChanged);

    m_foreshorten = new QCheckBox(tr("Foreshorten"), this);
    m_foreshorten->setToolTip(tr("Shorten each limb by how much it points toward the camera."));
    page->addWidget(m_foreshorten);
    connect(m_foreshorten, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        libraryMotion().setMotionForeshorten(on);
        // Forgetting the key makes refreshThumbnails() draw again instead of returning early.
        m_thumbnailKey = -1;
        refreshThumbnails();
    });

    m_sideButtons = new QWidget(this);
    auto* sideLayout = new QHBoxLayout(m_sideButtons);
    sideLayout->setContentsMargins(0, 0, 0, 0);
    sideLayout->setSpacing(4);
    m_sideGroup = new QButtonGroup(this);
    m_sideGroup->setExclusive(true);
    auto* leftSide = makeButton(m_sideButtons, tr("Side"), "MotionTransport",
                                tr("Left side, facing screen-left."), true);
    auto* rightSide = makeButton(m_sideButtons, tr("Side"), "MotionTransport",
                                 tr("Right side, facing screen-right."), true);
    leftSide->setChecked(true);
    // The button ids are the facing numbers handed to setMotionFacing(). The rest of the page
    // accepts only 0 and 4 for captured actions.
    m_sideGroup->addButton(leftSide, 0);
    m_sideGroup->addButton(rightSide, 4);
    sideLayout->addWidget(leftSide);
    sideLayout->addWidget(rightSide);
    m_sideButtons->hide();
    page->addWidget(m_sideButtons);
    connect(m_sideGroup, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_updating)
            return;
        m_sideView = id;
        libraryMotion().setMotionFacing(id);
        m_thumbnailKey = -1;
        refreshThumbnails();
    });

    m_moveFigure = new QCheckBox(tr("Move the figure"), this);
    m_moveFigure->setToolTip(
        tr("On, a walk travels across the stage. Off, the character walks in place."));
    page->addWidget(m_moveFigure);
    connect(m_moveFigure, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_updating)
            libraryMotion().setMotionMoveFigure(on);
    });

    m_speedRow = new QWidget(this);
    auto* speedLayout = new QHBoxLayout(m_speedRow);
    speedLayout->setContentsMargins(0, 0, 0, 0);
    speedLayout->addWidget(sectionLabel(m_speedRow, tr("Speed"), QString()));
    m_speed = new SliderEdit(m_speedRow);
    m_speed->setDecimals(0);
    // The same limits appear in the clamp of the animation timer, and actionFrames() uses the same
    // lower one. Change them together.
    m_speed->setRange(25, 400);
    m_speed->setStep(1);
    m_speed->setDefaultValue(100);
    m_speed->setValue(100);
    m_speed->setToolTip(tr("How fast the action plays. 100 is the original timing. A higher speed "
                           "makes each cycle use fewer frames. Double-click to return to 100."));
    speedLayout->addWidget(m_speed, 1);
    page->addWidget(m_speedRow);
    // Speed alters the length of every action, so the refresh also renews the badges, the cycle
    // limit and the end label.
    connect(m_speed, &SliderEdit::valueChanged, this, [this](double value) {
        if (m_updating)
            return;
        libraryMotion().setMotionSpeed(int(std::lround(value)));
        refreshLibraryState();
    });

    m_loopRow = new QWidget(this);
    auto* loopLayout = new QHBoxLayout(m_loopRow);
    loopLayout->setContentsMargins(0, 0, 0, 0);
    loopLayout->addWidget(new QLabel(tr("Start"), m_loopRow));
    m_start = new QSpinBox(m_loopRow);
    m_start->setRange(1, 999999);
    m_start->setFixedWidth(64);
    m_start->setToolTip(tr("First timeline frame this loop is written onto."));
    loopLayout->addWidget(m_start);
    loopLayout->addWidget(new QLabel(tr("Cycles"), m_loopRow));
    m_cycles = new QSpinBox(m_loopRow);
    m_cycles->setRange(1, 999);
    m_cycles->setValue(1);
    m_cycles->setFixedWidth(52);
    m_cycles->setToolTip(tr("How many complete loops to write. Each cycle is one full action."));
    loopLayout->addWidget(m_cycles);
    m_loopEnd = sectionLabel(m_loopRow, QString(),
                             tr("The last timeline frame this action is written onto."));
    loopLayout->addWidget(m_loopEnd, 1);
    m_loopRow->hide();
    page->addWidget(m_loopRow);
    // An edit by the user, in either box, stops refreshLibraryState() from resetting both to the
    // playhead and one cycle. Changes made during a refresh do not count as edits, but the end
    // label follows them as well.
    for (QSpinBox* box : {m_start, m_cycles})
        connect(box, &QSpinBox::valueChanged, this, [this] {
            if (!m_updating)
                m_startEdited = true;
            refreshLoopEnd();
        });

    auto* groups = new QGridLayout;
    groups->setHorizontalSpacing(8);
    groups->setVerticalSpacing(2);
    const QString groupNames[6] = {tr("Head"),      tr("Torso"),    tr("Left arm"),
                                   tr("Right arm"), tr("Left leg"), tr("Right leg")};
    // The position j is also the limb number given to the binding editor, so the order of the
    // names matters. Boxes fill two columns: j = 3 lands in row 1, column 1.
    for (int j = 0; j < 6; ++j) {
        m_groups[std::size_t(j)] = new QCheckBox(groupNames[j], this);
        m_groups[std::size_t(j)]->setChecked(true);
        m_groups[std::size_t(j)]->setToolTip(tr("On, this part takes the pose or action. Off, it "
                                                "keeps the pose already on the frame."));
        groups->addWidget(m_groups[std::size_t(j)], j / 2, j % 2);
        connect(m_groups[std::size_t(j)], &QCheckBox::toggled, this, [this, j](bool on) {
            if (!m_updating)
                motion().bindingEditor().setMotionLimbEnabled(j, on);
        });
    }
    page->addLayout(groups);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    m_preview = makeButton(this, tr("Preview"), "MotionPreview",
                           tr("Show the pose or action on the selected character. Nothing is "
                              "written."),
                           true);
    buttons->addWidget(m_preview);
    connect(m_preview, &QToolButton::clicked, this, [this](bool checked) {
        if (m_updating)
            return;
        // Switching the preview off by hand also clears m_autoPreview. Without that, the next
        // refresh would turn it straight back on.
        if (!checked) {
            m_autoPreview = false;
            libraryMotion().setMotionLibraryPreview(false, m_poseMode, -1);
            return;
        }
        const int s = selection();
        // Nothing is selected, so the button has to be released again: the click has already
        // checked it.
        if (s < 0) {
            m_preview->setChecked(false);
            return;
        }
        m_autoPreview = true;
        libraryMotion().setMotionLibraryPreview(true, m_poseMode, s);
        refreshLibraryState();
    });
    m_apply = makeButton(this, tr("Apply"), "MotionRecord",
                         tr("Write it onto the timeline from the playhead. One undo puts it back."),
                         false);
    m_remove = makeButton(this, tr("Remove"), "MotionTransport",
                          tr("Delete this action from your library on this computer."), false);
    m_remove->hide();
    buttons->addWidget(m_apply);
    buttons->addWidget(m_remove);
    page->addLayout(buttons);
    connect(m_apply, &QToolButton::clicked, this, [this] {
        if (!m_updating)
            apply();
    });
    connect(m_remove, &QToolButton::clicked, this, &MotionLibraryPage::removeSelected);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("MotionStatus"));
    m_status->setWordWrap(true);
    page->addWidget(m_status);

    m_animation = new QTimer(this);
    // Roughly 30 steps a second. Each tick advances by the speed as a factor, so 100 plays at 1.0
    // and 200 at 2.0.
    m_animation->setInterval(33);
    connect(m_animation, &QTimer::timeout, this, [this] {
        m_actions->advanceAnimation(std::clamp(libraryMotion().motionSpeed(), 25, 400) / 100.0);
    });
    // Each dial change restarts this single-shot timer. The pictures are drawn once the slider has
    // rested for 40 ms, not at every step of a drag.
    m_thumbnailTimer = new QTimer(this);
    m_thumbnailTimer->setSingleShot(true);
    m_thumbnailTimer->setInterval(40);
    connect(m_thumbnailTimer, &QTimer::timeout, this, &MotionLibraryPage::refreshThumbnails);
    // A hidden page ignores changes because showEvent() catches up later. The m_updating test
    // keeps a change that refreshLibraryState() makes itself from starting a second refresh inside
    // the first.
    connect(&motion(), &MotionService::motionStateChanged, this, [this] {
        if (isVisible() && !m_updating)
            refreshLibraryState();
    });
}

// Creates one labelled slider and hands it back through the reference. The returned row is what
// gets hidden or shown as a unit.
QWidget* MotionLibraryPage::buildDialRow(QSlider*& slider, const QString& leftText,
                                         const QString& leftTip, const QString& rightText,
                                         const QString& rightTip, const QString& tooltip) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    QLabel* left = sectionLabel(row, leftText, leftTip);
    QLabel* right = sectionLabel(row, rightText, rightTip);
    // Both rows reserve the width of the wider of these two words, even the one labelled Side, so
    // the two sliders line up under each other.
    const QFontMetrics metrics(left->font());
    const int width =
        std::max(metrics.horizontalAdvance(tr("Above")), metrics.horizontalAdvance(tr("Below")));
    left->setMinimumWidth(width);
    right->setMinimumWidth(width);
    left->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    right->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    slider = new QSlider(Qt::Horizontal, row);
    // The middle, 90, is the front view for the turn and the level camera for the height.
    slider->setRange(0, 180);
    slider->setToolTip(tooltip);
    layout->addWidget(left);
    layout->addWidget(slider, 1);
    layout->addWidget(right);
    return row;
}

void MotionLibraryPage::onSideChanged(int value) {
    if (m_updating)
        return;
    // Index 0 holds the dial for actions and 1 the one for poses. refreshLibraryState() and
    // setLibraryMode() read it back, so a value not stored here would be undone at the next
    // refresh.
    m_sideMemory[m_poseMode ? 1 : 0] = value;
    libraryMotion().setMotionTurn(yawFromDial(value));
    m_thumbnailTimer->start();
}

void MotionLibraryPage::onAngleChanged(int value) {
    if (m_updating)
        return;
    // The level camera catches a dragged slider.
    if (m_angle->isSliderDown() && value >= 85 && value <= 95 && value != 90) {
        // The blocker keeps this correction from calling the handler a second time. Dragging to 93
        // gives 90, while 93 reached by keyboard stays, because the slider is not held down then.
        const QSignalBlocker block(m_angle);
        m_angle->setValue(90);
        value = 90;
    }
    m_angleMemory[m_poseMode ? 1 : 0] = value;
    libraryMotion().setMotionCameraPitch(pitchFromDial(value));
    m_thumbnailTimer->start();
}

// The id is a row number in the pose or action list, depending on the mode. It is negative when
// nothing is selected.
int MotionLibraryPage::selection() const {
    return (m_poseMode ? m_poses : m_actions)->currentId();
}

bool MotionLibraryPage::capturedSelected() const {
    return !m_poseMode && MotionLibrary::instance().isCapturedAction(m_actions->currentId());
}

// The library is first read when the page is actually shown. Later shows only refresh, to pick up
// changes ignored while the page was hidden.
void MotionLibraryPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_loaded)
        reloadLibrary();
    else
        refreshLibraryState();
}

// The preview ends with the page, but m_autoPreview is left as it is. If it was set, the refresh
// on the next show starts the preview again.
void MotionLibraryPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_animation->stop();
    if (libraryMotion().isMotionLibraryPreviewOn())
        libraryMotion().setMotionLibraryPreview(false, m_poseMode, -1);
}

// Moves a running preview to the new selection and does nothing if Preview is off. An empty
// selection turns it off.
void MotionLibraryPage::previewSelection(bool poses) {
    if (m_updating || !m_preview->isChecked())
        return;
    const int id = (poses ? m_poses : m_actions)->currentId();
    libraryMotion().setMotionLibraryPreview(id >= 0, poses, id);
}

void MotionLibraryPage::reloadLibrary() {
    reloadLibraryItems();
    // Set even if the library could not be read. That lets refreshLibraryState() show the error
    // text, which it does only on a loaded page.
    m_loaded = true;
    m_thumbnailKey = -1;
    refreshLibraryState();
}

void MotionLibraryPage::reloadLibraryItems() {
    MotionLibrary& library = MotionLibrary::instance();
    if (!library.isAvailable()) {
        m_status->setText(library.errorText());
        return;
    }
    std::vector<LibraryGalleryEntry> poses;
    int count = 0;
    const PoseEntry* entries = MotionLibrary::poseEntries(&count);
    // The loop index becomes the id of the pose, so ids follow the order of poseEntries().
    for (int i = 0; i < count; ++i) {
        const QString name = panelText(QString::fromUtf8(entries[i].name));
        poses.push_back({i, name, QString(), name, 0.0f});
    }
    std::vector<LibraryGalleryEntry> actions;
    QString group;
    const std::vector<ActionInfo> rows = library.actionEntries();
    // A heading with id -1 goes in wherever the group differs from the row before. Rows grouped A,
    // A, B give heading A, ids 0 and 1, heading B, id 2. Rows of one group must therefore stand
    // together, or its heading repeats.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const QString rowGroup = panelText(rows[i].group);
        if (i == 0 || rowGroup != group)
            actions.push_back({-1, rowGroup, QString(), QString(), 0.0f});
        group = rowGroup;
        const QString name = rows[i].captured ? rows[i].name : panelText(rows[i].name);
        actions.push_back({int(i), name, QString(), name, library.clipDuration(false, rows[i].id)});
    }
    m_poses->setEntries(poses);
    m_actions->setEntries(actions);
    // The new entries have neither pictures nor badges, and ids may have moved to other actions.
    // Resetting both markers makes each be produced again even though view and frame rate are
    // unchanged.
    m_thumbnailKey = -1;
    m_badgeFrameRate = -1;
    refreshThumbnails();
}

// Sets the mode first, since selection() and capturedSelected() depend on it, and then gives the
// service the view that belongs to that mode.
void MotionLibraryPage::setLibraryMode(bool poses) {
    const bool changed = m_poseMode != poses;
    m_poseMode = poses;
    {
        const QSignalBlocker a(m_posesButton), b(m_actionsButton);
        m_posesButton->setChecked(poses);
        m_actionsButton->setChecked(!poses);
    }
    MotionService& service = motion();
    const int mode = poses ? 1 : 0;
    // Captured actions are shown from one of two sides with a level camera. Any other remembered
    // side becomes 0.
    if (capturedSelected()) {
        const int view = m_sideView == 4 ? 4 : 0;
        if (service.libraryMotion().motionFacing() != view)
            service.libraryMotion().setMotionFacing(view);
        if (service.libraryMotion().motionCameraPitch() != 0.0)
            service.libraryMotion().setMotionCameraPitch(0.0);
    } else {
        // Restores the dials last used in this mode. The tolerance avoids setter calls for
        // differences that are only rounding.
        if (std::abs(service.libraryMotion().motionTurn() -
                     yawFromDial(m_sideMemory[std::size_t(mode)])) > 0.001)
            service.libraryMotion().setMotionTurn(yawFromDial(m_sideMemory[std::size_t(mode)]));
        if (std::abs(service.libraryMotion().motionCameraPitch() -
                     pitchFromDial(m_angleMemory[std::size_t(mode)])) > 0.001)
            service.libraryMotion().setMotionCameraPitch(
                pitchFromDial(m_angleMemory[std::size_t(mode)]));
    }
    m_thumbnailKey = -1;
    refreshThumbnails();
    m_stack->setCurrentIndex(poses ? 1 : 0);
    // Brings back the last chosen action if the gallery has lost its selection.
    if (!poses && m_actions->currentId() < 0 && m_rememberedAction >= 0)
        m_actions->setCurrentId(m_rememberedAction);
    m_moveFigure->setVisible(!poses);
    m_speedRow->setVisible(!poses);
    m_apply->setText(poses ? tr("Use pose") : tr("Apply"));
    refreshLibraryState();
    // A preview that is still running shows the item of the previous mode, so it is moved to the
    // current one. Clicking the active mode again leaves it alone.
    if (changed && service.libraryMotion().isMotionLibraryPreviewOn() && selection() >= 0)
        service.libraryMotion().setMotionLibraryPreview(true, poses, selection());
}

// Draws both galleries for the current view, so a switch of mode with the same view costs nothing.
// The key stands for everything the pictures depend on here and lets repeated calls return early.
void MotionLibraryPage::refreshThumbnails() {
    MotionLibrary& library = MotionLibrary::instance();
    if (!library.isAvailable())
        return;
    MotionService& service = motion();
    double yaw = service.libraryMotion().motionTurn();
    double pitch = service.libraryMotion().motionCameraPitch();
    bool foreshorten = service.libraryMotion().motionForeshorten();
    int sideOnly = 0;
    // While a captured action is selected, all pictures use its side view, level and without
    // foreshortening, to match the controls offered for it.
    if (capturedSelected()) {
        yaw = facingAngle(service.libraryMotion().motionFacing());
        pitch = 0.0;
        foreshorten = false;
        sideOnly = 1;
    }
    // Packs the view into one number with angles rounded to thousandths, so smaller changes draw
    // nothing. Yaw 0.5 and pitch 0.1 with foreshortening give 30002000 + 500 * 10000 + 100 =
    // 35002100.
    const long long key = (foreshorten ? 30002000LL : 20002000LL) + sideOnly * 100000000LL +
                          std::lround(yaw * 1000) * 10000LL + std::lround(pitch * 1000);
    if (key == m_thumbnailKey)
        return;
    m_thumbnailKey = key;
    // Pictures are made for the screen's pixel density, and never below normal size.
    const double ratio = std::max(1.0, devicePixelRatioF());
    const auto fill = [&](LibraryGallery* gallery, bool isPose) {
        for (const LibraryGalleryItem& item : gallery->items()) {
            if (item.isHeader)
                continue;
            std::vector<QPixmap> pixmaps;
            for (const QImage& image :
                 makeLibraryThumbnails(isPose, item.id, yaw, pitch, foreshorten, ratio))
                pixmaps.push_back(QPixmap::fromImage(image));
            gallery->setThumbnails(item.id, pixmaps);
        }
        gallery->update();
    };
    fill(m_poses, true);
    fill(m_actions, false);
}

void MotionLibraryPage::refreshLoopEnd() {
    MotionService& service = motion();
    const int f = actionFramesPerCycle(m_actions->currentId(), Hub::instance()->fps,
                                       service.libraryMotion().motionSpeed());
    // The action does not loop or nothing is selected, so there is no end to name.
    if (f < 1) {
        m_loopEnd->clear();
        return;
    }
    // Start and end are both counted from 1 and included. Start 10 with 3 cycles of 24 frames ends
    // on 10 + 72 - 1 = 81. With 100 cycles the 2400 frames are cut to 2000 and it ends on 2009.
    const int last =
        m_start->value() + std::min(std::max(m_cycles->value(), 1) * f, maxLibraryFrames) - 1;
    m_loopEnd->setText(tr("Ends on %1").arg(last));
}

// Reads service, library and selection and sets every control to match. It may run at any time, so
// it compares before most service setters and does costly work only after a real change.
void MotionLibraryPage::refreshLibraryState() {
    m_updating = true;
    MotionLibrary& library = MotionLibrary::instance();
    MotionService& service = motion();
    Hub* hub = Hub::instance();
    const bool available = library.isAvailable();
    const int fps = hub->fps;
    const int speed = service.libraryMotion().motionSpeed();

    // Badges depend on frame rate and speed alone, so they are recomputed only when one of those
    // differs from the last pass. Setting m_badgeFrameRate to -1 forces it.
    if (m_loaded && available && (fps != m_badgeFrameRate || speed != m_badgeSpeed)) {
        m_badgeFrameRate = fps;
        m_badgeSpeed = speed;
        const std::vector<ActionInfo> rows = library.actionEntries();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int n = actionFrames(library.clipDuration(false, rows[i].id), fps, speed);
            QString badge = QString::number(n);
            if (rows[i].loops)
                badge += QStringLiteral(" \u21BB");
            const QString name = rows[i].captured ? rows[i].name : panelText(rows[i].name);
            m_actions->setBadge(int(i), badge);
            m_actions->setTooltip(int(i),
                                  tr("%1 — %n frames at this frame rate.", nullptr, n).arg(name));
        }
        m_actions->update();
    }

    const int s = selection();
    const bool ready = m_loaded && available;
    const bool figure = service.motionTargetFigureId() >= 0;
    const bool mapped = service.hasMappedLimbs();
    const bool usable = ready && mapped && s >= 0;
    const bool locked = layerLocked();
    // A preview cannot outlive its selection, its library or the mapped limbs of the character. It
    // has to stop before the button copies the state below.
    if (!usable && service.libraryMotion().isMotionLibraryPreviewOn())
        service.libraryMotion().setMotionLibraryPreview(false, m_poseMode, -1);
    m_preview->setEnabled(usable);
    // A locked layer blocks writing only; the preview stays available because it changes nothing
    // on the timeline.
    m_apply->setEnabled(usable && !locked);
    m_preview->setChecked(service.libraryMotion().isMotionLibraryPreviewOn());

    m_moveFigure->setVisible(!m_poseMode);
    m_moveFigure->setChecked(service.libraryMotion().motionMoveFigure());
    for (int j = 0; j < 6; ++j) {
        m_groups[std::size_t(j)]->setEnabled(figure);
        m_groups[std::size_t(j)]->setChecked(service.bindingEditor().motionLimbEnabled(j));
    }
    m_speedRow->setVisible(!m_poseMode);
    if (std::lround(m_speed->editValue()) != speed)
        m_speed->setValue(speed);

    const int f = m_poseMode || !ready ? 0 : actionFramesPerCycle(s, fps, speed);
    // Another action starts over: the edit mark is cleared, so Start follows the playhead again
    // until the user changes it.
    if (!m_poseMode && s != m_startAction) {
        m_startAction = s;
        m_startEdited = false;
    }
    m_loopRow->setVisible(f >= 1);
    if (f >= 1) {
        if (!m_startEdited) {
            // The playhead counts from 0 and the box from 1, so playhead 0 shows as 1.
            m_start->setValue(std::max(1, hub->playback().playhead + 1));
            m_cycles->setValue(1);
        }
        // Only whole cycles that fit the limit can be chosen: 24 frames allow 2000 / 24 = 83. An
        // action longer than the limit still allows one.
        m_cycles->setMaximum(std::max(1, maxLibraryFrames / f));
    }
    m_updating = false;
    refreshLoopEnd();
    m_updating = true;

    const bool captured = !m_poseMode && ready && s >= 0 && library.isCapturedAction(s);
    m_sideRow->setVisible(!captured);
    m_angleRow->setVisible(!captured);
    m_foreshorten->setVisible(!captured);
    m_sideButtons->setVisible(captured);
    const int mode = m_poseMode ? 1 : 0;
    if (captured) {
        // No side has been chosen yet, so the sign of the current turn decides which of the two
        // comes closest.
        if (m_sideView != 0 && m_sideView != 4)
            m_sideView = service.libraryMotion().motionTurn() >= 0 ? 0 : 4;
        if (service.libraryMotion().motionFacing() != m_sideView)
            service.libraryMotion().setMotionFacing(m_sideView);
        if (service.libraryMotion().motionCameraPitch() != 0.0)
            service.libraryMotion().setMotionCameraPitch(0.0);
        m_sideGroup->button(m_sideView)->setChecked(true);
    } else {
        // The dial handlers return at once while m_updating is set. Moving a slider here does not
        // reach the service, which is why turn and pitch are compared and set separately below.
        if (m_side->value() != m_sideMemory[std::size_t(mode)])
            m_side->setValue(m_sideMemory[std::size_t(mode)]);
        if (m_angle->value() != m_angleMemory[std::size_t(mode)])
            m_angle->setValue(m_angleMemory[std::size_t(mode)]);
        if (std::abs(service.libraryMotion().motionTurn() - yawFromDial(m_side->value())) > 0.001)
            service.libraryMotion().setMotionTurn(yawFromDial(m_side->value()));
        if (std::abs(service.libraryMotion().motionCameraPitch() -
                     pitchFromDial(m_angle->value())) > 0.001)
            service.libraryMotion().setMotionCameraPitch(pitchFromDial(m_angle->value()));
        service.libraryMotion().setMotionForeshorten(m_foreshorten->isChecked());
    }
    if (m_loaded)
        refreshThumbnails();

    // Only actions the library reports as the user's own can be removed. This is a separate
    // question from being captured, which decides the view controls above.
    const bool mine = !m_poseMode && ready && s >= 0 && library.isMineAction(s);
    m_remove->setVisible(mine);
    m_remove->setEnabled(mine);

    if (m_loaded) {
        // The first obstacle in this order is the one shown, from library to character, limbs,
        // layer and selection. With none of them the text is empty, which also clears an older
        // message.
        QString status;
        if (!available)
            status = library.errorText();
        else if (!figure)
            status = tr("Select a character.");
        else if (!mapped)
            status = tr("This figure has no limbs mapped. Name the parts Head, Torso, Left Upper "
                        "Arm, and so on.");
        else if (locked)
            status = tr("This layer is locked.");
        else if (s < 0)
            status = m_poseMode ? tr("Choose a pose.") : tr("Choose an action.");
        m_status->setText(status);
    }
    // Resumes a preview the user had asked for once it is possible again, for example after the
    // page was hidden or a character was selected again.
    if (isVisible() && m_autoPreview && usable &&
        !service.libraryMotion().isMotionLibraryPreviewOn()) {
        service.libraryMotion().setMotionLibraryPreview(true, m_poseMode, s);
        m_preview->setChecked(service.libraryMotion().isMotionLibraryPreviewOn());
    }
    // Rows shown or hidden above take their places now, not on the next turn.
    layout()->activate();
    // The moving pictures run only while the action gallery can be seen. The timer is left alone
    // if already running, because starting it again would reset its interval.
    const bool animate = isVisible() && !m_poseMode && m_loaded;
    if (animate && !m_animation->isActive())
        m_animation->start();
    else if (!animate)
        m_animation->stop();
    m_updating = false;
}

void MotionLibraryPage::apply() {
    const int s = selection();
    if (s < 0)
        return;
    // The preview is ended before writing, and clearing the wish for it keeps the refresh at the
    // end from switching it on again.
    m_autoPreview = false;
    if (libraryMotion().isMotionLibraryPreviewOn()) {
        libraryMotion().setMotionLibraryPreview(false, m_poseMode, -1);
        const QSignalBlocker block(m_preview);
        m_preview->setChecked(false);
    }
    // A pair of -1 means no range was chosen here, as for poses and actions that do not loop.
    int first = -1;
    int last = -1;
    if (!m_poseMode && m_loopRow->isVisible()) {
        const int f = actionFramesPerCycle(s, Hub::instance()->fps, libraryMotion().motionSpeed());
        if (f > 0) {
            // Converts to frames counted from 0, with both ends included. Start 10 with 3 cycles
            // of 24 gives 9 to 80, which is 72 frames and matches the label's end of 81.
            first = m_start->value() - 1;
            last = m_start->value() +
                   std::min(std::max(m_cycles->value(), 1) * std::max(f, 1), maxLibraryFrames) - 2;
        }
    }
    libraryMotion().applyMotionLibraryItem(m_poseMode, s, first, last);
    refreshLibraryState();
}

void MotionLibraryPage::removeSelected() {
    MotionLibrary& library = MotionLibrary::instance();
    const int s = m_actions->currentId();
    // Asks the library again instead of relying on the button being hidden. It also covers an
    // empty selection.
    if (!library.isMineAction(s))
        return;
    if (QMessageBox::question(
            this, tr("Remove action"), tr("Remove this action from your library?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    QString error;
    // Removal goes by name, not by row number. On failure the list stays as it was and the reason
    // appears in the status line.
    if (!library.removeCapturedAction(library.actionName(s), &error)) {
        m_status->setText(error);
        return;
    }
    // Row numbers after the removed action have shifted, so the galleries are rebuilt before the
    // controls are matched to the new selection.
    reloadLibraryItems();
    refreshLibraryState();
}
