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

DirectorUtilitiesHost::DirectorUtilitiesHost(Hub& director, Utilities& utilities)
    : QObject(&director.asDirector())
    , m_director(director)
    , m_utilities(utilities) {
    m_utilities.setHost(this);
}

DirectorUtilitiesHost::~DirectorUtilitiesHost() {
    if (m_utilities.host() == this)
        m_utilities.setHost(nullptr);
}

Frame* DirectorUtilitiesHost::currentKeyFrame() {
    return keyAt(m_director.layers, m_director.currentLayer, m_director.playback().currentKey);
}

int DirectorUtilitiesHost::activeTool() const {
    return m_director.tools().activeTool;
}

const std::vector<int>& DirectorUtilitiesHost::selectedFigureIds() const {
    return m_director.selection().selectedFigureIds;
}

int DirectorUtilitiesHost::selectedSegmentId() const {
    return m_director.selection().selectedSegment;
}

void DirectorUtilitiesHost::setSelectedSegmentId(int segmentId) {
    m_director.selection().selectedSegment = segmentId;
}

bool DirectorUtilitiesHost::middleDotsShown() const {
    return m_director.display().drawMiddleDots;
}

bool DirectorUtilitiesHost::soloRotateDrag() const {
    return m_director.tools().moveDragMode[1];
}

double DirectorUtilitiesHost::viewToCanvasLength(double length) const {
    const CanvasView* canvas = CanvasView::shown(m_director);
    return canvas ? canvas->viewToCanvasLength(length) : length;
}

const Group* DirectorUtilitiesHost::clipById(int clipId) const {
    const int index = m_director.clips().getGroupIndex(clipId);
    return index < 0 ? nullptr : &m_director.groups[std::size_t(index)];
}

const ImageGroup* DirectorUtilitiesHost::imageGroupById(int groupId) const {
    return findImageGroup(m_director.imageGroups, groupId);
}

const Image* DirectorUtilitiesHost::imageById(int imageId) const {
    return findImage(m_director.images, imageId);
}

const InkPlacementCapture* DirectorUtilitiesHost::inkPlacementSources() const {
    const InkPlacementCapture& capture = m_director.canvasInput().inkPlacementCapture;
    return capture.active ? &capture : nullptr;
}

void DirectorUtilitiesHost::dropFigureCaches(int figureId) {
    m_director.frames().invalidateCachedShapes(m_director.currentLayer, figureId);
    m_director.frames().invalidateCachedPixmaps(m_director.currentLayer, figureId);
    m_director.frames().invalidateMeshCache(m_director.currentLayer, figureId);
    tellInkMeshesChanged(figureId);
}

void DirectorUtilitiesHost::showRefusal(const QString& text) {
    if (m_refusalRunner) {
        m_refusalRunner(text);
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok);
    box.exec();
}

Layer* DirectorUtilitiesHost::currentLayer() {
    if (!m_director.isValidLayer(m_director.currentLayer))
        return nullptr;
    return &m_director.layers[std::size_t(m_director.currentLayer)];
}

int DirectorUtilitiesHost::currentLayerIndex() const {
    return m_director.isValidLayer(m_director.currentLayer) ? m_director.currentLayer : -1;
}

int DirectorUtilitiesHost::currentKeyNumber() const {
    return m_director.playback().currentKey;
}

int DirectorUtilitiesHost::nextFullKeyAfter(int frame) const {
    return m_director.frames().nextFullKeyAfter(m_director.currentLayer, frame);
}

void DirectorUtilitiesHost::selectOnlyFigure(int figureId) {
    m_director.selection().selectedFigureIds = {figureId};
    m_director.selection().selectedSegment = -1;
}

void DirectorUtilitiesHost::addFramesToPending(const std::vector<int>& keys,
                                               const std::vector<Frame>& framesBefore,
                                               const std::vector<Frame>& framesAfter) {
    Undo::instance()->addFramesToPending(keys, framesBefore, framesAfter);
}

void DirectorUtilitiesHost::mergeFigureEffects(Figure& dragged, Figure& target) {
    Layer* layer = currentLayer();
    if (!layer) {
        target.fxStack.insert(target.fxStack.end(), dragged.fxStack.begin(), dragged.fxStack.end());
        return;
    }
    mergeJoinedFigureFx(layer->fxClips, layer->nextFxClipId, m_director.currentLayer, dragged,
                        target);
}
