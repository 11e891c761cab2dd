/*
 * Shows a still image or plays a sequence of image files in a tool window. m_mode tells the states
 * apart: 0 is empty, 1 a single image and 2 a sequence, and only a sequence has visible controls.
 * Buttons, slider and timer all change the frame through goToFrame, which clamps the index, fills
 * the pixmap cache and redraws. The cache can be emptied at any time, because showing a frame
 * decodes it again from m_framePaths. Those files must therefore stay on disk until reset or the
 * next load.
 */
#include "stopmotion/reference/ReferenceWindow.h"

#include "core/Hub.h"
#include "widgets/DeferredIcon.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QSet>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Frames kept decoded on each side of the current one, and at each end.
constexpr int nearbyFrames = 5;
// With nearbyFrames at 5 and this at 10, a paused sequence keeps at most 31 pixmaps.
constexpr int endFrames = 10;

} // namespace

ReferenceWindow::ReferenceWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setWindowTitle(tr("Reference"));
    setMinimumSize(320, 240);
    resize(640, 520);

    m_image = new QLabel(this);
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setMinimumSize(160, 120);
    m_image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_image->setStyleSheet(QStringLiteral("QLabel { background: #1a1a1a; }"));

    m_controls = new QWidget(this);
    m_slider = new QSlider(Qt::Horizontal, m_controls);
    m_slider->setRange(0, 0);
    m_slider->setSingleStep(1);
    m_slider->setPageStep(10);
    m_slider->setToolTip(tr("Scrub frames"));
    QToolButton* first =
        makeToolButton(QStringLiteral(":/Resources/jumpstart.svg"), tr("First frame"));
    QToolButton* previous =
        makeToolButton(QStringLiteral(":/Resources/camera_frame_back.svg"), tr("Previous frame"));
    m_play = makeToolButton(QStringLiteral(":/Resources/play.svg"), tr("Play"));
    QToolButton* next =
        makeToolButton(QStringLiteral(":/Resources/camera_frame_forward.svg"), tr("Next frame"));
    QToolButton* last = makeToolButton(QStringLiteral(":/Resources/jumpend.svg"), tr("Last frame"));
    m_counter = new QLabel(m_controls);
    m_counter->setMinimumWidth(72);
    m_counter->setAlignment(Qt::AlignCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    buttons->addStretch(1);
    for (QToolButton* button : {first, previous, m_play, next, last})
        buttons->addWidget(button);
    buttons->addSpacing(8);
    buttons->addWidget(m_counter);
    buttons->addStretch(1);
    auto* controlsLayout = new QVBoxLayout(m_controls);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    controlsLayout->setSpacing(4);
    controlsLayout->addWidget(m_slider);
    controlsLayout->addLayout(buttons);
    m_controls->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(m_image, 1);
    layout->addWidget(m_controls);

    m_timer = new QTimer(this);
    // Coarse timers may be off by about 5 percent, which would make playback uneven.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ReferenceWindow::tick);

    // The target is a function, so the frame is worked out at the click and not when the button is
    // connected. It may lie outside the sequence, such as -1 from the first frame, since goToFrame
    // clamps it.
    const auto step = [this](auto target) {
        return [this, target] {
            if (m_mode != 2)
                return;
            stopPlayback();
            goToFrame(target());
        };
    };
    connect(first, &QToolButton::clicked, this, step([] { return 0; }));
    connect(previous, &QToolButton::clicked, this, step([this] { return m_currentFrame - 1; }));
    connect(next, &QToolButton::clicked, this, step([this] { return m_currentFrame + 1; }));
    connect(last, &QToolButton::clicked, this, step([this] { return frameCount() - 1; }));
    connect(m_play, &QToolButton::clicked, this, &ReferenceWindow::togglePlay);
    // Dragging takes over from playback, so the timer does not pull the slider away from the
    // mouse.
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        m_scrubbing = true;
        if (m_mode == 2)
            stopPlayback();
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_scrubbing = false;
        if (m_mode == 2)
            trimFrameCache();
    });
    // A click in the groove moves the slider a page, not the frame.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_mode == 2 && (m_scrubbing || m_slider->isSliderDown()))
            goToFrame(value, true);
    });
}

