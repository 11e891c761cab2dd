// Picking, by a click on the canvas, the segment a motion part binds to.
#include "motion/MotionSegmentPick.h"

#include "core/Hub.h"
#include "core/frames/PlaybackService.h"
#include "geometry/Utilities.h"
#include "model/Figure.h"
#include "motion/MotionBindingEditor.h"
#include "motion/MotionPoseApply.h"
#include "motion/MotionService.h"

#include <QLineF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Projects the point onto the line and clamps to its ends, so past an end the distance is to that
// end. From (0,0) to (10,0), the point (13,4) gives t = 1.3, clamped to 1, and a distance of 5.
double distanceToPiece(QPointF point, QPointF from, QPointF to) {
    const QPointF along = to - from;
    const double length2 = QPointF::dotProduct(along, along);
    // A piece shorter than one unit counts as its end point, which also keeps the division below
    // away from zero.
    if (length2 < 1.0)
        return QLineF(point, to).length();
    const double t = std::clamp(QPointF::dotProduct(point - from, along) / length2, 0.0, 1.0);
    return QLineF(point, from + along * t).length();
}

} // namespace

int motionSegmentAt(const Figure& figure, QPointF point, double jointRadius, double limbRadius,
                    const Utilities& utilities) {
    int joint = -1;
    // Starting at the radius makes it the cutoff: a joint exactly that far away misses, and of
    // equally near joints the first stays.
    double jointBest = jointRadius;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        const double distance = QLineF(point, utilities.segmentPosition(figure, segment)).length();
        if (distance < jointBest) {
            jointBest = distance;
            joint = segment.id;
        }
    }
    // A joint in reach wins even when a limb lies closer to the point.
    if (joint >= 0)
        return joint;

    int limb = -1;
    double limbBest = std::numeric_limits<double>::max();
    double limbLength = 0.0;
    for (const Segment& segment : figure.segments) {
        if (segment.polyfillPlaceholder)
            continue;
        const QPointF end = utilities.segmentPosition(figure, segment);
        // A segment without a parent in the figure hangs from the figure's own location.
        QPointF start = figure.location;
        if (const int parent = figure.segmentIndex(segment.parent); parent >= 0)
            start = utilities.segmentPosition(figure, figure.segments[std::size_t(parent)]);
        const double distance = distanceToPiece(point, start, end);
        if (distance >= limbRadius)
            continue;
        const double length = QLineF(start, end).length();
        const bool nearer = distance < limbBest - 0.5;
        const bool tiedAndShorter = std::abs(distance - limbBest) <= 0.5 && length < limbLength;
        if (limb < 0 || nearer || tiedAndShorter) {
            limb = segment.id;
            // The smallest distance stays the reference, so a run of ties can't creep outwards:
            // after 4.0 and a shorter limb at 4.4, one at 4.8 is still measured against 4.0 and
            // loses.
            limbBest = std::min(limbBest, distance);
            limbLength = length;
        }
    }
    return limb;
}

bool MotionBindingEditor::pickBindSegmentAt(QPointF scenePoint) {
    if (m_pickPart < 0 && m_pickFacePart == 0 && m_pickExpression < 0)
        return false;
    // Posing below changes this local figure only.
    Figure figure = m_motion.motionDrivenFigure();
    if (figure.id < 0 || figure.segments.empty())
        return false;
    // The pick matches what is drawn: the live pose while it shows.
    if ((m_motion.isMotionFollowOn() || m_motion.motionRecording) && m_livePose.active)
        applyMotionPose(figure, m_livePose);
    const Utilities& utilities = m_hub.utilities ? *m_hub.utilities : Utilities::instance();
    const int segmentId = motionSegmentAt(figure, scenePoint, utilities.scaledByView(14.0),
                                          utilities.scaledByView(10.0), utilities);
    if (segmentId < 0)
        return false;
    assignPickedSegment(segmentId);
    return true;
}
