// The selected figures flattened into one picture, in their place.
#include "core/Hub.h"

#include "core/ImageIds.h"
#include "core/ImportExportService.h"
#include "core/SceneNotices.h"
#include "core/Undo.h"
#include "core/canvasedit/ImageCommandService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// Renders copies of the selected figures into an image, then replaces them in the current key with
// one figure whose only segment carries it. The checks and the rendering come before the undo
// entry opens, so an early return changes neither the key nor the image lists.
void ImageCommandService::convertSelectionToImage(bool) {
    SelectionService& selection = m_hub.selection();
    const int keyFrame = m_hub.playback().currentKey;
    Frame* key = keyAt(m_hub.layers, m_hub.currentLayer, keyFrame);
    if (selection.selectedFigureIds.empty() || !key || !m_hub.utilities)
        return;
    Utilities& shapes = *m_hub.utilities;
    std::vector<int> indices;
    for (const int id : selection.selectedFigureIds)
        if (const int index = key->figureIndex(id); index >= 0)
            indices.push_back(index);
    // Ascending order keeps the figures' stacking in the picture and is relied on by the erasing
    // and inserting below. A repeated id must not have its figure drawn or erased twice.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    QRectF bounds;
    Frame scratch;
    for (const int index : indices) {
        const Figure& figure = key->figures[std::size_t(index)];
        bounds |= shapes.figureBoundingRect(figure, false).rectangle;
        scratch.figures.push_back(figure);
    }
    if (indices.empty() || bounds.isNull())
        return;
    const double w = std::ceil(bounds.width());
    const double h = std::ceil(bounds.height());
    Image image;
    if (!image.setFromPixmap(m_hub.exports().renderFiguresToPixmap(scratch, bounds, 2.0)))
        return;

    // Copied before the lists change, since attachImages at the end needs both states.
    const std::vector<Image> imagesBefore = m_hub.images;
    const std::vector<ImageGroup> groupsBefore = m_hub.imageGroups;
    Undo::instance()->beginFrameEdit(*key, keyFrame, m_hub.currentLayer);
    image.id = sharedImageId(m_hub.images, image);
    ImageGroup group;
    group.groupId = nextImageGroupId(m_hub.imageGroups);
    group.addImageId(image.id, false);
    m_hub.imageGroups.push_back(group);

    Figure figure;
    figure.id = shapes.nextFigureId();
    // The figure's origin is the middle of the top edge: bounds from 10, 40 wide with their top at
    // 5, give (30, 5). The segment runs down from there over the full height.
    figure.location = QPointF(bounds.left() + std::max(w, 1.0) / 2, bounds.top());
    Segment segment;
    segment.id = 1;
    segment.imageGroupId = group.groupId;
    segment.angle = std::numbers::pi / 2;
    segment.length = std::max(h, 1.0);
    // The vector depends on angle and length, so it is updated after both are set.
    segment.updateVector();
    figure.segments.push_back(segment);

    // The picture takes the stacking place of the bottom-most figure it replaces.
    std::vector<int> removedIds;
    // Erasing from the highest index down keeps the remaining ones valid: of 1 and 4, removing 4
    // first leaves 1 in place.
    for (auto index = indices.rbegin(); index != indices.rend(); ++index) {
        removedIds.push_back(key->figures[std::size_t(*index)].id);
        key->figures.erase(key->figures.begin() + *index);
    }
    // Figures attached to a removed one are detached, or they would refer to an id no longer in
    // the key.
    for (Figure& other : key->figures)
        if (std::find(removedIds.begin(), removedIds.end(), other.attachedFigure) !=
            removedIds.end())
            Utilities::detachFigure(other);
    // Noted now because the figure is moved away on the next line.
    const int newId = figure.id;
    // The lowest index still fits, as nothing below it was removed: after erasing 1 and 4, the
    // picture goes in at 1.
    key->figures.insert(key->figures.begin() + indices.front(), std::move(figure));
    m_hub.buildFigure(*key, m_hub.currentLayer, newId);
    selection.pickPlacedFigure(newId);
    m_hub.updateThumbnail(keyFrame);
    m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
    m_hub.markModified(keyContentChange(m_hub.currentLayer, keyFrame));
    Undo::instance()->commitFrameEdit(*key);
    // The image lists are attached after the commit, so the same undo step covers them along with
    // the key.
    Undo::instance()->attachImages(imagesBefore, m_hub.images, groupsBefore, m_hub.imageGroups);
}