// The child widgets and the timer are deleted later by the QWidget base, so reset can still use
// them here.
ReferenceWindow::~ReferenceWindow() {
    reset();
}

QToolButton* ReferenceWindow::makeToolButton(const QString& icon, const QString& tooltip) {
    // The button's parent is m_controls, which has to exist before the first call.
    auto* button = new QToolButton(m_controls);
    button->setIcon(deferredIcon(icon));
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(36, 32);
    button->setAutoRaise(false);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    return button;
}

// Falls back to 12 without a hub or with a rate of 0 or less, so playInterval never divides by
// zero. Video frames are extracted at this same rate.
int ReferenceWindow::playbackRate() {
    const Hub* hub = Hub::instance();
    return hub && hub->fps > 0 ? hub->fps : 12;
}

int ReferenceWindow::playInterval() const {
    // Whole milliseconds: 24 frames a second give 41. The lower limit of 1 covers rates above
    // 1000, where the division gives 0.
    return std::max(1, 1000 / playbackRate());
}

// Replaces the current reference and shows the window; an empty list changes nothing. Temporary
// files are the caller's concern, as adoptFrames shows.
bool ReferenceWindow::loadFrames(const QStringList& paths) {
    if (paths.isEmpty())
        return false;
    stopPlayback();
    // Cached pixmaps are keyed by index alone, so those of the old list would be shown for the new
    // one.
    m_frameCache.clear();
    m_framePaths = paths;
    m_mode = paths.size() == 1 ? 1 : 2;
    m_currentFrame = 0;
    if (m_mode == 2) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, int(paths.size()) - 1);
        m_slider->setValue(0);
    }
    cacheFrame(0);
    showCurrentFrame();
    refreshControls();
    const QString name = QFileInfo(paths.front()).fileName();
    setWindowTitle(m_mode == 2 ? tr("Reference \u2014 %1 (%2 frames)").arg(name).arg(paths.size())
                               : tr("Reference \u2014 %1").arg(name));
    show();
    raise();
    activateWindow();
    return true;
}

// Returns to the empty state and deletes the extracted frames the window owns. Playback stops
// first, so no tick finds the list gone.
void ReferenceWindow::reset() {
    stopPlayback();
    m_frameCache.clear();
    m_framePaths.clear();
    removeTempFolder();
    m_mode = 0;
    m_currentFrame = 0;
    m_image->clear();
    m_controls->hide();
    setWindowTitle(tr("Reference"));
}

void ReferenceWindow::goToFrame(int frame, bool fromSlider) {
    if (m_framePaths.isEmpty())
        return;
    const int index = std::clamp(frame, 0, frameCount() - 1);
    // An unreadable frame has no cache entry, so going to it again takes the other branch and
    // retries the file.
    if (index == m_currentFrame && m_frameCache.contains(index)) {
        if (!fromSlider)
            refreshControls();
    } else {
        // The index is set before trimming, because trimFrameCache keeps the frames around
        // m_currentFrame.
        m_currentFrame = index;
        cacheFrame(index);
        trimFrameCache();
        // When the slider caused the move it already stands at the value. Otherwise it follows
        // with its signals blocked, so it does not call back in here.
        if (!fromSlider) {
            const QSignalBlocker blocker(m_slider);
            m_slider->setValue(index);
        }
        updateCounter();
    }
    showCurrentFrame();
}

void ReferenceWindow::togglePlay() {
    if (m_mode != 2)
        return;
    if (m_playing) {
        stopPlayback();
        trimFrameCache();
        return;
    }
    // Play on the last frame starts again from the beginning.
    if (m_currentFrame >= frameCount() - 1)
        goToFrame(0);
    // Set before trimming, so that the cache already shrinks to what playback needs.
    m_playing = true;
    trimFrameCache();
    m_timer->start(playInterval());
    refreshControls();
}

void ReferenceWindow::tick() {
    if (!m_playing || m_mode != 2)
        return;
    // Playback does not loop: it stops on the last frame. The trim below then runs in the paused
    // state and decodes the wider range.
    if (m_currentFrame < frameCount() - 1)
        goToFrame(m_currentFrame + 1);
    else
        stopPlayback();
    trimFrameCache();
}

