/*
 * Shows a still image or plays a sequence of image files with a timer. chooseMedia turns the
 * user's choice into a list of paths, unpacking an animated GIF into PNG files first, and
 * loadFrames derives the mode, the slider range and the first picture from that list. After that,
 * buttons, slider and timer all move through goToFrame, which keeps the index in range. Decoded
 * pictures are held in a hash by frame index and trimmed around the current frame. The extracted
 * PNG files belong to the window, which deletes them when chooseMedia replaces them or clearMedia
 * runs.
 */
#include "stopmotion/ReferenceWindow.h"

#include "core/CacheFolder.h"
#include "core/Hub.h"
#include "core/ToolSettingsService.h"
#include "devices/GifFrames.h"
#include "widgets/DeferredIcon.h"

#include <QCloseEvent>
#include <QCollator>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSlider>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One chooser is shared by all reference windows; while it is empty, chooseMedia opens the real
// file dialog.
ReferenceWindow::MediaChooser& mediaChooser() {
    static ReferenceWindow::MediaChooser chooser;
    return chooser;
}

ReferenceWindow::NoticeRunner& noticeRunner() {
    static ReferenceWindow::NoticeRunner runner;
    return runner;
}

void notify(QWidget* parent, const QString& text) {
    if (noticeRunner())
        noticeRunner()(parent, text);
    else
        QMessageBox::information(parent, ReferenceWindow::tr("Load Reference"), text);
}

bool isVideoSuffix(const QString& suffix) {
    static const QStringList videos{
        QStringLiteral("mp4"),  QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("avi"),
        QStringLiteral("webm"), QStringLiteral("mkv"), QStringLiteral("wmv")};
    return videos.contains(suffix.toLower());
}

// Reads the size from the file's header first, which spares decoding every chosen picture. Formats
// that don't report a size that way are decoded in full instead. A file with a good header can
// still fail to decode later, and showCurrentFrame then leaves the label blank.
bool isReadableImage(const QString& path) {
    QImageReader reader(path);
    const QSize size = reader.size();
    if (size.isValid() && size.width() > 0 && size.height() > 0)
        return true;
    return !QImage(path).isNull();
}

// The scene's rate, or 12 frames per second when the hub holds zero or less, so that togglePlay
// never divides by zero.
int playbackRate() {
    const int fps = Hub::instance()->fps;
    return fps > 0 ? fps : 12;
}

// A frame cache keeps this many frames on each side of the current one.
constexpr int cacheReach = 8;

} // namespace

QString referenceCacheRoot() {
    const QString cache = applicationCacheFolder();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/zelk_reference");
}

void clearReferenceCacheRoot() {
    const QString root = referenceCacheRoot();
    // A root that is a symbolic link is left alone, since the recursive delete would otherwise
    // empty the folder it points to.
    if (!root.isEmpty() && QFileInfo(root).isDir() && !QFileInfo(root).isSymLink())
        QDir(root).removeRecursively();
}

void ReferenceWindow::setMediaChooser(MediaChooser chooser) {
    mediaChooser() = std::move(chooser);
}

void ReferenceWindow::setNoticeRunner(NoticeRunner runner) {
    noticeRunner() = std::move(runner);
}

ReferenceWindow::ReferenceWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool) {
    setWindowTitle(tr("Reference"));
    setMinimumSize(320, 240);
    resize(640, 520);

    m_image = new QLabel(this);
    m_image->setAlignment(Qt::AlignCenter);
    // A QLabel with a pixmap asks for at least the pixmap's size. The explicit minimum overrides
    // that, so the window can be made smaller again after a large picture was shown.
    m_image->setMinimumSize(160, 120);
    m_image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_image->setStyleSheet(QStringLiteral("QLabel { background: #1a1a1a; }"));

    // This widget has to exist before the first makeToolButton call, which uses it as the parent
    // of the buttons.
    m_controls = new QWidget(this);
    m_slider = new QSlider(Qt::Horizontal, m_controls);
    m_slider->setRange(0, 0);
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
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ReferenceWindow::tick);

    // Builds the click handler of a step button. The target is worked out at click time, after
    // playback has stopped, and may lie outside the sequence: "previous" on frame 0 asks for -1,
    // and goToFrame clamps that to 0.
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
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        m_scrubbing = true;
        stopPlayback();
    });
    // Dragging decodes each frame it passes and keeps it, so going back and forth stays quick; the
    // surplus is dropped on release.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_scrubbing = false;
        trimFrameCache();
    });
    // Only a drag counts as a seek. Value changes that the code makes to follow the current frame
    // must not come back here as new requests.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        if (m_mode == 2 && (m_scrubbing || m_slider->isSliderDown()))
            goToFrame(value);
    });
}

