// The project palette: its swatches, linking the selection's and the tools'
// colours to a swatch, unlinking, and materialising links when a swatch or a
// clip goes.
#include "core/ProjectPaletteService.h"

#include "color/LinkedColorScene.h"
#include "color/SwatchIcon.h"
#include "color/SwatchNames.h"
#include "core/Director.h"
#include "core/EffectServices.h"
#include "core/FxPropertyCatalog.h"
#include "core/ProjectSections.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/ToolSettingsService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/CharacterService.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/figures/StyleEdits.h"
#include "core/figures/StyleService.h"
#include "core/frames/EffectEdits.h"
#include "core/frames/FrameService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "core/frames/SceneKeyService.h"

#include <QUuid>

#include <algorithm>
#include <optional>

namespace {

// These values are compared directly with the LinkedColorTarget that callers pass in, so
// renumbering one would send a swatch to a different colour. StrokeTarget and FillTarget have two
// meanings: they reach the selected figures, or the active tool's colours when no figure is
// selected.
enum Target {
    StrokeTarget = 0,
    FillTarget = 1,
    SegmentGradientTarget = 2,
    SegmentFillTarget = 3,
    PolyfillFillTarget = 4,
    PolyfillStrokeTarget = 5,
    BackgroundTarget = 6,
    DrawingStrokeColorTarget = 7,
    DrawingStrokeFillTarget = 8,
    TextGradientTarget = 9,
    TextStrokeTarget = 10,
    ToolStrokeTarget = 11,
    ToolFillTarget = 12,
    EffectTarget = 13,
};

// Works on its own copy, so the caller's paint stays as it was.
GradientData normalized(GradientData paint) {
    paint.normalize();
    return paint;
}

// Every layer list that holds scene data: the scene, every clip, and the
// scenes put aside while a clip or the character workspace is edited.
template <typename Visit> void forEveryLayerList(Hub& hub, const Visit& visit) {
    visit(hub.layers);
    for (Group& group : hub.groups)
        visit(group.clipLayers);
    ClipService& clips = hub.clips();
    // While a clip is open, the layers being edited sit in hub.layers and the outer ones are
    // parked in these lists. A list left out here would keep links to a removed swatch.
    visit(clips.clipEditSceneLayers);
    visit(hub.characterCommands().savedAnimationLayers);
    for (GroupEditContext& context : clips.clipEditStack)
        visit(context.layers);
    visit(clips.clipEditSceneState.layers);
}

} // namespace

void ProjectPaletteService::clearSceneState() {
    resetProjectPalette();
}

ProjectPaletteService::ProjectPaletteService(Hub& hub)
    : HubService(hub) {
    m_palette.id = QStringLiteral("project");
    // Links that name no palette resolve through this pointer, so m_palette must stay at one
    // address for the life of the service. Loading and resetting therefore change its contents in
    // place.
    setDefaultLinkPalette(&m_palette);
    setProjectPaletteAccess(this);
    connect(&hub.asDirector(), &Director::projectPaletteChanged, &projectPaletteNotifier(),
            &ProjectPaletteNotifier::changed);
}

ProjectPaletteService::~ProjectPaletteService() {
    // Each registration is cleared only if it still points here. If another service has registered
    // itself since, its palette and access must outlive this destructor.
    if (defaultLinkPalette() == &m_palette)
        setDefaultLinkPalette(nullptr);
    if (projectPaletteAccess() == this)
        setProjectPaletteAccess(nullptr);
}

// Empties the palette and unlinks the stroke and fill of every tool slot, since their swatches are
// gone. Links inside the scene are not materialised here, unlike in removeProjectSwatch, so this
// suits a scene that is being cleared as well.
void ProjectPaletteService::resetProjectPalette() {
    m_palette.id = QStringLiteral("project");
    m_palette.name = Director::tr("Project Colors");
    m_palette.swatches.clear();
    m_palette.builtIn = false;
    for (std::size_t i = 0; i < std::size_t(toolColorSlotCount); ++i) {
        m_hub.toolSettings().toolStrokeLinks[i].unlink();
        m_hub.toolSettings().toolFillLinks[i].unlink();
    }
    emit m_hub.asDirector().projectPaletteChanged();
}

void ProjectPaletteService::takeLoadedProject(ProjectSections& sections) {
    // A file without a palette keeps the empty one the clearing left.
    if (const ColorPalette* palette = sections.find<ColorPalette>())
        replaceProjectPalette(*palette);
}

void ProjectPaletteService::giveSavedProject(ProjectSections& sections) const {
    if (ColorPalette* palette = sections.find<ColorPalette>())
        *palette = m_palette;
}

// Takes over the whole palette, id and name included, and announces it. It touches no links and
// does not mark the project modified, which is what loading needs.
void ProjectPaletteService::replaceProjectPalette(const ColorPalette& palette) {
    m_palette = palette;
    emit m_hub.asDirector().projectPaletteChanged();
}

// ---- Swatches ------------------------------------------------------------------------------

QString ProjectPaletteService::addProjectSwatch(const GradientData& paint, const QString& name) {
    ColorSwatch swatch;
    swatch.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    swatch.kind = ColorSwatch::Linked;
    swatch.paint = normalized(paint);
    // The name is chosen before the swatch joins the list, so the swatch is never compared with
    // itself. A name of only spaces counts as none and gets an automatic one based on the
    // normalised paint.
    swatch.name = name.trimmed().isEmpty() ? autoSwatchName(swatch.paint, m_palette.swatches)
                                           : uniqueSwatchName(m_palette.swatches, name);
    m_palette.swatches.append(swatch);
    m_hub.markModified();
    emit m_hub.asDirector().projectPaletteChanged();
    // The id is the handle for linking: callers pass it to applyProjectLinkedSwatch, and it stays
    // the same when the swatch is renamed or repainted.
    return swatch.id;
}