void ReferenceWindow::stopPlayback() {
    m_playing = false;
    m_timer->stop();
    refreshControls();
}

// A file that cannot be decoded gets no entry, so each later call tries it again.
void ReferenceWindow::cacheFrame(int index) {
    if (index < 0 || index >= frameCount())
        return;
    const auto found = m_frameCache.constFind(index);
    if (found != m_frameCache.constEnd() && !found->isNull())
        return;
    QImageReader reader(m_framePaths[index]);
    // Applies the orientation stored in the file, which QImageReader otherwise ignores.
    reader.setAutoTransform(true);
    const QPixmap frame = QPixmap::fromImage(reader.read());
    if (!frame.isNull())
        m_frameCache.insert(index, frame);
}

// Also decodes the kept frames that are absent, on the calling thread. For 100 frames at index 50,
// playing keeps 50 to 55, and paused keeps 45 to 55, 0 to 9 and 90 to 99.
void ReferenceWindow::trimFrameCache() {
    const int count = frameCount();
    if (m_mode != 2 || count == 0)
        return;
    QSet<int> kept{m_currentFrame};
    const auto keep = [&](int from, int to) {
        for (int i = std::max(from, 0); i <= std::min(to, count - 1); ++i)
            kept.insert(i);
    };
    if (m_playing) {
        keep(m_currentFrame + 1, m_currentFrame + nearbyFrames);
    } else {
        keep(m_currentFrame - nearbyFrames, m_currentFrame + nearbyFrames);
        keep(0, endFrames - 1);
        keep(count - endFrames, count - 1);
    }
    for (int index : kept)
        cacheFrame(index);
    for (auto it = m_frameCache.begin(); it != m_frameCache.end();) {
        if (kept.contains(it.key()))
            ++it;
        else
            it = m_frameCache.erase(it);
    }
}

void ReferenceWindow::showCurrentFrame() {
    if (m_mode == 0)
        return;
    // The cache may have been emptied by closeEvent, so the frame is fetched again if needed.
    cacheFrame(m_currentFrame);
    const auto found = m_frameCache.constFind(m_currentFrame);
    if (found == m_frameCache.constEnd() || found->isNull()) {
        m_image->clear();
        return;
    }
    // A label this small has no useful size to scale to. Otherwise the scaling starts from the
    // full-size cached pixmap, so repeated resizing does not blur the image further.
    if (m_image->width() < 2 || m_image->height() < 2)
        m_image->setPixmap(*found);
    else
        m_image->setPixmap(
            found->scaled(m_image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ReferenceWindow::refreshControls() {
    m_controls->setVisible(m_mode == 2);
    updateCounter();
    m_play->setIcon(deferredIcon(m_playing ? QStringLiteral(":/Resources/pause.svg")
                                           : QStringLiteral(":/Resources/play.svg")));
    m_play->setToolTip(m_playing ? tr("Pause") : tr("Play"));
    if (m_mode == 2) {
        // Setting range and value would emit valueChanged, which during a drag would call
        // goToFrame.
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, std::max(frameCount() - 1, 0));
        m_slider->setValue(std::clamp(m_currentFrame, 0, std::max(frameCount() - 1, 0)));
    }
}

void ReferenceWindow::updateCounter() {
    // Counts from one: index 0 of 24 frames reads "1 / 24".
    m_counter->setText(m_mode == 2
                           ? QStringLiteral("%1 / %2").arg(m_currentFrame + 1).arg(frameCount())
                           : QString());
}

void ReferenceWindow::closeEvent(QCloseEvent* event) {
    // The window is only hidden. The decoded pixmaps are released, but the paths and the temporary
    // folder stay, so showEvent can bring the same frame back.
    event->ignore();
    stopPlayback();
    m_frameCache.clear();
    hide();
    emit closeRequested();
}

// Covers hiding by other means than the close button, so the timer does not run on unseen.
void ReferenceWindow::hideEvent(QHideEvent* event) {
    stopPlayback();
    QWidget::hideEvent(event);
}

void ReferenceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showCurrentFrame();
}

void ReferenceWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The pixmap was scaled to the old label size, so it is scaled afresh.
    showCurrentFrame();
}
