// Gradients of segments, text, polyfills and the background, and the
// gradient editor's target.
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

// Shared ending for the polyfill, text and background gradient edits. The notice names the current
// layer and the keys that keysToEdit yields, and onion skins are told only when two or more frames
// are selected.
void refreshAfterGradient(Hub& hub) {
    tellKeysContentChanged(hub.currentLayer, keysToEdit(hub));
    hub.markModified();
    if (hub.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    hub.redrawCanvasAndTimeline();
}

// The polyfill branch: each selected key's own polyfill with the selected id
// in the first selected figure, copied before the write, as one undo step.
void writeBackgroundGradient(BackgroundKey& key, const GradientData& gradient) {
    // The link goes first, then the new values are written. Stops, type, angle and direction are
    // copied one at a time, so anything else key.paint holds is not overwritten by the copy, and
    // normalize comes last because it has to see the finished set.
    key.link.unlink();
    key.paint.stops = gradient.stops;
    key.paint.type = gradient.type;
    key.paint.angle = gradient.angle;
    key.paint.direction = gradient.direction;
    key.paint.normalize();
}

} // namespace

// Runs write on the polyfill with the selected id in the first selected figure, key by key, and
// returns whether an undo step was added. At least one figure must be selected, since front() on
// an empty list is undefined.
bool editSelectedPolyfill(Hub& hub, const std::function<void(Polyfill&)>& write) {
    const int figureId = hub.selection().selectedFigureIds.front();
    const int polyfillId = hub.selection().selectedPolyfill;
    // These three lists run in parallel: entry i of before and after belongs to keys[i]. With keys
    // 3, 7 and 12 to edit and no such polyfill on 7, keys ends as {3, 12} and the other two hold
    // two frames.
    std::vector<int> keys;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : keysToEdit(hub)) {
        Frame* key = keyAt(hub.layers, hub.currentLayer, k);
        Figure* figure = key ? key->findFigure(figureId) : nullptr;
        // Looked up afresh on each key, because the id is what the keys share and its position in
        // the list may differ. A missing key, figure or polyfill comes out as -1 and the key is
        // skipped.
        const int index = figure ? figure->polyfillIndex(polyfillId) : -1;
        if (index < 0)
            continue;
        // The whole frame is copied before write touches it, as the polyfill is changed in place.
        // The second copy waits until the figure's render cache has been invalidated.
        before.push_back(*key);
        write(figure->polyfills[std::size_t(index)]);
        figure->invalidateRenderCache();
        after.push_back(*key);
        keys.push_back(k);
    }
    // With no match there is no empty undo step, and false tells the caller to skip its refresh.
    if (keys.empty())
        return false;
    // The notice has to come before the undo call, which moves keys away.
    tellKeysContentChanged(hub.currentLayer, keys);
    Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                         hub.currentLayer, -1, QPointF(), QPointF());
    return true;
}

void StyleService::setSegmentGradient(GradientData gradient) {
    if (nothingSelected(m_hub))
        return;
    // Past the guard the refresh below runs whatever editSegments finds; nothing here looks at a
    // result.
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [&gradient](Frame&, Figure&, Segment& segment) { segment.setGradient(gradient); });
    closingRefresh(m_hub);
}

void StyleService::setSegmentGradientColor(QColor color) {
    if (nothingSelected(m_hub))
        return;
    editSegments(m_hub, SegmentRule::SelectedSegment, [color](Frame&, Figure&, Segment& segment) {
        segment.setGradientEndColor(color);
    });
    closingRefresh(m_hub);
}