bool ProjectPaletteService::updateProjectSwatch(const QString& id, const GradientData& paint,
                                                const QString& name) {
    // An unknown id returns false before anything is changed or announced. The search uses const
    // iterators, so looking alone does not detach the shared list.
    const auto found = std::find_if(m_palette.swatches.cbegin(), m_palette.swatches.cend(),
                                    [&id](const ColorSwatch& swatch) { return swatch.id == id; });
    if (found == m_palette.swatches.cend())
        return false;
    // By index: copying the list for the name would leave an iterator into
    // the copy once either side detaches.
    const qsizetype index = found - m_palette.swatches.cbegin();
    // A blank name means the swatch keeps the one it has, so a caller can change only the paint.
    if (!name.trimmed().isEmpty()) {
        // The swatch's own entry is taken out of the comparison list. Otherwise saving "Sky" again
        // under the name "Sky" would count as a clash with itself.
        QList<ColorSwatch> others = m_palette.swatches;
        others.removeAt(index);
        m_palette.swatches[index].name = uniqueSwatchName(others, name);
    }
    ColorSwatch& swatch = m_palette.swatches[index];
    swatch.paint = normalized(paint);
    // Tool colours are handed the new paint here, because they do not follow the palette by being
    // drawn the way figures do.
    m_hub.toolSettings().refreshLinkedToolColors(id, swatch.paint);
    // Linked colours resolve when drawn; only the pictures kept of figures
    // that use the swatch are stale.
    forEveryLayerList(m_hub, [&id](std::vector<Layer>& layers) {
        for (Layer& layer : layers)
            for (auto& [number, frame] : layer.frames)
                for (Figure& figure : frame.figures)
                    if (LinkedColorScene::figureUsesSwatch(figure, id))
                        figure.invalidateRenderCache();
    });
    refreshAfterPaintChange();
    m_hub.markModified();
    emit m_hub.asDirector().projectPaletteChanged();
    return true;
}

bool ProjectPaletteService::removeProjectSwatch(const QString& id) {
    const auto found = std::find_if(m_palette.swatches.begin(), m_palette.swatches.end(),
                                    [&id](const ColorSwatch& swatch) { return swatch.id == id; });
    if (found == m_palette.swatches.end())
        return false;
    // The paint is copied out first because erase destroys the swatch and invalidates the
    // iterator. It is the last record of the colour that the links showed.
    const GradientData paint = normalized(found->paint);
    m_palette.swatches.erase(found);
    // Once the swatch is gone its id resolves to nothing in the palette, so each scene colour
    // bound to it takes the paint as its own and keeps its look.
    materializeSwatchBindings(id, paint);
    refreshAfterPaintChange();
    m_hub.markModified();
    emit m_hub.asDirector().projectPaletteChanged();
    return true;
}

// Replaces a clip's links to one swatch with plain values in the clip's tracks. Links to other
// swatches stay. The work is done on two scratch effects, so the clip itself is written only
// through setStaticValue.
void ProjectPaletteService::materializeClipLinks(FxClip& clip, const QString& id,
                                                 const GradientData& paint) {
    // The loop has no step of its own: a link that stays advances the iterator, and a removed one
    // continues from the iterator that erase returns. Adding a step would skip the link after each
    // removal.
    for (auto link = clip.colorLinks.begin(); link != clip.colorLinks.end();) {
        if (link->swatchId != id) {
            ++link;
            continue;
        }
        // The colour track takes the swatch's colour, so the effect keeps its
        // look: the tracks a slot writes are those a marker paint changes.
        const int slot = link.key();
        // Two blank effects of the clip's kind get the same slot painted, one with this marker and
        // one with the swatch. With a red swatch, a colour property reads differently in the two
        // and is written as red. A size property reads the same in both and is left alone.
        const GradientData marker = GradientData::fromColor(QColor(1, 2, 3, 4));
        // Scene effects and figure effects have separate types, slots and property lists, so the
        // same comparison is made once for each. The clip's scope decides which applies.
        if (clip.scope == SceneScope) {
            SceneFx marked, painted;
            marked.kind = painted.kind = clip.type;
            LinkedColorScene::setSceneFxSlotPaint(marked, slot, marker);
            LinkedColorScene::setSceneFxSlotPaint(painted, slot, paint);
            for (const QString& property : sceneFxPropertyIds(clip.type))
                if (readSceneFxProperty(marked, property) != readSceneFxProperty(painted, property))
                    clip.setStaticValue(property, readSceneFxProperty(painted, property));
        } else {
            FigureFx marked, painted;
            marked.kind = painted.kind = clip.type;
            LinkedColorScene::setFigureFxSlotPaint(marked, slot, marker);
            LinkedColorScene::setFigureFxSlotPaint(painted, slot, paint);
            for (const QString& property : figureFxPropertyIds(clip.type))
                if (readFigureFxProperty(marked, property) !=
                    readFigureFxProperty(painted, property))
                    clip.setStaticValue(property, readFigureFxProperty(painted, property));
        }
        link = clip.colorLinks.erase(link);
    }
}

