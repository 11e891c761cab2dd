#include "core/SceneNotices.h"
#include "core/figures/StyleService.h"

#include "core/Hub.h"
#include "core/Undo.h"
#include "core/figures/KeysToEdit.h"
#include "core/figures/PolyfillEdits.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/SceneKeyService.h"

namespace {

void refreshAfterGradient(Hub& director) {
    director.markModified();
    if (director.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    director.updateViewer(false);
}

// The polyfill branch: each selected key's own polyfill with the selected id
// in the first selected figure, copied before the write, as one undo step.
void writeBackgroundGradient(BackgroundKey& key, const GradientData& gradient) {
    key.link.unlink();
    key.paint.stops = gradient.stops;
    key.paint.type = gradient.type;
    key.paint.angle = gradient.angle;
    key.paint.direction = gradient.direction;
    key.paint.normalize();
}

} // namespace

bool editSelectedPolyfill(Hub& director, const std::function<void(Polyfill&)>& write) {
    const int figureId = director.selection().selectedFigureIds.front();
    const int polyfillId = director.selection().selectedPolyfill;
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : keysToEdit(director)) {
        Frame* key = keyAt(director.layers, director.currentLayer, k);
        Figure* figure = key ? key->findFigure(figureId) : nullptr;
        const int index = figure ? figure->polyfillIndex(polyfillId) : -1;
        if (index < 0)
            continue;
        before.push_back(*key);
        write(figure->polyfills[std::size_t(index)]);
        figure->invalidateRenderCache();
        after.push_back(*key);
        keys.push_back(k);
    }
    if (keys.empty())
        return false;
    tellKeysContentChanged(keys);
    Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                         director.currentLayer, -1, QPointF(), QPointF());
    return true;
}

void StyleService::setSegmentGradient(GradientData gradient) {
    if (nothingSelected(m_director))
        return;
    editSegments(m_director, SegmentRule::SelectedSegment,
                 [&gradient](Frame&, Figure&, Segment& segment) { segment.setGradient(gradient); });
    closingRefresh(m_director);
}

void StyleService::setSegmentGradientColor(QColor color) {
    if (nothingSelected(m_director))
        return;
    editSegments(
        m_director, SegmentRule::SelectedSegment,
        [color](Frame&, Figure&, Segment& segment) { segment.setGradientEndColor(color); });
    closingRefresh(m_director);
}

void StyleService::toggleUseSegmentGradientColor(bool value) {
    if (m_director.selection().selectedSegmentPairs.empty() &&
        (m_director.selection().selectedFigureIds.empty() ||
         m_director.selection().selectedSegment < 0))
        return;
    editSegments(m_director, SegmentRule::SelectedSegment,
                 [value](Frame&, Figure&, Segment& segment) { segment.setGradientEnabled(value); });
    if (m_director.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
}

void StyleService::setTextGradient(GradientData gradient) {
    if (m_director.selection().selectedFigureIds.empty())
        return;
    editFirstSelectedFigure(m_director, false,
                            [&gradient](Figure& figure) { figure.setGradient(gradient); });
    closingRefresh(m_director);
}

void StyleService::setPolyfillGradient(GradientData gradient) {
    if (m_director.selection().selectedPolyfill < 0 || gradient.stops.empty())
        return;
    if (editSelectedPolyfill(m_director,
                             [&gradient](Polyfill& polyfill) { polyfill.setGradient(gradient); }))
        refreshAfterGradient(m_director);
}

void StyleService::editGradientTarget(const std::function<void(Polyfill&)>& polyfill,
                                      const std::function<void(Figure&)>& text,
                                      const std::function<void(BackgroundKey&)>& background) {
    if (m_director.selection().selectedFigureIds.empty()) {
        editBackgroundKeys(m_director, background);
        refreshAfterGradient(m_director);
        m_director.updateProperties();
        return;
    }
    const bool recorded = m_director.selection().selectedPolyfill >= 0
                              ? editSelectedPolyfill(m_director, polyfill)
                              : editFirstSelectedFigure(m_director, false, text);
    if (recorded)
        refreshAfterGradient(m_director);
}

void StyleService::gradientColorChanged(QColor color) {
    editGradientTarget([color](Polyfill& polyfill) { polyfill.setGradientEndColor(color); },
                       [color](Figure& figure) {
                           if (!color.isValid())
                               return;
                           figure.gradientLink.reset();
                           if (figure.gradient.stops.empty())
                               figure.gradient = GradientData::fromColors(figure.color, color, 0);
                           else
                               figure.gradient.setEndColor(color);
                       },
                       [color](BackgroundKey& key) { key.paint.setEndColor(color); });
}

void StyleService::gradientDirectionChanged(int value) {
    editGradientTarget([value](Polyfill& polyfill) { polyfill.setGradientDirection(value); },
                       [value](Figure& figure) {
                           figure.gradientLink.reset();
                           figure.gradient.setDirection(value);
                       },
                       [value](BackgroundKey& key) { key.paint.setDirection(value); });
}

void StyleService::useGradientChanged(bool on) {
    editGradientTarget([on](Polyfill& polyfill) { polyfill.setGradientEnabled(on); },
                       [on](Figure& figure) { figure.setUseGradient(on); },
                       [on](BackgroundKey& key) { key.paint.setUseGradient(on); });
}

void StyleService::backgroundGradientChanged(GradientData gradient, bool dragging) {
    if (!m_director.selection().selectedFigureIds.empty())
        return;
    Undo& undo = *Undo::instance();
    const auto write = [&gradient](BackgroundKey& key) { writeBackgroundGradient(key, gradient); };
    if (!dragging && !undo.isPending()) {
        editBackgroundKeys(m_director, write);
    } else {
        std::vector<int> frames;
        for (const int frame : m_director.sceneKeys().backgroundTargetFrames()) {
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
        }
        if (!undo.isPending()) {
            std::vector<PropKeyframeFrameSnapshot> before;
            for (const int frame : frames)
                before.push_back(m_director.propKeyframes.keysAt(frame));
            undo.beginPropKeyframesEdit(frames, std::move(before));
        }
        // Every call writes, the one that ends the drag too.
        std::vector<PropKeyframeFrameSnapshot> after;
        for (const int frame : frames) {
            write(m_director.sceneKeys().ensureBackgroundKey(frame));
            m_director.sceneKeys().updateBackgroundThumbnails(frame);
            after.push_back(m_director.propKeyframes.keysAt(frame));
        }
        m_director.frames().invalidateCaches();
        if (!dragging)
            undo.commitPropKeyframesEdit(std::move(after));
    }
    m_director.markModified();
    if (m_director.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    m_director.updateViewer(dragging);
    m_director.updateProperties();
}