ReferenceWindow::~ReferenceWindow() {
    // The child widgets that clearMedia touches are still alive at this point, because QWidget's
    // own destructor deletes them afterwards.
    clearMedia();
}

QToolButton* ReferenceWindow::makeToolButton(const QString& icon, const QString& tooltip) {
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

// Sorts the choice into cases: any video in it ends with a notice, a single GIF of more than one
// picture is unpacked, and the rest is treated as stills. A GIF of one picture, or several GIFs
// chosen together, therefore go the way of plain images.
bool ReferenceWindow::chooseMedia() {
    Hub* director = Hub::instance();
    QString start = director->toolSettings().lastBrowseFolder;
    if (start.isEmpty() || !QFileInfo(start).isDir())
        start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QStringList chosen =
        mediaChooser()
            ? mediaChooser()(this, start)
            : QFileDialog::getOpenFileNames(
                  this, tr("Load Reference"), start,
                  tr("Media Files (*.png *.jpg *.jpeg *.webp *.tif *.tiff *.bmp *.gif *.mp4 "
                     "*.mov *.m4v *.avi *.webm *.mkv *.wmv);;Image Files (*.png *.jpg *.jpeg "
                     "*.webp *.tif *.tiff *.bmp *.gif);;Video Files (*.mp4 *.mov *.m4v *.avi "
                     "*.webm *.mkv *.wmv);;All Files (*)"));
    if (chosen.isEmpty())
        return false;
    // The folder is remembered before the files are checked, so the next dialog opens there even
    // if nothing could be loaded.
    director->toolSettings().updateBrowseFolder(QFileInfo(chosen.front()).absolutePath());

    const bool anyVideo = std::any_of(chosen.begin(), chosen.end(), [](const QString& path) {
        return isVideoSuffix(QFileInfo(path).suffix());
    });
    if (anyVideo) {
        notify(this, chosen.size() == 1
                         ? tr("Video references are not available in this version yet. "
                              "Export the video as images and load those.")
                         : tr("Select either a single video or image file(s)."));
        return false;
    }
    if (chosen.size() == 1 &&
        QFileInfo(chosen.front()).suffix().toLower() == QLatin1String("gif") &&
        QImageReader(chosen.front()).imageCount() > 1) {
        const QStringList frames = extractGifFrames(chosen.front());
        if (frames.isEmpty()) {
            notify(this, tr("Could not read frames from the GIF."));
            return false;
        }
        return loadFrames(frames);
    }
    removeTempFolder();
    QStringList accepted;
    for (const QString& path : chosen) {
        if (isReadableImage(path))
            accepted.append(path);
    }
    // Numeric mode compares digit runs as numbers, so "shot2" comes before "shot10", where plain
    // text order would swap them.
    QCollator natural;
    natural.setNumericMode(true);
    std::sort(accepted.begin(), accepted.end(),
              [&natural](const QString& a, const QString& b) { return natural.compare(a, b) < 0; });
    if (accepted.isEmpty()) {
        notify(this, tr("No readable image files were found."));
        return false;
    }
    return loadFrames(accepted);
}

QStringList ReferenceWindow::extractGifFrames(const QString& path) {
    const QString root = referenceCacheRoot();
    if (root.isEmpty() || !QDir().mkpath(root))
        return {};
    QString base = QFileInfo(path).completeBaseName();
    // Runs of other characters become one underscore, so "my clip (1)" gives "my_clip_1_". This
    // also keeps a percent sign in the file's name out of the "%04d" pattern built from it below.
    base.replace(QRegularExpression(QStringLiteral("[^\\w.\\-]+")), QStringLiteral("_"));
    if (base.isEmpty())
        base = QStringLiteral("ref");
    // The time in milliseconds keeps extractions of the same GIF in separate folders.
    const QString folder = root + QLatin1Char('/') + base + QLatin1Char('_') +
                           QString::number(QDateTime::currentMSecsSinceEpoch());
    if (!QDir().mkpath(folder))
        return {};
    const QStringList frames = extractGifFramesWithProgress(
        path, folder + QLatin1Char('/') + base + QStringLiteral("_%04d.png"), this);
    if (frames.isEmpty()) {
        QDir(folder).removeRecursively();
        return {};
    }
    // The previous folder goes only once the new frames exist, so a failed extraction leaves the
    // reference on show with its files.
    removeTempFolder();
    m_tempFolder = folder;
    return frames;
}

// Replaces the current media. An empty list returns before anything is touched.
bool ReferenceWindow::loadFrames(const QStringList& paths) {
    if (paths.isEmpty())
        return false;
    stopPlayback();
    m_frameCache.clear();
    m_framePaths = paths;
    m_mode = paths.size() == 1 ? 1 : 2;
    m_currentFrame = 0;
    if (m_mode == 2) {
        // Shrinking the range can change the slider's value by itself; the blocker keeps that and
        // the reset from being signalled.
        const QSignalBlocker blocker(m_slider);
        m_slider->setRange(0, int(paths.size()) - 1);
        m_slider->setValue(0);
    }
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

// Returns the window to mode 0. stopPlayback refreshes the controls while the old mode still
// holds, which can leave them visible, hence the explicit hide further down.
void ReferenceWindow::clearMedia() {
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

void ReferenceWindow::removeTempFolder() {
    if (m_tempFolder.isEmpty())
        return;
    // Only a folder of the window's own under the cache root is deleted.
    const QString root = referenceCacheRoot();
    // The slash matters: without it a sibling folder whose name merely begins with the root's name
    // would pass the test as well.
    if (!root.isEmpty() && m_tempFolder.startsWith(root + QLatin1Char('/')))
        QDir(m_tempFolder).removeRecursively();
    m_tempFolder.clear();
}

// Clamps the request, so callers may pass any index. In mode 0 and 1 it does nothing, which also
// keeps the clamp away from an empty list.
void ReferenceWindow::goToFrame(int frame) {
    if (m_mode != 2)
        return;
    m_currentFrame = std::clamp(frame, 0, frameCount() - 1);
    // While the user holds the handle, the slider leads and must not be moved under the pointer.
    if (!m_slider->isSliderDown()) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(m_currentFrame);
    }
    showCurrentFrame();
    refreshControls();
}

void ReferenceWindow::togglePlay() {
    if (m_mode != 2)
        return;
    if (m_playing) {
        stopPlayback();
        trimFrameCache();
        return;
    }
    // Play on the last frame starts over; otherwise the first tick would end playback at once.
    if (m_currentFrame >= frameCount() - 1)
        goToFrame(0);
    m_playing = true;
    trimFrameCache();
    // The interval is whole milliseconds: 12 frames per second give 83, 24 give 41. The lower
    // bound of 1 covers rates above 1000, where the division yields 0.
    m_timer->start(std::max(1, 1000 / playbackRate()));
    refreshControls();
}

// Moves on by one frame per timeout. Playback doesn't loop: the timeout after the last frame was
// shown stops it.
void ReferenceWindow::tick() {
    if (!m_playing)
        return;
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

// Decodes on first use and returns a pointer into the hash, which holds only until the cache next
// changes, so use it at once and don't store it. A file that fails to decode is kept as a null
// pixmap and not tried again while it stays cached.
const QPixmap* ReferenceWindow::cachedFrame(int index) {
    if (index < 0 || index >= frameCount())
        return nullptr;
    auto found = m_frameCache.find(index);
    if (found == m_frameCache.end())
        found = m_frameCache.insert(index, QPixmap(m_framePaths[index]));
    return &found.value();
}

void ReferenceWindow::trimFrameCache() {
    for (auto it = m_frameCache.begin(); it != m_frameCache.end();) {
        if (std::abs(it.key() - m_currentFrame) > cacheReach)
            it = m_frameCache.erase(it);
        else
            ++it;
    }
}

// Scales from the full-size cached picture on each call, so repeated resizing doesn't wear down
// the quality.
void ReferenceWindow::showCurrentFrame() {
    const QPixmap* frame = cachedFrame(m_currentFrame);
    if (!frame || frame->isNull()) {
        m_image->clear();
        return;
    }
    m_image->setPixmap(
        frame->scaled(m_image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void ReferenceWindow::refreshControls() {
    m_controls->setVisible(m_mode == 2);
    m_play->setIcon(deferredIcon(m_playing ? QStringLiteral(":/Resources/pause.svg")
                                           : QStringLiteral(":/Resources/play.svg")));
    m_play->setToolTip(m_playing ? tr("Pause") : tr("Play"));
    m_counter->setText(m_mode == 2
                           ? QStringLiteral("%1 / %2").arg(m_currentFrame + 1).arg(frameCount())
                           : QString());
}

// Closing only hides the window. Paths, mode and current frame survive, so showing it again brings
// back the same frame; just the decoded pictures are given up and read again from disk.
void ReferenceWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
    stopPlayback();
    m_frameCache.clear();
    hide();
    emit closeRequested();
}

void ReferenceWindow::hideEvent(QHideEvent* event) {
    stopPlayback();
    QWidget::hideEvent(event);
}

// The picture is scaled again here because the label may have had another size when it was last
// drawn.
void ReferenceWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_mode != 0)
        showCurrentFrame();
}

void ReferenceWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_mode != 0)
        showCurrentFrame();
}