// Walks every place a swatch link can be stored: figures, layer effect keys, layer clips, scene
// clips, scene effect keys and background keys. A new kind of linked colour has to be added here
// too, or removing its swatch would leave a dangling id.
void ProjectPaletteService::materializeSwatchBindings(const QString& id,
                                                      const GradientData& paint) {
    forEveryLayerList(m_hub, [&](std::vector<Layer>& layers) {
        for (Layer& layer : layers) {
            for (auto& [number, frame] : layer.frames)
                for (Figure& figure : frame.figures)
                    LinkedColorScene::visitFigure(figure, id, paint);
            for (auto& [number, key] : layer.fxKeys)
                for (FigureFx& effect : key.stack) {
                    // A figure effect has at most one slot to look at, given by its kind. A
                    // negative slot means the kind has no linked colour, and the effect is passed
                    // over.
                    const int slot = LinkedColorScene::figureFxKindSlot(effect.kind);
                    if (slot >= 0)
                        LinkedColorScene::materializeFigureFxSlot(effect, slot, id, paint);
                }
            for (FxClip& clip : layer.fxClips)
                materializeClipLinks(clip, id, paint);
        }
    });
    for (FxClip& clip : m_hub.propKeyframes.sceneFxClips)
        materializeClipLinks(clip, id, paint);
    // Scene effects are tried with every slot in the range, whatever their kind, and the id
    // decides which are written. The loop relies on the slot values being consecutive from
    // ParticleColorSlot to LightGlowSlot, so a slot added outside that range would be missed.
    for (auto& [frame, stack] : m_hub.propKeyframes.sceneFxKeys)
        for (SceneFx& effect : stack)
            for (int slot = LinkedColorScene::ParticleColorSlot;
                 slot <= LinkedColorScene::LightGlowSlot; ++slot)
                LinkedColorScene::materializeSceneFxSlot(effect, slot, id, paint);
    for (auto& [frame, key] : m_hub.propKeyframes.backgroundKeys) {
        // Both tests are needed: the id must match and the link must be active. A key that is not
        // linked keeps its own paint.
        if (key.link.linked && key.link.swatchId == id) {
            key.link.unlink();
            key.paint = paint;
        }
    }
}

// ---- Targets -------------------------------------------------------------------------------

bool ProjectPaletteService::hasSelection() const {
    return !m_hub.selection().selectedFigureIds.empty();
}

// Returns the active tool's slot index, or -1 if the target is not a tool colour. With a figure
// selected, FillTarget gives -1 and goes on to the figure; with none selected it gives the slot,
// provided the tool has colours. The explicit tool targets ignore the selection.
int ProjectPaletteService::toolSlotOfTarget(LinkedColorTarget target) const {
    const bool toolTarget = target == ToolStrokeTarget || target == ToolFillTarget ||
                            ((target == StrokeTarget || target == FillTarget) && !hasSelection());
    if (!toolTarget || !toolHasColorSlots(m_hub.tools().activeTool))
        return -1;
    return ToolSettingsService::toolColorSlotIndex(m_hub.tools().activeTool);
}

// Lists the frames to read or edit: the selected ones, or the current key if none is selected.
// Frames without a key on the current layer are dropped, which is why callers dereference keyAt
// without a check. With frames 5, 9 and 5 selected and a key only at 5, the result is just 5.
std::vector<int> ProjectPaletteService::targetKeys() const {
    std::vector<int> frames = m_hub.selection().selectedFrames;
    if (frames.empty())
        frames = {m_hub.playback().currentKey};
    std::vector<int> keys;
    // Repeats must go, because an edit takes a before and after copy for each entry. A second pass
    // over the same key would record the edited state as its "before".
    for (const int frame : frames)
        if (keyAt(m_hub.layers, m_hub.currentLayer, frame) &&
            std::find(keys.begin(), keys.end(), frame) == keys.end())
            keys.push_back(frame);
    return keys;
}

// The first selected figure speaks for the whole selection when a link is shown. The result is
// null if nothing is selected or this key does not hold that figure.
const Figure* ProjectPaletteService::findFigureIn(const Frame& key) const {
    const std::vector<int>& ids = m_hub.selection().selectedFigureIds;
    return ids.empty() ? nullptr : key.findFigure(ids.front());
}

// Finds the link of the active drawing stroke by going through the target keys and selected
// figures in order; the first match answers. An unlinked SwatchLink comes back when no stroke or
// segment is active, no figure is selected, or nothing matches.
SwatchLink ProjectPaletteService::activeStrokeLink(bool fill) const {
    const int strokeIndex = m_hub.canvasInput().activeDrawingStrokeIndex;
    const int segmentId = m_hub.styles().activeDrawingSegmentId();
    if (strokeIndex < 0 || segmentId < 0 || !hasSelection())
        return {};
    const QString strokeId = m_hub.styles().activeDrawingStrokeId();
    for (const int k : targetKeys()) {
        const Frame& key = *keyAt(m_hub.layers, m_hub.currentLayer, k);
        for (const int id : m_hub.selection().selectedFigureIds) {
            const Figure* figure = key.findFigure(id);
            const int index = figure ? figure->segmentIndex(segmentId) : -1;
            if (index < 0)
                continue;
            // The lookup only reads.
            Segment& segment = const_cast<Segment&>(figure->segments[std::size_t(index)]);
            if (const DrawingStroke* stroke = strokeByIdOrIndex(segment, strokeIndex, strokeId))
                return fill ? stroke->fillLink : stroke->colorLink;
        }
    }
    return {};
}

