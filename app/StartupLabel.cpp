/*
 * Shows a recent scene as a tool button whose icon changes while the mouse rests on it. The
 * HoverPreview gets the project path and the cover, reads frames through a reader function and
 * hands pictures back through a callback that rebuilds the icon. Path and cover may be set in
 * either order, since each setter passes on both current values.
 */
#include "app/StartupLabel.h"

#include "project/ProjectContainer.h"
#include "widgets/HoverPreview.h"

#include <QPainter>
#include <QPainterPath>

namespace {
const QSize tileIconSize(140, 76);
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
        // Expanding fills the tile and overhangs on one axis: a 1920 by 1080 source becomes 140 by
        // 78, and the offset (76 - 78) / 2 = -1 centres it.
        const QPixmap scaled =
            source.scaled(tileIconSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap((tileIconSize.width() - scaled.width()) / 2,
                           (tileIconSize.height() - scaled.height()) / 2, scaled);
    }
    painter.setClipping(false);
    painter.setPen(QColor(0, 0, 0, 40));
    painter.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the one-pixel line on pixel centres, wholly inside the icon.
    painter.drawRoundedRect(QRectF(icon.rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    return icon;
}

StartupLabel::StartupLabel(const QString& name, QWidget* parent, int index)
    : QToolButton(parent), index(index), m_name(name) {
    setText(fontMetrics().elidedText(name, Qt::ElideRight, 136));
    setObjectName(QStringLiteral("StartupLabel"));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setAutoRaise(true);
    setFixedSize(148, 112);
    setIconSize(tileIconSize);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleDescription(tr("Open recent scene %1.").arg(name));
    m_preview = new HoverPreview(
        [](const QString& path) { return readProjectPreviewReel(path, maxPreviewFrames); },
        [this](const QPixmap& picture) { setIcon(makeSceneTileIcon(picture)); },
        [this] { return m_pointerInside; }, this);
    // Has to follow the creation of m_preview, which setCover uses. The null cover gives a grey
    // tile until a real one is set.
    setCover(QPixmap());
    connect(this, &QToolButton::clicked, this, [this] { emit wasClicked(this->index); });
}

void StartupLabel::setCover(const QPixmap& newCover) {
    cover = newCover;
    setIcon(makeSceneTileIcon(cover));
    m_preview->setSource(m_projectPath, cover);
}

void StartupLabel::setProjectPath(const QString& path) {
    m_projectPath = path;
    m_preview->setSource(m_projectPath, cover);
}

void StartupLabel::setReelPool(QThreadPool* pool) {
    m_preview->setPool(pool);
}

void StartupLabel::setReelReader(ReelReader reader) {
    // The frame limit is fixed here, so a replaced reader is asked for 10 frames just as the
    // default one is.
    m_preview->setReader(
        [reader = std::move(reader)](const QString& path) { return reader(path, maxPreviewFrames); });
}

void StartupLabel::enterEvent(QEnterEvent* event) {
    QToolButton::enterEvent(event);
    // Updated before the preview is told, so that its pointer-inside callback already answers
    // true.
    m_pointerInside = true;
    m_preview->entered();
}

void StartupLabel::leaveEvent(QEvent* event) {
    QToolButton::leaveEvent(event);
    m_pointerInside = false;
    m_preview->left();
}
