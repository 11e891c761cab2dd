/*
 * Shows the frames of the selected segment as a grid of thumbnail buttons, where a click sets the
 * segment's frame. Scene notices lead to refresh, which reads the selection and either rebuilds
 * the grid or, if the same frames are still shown, just moves the highlight. The slider and
 * viewport resizes meet in applyThumbnailSize, which rebuilds only when the size that fits has
 * changed. Thumbnails are cached by frame index alone, so the cache holds for one group at one
 * size and rebuild empties it first.
 */
#include "panels/KeyframeCaddyPanel.h"

#include "widgets/PanelIcons.h"

#include "core/DirectorWindow.h"
#include "core/Hub.h"
#include "core/ImportExportService.h"
#include "core/OffscreenRender.h"
#include "core/SceneNotices.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/ClipChangeService.h"

#include "widgets/SliderEdit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor paper(235, 235, 235);

// The transparent border is as wide as the selected one, so a button's content does not shift when
// it is hovered or highlighted.
const char* const normalStyle = "QToolButton { border: 2px solid transparent; border-radius: 4px; "
                                "padding: 2px; }QToolButton:hover { border: 2px solid #6a6a6a; }";
const char* const selectedStyle =
    "QToolButton { border: 2px solid #2b8fef; border-radius: 4px; padding: 2px; background: "
    "rgba(43,143,239,40); }";

QPixmap blank(int size) {
    QPixmap picture(size, size);
    picture.fill(paper);
    return picture;
}

} // namespace

KeyframeCaddyPanel::KeyframeCaddyPanel(QWidget* parent)
    : DockablePanel(tr("Frame Picker"), parent) {
    setObjectName(QStringLiteral("FramePickerPanel"));
    setAttribute(Qt::WA_StyledBackground);
    setMinimumWidth(88);
    m_regenerateButton = new QToolButton(this);
    m_regenerateButton->setIcon(makeRefreshIcon());
    m_regenerateButton->setToolTip(tr("Regenerate thumbnails (use if the clip's frames changed)"));
    addTitleButton(m_regenerateButton);
    // Goes straight to rebuild: refresh compares only ids and counts, so it would miss frames
    // whose content changed.
    connect(m_regenerateButton, &QToolButton::clicked, this, [this] { rebuild(); });
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    // The column count is worked out from the width, so the grid wraps instead of scrolling
    // sideways.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_gridHost = new QWidget(m_scroll);
    m_grid = new QGridLayout(m_gridHost);
    m_grid->setContentsMargins(4, 4, 4, 4);
    m_grid->setSpacing(6);
    m_grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_scroll->setWidget(m_gridHost);
    m_scroll->viewport()->installEventFilter(this);
    bodyLayout()->addWidget(m_scroll, 1);
    m_placeholder = new QLabel(tr("Select a clip or image segment to see its frames here."), this);
    m_placeholder->setWordWrap(true);
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setStyleSheet(QStringLiteral("color: #888;"));
    m_placeholder->hide();
    bodyLayout()->addWidget(m_placeholder, 1);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(4);
    sizeRow->addWidget(new QLabel(tr("Size"), this));
    m_sizeSlider = new SliderEdit(this);
    m_sizeSlider->setToolTip(tr("Thumbnail Size"));
    m_sizeSlider->setEditVisible(false);
    // The same limits as the clamp in setThumbnailSize.
    m_sizeSlider->setRange(48, 200);
    m_sizeSlider->setStep(1);
    m_sizeSlider->useIntegerInput();
    m_sizeSlider->setValue(96);
    m_sizeSlider->setDefaultValue(96);
    sizeRow->addWidget(m_sizeSlider, 1);
    bodyLayout()->addLayout(sizeRow);
    // Thumbnails are rendered again only once the drag ends.
    connect(m_sizeSlider, &SliderEdit::valueChanged, this, [this](double value, bool dragging) {
        if (!dragging)
            setThumbnailSize(int(value));
    });
    connect(&SceneNotices::instance(), &SceneNotices::changed, this,
            [this](const SceneChange& change) {
                if (!(change.parts & SceneChange::FramePicker))
                    return;
                // In the Stop Motion workspace a hidden picker is left alone.
                const DirectorWindow* window = Hub::instance()->mainWindow;
                if (isVisible() || !window || window->workspaceMode() != 1)
                    refresh();
            });
    // Fills the panel from the current selection without waiting for a notice.
    refresh();
}