// Reads the link of the effect colour being edited. The owner kind picks the place: 2 is the
// scene, 1 the current layer, and otherwise the selected figure. For layers and figures a
// clip-driven entry is looked up first, and only then the stored keys.
SwatchLink ProjectPaletteService::effectTargetLink() const {
    const FxColorTarget target = effectServices().activeFxColorTarget();
    if (target.stackIndex < 0)
        return {};
    const std::size_t index = std::size_t(target.stackIndex);
    if (target.ownerKind == 2) {
        ResolvedSceneState state =
            m_hub.sceneKeys().getResolvedSceneState(m_hub.playback().playhead);
        if (index >= state.fxStack.size())
            return {};
        const SwatchLink* link =
            LinkedColorScene::sceneFxSlotLink(state.fxStack[index], target.slot);
        // The link points into the local resolved state, so it is returned as a copy before that
        // state goes out of scope.
        return link ? *link : SwatchLink();
    }
    // clipBackedFigureFxStack has already checked the index against this stack, so it can be used
    // directly.
    if (const auto stack = clipBackedFigureFxStack(target)) {
        const SwatchLink* link = LinkedColorScene::figureFxSlotLink((*stack)[index], target.slot);
        return link ? *link : SwatchLink();
    }
    if (target.ownerKind == 1) {
        if (!m_hub.isValidLayer(m_hub.currentLayer))
            return {};
        auto& keys = m_hub.layers[std::size_t(m_hub.currentLayer)].fxKeys;
        // upper_bound gives the first key after the playhead, so the one before it is in force.
        // With keys at 1 and 10 and the playhead at 7, it finds 10 and steps back to 1. If it
        // finds the first key, nothing is in force yet.
        auto inForce = keys.upper_bound(m_hub.playback().playhead);
        if (inForce == keys.begin())
            return {};
        const std::vector<FigureFx>& stack = std::prev(inForce)->second.stack;
        const SwatchLink* link = index < stack.size()
                                     ? LinkedColorScene::figureFxSlotLink(stack[index], target.slot)
                                     : nullptr;
        return link ? *link : SwatchLink();
    }
    // Keys may hold different effect stacks for the same figure, so the search goes on until one
    // is long enough to contain the index.
    for (const int k : targetKeys()) {
        const Figure* figure = findFigureIn(*keyAt(m_hub.layers, m_hub.currentLayer, k));
        if (figure && index < figure->fxStack.size()) {
            const SwatchLink* link =
                LinkedColorScene::figureFxSlotLink(figure->fxStack[index], target.slot);
            return link ? *link : SwatchLink();
        }
    }
    return {};
}

// Tells whether a colour for this target has somewhere to go; it changes nothing and does not look
// at existing links.
bool ProjectPaletteService::linkedColorTargetHasRecipient(LinkedColorTarget target) const {
    const bool toolColors = toolHasColorSlots(m_hub.tools().activeTool);
    if (target == ToolStrokeTarget || target == ToolFillTarget)
        return toolColors;
    if (target == EffectTarget) {
        const FxColorTarget fx = effectServices().activeFxColorTarget();
        if (fx.stackIndex < 0)
            return false;
        // A layer effect needs a current layer, a scene effect needs nothing more, and a figure
        // effect needs a selected figure.
        if (fx.ownerKind == 1)
            return m_hub.currentLayer >= 0;
        return fx.ownerKind == 2 || hasSelection();
    }
    if (hasSelection() || target == BackgroundTarget)
        return true;
    // With nothing selected, only stroke and fill remain possible, because they fall to the active
    // tool if it has colours.
    return (target == StrokeTarget || target == FillTarget) && toolColors;
}

// Returns one link to stand for the whole target, taken from the first key that can answer. Other
// selected figures or keys may be linked differently. unlinkLinkedColorTarget relies on this
// result to decide whether there is work to do.
SwatchLink ProjectPaletteService::linkedColorTargetLink(LinkedColorTarget target) const {
    // The tool check has to come first: with nothing selected, stroke and fill mean the tool's
    // colours, and the figure code below would find no figure.
    if (toolSlotOfTarget(target) >= 0) {
        const bool fill = target == ToolFillTarget || target == FillTarget;
        return fill ? m_hub.toolSettings().currentToolFillLink()
                    : m_hub.toolSettings().currentToolStrokeLink();
    }
    const SelectionService& selection = m_hub.selection();
    switch (target) {
    case DrawingStrokeColorTarget:
    case DrawingStrokeFillTarget:
        return activeStrokeLink(target == DrawingStrokeFillTarget);
    case TextGradientTarget:
    case TextStrokeTarget:
        // Figures without text are passed over, so the first key in which the figure has text
        // gives the answer.
        for (const int k : targetKeys()) {
            const Figure* figure = findFigureIn(*keyAt(m_hub.layers, m_hub.currentLayer, k));
            if (figure && !figure->text().isEmpty())
                return target == TextGradientTarget ? figure->gradientLink : figure->textStrokeLink;
        }
        return {};
    case BackgroundTarget: {
        if (hasSelection())
            return {};
        const auto& keys = m_hub.propKeyframes.backgroundKeys;
        // Only a key exactly at the playhead counts. With a background key at 10 and the playhead
        // at 12, the target reads as unlinked.
        const auto key = keys.find(m_hub.playback().playhead);
        return key != keys.end() ? key->second.link : SwatchLink();
    }
    case PolyfillFillTarget:
    case PolyfillStrokeTarget:
        if (selection.selectedPolyfill < 0)
            return {};
        for (const int k : targetKeys()) {
            const Figure* figure = findFigureIn(*keyAt(m_hub.layers, m_hub.currentLayer, k));
            if (!figure)
                continue;
            for (const Polyfill& polyfill : figure->polyfills)
                if (polyfill.id == selection.selectedPolyfill)
                    return target == PolyfillFillTarget ? polyfill.fillLink : polyfill.strokeLink;
        }
        return {};
    case EffectTarget:
        return effectTargetLink();
    default:
        break;
    }
    for (const int k : targetKeys()) {
        const Figure* figure = findFigureIn(*keyAt(m_hub.layers, m_hub.currentLayer, k));
        if (!figure)
            continue;
        // Without a selected segment the figure as a whole answers. Every target except FillTarget
        // then reads the figure's colour link.
        if (selection.selectedSegment < 0)
            return target == FillTarget ? figure->fillLink : figure->colorLink;
        const int index = figure->segmentIndex(selection.selectedSegment);
        if (index < 0)
            continue;
        const Segment& segment = figure->segments[std::size_t(index)];
        // The fill belongs to the figure, so it is read from there even when a segment is
        // selected.
        if (target == FillTarget)
            return figure->fillLink;
        // A segment's gradient link wins over its colour link, and the colour link is shown if the
        // gradient has none. Unlinking tests them in the same order, so it removes the link that
        // was shown.
        if (target == SegmentGradientTarget)
            return segment.gradientLink().linked ? segment.gradientLink()
                   : segment.colorLink().linked  ? segment.colorLink()
                                                 : SwatchLink();
        return target == SegmentFillTarget ? segment.fillLink() : segment.colorLink();
    }
    return {};
}

