// Commands on a segment and the branch below it: duplicating, mirroring,
// splitting, changing the segment or curve type, and rubber limbs.
#include "core/Hub.h"

#include "core/DirectorWindow.h"
#include "core/Undo.h"
#include "core/figures/FigureEditService.h"
#include "core/figures/SegmentEdit.h"
#include "core/figures/SelectionService.h"
#include "core/frames/KeyLookup.h"
#include "core/frames/PlaybackService.h"
#include "geometry/DrawingRestBounds.h"
#include "geometry/DrawingSegments.h"
#include "geometry/StrokeIdClashes.h"
#include "geometry/Utilities.h"
#include "widgets/SliderEdit.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace {

// The segment and every segment below it, in the figure's order. A parent
// chain from a file may be cyclic: a segment counts once.
std::vector<int> branchIndices(const Figure& figure, int rootId) {
    std::set<int> members{rootId};
    bool grew = true;
    while (grew) {
        grew = false;
        for (const Segment& segment : figure.segments) {
            if (!segment.polyfillPlaceholder && !members.contains(segment.id) &&
                members.contains(segment.parent)) {
                members.insert(segment.id);
                grew = true;
            }
        }
    }
    std::vector<int> indices;
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        if (members.contains(figure.segments[i].id))
            indices.push_back(int(i));
    }
    return indices;
}

// Mirrors the segments at the indices about the vertical through the start
// of the branch: each vector's horizontal part and each bend change sign,
// and content turns over along its axis.
void mirrorSegments(Figure& figure, const std::vector<int>& indices) {
    for (const int index : indices)
        mirrorSegment(figure.segments[std::size_t(index)], true, false);
    figure.invalidateRenderCache();
}

// Copies the segments at the indices with fresh ids, keeping their links
// among themselves; the copy of the first hangs where the original does.
// Returns the indices of the copies, appended on top.
std::vector<int> copySegments(Figure& figure, const std::vector<int>& indices) {
    std::map<int, int> newIds;
    int nextId = Utilities::nextSegmentId(figure);
    for (const int index : indices)
        newIds[figure.segments[std::size_t(index)].id] = nextId++;
    std::vector<Segment> copies;
    for (const int index : indices) {
        Segment copy = figure.segments[std::size_t(index)];
        copy.id = newIds[copy.id];
        if (const auto parent = newIds.find(copy.parent); parent != newIds.end())
            copy.parent = parent->second;
        for (SegmentSkinBone& bone : copy.editSkinBones()) {
            if (const auto mapped = newIds.find(bone.segmentId); mapped != newIds.end())
                bone.segmentId = mapped->second;
        }
        copies.push_back(std::move(copy));
    }
    std::vector<int> placed;
    for (Segment& copy : copies) {
        placed.push_back(int(figure.segments.size()));
        figure.segments.push_back(std::move(copy));
    }
    // The copies' strokes come after the originals, so they take new ids.
    freshenClashingStrokeIds(figure, {});
    figure.invalidateRenderCache();
    return placed;
}

} // namespace

// The copies leave the picked segment selected, so that a Mirror Branch
// after them turns the branch the user picked.
void FigureEditService::duplicateBranch(bool) {
    editSelectedSegment(m_hub, [](Figure& figure, Segment& segment) {
        copySegments(figure, branchIndices(figure, segment.id));
        return true;
    });
}

void FigureEditService::duplicateSegment(bool) {
    editSelectedSegment(m_hub, [](Figure& figure, Segment& segment) {
        copySegments(figure, {figure.segmentIndex(segment.id)});
        return true;
    });
}

void FigureEditService::dupAndMirrorBranch(bool) {
    editSelectedSegment(m_hub, [](Figure& figure, Segment& segment) {
        mirrorSegments(figure, copySegments(figure, branchIndices(figure, segment.id)));
        return true;
    });
}

void FigureEditService::mirrorBranch(bool) {
    if (m_hub.playback().onTweenFrame) {
        m_hub.warnTweenActionBlocked();
        return;
    }
    editSelectedSegment(m_hub, [](Figure& figure, Segment& segment) {
        mirrorSegments(figure, branchIndices(figure, segment.id));
        return true;
    });
}

namespace {

// The first selected figure's selected segment, changed in every selected key
// that holds it, as one undo step.
void changeSelectedSegmentInKeys(Hub& hub,
                                 const std::function<void(Frame&, Figure&, int index)>& change) {
    if (hub.selection().selectedFigureIds.empty() || hub.selection().selectedSegment == -1)
        return;
    editSelectedKeys(hub, [&](Frame& key) {
        Figure* figure = key.findFigure(hub.selection().selectedFigureIds.front());
        const int index = figure ? figure->segmentIndex(hub.selection().selectedSegment) : -1;
        if (index < 0)
            return false;
        change(key, *figure, index);
        return true;
    });
}

// The id new segments take in every key the edit touches: one past the
// largest id over those keys, so that tweens and links match them up.
int sharedNextSegmentId(const Hub& hub, bool (*usable)(const Segment&)) {
    int next = 1;
    for (const int k : hub.selection().selectedFrames) {
        const Frame* key = keyAt(hub.layers, hub.currentLayer, k);
        const Figure* figure =
            key ? key->findFigure(hub.selection().selectedFigureIds.front()) : nullptr;
        const int index = figure ? figure->segmentIndex(hub.selection().selectedSegment) : -1;
        if (index >= 0 && usable(figure->segments[std::size_t(index)]))
            next = std::max(next, Utilities::nextSegmentId(*figure));
    }
    return next;
}

bool anySegment(const Segment&) {
    return true;
}

// A rubber limb replaces a plain line segment.
bool rubberLimbCandidate(const Segment& segment) {
    return segment.type != Segment::Ellipse && !segment.isStatic && !segment.polyfillPlaceholder;
}

std::optional<double> askRubberLimbCount(QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(QObject::tr("Make Rubber Limb"));
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* count = new SliderEdit(&dialog);
    count->useIntegerInput();
    count->setRange(2, 24);
    count->setStep(1);
    count->setDefaultValue(2);
    count->setValue(2);
    count->setFixedWidth(180);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QObject::tr("Number of segments:"), &dialog));
    row->addWidget(count, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addLayout(row);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return count->editValue();
}

} // namespace

