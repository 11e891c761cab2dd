// Keyed animation of one figure saved as a library action.
#include "core/Hub.h"

#include "core/DirectorWindow.h"

#include "core/figures/SelectionService.h"
#include "motion/MotionLibrary.h"
#include "motion/MotionService.h"
#include "motion/SaveActionDialog.h"
#include "motion/TimelineActions.h"

#include <QMessageBox>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Reads one selected figure over a span of frames and turns its limb directions and movement into
// a MotionClip for the motion library. saveActionFromFrames() checks the layer, selection and limb
// mapping, copies the figure as resolved on the frames of the span, asks for name and options,
// then builds one pose per copy. The helpers find the segment mapped to a part, measure legs and
// flip angles. Nothing is written to the library until those checks pass and the dialog is
// accepted.
constexpr double pi = std::numbers::pi;

// Flips a direction left to right and wraps the result into -pi to pi: pi/4 becomes 3*pi/4,
// -3*pi/4 becomes -pi/4, and straight up or down stays as it is.
double mirrored(double angle) {
    return std::remainder(pi - angle, 2 * pi);
}

// The binding holds segment ids, not positions, so the lookup is repeated for the figure passed
// in. Returns null when no segment has that id; the pointer lasts only as long as the figure's
// segment list is unchanged.
const Segment* mappedSegment(const Figure& figure, const MotionBinding& binding, int part) {
    const int index = figure.segmentIndex(binding.partSegment[std::size_t(part)]);
    return index >= 0 ? &figure.segments[std::size_t(index)] : nullptr;
}

// An unmapped part adds nothing, so a leg with neither part mapped measures 0.
double legOf(const Figure& figure, const MotionBinding& binding, int thigh, int shin) {
    double length = 0;
    for (const int part : {thigh, shin})
        if (const Segment* segment = mappedSegment(figure, binding, part))
            length += std::hypot(segment->dx, segment->dy);
    return length * figure.scale;
}

} // namespace

TimelineActions::TimelineActions(Hub& hub, MotionService& motion)
    : m_hub(hub)
    , m_motion(motion) {}

// An empty asker brings back the built-in dialog.
void TimelineActions::setActionFromFramesAsker(
    std::function<std::optional<ActionFromFramesChoice>()> asker) {
    m_actionFromFramesAsker = std::move(asker);
}

void TimelineActions::setActionFromFramesMessages(
    std::function<void(const QString& text, bool warning)> show) {
    m_actionFromFramesMessages = std::move(show);
}

