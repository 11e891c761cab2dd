#include "app/StartupLabel.h"

#include "project/ProjectContainer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QThreadPool>

namespace {
const QSize tileIconSize(140, 76);
constexpr int hoverDelayMs = 220;
constexpr int frameIntervalMs = 100;
constexpr int maxPreviewFrames = 10;
} // namespace

QPixmap makeSceneTileIcon(const QPixmap& source) {
    QPixmap icon(tileIconSize);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(icon.rect()), 6, 6);
    painter.setClipPath(clip);
    if (source.isNull()) {
        painter.fillRect(icon.rect(), QColor(90, 90, 90, 255));
    } else {
        const QPixmap scaled =
            source.scaled(tileIconSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap((tileIconSize.width() - scaled.width()) / 2,
                           (tileIconSize.height() - scaled.height()) / 2, scaled);
    }
    painter.setClipping(false);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(icon.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    return icon;
}

StartupLabel::StartupLabel(const QString& name, QWidget* parent, int index)
    : QToolButton(parent), index(index), hoverTimer(this), frameTimer(this), m_name(name),
      m_reelPool(QThreadPool::globalInstance()), m_reelReader(readProjectPreviewReel) {
    setText(fontMetrics().elidedText(name, Qt::ElideRight, 136));
    setObjectName(QStringLiteral("StartupLabel"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setFixedSize(148, 112);
    setIconSize(tileIconSize);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(tr("Open recent scene %1.").arg(name));
    setCover(QPixmap());

    hoverTimer.setSingleShot(true);
    hoverTimer.setInterval(hoverDelayMs);
    frameTimer.setInterval(frameIntervalMs);
    connect(&hoverTimer, &QTimer::timeout, this, &StartupLabel::onHoverDelay);
    connect(&frameTimer, &QTimer::timeout, this, &StartupLabel::advancePreviewFrame);
    connect(this, &QToolButton::clicked, this, [this] { emit wasClicked(this->index); });
}

void StartupLabel::setCover(const QPixmap& newCover) {
    cover = newCover;
    setIcon(makeSceneTileIcon(cover));
}

void StartupLabel::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    m_pointerInside = true;
    if (projectPath.isEmpty())
        return;
    if (!previewsLoaded) {
        hoverTimer.start();
    } else if (!previewFrames.isEmpty()) {
        // The cover stays until the first tick.
        previewIndex = 0;
        frameTimer.start();
    }
}

void StartupLabel::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    m_pointerInside = false;
    hoverTimer.stop();
    frameTimer.stop();
    ++hoverGeneration;
    previewIndex = 0;
    setIcon(makeSceneTileIcon(cover));
}

void StartupLabel::onHoverDelay() {
    if (projectPath.isEmpty() || !m_pointerInside)
        return;
    if (previewsLoaded) {
        if (!previewFrames.isEmpty()) {
            showPreviewFrame(0);
            frameTimer.start();
        }
        return;
    }
    // One load per tile at a time: a hover during a load waits for its frames.
    if (!m_reelLoading)
        loadPreviewsInBackground();
}

void StartupLabel::loadPreviewsInBackground() {
    QPointer<StartupLabel> tile(this);
    const QString path = projectPath;
    const int generation = hoverGeneration;
    const ReelReader reader = m_reelReader;
    m_reelLoading = true;
    m_reelPool->start([tile, path, generation, reader] {
        const QList<QImage> images = reader(path, maxPreviewFrames);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [tile, images, generation] {
                if (tile)
                    tile->applyPreviewFrames(images, generation);
            },
            Qt::QueuedConnection);
    });
}

void StartupLabel::applyPreviewFrames(const QList<QImage>& images, int generation) {
    m_reelLoading = false;
    previewsLoaded = true;
    previewFrames.clear();
    for (const QImage& image : images)
        previewFrames.append(QPixmap::fromImage(image));
    if (previewFrames.isEmpty())
        return;
    // Frames of a hover that has ended wait for the next one.
    if (generation == hoverGeneration || m_pointerInside) {
        showPreviewFrame(0);
        frameTimer.start();
    }
}

void StartupLabel::advancePreviewFrame() {
    if (previewFrames.isEmpty())
        return;
    showPreviewFrame((previewIndex + 1) % previewFrames.size());
}

void StartupLabel::showPreviewFrame(int frame) {
    previewIndex = frame;
    setIcon(makeSceneTileIcon(previewFrames.at(frame)));
}