// A line segment becomes an ellipse and back.
void FigureEditService::changeSegmentType(bool) {
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    changeSelectedSegmentInKeys(m_hub, [&shapes](Frame&, Figure& figure, int index) {
        Segment& segment = figure.segments[std::size_t(index)];
        segment.type = segment.type == Segment::Line ? Segment::Ellipse : Segment::Line;
        segment.shape = shapes.segmentPath(figure, segment);
    });
}

// A segment turns bendy, or plain again, with its bend reset.
void FigureEditService::changeCurveType(bool) {
    changeSelectedSegmentInKeys(m_hub, [this](Frame& key, Figure& figure, int index) {
        Segment& segment = figure.segments[std::size_t(index)];
        segment.bendy = !segment.bendy;
        segment.curve = 0.0;
        m_hub.buildFigure(key, m_hub.currentLayer, figure.id, false);
    });
}

// The segment becomes two halves: a copy takes the first half from the old
// start, the segment keeps the second half with its children.
void FigureEditService::splitSegment(bool) {
    if (m_hub.selection().selectedFigureIds.empty())
        return;
    const int newId = sharedNextSegmentId(m_hub, anySegment);
    changeSelectedSegmentInKeys(m_hub, [this, newId](Frame& key, Figure& figure, int index) {
        Segment half = figure.segments[std::size_t(index)];
        half.id = newId;
        half.length /= 2.0;
        half.updateVector();
        Segment& segment = figure.segments[std::size_t(index)];
        segment.length /= 2.0;
        segment.updateVector();
        segment.parent = half.id;
        figure.segments.push_back(std::move(half));
        m_hub.buildFigure(key, m_hub.currentLayer, figure.id, false);
    });
}

void FigureEditService::setRubberLimbCountRunner(RubberLimbCountRunner runner) {
    m_rubberLimbCountRunner = std::move(runner);
}

void FigureEditService::makeRubberLimb(bool) {
    const SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty() || selection.selectedSegment < 0 ||
        selection.selectedFrames.empty())
        return;
    const Frame* first = keyAt(m_hub.layers, m_hub.currentLayer, selection.selectedFrames.front());
    const Figure* figure = first ? first->findFigure(selection.selectedFigureIds.front()) : nullptr;
    const int index = figure ? figure->segmentIndex(selection.selectedSegment) : -1;
    if (index < 0)
        return;
    const Segment& segment = figure->segments[std::size_t(index)];
    if (segment.type == Segment::Ellipse) {
        m_hub.showTransientStatus(tr("Make Rubber Limb is not available on ellipse segments."),
                                  4000);
        return;
    }
    if (segment.isStatic || segment.polyfillPlaceholder) {
        m_hub.showTransientStatus(tr("Make Rubber Limb needs a non-static line segment."), 4000);
        return;
    }
    QWidget* parent = m_hub.mainWindow.data();
    const std::optional<double> asked =
        m_rubberLimbCountRunner ? m_rubberLimbCountRunner(parent) : askRubberLimbCount(parent);
    if (!asked || !std::isfinite(*asked))
        return;
    const long rounded = std::lround(std::min(*asked, 24.0));
    const int count = rounded < 3 ? 2 : int(rounded);
    const int firstLinkId = sharedNextSegmentId(m_hub, rubberLimbCandidate);
    Utilities& shapes = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    const bool made = editSelectedKeys(m_hub, [&](Frame& key) {
        Figure* target = key.findFigure(selection.selectedFigureIds.front());
        const int at = target ? target->segmentIndex(selection.selectedSegment) : -1;
        if (at < 0 || !rubberLimbCandidate(target->segments[std::size_t(at)]))
            return false;
        const int limbId = selection.selectedSegment;
        const double length = target->segments[std::size_t(at)].length;
        // Each link goes between the limb and the link made before it, so
        // the chain runs from the old parent through the links to the limb.
        for (int n = 0; n < count - 1; ++n) {
            Segment& limb = target->segments[std::size_t(target->segmentIndex(limbId))];
            Segment link = limb;
            link.id = firstLinkId + n;
            link.makeRubberChainLink();
            link.parent = limb.parent;
            limb.parent = link.id;
            target->segments.push_back(std::move(link));
        }
        // The chain lies straight along the old limb, in equal parts.
        int walk = limbId;
        for (int n = 0; n < count && walk != -1; ++n) {
            const int i = target->segmentIndex(walk);
            if (i < 0)
                break;
            Segment& part = target->segments[std::size_t(i)];
            part.length = length / count;
            part.updateVector();
            if (walk == limbId) {
                part.rubber = false;
                part.bendy = false;
                part.curve = 0.0;
            } else {
                part.makeRubberChainLink();
            }
            walk = part.parent;
        }
        if (figureHasDrawingStrokes(*target)) {
            captureRubberInk(*target);
            fitDrawingReferenceRects(*target, &shapes);
            alignSegmentsToDrawings(*target, &shapes);
        }
        m_hub.buildFigure(key, m_hub.currentLayer, target->id, false);
        return true;
    });
    if (made)
        m_hub.showTransientStatus(tr("Rubber limb created (%1 segments).").arg(count), 4000);
}
