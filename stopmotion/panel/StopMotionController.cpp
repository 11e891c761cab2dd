/*
 * Builds the capture panel and keeps it in step with the camera, the session and the host. The
 * constructor makes the pages, then the stack and the live-view switch, then the connections, and
 * at the end fills in the current state by hand. After that, a control passes the user's choice to
 * the object that owns the value, and that object's signal brings the panel up to date. A camera
 * call in progress locks the controls that could start another. Showing and hiding the panel start
 * and stop the timer that looks for new cameras.
 */
#include "stopmotion/panel/StopMotionController.h"

#include "devices/Canon.h"
#include "stopmotion/StopMotion.h"
#include "stopmotion/StopMotionHost.h"
#include "stopmotion/StopMotionLight.h"
#include "stopmotion/StopMotionSession.h"
#include "stopmotion/paths/MotionPathPanel.h"
#include "widgets/IconicTabBar.h"
#include "widgets/NumericLineEdit.h"
#include "widgets/SliderEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The scroll area takes ownership of the page and has no parent itself until the stack adopts it.
// The page is resized to the area's width, and with no horizontal bar anything wider is cut off.
QScrollArea* wrapInScrollArea(QWidget* page, Qt::ScrollBarPolicy vertical) {
    auto* area = new QScrollArea;
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(vertical);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

} // namespace

