// The hub as the figure utilities of geometry/ see it: they read the current
// key, the selection and the scene's clips and images through this host,
// since geometry/ may not include the services.
#include "core/DirectorUtilitiesHost.h"

#include "core/CanvasView.h"
#include "core/Director.h"
#include "core/DisplayService.h"
#include "core/SceneNotices.h"
#include "core/ToolService.h"
#include "core/Undo.h"
#include "core/canvasedit/CanvasInputService.h"
#include "core/clips/ClipFrames.h"
#include "core/clips/ClipService.h"
#include "core/figures/SelectionService.h"
#include "core/frames/FrameService.h"
#include "core/frames/FxClipResolve.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"

#include <QMessageBox>

// Being a QObject child of the Director, the host is deleted with it. The utilities get the
// pointer here and must outlive the host, because the destructor calls them again.
DirectorUtilitiesHost::DirectorUtilitiesHost(Hub& hub, Utilities& utilities)
    : QObject(&hub.asDirector())
    , m_hub(hub)
    , m_utilities(utilities) {
    m_utilities.setHost(this);
}

DirectorUtilitiesHost::~DirectorUtilitiesHost() {
    // Another host may have been installed since, and that one must stay; only this host's own
    // pointer is taken out.
    if (m_utilities.host() == this)
        m_utilities.setHost(nullptr);
}

// Looked up afresh on each call from the current layer and key, so the answer follows the user's
// position. Callers should not hold the pointer while keys are added or removed.
Frame* DirectorUtilitiesHost::currentKeyFrame() {
    return keyAt(m_hub.layers, m_hub.currentLayer, m_hub.playback().currentKey);
}

int DirectorUtilitiesHost::activeTool() const {
    return m_hub.tools().activeTool;
}

const std::vector<int>& DirectorUtilitiesHost::selectedFigureIds() const {
    return m_hub.selection().selectedFigureIds;
}

int DirectorUtilitiesHost::selectedSegmentId() const {
    return m_hub.selection().selectedSegment;
}

void DirectorUtilitiesHost::setSelectedSegmentId(int segmentId) {
    m_hub.selection().selectedSegment = segmentId;
}

bool DirectorUtilitiesHost::middleDotsShown() const {
    return m_hub.display().drawMiddleDots;
}

bool DirectorUtilitiesHost::soloRotateDrag() const {
    return m_hub.tools().moveDragMode[1];
}

// With no canvas shown there is no zoom to undo, and a length of 10 stays 10.
double DirectorUtilitiesHost::viewToCanvasLength(double length) const {
    const CanvasView* canvas = CanvasView::shown(m_hub);
    return canvas ? canvas->viewToCanvasLength(length) : length;
}

// An unknown id gives null. Otherwise the pointer leads into the hub's own list and should not be
// kept across changes to it.
const Group* DirectorUtilitiesHost::clipById(int clipId) const {
    const int index = m_hub.clips().getGroupIndex(clipId);
    return index < 0 ? nullptr : &m_hub.groups[std::size_t(index)];
}

const ImageGroup* DirectorUtilitiesHost::imageGroupById(int groupId) const {
    return findImageGroup(m_hub.imageGroups, groupId);
}

const Image* DirectorUtilitiesHost::imageById(int imageId) const {
    return findImage(m_hub.images, imageId);
}

// The capture object exists even when idle, so the active flag decides. Null keeps callers from
// reading placements left from an earlier capture.
const InkPlacementCapture* DirectorUtilitiesHost::inkPlacementSources() const {
    const InkPlacementCapture& capture = m_hub.canvasInput().inkPlacementCapture;
    return capture.active ? &capture : nullptr;
}

// Shapes, pixmaps and meshes are cached separately, so a changed figure has to be dropped from
// each. This reaches the current layer only; the notice comes last, when the old data is already
// gone.
void DirectorUtilitiesHost::dropFigureCaches(int figureId) {
    m_hub.frames().invalidateCachedShapes(m_hub.currentLayer, figureId);
    m_hub.frames().invalidateCachedPixmaps(m_hub.currentLayer, figureId);
    m_hub.frames().invalidateMeshCache(m_hub.currentLayer, figureId);
    tellInkMeshesChanged(figureId);
}

// A runner replaces the box entirely. Without one, exec() holds the caller until the user has
// dismissed the message.
void DirectorUtilitiesHost::showRefusal(const QString& text) {
    if (m_refusalRunner) {
        m_refusalRunner(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.exec();
}

Layer* DirectorUtilitiesHost::currentLayer() {
    if (!m_hub.isValidLayer(m_hub.currentLayer))
        return nullptr;
    return &m_hub.layers[std::size_t(m_hub.currentLayer)];
}

// Turns an invalid index into -1, matching the cases in which currentLayer() returns null.
int DirectorUtilitiesHost::currentLayerIndex() const {
    return m_hub.isValidLayer(m_hub.currentLayer) ? m_hub.currentLayer : -1;
}

int DirectorUtilitiesHost::currentKeyNumber() const {
    return m_hub.playback().currentKey;
}

int DirectorUtilitiesHost::nextFullKeyAfter(int frame) const {
    return m_hub.frames().nextFullKeyAfter(m_hub.currentLayer, frame);
}

void DirectorUtilitiesHost::selectOnlyFigure(int figureId) {
    m_hub.selection().pickFigure(figureId);
}

void DirectorUtilitiesHost::addFramesToPending(const std::vector<int>& keys,
                                               const std::vector<Frame>& framesBefore,
                                               const std::vector<Frame>& framesAfter) {
    Undo::instance()->addFramesToPending(keys, framesBefore, framesAfter);
}

// Joins the effects of two figures that become one. The layer's effect clips and its next clip id
// take part in the merge, so that route needs a valid layer.
void DirectorUtilitiesHost::mergeFigureEffects(Figure& dragged, Figure& target) {
    Layer* layer = currentLayer();
    if (!layer) {
        // Without a layer only the stacks are joined, the target's effects first: A, B and a
        // dragged C become A, B, C. The dragged figure keeps its own stack.
        target.fxStack.insert(target.fxStack.end(), dragged.fxStack.begin(), dragged.fxStack.end());
        return;
    }
    mergeJoinedFigureFx(layer->fxClips, layer->nextFxClipId, m_hub.currentLayer, dragged, target);
}