// ---- Linking and unlinking -----------------------------------------------------------------

void ProjectPaletteService::applyProjectLinkedSwatch(const QString& id, LinkedColorTarget target) {
    // An id that is not in the project palette leaves everything untouched. Otherwise the id and
    // the swatch's present paint travel together to whichever target is chosen below.
    const ColorSwatch* swatch = findSwatch(id, m_palette);
    if (!swatch)
        return;
    // A copy, so the edits below do not depend on a pointer into the swatch list.
    const GradientData paint = swatch->paint;
    // Tool colours are settings, not scene content, so this path ends here without touching any
    // key.
    if (toolSlotOfTarget(target) >= 0) {
        m_hub.toolSettings().linkCurrentToolColor(target == ToolFillTarget || target == FillTarget,
                                                  id, paint);
        return;
    }
    const SelectionService& selection = m_hub.selection();
    const bool selected = hasSelection();
    switch (target) {
    case DrawingStrokeColorTarget:
    case DrawingStrokeFillTarget:
        // The stroke edit goes through the style service, which reports whether a stroke was
        // changed. The canvas is refreshed only in that case.
        if (m_hub.styles().modifyActiveDrawingStroke(
                [&](DrawingStroke& stroke, Figure&) {
                    if (target == DrawingStrokeColorTarget)
                        stroke.setLinkedColor(id, paint);
                    else
                        stroke.setLinkedFillGradient(id, paint);
                },
                false, StyleService::EditCall::Single, false))
            refreshAfterPaintChange();
        return;
    case TextGradientTarget:
    case TextStrokeTarget:
        if (selected)
            eachSelectedFigure([&](Figure& figure) {
                if (figure.text().isEmpty())
                    return;
                if (target == TextGradientTarget)
                    figure.setLinkedGradient(id, paint);
                else
                    figure.setLinkedTextStrokeGradient(id, paint);
            });
        return;
    case BackgroundTarget:
        // The background is the target only while no figure is selected.
        if (!selected) {
            editBackgroundKeys(m_hub, [&](BackgroundKey& key) {
                // A swatch without stops has no colour to give, so the key keeps its own first
                // colour as a flat paint. The link is set either way.
                key.paint =
                    paint.stops.empty() ? GradientData::fromColor(key.paint.firstColor()) : paint;
                key.paint.normalize();
                key.link.link(id);
            });
            refreshAfterPaintChange();
            m_hub.markModified();
            m_hub.updateProperties();
        }
        return;
    case PolyfillFillTarget:
    case PolyfillStrokeTarget:
        // Polyfills are matched by id within each figure, so selected figures that lack this one
        // are left as they are.
        if (selected && selection.selectedPolyfill != -1)
            eachSelectedFigure([&](Figure& figure) {
                for (Polyfill& polyfill : figure.polyfills) {
                    if (polyfill.id != selection.selectedPolyfill)
                        continue;
                    if (target == PolyfillFillTarget)
                        polyfill.setLinkedFillGradient(id, paint);
                    else
                        polyfill.setLinkedStrokeGradient(id, paint);
                }
            });
        return;
    case EffectTarget: {
        const FxColorTarget fx = effectServices().activeFxColorTarget();
        if (fx.stackIndex < 0)
            return;
        const std::size_t index = std::size_t(fx.stackIndex);
        // The clip route is tried first and reports whether it took the edit. Only an entry that
        // no clip drives goes on to the key edits below, so one action never writes both places.
        if (editClipBackedFxEntry(
                fx,
                [&](FigureFx& effect) {
                    LinkedColorScene::linkFigureFxSlot(effect, fx.slot, id, paint);
                },
                [&](SceneFx& effect) {
                    LinkedColorScene::linkSceneFxSlot(effect, fx.slot, id, paint);
                }))
            return;
        if (fx.ownerKind == 2)
            applyToSceneFxKeys([&](SceneFx& effect) {
                LinkedColorScene::linkSceneFxSlot(effect, fx.slot, id, paint);
            });
        else if (fx.ownerKind == 1)
            applyToCurrentLayerFxKey([&](std::vector<FigureFx>& stack) {
                // The index comes from the effect card in view, while the stack here is the one
                // stored in the key, which may be shorter. The same check guards each figure's
                // stack further down.
                if (index < stack.size())
                    LinkedColorScene::linkFigureFxSlot(stack[index], fx.slot, id, paint);
            });
        else if (selected)
            eachSelectedFigure([&](Figure& figure) {
                if (index < figure.fxStack.size())
                    LinkedColorScene::linkFigureFxSlot(figure.fxStack[index], fx.slot, id, paint);
            });
        return;
    }
    default:
        break;
    }
    if (!selected)
        return;
    eachSelectedFigure([&](Figure& figure) {
        // With no segment selected the link goes on the whole figure: the fill for FillTarget, the
        // colour for anything else that gets this far.
        if (selection.selectedSegment < 0) {
            if (target == FillTarget)
                figure.setLinkedFillGradient(id, paint);
            else
                figure.setLinkedColor(id, paint);
            return;
        }
        const int index = figure.segmentIndex(selection.selectedSegment);
        // A selected figure without this segment is skipped entirely, its fill included, so the
        // edit stays with the figures that the segment selection fits.
        if (index < 0)
            return;
        Segment& segment = figure.segments[std::size_t(index)];
        if (target == FillTarget)
            figure.setLinkedFillGradient(id, paint);
        else if (target == SegmentGradientTarget)
            segment.setLinkedGradient(id, paint);
        else if (target == SegmentFillTarget)
            segment.setLinkedFillColor(id, paint);
        else
            segment.setLinkedColor(id, paint);
    });
}

