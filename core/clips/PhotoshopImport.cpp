#include "core/Hub.h"

#include "core/ImageIds.h"
#include "core/Undo.h"
#include "core/clips/ClipService.h"
#include "geometry/Utilities.h"
#include "io/PsdDocument.h"
#include "io/PsdFrameGroupDialog.h"

#include <QApplication>
#include <QFileInfo>
#include <QPainter>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace {

// One layer or frame group that becomes a part.
struct PsdImportItem {
    QString name;
    QRect rect;
    std::vector<QImage> frames;
    bool isFrameGroup = false;
};

// The rectangle every frame of a group is drawn on; none when it would be
// larger than one layer may be (layers far apart would give every frame a
// huge canvas, or one whose width overflows).
std::optional<QRect> framesUnion(const PsdImportResult& document, const std::vector<int>& frames) {
    qint64 left = std::numeric_limits<qint64>::max(), top = left;
    qint64 right = std::numeric_limits<qint64>::min(), bottom = right;
    for (int index : frames) {
        if (index < 0 || index >= int(document.layers.size()))
            continue;
        const QRect& rect = document.layers[std::size_t(index)].rect;
        if (rect.isEmpty())
            continue;
        left = std::min<qint64>(left, rect.x());
        top = std::min<qint64>(top, rect.y());
        right = std::max(right, qint64(rect.x()) + rect.width());
        bottom = std::max(bottom, qint64(rect.y()) + rect.height());
    }
    if (right < left)
        return QRect();
    if (!psdSizeAllowed(right - left, bottom - top))
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// The visible layers as single parts, the chosen groups as frame sequences,
// in the document's order.
std::vector<PsdImportItem> importItems(const PsdImportResult& document, std::set<int>& chosen,
                                       const std::map<int, std::vector<int>>& orders) {
    std::vector<PsdImportItem> items;
    qint64 framePixels = 0;
    int number = 0;
    const auto nameOr = [&number](const QString& name) {
        return name.isEmpty() ? QObject::tr("Layer %1").arg(++number) : name;
    };
    for (const PsdOrderEntry& entry : document.order) {
        if (!entry.isFolder && entry.index >= 0 && entry.index < int(document.layers.size())) {
            const PsdLayerImage& layer = document.layers[std::size_t(entry.index)];
            if (chosen.contains(layer.folder) || !psdLayerShown(document, layer) ||
                layer.image.isNull() || layer.rect.isEmpty())
                continue;
            items.push_back({nameOr(layer.name), layer.rect, {layer.image}, false});
        } else if (entry.isFolder && chosen.contains(entry.index)) {
            const auto order = orders.find(entry.index);
            const std::vector<int> frames = order != orders.end() && !order->second.empty()
                                                ? order->second
                                                : defaultFrameOrder(document, entry.index);
            const std::optional<QRect> united = framesUnion(document, frames);
            PsdImportItem item{QString(), united.value_or(QRect()), {}, true};
            bool made = frames.size() >= 2 && united && !united->isEmpty();
            // Every frame is a canvas of the whole union: all frame groups
            // together keep within what the document's pictures may hold.
            if (made) {
                const qint64 cost = qint64(frames.size()) * united->width() * united->height();
                made = framePixels + cost <= kPsdMaxPixels;
                if (made)
                    framePixels += cost;
            }
            for (std::size_t f = 0; made && f < frames.size(); ++f) {
                if (frames[f] < 0 || frames[f] >= int(document.layers.size())) {
                    made = false;
                    break;
                }
                const PsdLayerImage& layer = document.layers[std::size_t(frames[f])];
                QImage frame(united->size(), QImage::Format_ARGB32);
                made = !frame.isNull();
                if (!made)
                    break;
                frame.fill(Qt::transparent);
                QPainter painter(&frame);
                painter.drawImage(layer.rect.topLeft() - united->topLeft(), layer.image);
                painter.end();
                item.frames.push_back(frame);
            }
            if (!made) {
                // Its layers come later in the walk and are imported one by one.
                chosen.erase(entry.index);
                continue;
            }
            item.name = nameOr(document.folders[std::size_t(entry.index)].name);
            items.push_back(std::move(item));
        }
    }
    return items;
}

} // namespace