// Takes the size the user wants, which may be more than the panel has room for. The signal carries
// this wanted size, not the fitted one, and is not sent when the clamped value is unchanged.
void KeyframeCaddyPanel::setThumbnailSize(int pixels) {
    pixels = std::clamp(pixels, 48, 200);
    if (pixels == m_requestedSize)
        return;
    m_requestedSize = pixels;
    emit thumbnailSizeChanged(pixels);
    applyThumbnailSize();
}

void KeyframeCaddyPanel::refresh() {
    ClipSelectionContext context;
    Hub::instance()->selection().resolveSelectionContext(context);
    // The current frame is left out on purpose of this test: a change of frame needs only a new
    // highlight, not new thumbnails.
    const bool changed = !m_hasContext || context.valid != m_context.valid ||
                         context.isImageGroup != m_context.isImageGroup ||
                         context.groupId != m_context.groupId ||
                         context.frameCount != m_context.frameCount;
    // Stored even when nothing is rebuilt, because the click handlers and the highlight read the
    // segment and its current frame from here.
    m_context = context;
    m_hasContext = true;
    if (changed)
        rebuild();
    else
        updateHighlight();
}

// The viewport, not the panel: a panel shown for the first time gets its
// resize before its scroll area has taken its new width.
bool KeyframeCaddyPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // The size comes first, since the column count depends on it. The second call is still
        // needed when the size stays the same, as the new width may hold more or fewer columns.
        applyThumbnailSize();
        relayoutGrid();
    }
    return DockablePanel::eventFilter(watched, event);
}

// Fits the wanted size to the panel. With a scroll area 150 wide and a 16 px scroll bar the room
// is 106, so a wanted 200 becomes 106 while 96 stays 96. m_requestedSize is left alone, so
// widening the panel brings the larger thumbnails back.
void KeyframeCaddyPanel::applyThumbnailSize() {
    const int scrollBar = style() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    // Measures the whole scroll area and deducts the bar whether or not it shows; the viewport's
    // width would change with the bar and could make the size flip back and forth.
    const int room = std::max((m_scroll ? m_scroll->width() : width()) - scrollBar - 28, 48);
    const int size = std::min(m_requestedSize, room);
    // Spares rendering all thumbnails again on resizes that do not alter the size.
    if (size == m_thumbnailSize)
        return;
    m_thumbnailSize = size;
    // Keeps the fitted size from coming back through valueChanged as a new wanted size.
    const QSignalBlocker quiet(m_sizeSlider);
    m_sizeSlider->setValue(size);
    rebuild();
}

void KeyframeCaddyPanel::rebuild() {
    m_thumbnails.clear();
    for (QToolButton* button : m_buttons) {
        m_grid->removeWidget(button);
        // Deferred, so a button outlives its own click handler if that click is what led to the
        // rebuild.
        button->deleteLater();
    }
    m_buttons.clear();
    if (!m_context.valid || m_context.frameCount <= 0) {
        m_scroll->hide();
        m_placeholder->show();
        return;
    }
    m_scroll->show();
    m_placeholder->hide();
    // Indexes count from 0 and labels from 1, so frame 0 reads "1".
    for (int i = 0; i < m_context.frameCount; ++i)
        m_buttons.push_back(makeFrameButton(i, thumbnailFor(i), QString::number(i + 1)));
    // The extra button carries index -1, which a click passes on in place of a frame number.
    m_buttons.push_back(makeFrameButton(-1, makeNextPixmap(), tr("Next")));
    relayoutGrid();
    updateHighlight();
}