// Turns links into plain colours without changing how things look. Each branch reads the colour
// the link shows now and writes it back as the target's own. It returns false when the target
// shows no link or has no recipient.
bool ProjectPaletteService::unlinkLinkedColorTarget(LinkedColorTarget target) {
    if (!linkedColorTargetLink(target).linked)
        return false;
    // Must come before the figure branches for the same reason as when reading: without a
    // selection, stroke and fill belong to the tool.
    if (toolSlotOfTarget(target) >= 0)
        return m_hub.toolSettings().unlinkCurrentToolColor(target == ToolFillTarget ||
                                                           target == FillTarget);
    const SelectionService& selection = m_hub.selection();
    const bool selected = hasSelection();
    switch (target) {
    case DrawingStrokeColorTarget:
    case DrawingStrokeFillTarget: {
        const bool changed = m_hub.styles().modifyActiveDrawingStroke(
            [&](DrawingStroke& stroke, Figure& figure) {
                // A stroke's colour can depend on its figure's colour, so the figure's effective
                // colour is passed in when working out what to keep.
                if (target == DrawingStrokeColorTarget)
                    stroke.setColorFromPaint(
                        GradientData::fromColor(stroke.effectiveColor(figure.effectiveColor())));
                else
                    stroke.setFillGradient(stroke.effectiveFillPaint(figure).paint);
            },
            false, StyleService::EditCall::Single, false);
        if (changed)
            refreshAfterPaintChange();
        return changed;
    }
    case TextGradientTarget:
    case TextStrokeTarget:
        if (!selected)
            return false;
        eachSelectedFigure([&](Figure& figure) {
            if (figure.text().isEmpty())
                return;
            // The check above looked at one figure only, so each figure's own link is tested here.
            // Those that are not linked keep their paint unwritten.
            if (target == TextGradientTarget && figure.gradientLink->linked)
                figure.setGradientNormalized(GradientData(figure.effectiveGradient()));
            else if (target == TextStrokeTarget && figure.textStrokeLink->linked)
                figure.setTextStrokeGradientNormalized(
                    GradientData(figure.effectiveTextStrokeGradient()));
        });
        return true;
    case BackgroundTarget: {
        if (selected || m_hub.sceneKeys().backgroundTargetFrames().empty())
            return false;
        editBackgroundKeys(m_hub, [](BackgroundKey& key) {
            // The paint has to be resolved while the link is still set. Unlinking first would
            // leave the key's stored paint, which may be older than the swatch.
            key.paint = resolveLinkedPaint(key.link, key.paint);
            key.paint.normalize();
            key.link.unlink();
        });
        refreshAfterPaintChange();
        m_hub.markModified();
        m_hub.updateProperties();
        return true;
    }
    case PolyfillFillTarget:
    case PolyfillStrokeTarget:
        if (!selected || selection.selectedPolyfill < 0)
            return false;
        eachSelectedFigure([&](Figure& figure) {
            for (Polyfill& polyfill : figure.polyfills) {
                if (polyfill.id != selection.selectedPolyfill)
                    continue;
                if (target == PolyfillFillTarget && polyfill.fillLink.linked)
                    polyfill.materializeFill(GradientData(polyfill.effectiveGradient()));
                else if (target == PolyfillStrokeTarget && polyfill.strokeLink.linked)
                    polyfill.materializeStroke(GradientData(polyfill.effectiveStrokeGradient()));
            }
        });
        return true;
    case EffectTarget: {
        const FxColorTarget fx = effectServices().activeFxColorTarget();
        if (fx.stackIndex < 0)
            return false;
        const std::size_t index = std::size_t(fx.stackIndex);
        const auto unlinkFigureFx = [&fx](FigureFx& effect) {
            const SwatchLink* link = LinkedColorScene::figureFxSlotLink(effect, fx.slot);
            // Slots that are not linked, or that this effect does not have, are left alone, so
            // stacks with mixed effects can be run through the same function.
            if (link && link->linked)
                LinkedColorScene::setFigureFxSlotPaint(
                    effect, fx.slot, LinkedColorScene::resolvedFigureFxSlotPaint(effect, fx.slot));
        };
        const auto unlinkSceneFx = [&fx](SceneFx& effect) {
            const SwatchLink* link = LinkedColorScene::sceneFxSlotLink(effect, fx.slot);
            if (link && link->linked)
                LinkedColorScene::setSceneFxSlotPaint(
                    effect, fx.slot, LinkedColorScene::resolvedSceneFxSlotPaint(effect, fx.slot));
        };
        if (editClipBackedFxEntry(fx, unlinkFigureFx, unlinkSceneFx))
            return true;
        if (fx.ownerKind == 2) {
            applyToSceneFxKeys(unlinkSceneFx);
        } else if (fx.ownerKind == 1) {
            // Checked here as well because applyToCurrentLayerFxKey returns silently on an invalid
            // layer, and the caller would be told that something was unlinked.
            if (!m_hub.isValidLayer(m_hub.currentLayer))
                return false;
            applyToCurrentLayerFxKey([&](std::vector<FigureFx>& stack) {
                if (index < stack.size())
                    unlinkFigureFx(stack[index]);
            });
        } else {
            if (!selected)
                return false;
            eachSelectedFigure([&](Figure& figure) {
                if (index < figure.fxStack.size())
                    unlinkFigureFx(figure.fxStack[index]);
            });
        }
        return true;
    }
    default:
        break;
    }
    if (!selected)
        return false;
    eachSelectedFigure([&](Figure& figure) {
        // An index of -1 arises in two ways: no segment is selected, or this figure lacks the
        // selected one. With segment 4 selected and no such segment in the figure, the test below
        // returns; with none selected, the whole figure is unlinked.
        const int index =
            selection.selectedSegment < 0 ? -1 : figure.segmentIndex(selection.selectedSegment);
        if (target == FillTarget || index < 0) {
            if (selection.selectedSegment >= 0 && index < 0)
                return;
            if (target == FillTarget) {
                if (figure.fillLink->linked)
                    figure.setFillGradientNormalized(GradientData(figure.effectiveFillGradient()));
            } else if (figure.colorLink->linked) {
                figure.setColorFromPaint(GradientData::fromColor(figure.effectiveColor()));
            }
            return;
        }
        Segment& segment = figure.segments[std::size_t(index)];
        // If the gradient is not linked, SegmentGradientTarget falls through to the last branch
        // and unlinks the segment's colour, which is the link shown in that case.
        if (target == SegmentGradientTarget && segment.gradientLink().linked)
            segment.setGradient(GradientData(segment.effectiveGradient()));
        else if (target == SegmentFillTarget) {
            if (segment.fillLink().linked)
                segment.setFillColorFromPaint(
                    GradientData::fromColor(segment.effectiveFillColor()));
        } else if (segment.colorLink().linked)
            segment.setColorFromPaint(GradientData::fromColor(segment.effectiveColor()));
    });
    return true;
}

