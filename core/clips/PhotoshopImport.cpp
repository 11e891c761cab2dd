// A Photoshop file's visible layers imported as parts of the active character,
// the folders chosen in the dialog as frames of one part.
#include "core/Hub.h"

#include "core/ImageIds.h"
#include "core/Undo.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "geometry/Utilities.h"
#include "io/PsdDocument.h"
#include "io/PsdFrameGroupDialog.h"

#include <QApplication>
#include <QFileInfo>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

namespace {

// One picture of a part, where it lies in the document.
struct PsdImportFrame {
    // Left null, with an empty rect, for a frame that shows nothing; the import then writes an
    // empty frame in its place.
    QImage image;
    // In document pixels from the document's top left corner; the import shifts it so that the
    // document's centre is the origin.
    QRect rect;
};

// One layer or frame group that becomes a part.
struct PsdImportItem {
    // Becomes the name of both the clip and the part, so an unnamed layer or folder is numbered
    // before it gets here.
    QString name;
    // All its frames together.
    QRect rect;
    std::vector<PsdImportFrame> frames;
    // Decides how the frames are keyed: a group keeps an empty frame for a missing picture, a
    // single layer is dropped without one.
    bool isFrameGroup = false;
};

// The rectangle a group's frames span; none when it would be wider or
// taller than a document may be (its width could overflow an int).
std::optional<QRect> framesUnion(const PsdImportResult& document, const std::vector<int>& frames) {
    // The bounds start at the opposite extremes, so the first rectangle that counts sets all four.
    // If none counts, right stays below left, and the result is an empty rectangle, which is
    // distinct from the nullopt of a span that is too large.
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
        // The far edge is exclusive and summed in 64 bits: x 10 with width 20 gives 30, so right -
        // left is the width without a correction by one.
        right = std::max(right, qint64(rect.x()) + rect.width());
        bottom = std::max(bottom, qint64(rect.y()) + rect.height());
    }
    if (right < left)
        return QRect();
    // Each axis is tested with 1 for the other, so the limit applies to width and height
    // separately. The test has to come before the casts to int below.
    if (!psdSizeAllowed(right - left, 1) || !psdSizeAllowed(1, bottom - top))
        return std::nullopt;
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

// The visible layers as single parts, the chosen groups as frame sequences,
// in the document's order. Each frame keeps its layer's own picture and
// place: a canvas of the group's whole span per frame would cost what the
// space between the layers spans, not what they hold.
std::vector<PsdImportItem> importItems(const PsdImportResult& document, std::set<int>& chosen,
                                       const std::map<int, std::vector<int>>& orders) {
    // Walks the order once. A chosen folder that cannot become a sequence is taken out of the
    // caller's set, so the test on layer.folder no longer holds its layers back.
    std::vector<PsdImportItem> items;
    int number = 0;
    // Counts up just for unnamed items, and is called after an item has passed its checks, so
    // skipped layers leave no gaps: two unnamed layers with a hidden one between them become 1 and
    // 2.
    const auto nameOr = [&number](const QString& name) {
        return name.isEmpty() ? QObject::tr("Layer %1").arg(++number) : name;
    };
    const auto usable = [](const PsdLayerImage& layer) {
        return !layer.image.isNull() && !layer.rect.isEmpty();
    };
    for (const PsdOrderEntry& entry : document.order) {
        if (!entry.isFolder && entry.index >= 0 && entry.index < int(document.layers.size())) {
            const PsdLayerImage& layer = document.layers[std::size_t(entry.index)];
            if (chosen.contains(layer.folder) || !psdLayerShown(document, layer) || !usable(layer))
                continue;
            items.push_back({nameOr(layer.name), layer.rect, {{layer.image, layer.rect}}, false});
        } else if (entry.isFolder && chosen.contains(entry.index)) {
            // A missing or empty order from the dialog falls back to the folder's default order.
            const auto order = orders.find(entry.index);
            const std::vector<int> frames = order != orders.end() && !order->second.empty()
                                                ? order->second
                                                : defaultFrameOrder(document, entry.index);
            const std::optional<QRect> united = framesUnion(document, frames);
            PsdImportItem item{QString(), united.value_or(QRect()), {}, true};
            // A sequence needs at least two frames and a span that is neither too large nor empty.
            // The loop below clears the flag at the first index outside the layer list, and the
            // half-filled item is then dropped whole.
            bool made = frames.size() >= 2 && united && !united->isEmpty();
            for (std::size_t f = 0; made && f < frames.size(); ++f) {
                made = frames[f] >= 0 && frames[f] < int(document.layers.size());
                if (!made)
                    break;
                const PsdLayerImage& layer = document.layers[std::size_t(frames[f])];
                // A frame without pixels keeps its place in the timing, empty.
                item.frames.push_back(usable(layer) ? PsdImportFrame{layer.image, layer.rect}
                                                    : PsdImportFrame{});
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

// Reads the file, asks about frame folders and builds the item list before the character is
// touched, so an unreadable file, a cancelled dialog or an empty result returns false and leaves
// the parts as they were.
bool CharacterService::importPhotoshopAsClips(const QString& path) {
    if (path.isEmpty())
        return false;
    const PsdImportResult document = readPsdDocument(path);
    const QString nothing = tr("This Photoshop file has no visible image layers to import.");
    const QString title = tr("Import Photoshop File");
    if (!document.error.isEmpty()) {
        m_hub.clips().showMessage(document.error, title);
        return false;
    }
    if (document.width <= 0 || document.height <= 0) {
        m_hub.clips().showMessage(nothing, title);
        return false;
    }
    std::set<int> chosen;
    std::map<int, std::vector<int>> orders;
    // Without a folder that offers frames the dialog is skipped, and the chosen set stays empty:
    // each usable visible layer becomes its own part.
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
        m_hub.clips().showMessage(nothing, title);
        return false;
    }
    ensureActiveCharacter();
    if (!activeCharacter())
        return false;
    commitActiveCharacterPart(true);
    Character* character = activeCharacter();
    // A lone empty part gives way to the imported ones; its clip stays.
    if (character->parts.size() == 1) {
        // A negative index means the part's clip was not found; such a part is kept, as is one
        // whose clip has figure content.
        const int clipIndex = m_hub.clips().getGroupIndex(character->parts.front().clipId);
        if (clipIndex >= 0 && !m_hub.groups[std::size_t(clipIndex)].hasFigureContent()) {
            character->parts.clear();
            character->activePart = -1;
            m_hub.activeCharacterPart = -1;
        }
    }
    Utilities& utilities = *m_hub.utilities;
    // The document's centre becomes the origin of the parts. In an 800 by 600 document the centre
    // is (400, 300), so a layer at (100, 50) lands at (-300, -250).
    const QPointF centre(document.width / 2.0, document.height / 2.0);
    for (const PsdImportItem& item : items) {
        if (item.rect.isEmpty() || item.frames.empty())
            continue;
        const QRectF art = QRectF(item.rect).translated(-centre);
        Layer layer;
        // Is both the count and the next key in layer.frames, so the stored frames run from 0
        // without holes.
        int frameCount = 0;
        for (const PsdImportFrame& picture : item.frames) {
            Frame frame;
            // A single picture takes the hub's default interpolation; the frames of a group get 0
            // whatever that default is.
            frame.tweenType = item.isFrameGroup ? 0 : m_hub.defaultInterpolation();
            Image image;
            // A picture that is missing or cannot be converted still takes up a frame in a group,
            // so later frames keep their timing. For a single layer nothing is stored, and the
            // item is dropped below when the count is still 0.
            if (picture.image.isNull() || !image.setFromPixmap(QPixmap::fromImage(picture.image))) {
                if (item.isFrameGroup)
                    layer.frames[frameCount++] = frame;
                continue;
            }
            // New ids are worked out from the hub's lists, so this image and its group must be
            // pushed before the next picture asks for its own.
            image.id = nextImageId(m_hub.images);
            ImageGroup group;
            group.groupId = nextImageGroupId(m_hub.imageGroups);
            group.addImageId(image.id, false);
            m_hub.images.push_back(image);
            m_hub.imageGroups.push_back(group);
            const QRectF place = QRectF(picture.rect).translated(-centre);
            Figure figure;
            figure.id = utilities.nextFigureId();
            // The figure stands at the top centre of the picture, and its one segment runs
            // straight down for the picture's height. A 200 by 100 picture placed at (-300, -250)
            // gets location (-200, -250) and length 100, ending at (-200, -150).
            figure.setLocation(QPointF(place.center().x(), place.top()));
            Segment segment;
            segment.id = Utilities::nextSegmentId(figure);
            segment.imageGroupId = group.groupId;
            segment.imageIndex = 0;
            segment.angle = M_PI / 2;
            segment.length = picture.rect.height();
            segment.updateVector();
            figure.segments.push_back(segment);
            // The path is built from the segment stored in the figure, after angle, length and
            // vector are set.
            figure.segments.back().setShape(utilities.segmentPath(figure, figure.segments.back()));
            frame.figures.push_back(figure);
            layer.frames[frameCount++] = frame;
        }
        if (frameCount == 0)
            continue;
        Group clip;
        clip.id = m_hub.clips().nextClipId();
        clip.name = item.name;
        clip.clipLayers.push_back(layer);
        m_hub.groups.push_back(clip);
        CharacterPart part;
        part.clipId = clip.id;
        part.name = item.name;
        part.artBounds = art;
        character->parts.push_back(part);
        // Works on the clip stored in the hub, not on the local copy, so it follows the push. The
        // bounds are written once more afterwards, so the part ends up with the document's
        // rectangle.
        recentreClipOnArt(m_hub.groups.back(), art);
        character->parts.back().artBounds = art;
    }
    m_hub.clearGroupCache();
    // Reached when the lone empty part was removed and no item produced a frame; a blank clip
    // keeps the character from being left without parts.
    if (character->parts.empty()) {
        addBlankCharacterClip();
        return true;
    }
    // The part added last, from the end of the document's order, becomes the active one, and the
    // hub's copy of the index is kept equal to it.
    character->activePart = int(character->parts.size()) - 1;
    m_hub.activeCharacterPart = character->activePart;
    m_hub.markModified();
    refreshCharacterWorkspace();
    m_hub.notifyCharacterWorkspaceChanged();
    return true;
}