QToolButton* KeyframeCaddyPanel::makeFrameButton(int index, const QPixmap& picture,
                                                 const QString& text) {
    auto* button = new QToolButton(m_gridHost);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(m_thumbnailSize, m_thumbnailSize));
    button->setText(text);
    button->setFixedSize(m_thumbnailSize + 12, m_thumbnailSize + 30);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    // Read back by updateHighlight to match the button with the current frame.
    button->setProperty("caddyIndex", index);
    button->setStyleSheet(QLatin1String(normalStyle));
    // Only the index is fixed at creation; the segment is read at the time of the click, so
    // buttons kept across a refresh act on the present selection.
    connect(button, &QToolButton::clicked, this, [this, index] {
        if (!m_context.valid)
            return;
        Hub::instance()->clipChanges().setSegmentClipFrame(m_context.layerIndex, m_context.figureId,
                                                           m_context.segmentId, index,
                                                           m_context.isImageGroup);
    });
    return button;
}

QPixmap KeyframeCaddyPanel::thumbnailFor(int index) {
    if (const auto cached = m_thumbnails.constFind(index); cached != m_thumbnails.constEnd())
        return *cached;
    const int size = m_thumbnailSize;
    Hub& hub = *Hub::instance();
    QPixmap picture;
    if (m_context.isImageGroup) {
        const ImageGroup* group = findImageGroup(hub.imageGroups, m_context.groupId);
        // A missing group, an index past its images or an unknown image all end as null and so as
        // a blank square.
        Image* image = group && index >= 0 && index < int(group->imageIds.size())
                           ? findImage(hub.images, group->imageIdAt(index))
                           : nullptr;
        if (image && !image->pixmap.isNull()) {
            picture = blank(size);
            const QPixmap scaled =
                image->pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            QPainter painter(&picture);
            // Centres the scaled image: at size 96 a 200x100 image becomes 96x48 and is drawn at
            // (0, 24).
            painter.drawPixmap((size - scaled.width()) / 2, (size - scaled.height()) / 2, scaled);
        }
    } else if (const int clip = hub.clips().getGroupIndex(m_context.groupId); clip >= 0) {
        if (OffscreenRender* render = hub.exports().offscreen())
            picture = render->renderGroupFrameToPixmap(hub.groups[std::size_t(clip)],
                                                       m_context.figure, index, size, {});
    }
    if (picture.isNull())
        picture = blank(size);
    // Blank squares are cached too, so a frame that gave no picture is tried again only after a
    // rebuild.
    m_thumbnails.insert(index, picture);
    return picture;
}

QPixmap KeyframeCaddyPanel::makeNextPixmap() const {
    const int size = m_thumbnailSize;
    QPixmap picture = blank(size);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 120, 120), 2, Qt::DashLine));
    painter.drawRoundedRect(QRectF(4, 4, size - 8, size - 8), 6, 6);
    painter.setPen(QColor(70, 70, 70));
    QFont font = painter.font();
    font.setWeight(QFont::Bold);
    // An eighth of the tile but at least 10 px: 12 at size 96, and 10 rather than 6 at size 48.
    font.setPixelSize(std::max(size / 8, 10));
    painter.setFont(font);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter,
                     QString(QChar(0x21BB)) + QStringLiteral("\nNEXT"));
    return picture;
}

void KeyframeCaddyPanel::relayoutGrid() {
    if (m_buttons.empty())
        return;
    // Deleting a layout item leaves its widget alive, so the buttons can be placed afresh below.
    while (QLayoutItem* item = m_grid->takeAt(0))
        delete item;
    const int width = m_scroll ? m_scroll->viewport()->width() : this->width();
    // The 18 is the 12 px a button adds to its thumbnail plus the grid's spacing of 6. At width
    // 250 and size 96 that is 250 / 114 = 2 columns, so button 3 goes to row 1, column 1. A narrow
    // panel still gets one column.
    m_columns = std::max(width / std::max(m_thumbnailSize + 18, 1), 1);
    for (std::size_t k = 0; k < m_buttons.size(); ++k)
        m_grid->addWidget(m_buttons[k], int(k) / m_columns, int(k) % m_columns);
}

void KeyframeCaddyPanel::updateHighlight() {
    // -2 matches no button, since -1 belongs to "Next" and frames start at 0; a current frame of
    // -1 therefore highlights "Next".
    const int wanted = m_context.valid ? m_context.currentFrame : -2;
    for (QToolButton* button : m_buttons)
        button->setStyleSheet(QLatin1String(
            button->property("caddyIndex").toInt() == wanted ? selectedStyle : normalStyle));
}