// ---- Undoable runs over keys ---------------------------------------------------------------

bool ProjectPaletteService::editClipBackedFxEntry(const FxColorTarget& fx,
                                                  const std::function<void(FigureFx&)>& figureEdit,
                                                  const std::function<void(SceneFx&)>& sceneEdit) {
    // An entry a clip drives keeps its link in the clip; the edit goes
    // through the effects' own command, one undo step. That command leaves
    // the cards as they are, the card having made the edit; this one comes
    // from the palette, so the cards reload to show it.
    EffectServices& effects = effectServices();
    const std::size_t index = std::size_t(fx.stackIndex);
    if (fx.ownerKind == 2) {
        std::vector<SceneFx> stack = effects.sceneFxStackAtPlayhead();
        // False means that no clip drives the entry, or that the index is out of range, and tells
        // the caller to edit the keys instead. Nothing has been written by then.
        if (index >= stack.size() || !effects.sceneFxEntryUsesPropertyKeys(fx.stackIndex))
            return false;
        // The edit is made on a copy of the stack at the playhead, and the changed entry is then
        // handed to the effects' command to be stored.
        sceneEdit(stack[index]);
        effects.applySceneFxPropertyEdit(fx.stackIndex, stack[index]);
        m_hub.updateProperties();
        return true;
    }
    if (!clipBackedFigureFxStack(fx))
        return false;
    // The test above guarantees a stack that contains the index, so the entry can be taken without
    // another check.
    std::vector<FigureFx> stack = *clipBackedFigureFxStack(fx);
    figureEdit(stack[index]);
    if (fx.ownerKind == 1)
        effects.applyLayerFxPropertyEdit(fx.stackIndex, stack[index]);
    else
        effects.applyFigureFxPropertyEdit(fx.stackIndex, stack[index]);
    m_hub.updateProperties();
    return true;
}

// Gives a copy of the stack at the playhead, but only if a clip drives the chosen entry and the
// index lies within the stack. Scene effects, owner kind 2, get no stack here. For a figure
// effect, the first selected figure supplies it.
std::optional<std::vector<FigureFx>>
ProjectPaletteService::clipBackedFigureFxStack(const FxColorTarget& fx) const {
    const EffectServices& effects = effectServices();
    const bool clipBacked =
        fx.ownerKind == 1
            ? effects.layerFxEntryUsesPropertyKeys(fx.stackIndex)
            : fx.ownerKind == 0 && effects.figureFxEntryUsesPropertyKeys(fx.stackIndex);
    if (!clipBacked || fx.stackIndex < 0)
        return std::nullopt;
    std::vector<FigureFx> stack =
        fx.ownerKind == 1 ? effects.layerFxStackAtPlayhead()
                          : effects.figureFxStackAtPlayhead(effects.firstSelectedFigureId());
    if (std::size_t(fx.stackIndex) >= stack.size())
        return std::nullopt;
    return stack;
}

// Runs the write on every selected figure in every target key. Two figures in three keys give up
// to six calls, all in one undo step; a figure missing from a key is skipped there.
void ProjectPaletteService::eachSelectedFigure(const std::function<void(Figure&)>& write) {
    applyToSelectedKeyFrames([&](Frame& key) {
        for (const int figureId : m_hub.selection().selectedFigureIds)
            if (Figure* figure = key.findFigure(figureId))
                write(*figure);
    });
}

// The common route for undoable figure edits: copy each key, edit it, copy it again, then record
// all of them as one step. With no target key it does nothing, so no empty step is added.
void ProjectPaletteService::applyToSelectedKeyFrames(const std::function<void(Frame&)>& write) {
    std::vector<int> keys = targetKeys();
    if (keys.empty())
        return;
    std::vector<Frame> before;
    std::vector<Frame> after;
    for (const int k : keys) {
        // at() throws for a missing frame, but targetKeys has already kept only frames with a key
        // on this layer.
        Frame& key = m_hub.layers[std::size_t(m_hub.currentLayer)].frames.at(k);
        before.push_back(key);
        write(key);
        // Every figure's picture is dropped, not just those of the selected ones, and before the
        // second copy, so the state kept for redo cannot carry a picture of the old paint.
        for (Figure& figure : key.figures)
            figure.invalidateRenderCache();
        after.push_back(key);
        m_hub.updateThumbnail(k);
    }
    tellKeysContentChanged(m_hub.currentLayer, keys);
    // The lists are moved into the undo step, so the notice above, which still needs the keys, has
    // to come first.
    Undo::instance()->addFramesWithState(std::move(keys), std::move(before), std::move(after),
                                         m_hub.currentLayer, -1, QPointF(), QPointF());
    if (m_hub.selection().selectedFrames.size() > 1)
        tellOnionSkinsChanged();
    m_hub.markModified();
    refreshAfterPaintChange();
    m_hub.updateProperties();
}