void StyleService::toggleUseSegmentGradientColor(bool value) {
    // Passes with selected segment pairs, or with a selected figure together with a segment number
    // of 0 or more. One figure with selectedSegment at -1 and no pairs returns here.
    if (m_hub.selection().selectedSegmentPairs.empty() &&
        (m_hub.selection().selectedFigureIds.empty() || m_hub.selection().selectedSegment < 0))
        return;
    editSegments(m_hub, SegmentRule::SelectedSegment,
                 [value](Frame&, Figure&, Segment& segment) { segment.setGradientEnabled(value); });
    if (m_hub.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
}

void StyleService::setTextGradient(GradientData gradient) {
    if (m_hub.selection().selectedFigureIds.empty())
        return;
    // The false is the flag that editTextSetting calls anyFigure.
    editFirstSelectedFigure(m_hub, false,
                            [&gradient](Figure& figure) { figure.setGradient(gradient); });
    closingRefresh(m_hub);
}

void StyleService::setPolyfillGradient(GradientData gradient) {
    // A gradient without stops is turned away, so this call cannot strip a polyfill of its stops.
    if (m_hub.selection().selectedPolyfill < 0 || gradient.stops.empty())
        return;
    if (editSelectedPolyfill(m_hub,
                             [&gradient](Polyfill& polyfill) { polyfill.setGradient(gradient); }))
        refreshAfterGradient(m_hub);
}

// Picks one of three writers from the selection. No figure means the background; a figure with
// selectedPolyfill at 0 or above means that polyfill; otherwise the text figure. With figure 4
// selected, selectedPolyfill 2 runs the polyfill writer and -1 the text writer. Testing for
// figures first also meets what editSelectedPolyfill needs, a non-empty figure list.
void StyleService::editGradientTarget(const std::function<void(Polyfill&)>& polyfill,
                                      const std::function<void(Figure&)>& text,
                                      const std::function<void(BackgroundKey&)>& background) {
    if (m_hub.selection().selectedFigureIds.empty()) {
        // This branch refreshes without asking whether a key was written, and also updates the
        // properties; the figure branches refresh only when a step was recorded.
        editBackgroundKeys(m_hub, background);
        refreshAfterGradient(m_hub);
        m_hub.updateProperties();
        return;
    }
    const bool recorded = m_hub.selection().selectedPolyfill >= 0
                              ? editSelectedPolyfill(m_hub, polyfill)
                              : editFirstSelectedFigure(m_hub, false, text);
    if (recorded)
        refreshAfterGradient(m_hub);
}

void StyleService::gradientColorChanged(QColor color) {
    editGradientTarget([color](Polyfill& polyfill) { polyfill.setGradientEndColor(color); },
                       [color](Figure& figure) {
                           // Tested before the link is reset, so an invalid colour, such as a
                           // default-constructed QColor, leaves both the link and the stops of the
                           // text figure alone.
                           if (!color.isValid())
                               return;
                           figure.gradientLink.reset();
                           // Without stops there is no end colour to replace, so a gradient is
                           // built from the figure's own colour to the picked one. With stops
                           // present, just the end colour changes.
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
                           // The link is dropped before the figure's own gradient is changed, as
                           // in gradientColorChanged.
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

// Handles both a lone change and a drag made of many calls. Called with dragging true, true,
// false, the first call opens the undo entry and writes, the second writes, and the third writes
// and commits. A call with dragging false and nothing pending goes through editBackgroundKeys
// instead. Does nothing while a figure is selected.
void StyleService::backgroundGradientChanged(GradientData gradient, bool dragging) {
    if (!m_hub.selection().selectedFigureIds.empty())
        return;
    Undo& undo = *Undo::instance();
    const auto write = [&gradient](BackgroundKey& key) { writeBackgroundGradient(key, gradient); };
    if (!dragging && !undo.isPending()) {
        editBackgroundKeys(m_hub, write);
    } else {
        std::vector<int> frames;
        // Repeated target frames are dropped with their order kept, so {5, 5, 9} becomes {5, 9}.
        // The before and after snapshots follow this list by position, and a repeat would be
        // written and captured twice.
        for (const int frame : m_hub.sceneKeys().backgroundTargetFrames()) {
            if (std::find(frames.begin(), frames.end(), frame) == frames.end())
                frames.push_back(frame);
        }
        // Snapshots are taken by the first call of a drag alone, and before ensureBackgroundKey
        // runs below, so the entry keeps the state from before the drag.
        if (!undo.isPending()) {
            std::vector<PropKeyframeFrameSnapshot> before;
            for (const int frame : frames)
                before.push_back(m_hub.propKeyframes.keysAt(frame));
            undo.beginPropKeyframesEdit(frames, std::move(before));
        }
        // Every call writes, the one that ends the drag too.
        std::vector<PropKeyframeFrameSnapshot> after;
        for (const int frame : frames) {
            write(m_hub.sceneKeys().ensureBackgroundKey(frame));
            m_hub.sceneKeys().updateBackgroundThumbnails(frame);
            after.push_back(m_hub.propKeyframes.keysAt(frame));
        }
        tellOnionSkinsChanged();
        // While the drag goes on the after snapshots are thrown away; those of the closing call
        // are what the undo entry receives.
        if (!dragging)
            undo.commitPropKeyframesEdit(std::move(after));
    }
    tellKeysContentChanged(-1, m_hub.sceneKeys().backgroundTargetFrames());
    m_hub.markModified();
    if (m_hub.selection().selectedFrames.size() >= 2)
        tellOnionSkinsChanged();
    // A drag step repaints just the canvas; the timeline waits for the call that ends the drag.
    if (dragging)
        m_hub.redrawCanvas();
    else
        m_hub.redrawCanvasAndTimeline();
    m_hub.updateProperties();
}