void TimelineActions::saveActionFromFrames() {
    const auto tell = [this](const QString& text, bool warning = false) {
        if (m_actionFromFramesMessages) {
            m_actionFromFramesMessages(text, warning);
            return;
        }
        QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Information,
                        tr("Save action"), text, QMessageBox::Ok, m_hub.mainWindow.data());
        box.exec();
    };
    const int layerIndex = m_hub.currentLayer;
    if (!m_hub.isValidLayer(layerIndex))
        return tell(tr("There is no layer to read."));
    if (m_hub.layers[std::size_t(layerIndex)].locked)
        return tell(tr("This layer is locked."));
    const SelectionService& selection = m_hub.selection();
    if (selection.selectedFigureIds.empty())
        return tell(tr("Select the figure to save."));
    const int figureId = selection.selectedFigureIds.front();
    // Must run before the lookup below, which expects a binding for the figure.
    m_motion.autoMapSelectedFigure();
    const auto bound = m_motion.motionBindings.find(figureId);
    if (bound == m_motion.motionBindings.end() ||
        std::none_of(bound->second.partSegment.begin(), bound->second.partSegment.end(),
                     [](int segment) { return segment >= 0; }))
        return tell(tr("Map this figure's limbs before saving an action."));
    // A copy, so the mapping used for the poses cannot change while the dialog is open.
    const MotionBinding binding = bound->second;
    std::vector<int> frames = selection.selectedFrames;
    std::sort(frames.begin(), frames.end());
    // unique() drops only neighbouring repeats, hence the sort first: 7, 3, 3 becomes 3, 7, while
    // 5, 5 leaves one frame and is refused.
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    if (frames.size() < 2)
        return tell(tr("Select the frames that make up the action."));

    // Every frame of the span counts, also those between selected ones.
    std::vector<std::pair<int, Figure>> recorded;
    // Frames without the figure are skipped but the others keep their numbers, so a gap still
    // takes its time in the action.
    for (int number = frames.front(); number <= frames.back(); ++number) {
        const Frame resolved = m_motion.resolveFrameWithFigure(layerIndex, number, figureId);
        if (const Figure* figure = resolved.findFigure(figureId))
            recorded.emplace_back(number, *figure);
    }
    if (recorded.size() < 2)
        return tell(tr("That figure is not on enough of the selected frames."));

    const std::optional<ActionFromFramesChoice> choice =
        m_actionFromFramesAsker ? m_actionFromFramesAsker()
                                : askActionFromFrames(m_hub.mainWindow.data());
    // Cancelling ends quietly, with no message.
    if (!choice)
        return;

    const Figure& first = recorded.front().second;
    const QPointF origin = first.location;
    // Facing follows the net movement: from x 100 to 105 faces right, while 100 to 104, standing
    // still or moving left all count as left.
    const bool facesLeft = recorded.back().second.location.x() - origin.x() <= 4;
    const int view = facesLeft ? 0 : 4;
    const int mirror = 4 - view;
    const double left = legOf(first, binding, 8, 9);
    const double right = legOf(first, binding, 11, 12);
    // With both legs measured the average is used; otherwise the longer one, so 185 and 0 give 185
    // and not 92.5.
    double scale = left > 1 && right > 1 ? (left + right) / 2 : std::max(left, right);
    const double reference = MotionLibrary::instance().legLength();
    // Now figure units per library unit, or 0 when either leg length is too small to divide by,
    // which turns root movement off.
    scale = reference > 1e-4 && scale > 1e-4 ? scale / reference : 0.0;
    const bool torso = binding.partSegment[1] >= 0 && binding.partSegment[14] >= 0;
    const double fps = std::max(m_hub.fps, 1);

    MotionClip take;
    for (const auto& [number, figure] : recorded) {
        PoseFrame pose{};
        pose.time = float((number - recorded.front().first) / fps);
        for (int part = 0; part < libraryPartCount; ++part) {
            // Parts 8 to 13 are the two legs; an upper body action leaves their angles unmarked.
            if (choice->upperBody && part >= 8 && part <= 13)
                continue;
            const Segment* segment = mappedSegment(figure, binding, part);
            if (!segment)
                continue;
            const double angle = std::atan2(segment->dy, segment->dx);
            // The measured angle goes to the view the figure faces and its flipped copy to the
            // opposite view, so the action can be played either way.
            pose.angles[view][part] = float(angle);
            pose.angles[mirror][part] = float(mirrored(angle));
            pose.angleValid[view][part] = pose.angleValid[mirror][part] = true;
            if (part == 1 && torso) {
                pose.lowerBackAngle[view] = float(angle);
                pose.lowerBackAngle[mirror] = float(mirrored(angle));
                pose.lowerBackValid[view] = pose.lowerBackValid[mirror] = true;
            }
        }
        if (!choice->upperBody && scale > 0) {
            const double forward = (figure.location.x() - origin.x()) / scale;
            // Forward is positive whichever way the figure faces. With scale 200, facing left and
            // moving from x 400 to 300 gives 0.5.
            pose.rootZ = float(facesLeft ? -forward : forward);
            // The sign is turned because y grows downwards: a figure 50 higher at scale 200 gets
            // 0.25.
            pose.rootY = float(-(figure.location.y() - origin.y()) / scale);
        }
        take.frames.push_back(pose);
    }
    // A second pass, since the total travel is known only once the last pose is built.
    for (PoseFrame& pose : take.frames)
        pose.travelZ = take.frames.back().rootZ;
    take.duration = take.frames.back().time > 0 ? take.frames.back().time : float(1 / fps);

    QString error;
    if (!MotionLibrary::instance().saveCapturedAction(take, choice->name, QString(), choice->loop,
                                                      false, QString(), &error))
        return tell(error, true);
    // Sent before the closing message, which may be a modal box that holds up this function until
    // it is dismissed.
    emit capturedActionsChanged();
    tell(tr("Saved to your library."));
}