// Edits the current layer's effects at the playhead, making a key there if needed. The write gets
// the whole stack and must check its own index, since a new key with nothing before it starts
// empty.
void ProjectPaletteService::applyToCurrentLayerFxKey(
    const std::function<void(std::vector<FigureFx>&)>& write) {
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return;
    auto& keys = m_hub.layers[std::size_t(m_hub.currentLayer)].fxKeys;
    const int playhead = m_hub.playback().playhead;
    // Copied before a key can be added, so undoing also removes the key made for this edit.
    LayerFxKeys before = keys;
    if (!keys.count(playhead)) {
        // The key in force at the playhead is where the look comes from.
        const auto inForce = keys.upper_bound(playhead);
        // The right side is evaluated before keys[playhead] inserts the new entry, so the step
        // back lands on the older key. With a key at 1 and the playhead at 7, the new key 7 starts
        // as a copy of key 1.
        keys[playhead] = inForce == keys.begin() ? LayerFxKey() : std::prev(inForce)->second;
    }
    write(keys[playhead].stack);
    Undo::instance()->addLayerFxKeys(m_hub.currentLayer, std::move(before), keys);
    m_hub.markModified();
    refreshAfterPaintChange();
    m_hub.updateThumbnail(playhead);
    tellOnionSkinsChanged();
    m_hub.updateProperties();
}

// Edits the active effect entry in scene effect keys and records all touched frames as one undo
// step. A selected key in the timeline's effect row comes first, then the selected frames, then
// the playhead.
void ProjectPaletteService::applyToSceneFxKeys(const std::function<void(SceneFx&)>& write) {
    const FxColorTarget fx = effectServices().activeFxColorTarget();
    const SelectionService& selection = m_hub.selection();
    std::vector<int> frames;
    if (selection.timelineSelection.kind == TimelineRowSelection::ScenePropertyKey &&
        selection.timelineSelection.row == TimelineRowSelection::FxRow &&
        selection.timelineSelection.frame >= 0)
        frames = {selection.timelineSelection.frame};
    else if (selection.selectedFrames.empty())
        frames = {m_hub.playback().playhead};
    else
        for (const int key : selection.selectedFrames)
            frames.push_back(m_hub.playback().onTweenFrame
                                 ? m_hub.playback().playhead
                                 : m_hub.frames().getKeyForFrameOrIndex(key, m_hub.currentLayer));
    std::vector<int> handled;
    std::vector<PropKeyframeFrameSnapshot> before;
    std::vector<PropKeyframeFrameSnapshot> after;
    for (int frame : frames) {
        // The resolved state is what shows at this frame, even if it comes from another key. It
        // supplies the effect to find or copy, and frames where the index does not exist are
        // skipped.
        const ResolvedSceneState resolved = m_hub.sceneKeys().getResolvedSceneState(frame);
        if (fx.stackIndex < 0 || std::size_t(fx.stackIndex) >= resolved.fxStack.size())
            continue;
        const SceneFx effect = resolved.fxStack[std::size_t(fx.stackIndex)];
        const bool emitter = isEmitterFx(effect);
        // An emitter is edited at the key that owns it, not at the frame in view. If key 3 owns it
        // and frame 8 is selected, the edit goes to 3. Without an owner the frame stays as it is.
        if (emitter) {
            const int owner = findFxKeyframeOwningParticle(m_hub, effect.particleEmitterId, frame);
            if (owner >= 0)
                frame = owner;
        }
        // Tested after the move to the owning key, because different frames can end at the same
        // one. Frames 5 and 8 with an emitter owned by key 3 must give one edit and one snapshot.
        if (std::find(handled.begin(), handled.end(), frame) != handled.end())
            continue;
        // Taken before the stack is fetched and possibly filled, so undo returns to the keys as
        // they were, without entries added for this edit.
        const PropKeyframeFrameSnapshot snapshot = m_hub.propKeyframes.keysAt(frame);
        std::vector<SceneFx>& stack = m_hub.propKeyframes.fxStackAt(frame);
        std::size_t target = stack.size();
        if (emitter) {
            // The emitter's place in this key may differ from its place in the resolved stack, so
            // it is found by its id and not by the index.
            const auto sameEmitter = [&effect](const SceneFx& entry) {
                return isEmitterFx(entry) && entry.particleEmitterId == effect.particleEmitterId;
            };
            auto found = std::find_if(stack.begin(), stack.end(), sameEmitter);
            if (found == stack.end()) {
                stack.push_back(effect);
                // push_back may move the stack's storage, so the iterator is taken again and the
                // old one is not used.
                found = std::prev(stack.end());
            }
            target = std::size_t(found - stack.begin());
        } else {
            // An empty stack first takes everything that shows at this frame. The index then fits,
            // and the other effects do not vanish when this frame gets its own stack.
            if (stack.empty())
                stack = resolved.fxStack;
            target = std::size_t(fx.stackIndex);
            if (target >= stack.size())
                continue;
        }
        // These three lists grow together, so one position in each describes the same frame for
        // the undo step.
        handled.push_back(frame);
        before.push_back(snapshot);
        write(stack[target]);
        after.push_back(m_hub.propKeyframes.keysAt(frame));
    }
    // If every frame was skipped there is no undo step, and the project is not marked modified.
    if (handled.empty())
        return;
    Undo::instance()->addPropKeyframes(std::move(handled), std::move(before), std::move(after));
    m_hub.markModified();
    refreshAfterPaintChange();
    tellOnionSkinsChanged();
    m_hub.updateProperties();
}

// The shared last step of paint changes. It repaints the scene frames, the tool previews and the
// timeline, but records no undo and does not mark the project modified; callers do that
// themselves.
void ProjectPaletteService::refreshAfterPaintChange() {
    tellSceneFramesChanged();
    tellSceneChange({SceneChange::ToolPreviews, -1});
    m_hub.redrawCanvasAndTimeline();
}