StopMotionController::StopMotionController(QWidget* parent)
    : QWidget(parent)
    , m_stopMotion(StopMotion::instance())
    , m_host(StopMotionHost::instance()) {
    setObjectName(QStringLiteral("StopMotionCapturePanel"));

    // The tabs show icons alone, so the label goes into the tool tip.
    m_tabBar = new IconicTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("PropertiesTabBar"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setContentsMargins(0, 0, 0, 0);
    m_tabBar->setExpanding(true);
    m_tabBar->setDocumentMode(true);
    m_tabBar->setIconSize(QSize(18, 18));
    m_tabBar->setUsesScrollButtons(false);
    m_tabBar->setElideMode(Qt::ElideNone);
    // The order here has to match the order in which the pages join the stack below: setPage uses
    // one index for both. QT_TR_NOOP marks the labels for translation, and tr() in the loop looks
    // them up.
    const struct {
        const char* icon;
        const char* label;
    } tabs[] = {{":/Resources/stopmotion_tab_camera.svg", QT_TR_NOOP("Controls")},
                {":/Resources/properties_tab_properties.svg", QT_TR_NOOP("Settings")},
                {":/Resources/stopmotion_tab_options.svg", QT_TR_NOOP("Options")},
                {":/Resources/stopmotion_tab_light.svg", QT_TR_NOOP("Light")},
                {":/Resources/stopmotion_tab_tests.svg", QT_TR_NOOP("Tests")}};
    for (const auto& tab : tabs) {
        const int index = m_tabBar->addTab(QIcon(QString::fromLatin1(tab.icon)), QString());
        const QString label = tr(tab.label);
        m_tabBar->setTabToolTip(index, label);
        m_tabBar->setTabData(index, label);
        m_tabBar->setTabWhatsThis(index, label);
    }
    m_tabBarHost = new QWidget(this);
    auto* tabLayout = new QHBoxLayout(m_tabBarHost);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    tabLayout->addWidget(m_tabBar);
    m_controlsPage = new QFrame(this);
    m_settingsPage = new QFrame(this);
    m_optionsPage = new QFrame(this);
    m_lightPage = new QFrame(this);
    m_testsPage = new QFrame(this);

    // The minimum height (550) holds while the panel shows: the workspace
    // pages share one stack, and a tall hidden panel would squeeze the
    // Animation workspace's timeline.
    setFixedWidth(300);

    // The page frames have to exist by now, because the builders lay their controls out inside
    // them.
    buildControlsPage();
    buildSettingsPage();
    buildOptionsPage();
    buildLightPage();
    buildTestsPage();

    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setFocusPolicy(Qt::NoFocus);
    m_stackedWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stackedWidget->setMinimumHeight(180);
    // These become pages 0 to 3, and the tests page after them is page 4, in step with the tabs.
    for (QFrame* page : {m_controlsPage, m_settingsPage, m_optionsPage, m_lightPage})
        m_stackedWidget->addWidget(wrapInScrollArea(page, Qt::ScrollBarAsNeeded));
    m_stackedWidget->addWidget(wrapInScrollArea(m_testsPage, Qt::ScrollBarAlwaysOff));

    m_liveViewToggleButton = new QPushButton(tr("Start Live View"), this);
    m_liveViewToggleButton->setObjectName(QStringLiteral("LiveViewToggleButton"));
    m_liveViewToggleButton->setFixedHeight(40);
    m_liveViewToggleButton->setMinimumWidth(220);
    auto* liveViewFrame = new QFrame(this);
    auto* liveViewLayout = new QVBoxLayout(liveViewFrame);
    liveViewLayout->setContentsMargins(4, 4, 4, 4);
    // A camera call under way: what it is, and that it goes on.
    m_cameraCallLabel = new QLabel(this);
    m_cameraCallLabel->setObjectName(QStringLiteral("StopMotionCameraCall"));
    m_cameraCallBar = new QProgressBar(this);
    m_cameraCallBar->setObjectName(QStringLiteral("StopMotionCameraBusy"));
    // An empty range turns the bar into a busy indicator without a percentage, as the length of a
    // call is not known.
    m_cameraCallBar->setRange(0, 0);
    m_cameraCallBar->setTextVisible(false);
    m_cameraCallBar->setMaximumHeight(6);
    liveViewLayout->addWidget(m_cameraCallLabel);
    liveViewLayout->addWidget(m_cameraCallBar);
    // showCameraCall disables this host and not the button in it. Qt then greys the button out
    // with its parent, and enabling the host again leaves alone any disabled state set on the
    // button itself.
    m_liveViewHost = new QWidget(this);
    auto* liveViewHostLayout = new QVBoxLayout(m_liveViewHost);
    liveViewHostLayout->setContentsMargins(0, 0, 0, 0);
    liveViewHostLayout->addWidget(m_liveViewToggleButton);
    liveViewLayout->addWidget(m_liveViewHost);

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addWidget(m_tabBarHost);
    // The stretch gives the pages all the spare height, while the tab bar and the live-view switch
    // keep theirs.
    mainLayout->addWidget(m_stackedWidget, 1);
    mainLayout->addWidget(liveViewFrame);

    // Connecting needs live pointers, so this follows the building of the pages, the stack and the
    // live-view button.
    connectControls();
    connectSettings();
    connectPages();

    // Signals sent before the connections were made did not reach the panel, so from here on the
    // handlers are called once by hand with the present values.
    onBlackCaptureSignal(m_stopMotion->light().blackCapture());
    {
        // Blocked, so that loading the stored review time does not come back as a change made by
        // the user.
        const QSignalBlocker blocker(m_captureReviewSlider);
        m_captureReviewSlider->setValue(m_stopMotion->reviewTime);
    }
    refreshCameraList();
    onNewCameraSelected(m_stopMotion->selectedPosition(), m_stopMotion->webcamMode);
    connect(&Canon::instance(), &Canon::busyChanged, this, &StopMotionController::showCameraCall);
    // Asks for a call that was already running before the connection above; an empty text hides
    // the label and the bar.
    showCameraCall(Canon::instance().currentCall());
    onRefreshTests();
    refreshCameraFrameEdit();
    // Only the interval is set here. showEvent starts the timer, so a panel that has not been
    // shown looks for nothing.
    m_cameraWatch.setInterval(kCameraWatchMs);
    connect(&m_cameraWatch, &QTimer::timeout, this, [] { Canon::instance().watchForCameras(); });
}

QToolButton* StopMotionController::makeCameraFrameButton(const QString& icon,
                                                         const QString& toolTip) {
    auto* button = new QToolButton(this);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(32, 32));
    button->setFixedSize(44, 40);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(toolTip);
    return button;
}