bool ClipService::importPhotoshopAsClips(const QString& path) {
    if (path.isEmpty())
        return false;
    const PsdImportResult document = readPsdDocument(path);
    const QString nothing = tr("This Photoshop file has no visible image layers to import.");
    const QString title = tr("Import Photoshop File");
    if (!document.error.isEmpty()) {
        showMessage(document.error, title);
        return false;
    }
    if (document.width <= 0 || document.height <= 0) {
        showMessage(nothing, title);
        return false;
    }
    std::set<int> chosen;
    std::map<int, std::vector<int>> orders;
    const bool candidates = std::any_of(document.folders.begin(), document.folders.end(),
                                        [](const PsdFolder& f) { return f.offersFrames; });
    if (candidates) {
        std::vector<int> framesFolders;
        if (!runPsdFrameGroupDialog(QApplication::activeWindow(), document,
                                    QFileInfo(path).fileName(), framesFolders, orders))
            return false;
        chosen.insert(framesFolders.begin(), framesFolders.end());
    }
    const std::vector<PsdImportItem> items = importItems(document, chosen, orders);
    if (items.empty()) {
        showMessage(nothing, title);
        return false;
    }
    ensureActiveCharacter();
    if (!activeCharacter())
        return false;
    commitActiveCharacterPart(true);
    Character* character = activeCharacter();
    // A lone empty part gives way to the imported ones; its clip stays.
    if (character->parts.size() == 1) {
        const int clipIndex = getGroupIndex(character->parts.front().clipId);
        if (clipIndex >= 0 && !m_director.groups[std::size_t(clipIndex)].hasFigureContent()) {
            character->parts.clear();
            character->activePart = -1;
            m_director.activeCharacterPart = -1;
        }
    }
    Utilities& utilities = *m_director.utilities;
    const QPointF centre(document.width / 2.0, document.height / 2.0);
    for (const PsdImportItem& item : items) {
        if (item.rect.isEmpty() || item.frames.empty())
            continue;
        const QRectF art = QRectF(item.rect).translated(-centre);
        Layer layer;
        int frameCount = 0;
        for (const QImage& picture : item.frames) {
            Image image;
            if (picture.isNull() || !image.setFromPixmap(QPixmap::fromImage(picture)))
                continue;
            image.id = nextImageId(m_director.images);
            ImageGroup group;
            group.groupId = nextImageGroupId(m_director.imageGroups);
            group.addImageId(image.id, false);
            m_director.images.push_back(image);
            m_director.imageGroups.push_back(group);
            Figure figure;
            figure.id = utilities.nextFigureId();
            figure.setLocation(QPointF(art.center().x(), art.top()));
            Segment segment;
            segment.id = Utilities::nextSegmentId(figure);
            segment.imageGroupId = group.groupId;
            segment.imageIndex = 0;
            segment.angle = M_PI / 2;
            segment.length = item.rect.height();
            segment.updateVector();
            figure.segments.push_back(segment);
            figure.segments.back().setShape(utilities.segmentPath(figure, figure.segments.back()));
            Frame frame;
            frame.tweenType = item.isFrameGroup ? 0 : m_director.defaultInterpolation();
            frame.figures.push_back(figure);
            layer.frames[frameCount++] = frame;
        }
        if (frameCount == 0)
            continue;
        Group clip;
        clip.id = nextClipId();
        clip.name = item.name;
        clip.clipLayers.push_back(layer);
        m_director.groups.push_back(clip);
        CharacterPart part;
        part.clipId = clip.id;
        part.name = item.name;
        part.artBounds = art;
        character->parts.push_back(part);
        recentreClipOnArt(m_director.groups.back(), art);
        character->parts.back().artBounds = art;
    }
    m_director.clearGroupCache();
    if (character->parts.empty()) {
        addBlankCharacterClip();
        return true;
    }
    character->activePart = int(character->parts.size()) - 1;
    m_director.activeCharacterPart = character->activePart;
    m_director.markModified();
    refreshCharacterWorkspace();
    m_director.notifyCharacterWorkspaceChanged();
    return true;
}