// The controls are created as children of the panel and move to their final parent when a layout
// on that widget takes them in. Apart from the Refresh button, they are connected later in
// connectControls.
void StopMotionController::buildControlsPage() {
    m_cameraListCombo = new QComboBox(this);
    // The style sheet and the tests know the camera list by this name.
    m_cameraListCombo->setObjectName(QStringLiteral("StopMotionCameraChoice"));
    m_resolutionCombo = new QComboBox(this);
    m_resolutionCombo->setObjectName(QStringLiteral("StopMotionResolution"));
    // Wide enough for two four-digit numbers, such as "1920 x 1080", with 40 pixels to spare. The
    // width stays the same when the list changes.
    m_resolutionCombo->setFixedWidth(
        fontMetrics().horizontalAdvance(QStringLiteral("0000 x 0000")) + 40);
    m_resolutionLabel = new QLabel(tr("Resolution: "), this);
    m_cameraStatusLabel = new QLabel(tr("Camera Status"), this);
    m_cameraStatusLabel->setObjectName(QStringLiteral("StopMotionCameraStatus"));
    m_cameraStatusLabel->setWordWrap(true);
    auto* refresh = new QPushButton(tr("Refresh"), this);
    refresh->setObjectName(QStringLiteral("StopMotionRefreshCameras"));
    refresh->setFixedHeight(28);
    refresh->setStyleSheet(QStringLiteral("padding: 0 2;"));
    m_captureFramesCombo = new QComboBox(this);
    m_captureFramesCombo->setObjectName(QStringLiteral("StopMotionExposeAs"));
    // Item i stands for i + 1 frames, from "1s" at index 0 to "8s" at index 7.
    for (int frames = 1; frames <= 8; ++frames)
        m_captureFramesCombo->addItem(QStringLiteral("%1s").arg(frames));
    // A stored 3 selects index 2, 0 selects index 0 and 12 selects index 7. The combo is not
    // connected yet, so a clamped value is not written back to the host.
    m_captureFramesCombo->setCurrentIndex(std::clamp(m_host->captureNumberOfFrames, 1, 8) - 1);
    m_cameraFrameBackButton =
        makeCameraFrameButton(QStringLiteral(":/Resources/camera_frame_back.svg"),
                              tr("Move capture camera back one frame"));
    m_cameraFrameForwardButton =
        makeCameraFrameButton(QStringLiteral(":/Resources/camera_frame_forward.svg"),
                              tr("Move capture camera forward one frame"));
    m_cameraFrameJumpEndButton = makeCameraFrameButton(
        QStringLiteral(":/Resources/jumpend.svg"),
        tr("Jump capture camera past the last stop-motion frame by the Expose as hold"));
    m_cameraFrameEdit = new NumericLineEdit(this);
    m_cameraFrameEdit->setObjectName(QStringLiteral("CameraFrameEdit"));
    m_cameraFrameEdit->useIntegerValidator();
    // The edit counts frames from 1 and the session from 0, so 1 to 999999 stands for session
    // frames 0 to 999998.
    m_cameraFrameEdit->setRange(1, 999999);
    m_cameraFrameEdit->setDragStep(1);
    m_cameraFrameEdit->setFixedSize(80, 40);
    m_cameraFrameEdit->setAlignment(Qt::AlignCenter);
    m_cameraFrameEdit->setToolTip(tr("Capture camera frame"));
    // The selector finds the edit by the object name set above; the two have to change together.
    m_cameraFrameEdit->setStyleSheet(
        QStringLiteral("QLineEdit#CameraFrameEdit {  font-size: 18px;  font-weight: 700;  color: "
                       "#e6e6e6;  padding: 4px 6px;}"));

    // Groups the camera list, the resolution and Refresh, so that showCameraCall can lock them
    // together during a call.
    m_cameraChoice = new QWidget(this);
    auto* cameraGrid = new QGridLayout(m_cameraChoice);
    cameraGrid->setContentsMargins(0, 0, 0, 0);
    cameraGrid->setSpacing(3);
    cameraGrid->addWidget(new QLabel(tr("Camera:"), this), 0, 0, Qt::AlignRight);
    cameraGrid->addWidget(m_cameraListCombo, 0, 1, Qt::AlignLeft);
    cameraGrid->addWidget(refresh, 0, 2, Qt::AlignLeft);
    cameraGrid->addWidget(m_resolutionLabel, 1, 0, Qt::AlignRight);
    cameraGrid->addWidget(m_resolutionCombo, 1, 1, 1, 2, Qt::AlignLeft);
    // Unaligned, so that a wrapped status gets the height of its lines.
    cameraGrid->addWidget(m_cameraStatusLabel, 2, 1, 1, 2);
    // The last column takes the spare width, which keeps the camera list and Refresh side by side.
    cameraGrid->setColumnStretch(2, 30);

    auto* frameRow = new QWidget(this);
    auto* frameLayout = new QHBoxLayout(frameRow);
    frameLayout->setContentsMargins(0, 8, 0, 4);
    frameLayout->setSpacing(10);
    frameLayout->addStretch();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_cameraFrameBackButton, m_cameraFrameEdit,
                                         m_cameraFrameForwardButton, m_cameraFrameJumpEndButton})
        frameLayout->addWidget(widget, 0, Qt::AlignVCenter);
    frameLayout->addStretch();
    auto* exposeGrid = new QGridLayout;
    exposeGrid->setContentsMargins(8, 8, 8, 8);
    exposeGrid->setHorizontalSpacing(3);
    exposeGrid->setVerticalSpacing(5);
    exposeGrid->addWidget(new QLabel(tr("Expose as: "), this), 0, 0, Qt::AlignRight);
    exposeGrid->addWidget(m_captureFramesCombo, 0, 1, Qt::AlignLeft);
    exposeGrid->addWidget(frameRow, 1, 0, 1, 2);
    exposeGrid->setColumnStretch(0, 0);
    exposeGrid->setColumnStretch(1, 1);

    m_motionPathPanel = new MotionPathPanel(m_controlsPage);
    // Maximum keeps the panel from growing past its size hint. The stretch in the page's layout
    // takes the rest of the height and pushes the panel to the bottom.
    m_motionPathPanel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);

    auto* layout = new QVBoxLayout(m_controlsPage);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);
    layout->addWidget(m_cameraChoice);
    layout->addLayout(exposeGrid);
    layout->addStretch(1);
    layout->addWidget(m_motionPathPanel);

    // Connected here because no member keeps a pointer to this button.
    connect(refresh, &QPushButton::clicked, m_stopMotion, &StopMotion::refreshCameraList);
}

void StopMotionController::connectControls() {
    StopMotionSession* session = StopMotionSession::instance();
    connect(m_tabBar, &QTabBar::currentChanged, this, &StopMotionController::setPage);
    // activated comes from the user's choice alone, so refilling the list from code does not
    // select a camera. The resolution list below uses textActivated for the same reason.
    connect(m_cameraListCombo, &QComboBox::activated, this,
            &StopMotionController::onCameraListComboActivated);
    connect(m_resolutionCombo, &QComboBox::textActivated, m_stopMotion,
            &StopMotion::setWebcamResolution);
    // This signal also fires when code changes the index. Picking "3s" sends 3 to the host; if the
    // host answers with 3, index 2 is already current and no further signal follows.
    connect(m_captureFramesCombo, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_host->setCaptureNumberOfFrames(index + 1); });
    // Not blocked: the echo reaches the host unchanged and stops there.
    connect(m_host, &StopMotionHost::captureNumberOfFramesChanged, this,
            [this](int frames) { m_captureFramesCombo->setCurrentIndex(frames - 1); });
    // The three buttons move the session's camera and leave the edit alone; its number follows
    // through cameraAtChanged.
    connect(m_cameraFrameBackButton, &QToolButton::clicked, this,
            [session] { session->placeCameraAt(session->cameraAt() - 1); });
    connect(m_cameraFrameForwardButton, &QToolButton::clicked, this,
            [session] { session->placeCameraAt(session->cameraAt() + 1); });
    connect(m_cameraFrameJumpEndButton, &QToolButton::clicked, this,
            [session] { session->placeCameraAt(session->endCameraFrame()); });
    connect(m_cameraFrameEdit, &NumericLineEdit::valueChanged, this,
            &StopMotionController::onCameraFrameEditChanged);
    connect(session, &StopMotionSession::cameraAtChanged, this,
            &StopMotionController::refreshCameraFrameEdit);
    connect(m_liveViewToggleButton, &QPushButton::clicked, this,
            &StopMotionController::onLiveViewToggleClicked);
    // The list of names in the signal is not used; refreshCameraList gets just the selected
    // camera.
    connect(m_stopMotion, &StopMotion::updateCameraList, this,
            [this](const QStringList&, const QString& selected) { refreshCameraList(selected); });
    connect(m_stopMotion, &StopMotion::liveViewChanged, this,
            &StopMotionController::onLiveViewChanged);
    connect(m_stopMotion, &StopMotion::newCameraSelected, this,
            &StopMotionController::onNewCameraSelected);
    connect(m_stopMotion, &StopMotion::webcamResolutionsChanged, this,
            &StopMotionController::onWebcamResolutionsChanged);
    connect(m_stopMotion, &StopMotion::newWebcamResolutionSelected, this,
            &StopMotionController::onNewWebcamResolutionSelected);
}

// The stack is made late in the constructor; until then the answer is page 0.
int StopMotionController::currentPageIndex() const {
    return m_stackedWidget ? m_stackedWidget->currentIndex() : 0;
}

// Serves both tab clicks and calls from code. An index out of range or the page already in front
// does nothing, so controlsTabChanged is sent once for each real change.
void StopMotionController::setPage(int page) {
    if (page < 0 || page >= m_stackedWidget->count() || page == m_stackedWidget->currentIndex())
        return;
    m_stackedWidget->setCurrentIndex(page);
    // After a click the tab bar is already on the page. After a call from code it has to follow,
    // blocked so that its currentChanged does not lead back in here.
    if (m_tabBar->currentIndex() != page) {
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setCurrentIndex(page);
    }
    emit controlsTabChanged(page);
}

void StopMotionController::refreshMotionPathPanel() {
    if (m_motionPathPanel)
        m_motionPathPanel->ensureToolToggle();
}

// Turns the number shown into the session's count from 0: 12 becomes frame 11, and anything that
// would fall below 0 becomes 0. The second argument is ignored, so the camera moves with every
// change the edit reports.
void StopMotionController::onCameraFrameEditChanged(double value, bool) {
    StopMotionSession* session = StopMotionSession::instance();
    const int frame = std::max(int(std::lround(value)) - 1, 0);
    // Skips a move to the frame the camera is already on.
    if (frame != session->cameraAt())
        session->placeCameraAt(frame);
}

void StopMotionController::refreshCameraFrameEdit() {
    if (!m_cameraFrameEdit)
        return;
    // Session frame 11 is shown as 12. Without the blocker, setting it would run
    // onCameraFrameEditChanged as if the user had typed it.
    const QSignalBlocker blocker(m_cameraFrameEdit);
    m_cameraFrameEdit->setValue(StopMotionSession::instance()->cameraAt() + 1);
}

void StopMotionController::onLiveViewToggleClicked() {
    // Only starting needs a selected camera. A live view that is on can still be stopped after the
    // selection has gone.
    if (m_stopMotion->selectedCamera().isEmpty() && !m_stopMotion->isLiveViewOn()) {
        m_cameraStatusLabel->setText(m_stopMotion->cameraNames().isEmpty()
                                         ? tr("No camera detected. Connect one and press Refresh.")
                                         : tr("Select a camera to start live view."));
        // The label may be hidden at this point, and the message would then go unseen.
        m_cameraStatusLabel->show();
        return;
    }
    StopMotionSession::instance()->ensureCaptureFolder();
    m_stopMotion->toggleLiveView();
}

// An empty text means that no call is running. The constructor calls this too, so the label, the
// bar, both hosts and both test shot buttons have to exist before then.
void StopMotionController::showCameraCall(const QString& call) {
    const bool busy = !call.isEmpty();
    m_cameraCallLabel->setText(call);
    m_cameraCallLabel->setVisible(busy);
    m_cameraCallBar->setVisible(busy);
    // What would start another call on the camera waits for this one.
    for (QWidget* widget :
         {m_cameraChoice, m_liveViewHost, static_cast<QWidget*>(m_dslrTestShotButton),
          static_cast<QWidget*>(m_testsTestShotButton)})
        widget->setEnabled(!busy);
}

// The caption follows the reported state and not the click, so a start that does not succeed
// leaves "Start Live View" standing.
void StopMotionController::onLiveViewChanged(bool on) {
    m_liveViewToggleButton->setText(on ? tr("Stop Live View") : tr("Start Live View"));
}

// Undoes hideEvent: the minimum height comes back and the camera watch runs again. The test shots
// are listed anew at each showing, so pictures added in the meantime appear.
void StopMotionController::showEvent(QShowEvent* event) {
    setMinimumHeight(kMinimumHeight);
    QWidget::showEvent(event);
    refreshMotionPathPanel();
    // The camera search may take a moment: it runs once the panel is up.
    if (!m_listed) {
        // Set before the search runs, so that hiding and showing the panel quickly does not queue
        // a second one.
        m_listed = true;
        // A zero delay runs the search when control returns to the event loop. With the panel as
        // context, it is dropped if the panel is destroyed first.
        QTimer::singleShot(0, this, [] { StopMotion::instance()->refreshCameraList(); });
    }
    onRefreshTests();
    m_cameraWatch.start();
}

void StopMotionController::hideEvent(QHideEvent* event) {
    // Gives up the height that showEvent claims, so the hidden panel puts no lower limit on the
    // stack it shares.
    setMinimumHeight(0);
    m_cameraWatch.stop();
    QWidget::hideEvent(event);
}
