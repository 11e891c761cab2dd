/*
 * Turns the face scores and lip contours of a motion sample into a mouth pose: generated lips, a
 * morph weight or a swapped drawing. mapTrackedMouth is the way in; it tries generated lips first
 * and falls back on the set-up of the bound segment. Smoothed values, learned baselines, the last
 * lip rings and the drawing candidate live in the LiveMotionState passed along, so a result
 * depends on the samples before it. For lips, the rings are blended over time, then levelled and
 * scaled, and then measured, and the fixed distances in cartoonMouthChannels rely on that scale.
 */
#include "motion/MouthMapping.h"

#include "model/Figure.h"
#include "motion/FaceMapping.h"
#include "motion/InputMapping.h"
#include "motion/MotionMappingServices.h"

#include <algorithm>
#include <cmath>

namespace {

double yExtent(const std::vector<QPointF>& ring) {
    if (ring.empty())
        return 0.0;
    const auto [low, high] = std::minmax_element(
        ring.begin(), ring.end(), [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    return high->y() - low->y();
}

// Moves a self-calibrating baseline by a share of its gap to the value.
template <typename T> void follow(T& baseline, T value, double share) {
    // A share of 0.5 takes a baseline of 9 and a value of 5 to 7. The cast is there because T may
    // be float while the share is a double.
    baseline += T((value - baseline) * share);
}

} // namespace

// Where a score has a left and a right side the stronger one counts, so a one-sided expression
// keeps its full strength. The two smile sides are also kept apart, as their difference gives the
// lean.
MouthValues mouthValuesFromBlendshapes(const MotionSample& sample) {
    const auto score = [&](const char* name) {
        return blendshapeScore(sample, QLatin1String(name));
    };
    MouthValues m;
    m.jawOpen = score("jawOpen");
    m.mouthSmileLeft = score("mouthSmileLeft");
    m.mouthSmileRight = score("mouthSmileRight");
    m.mouthSmile = std::max(m.mouthSmileLeft, m.mouthSmileRight);
    m.mouthFrown = std::max(score("mouthFrownRight"), score("mouthFrownLeft"));
    m.mouthStretch = std::max(score("mouthStretchRight"), score("mouthStretchLeft"));
    m.mouthFunnel = score("mouthFunnel");
    m.mouthPucker = score("mouthPucker");
    m.mouthPress = std::max(score("mouthPressRight"), score("mouthPressLeft"));
    // Pressed lips count as closed as well, which later holds down the opening read from the jaw.
    m.mouthClosed = std::max(m.mouthPress, score("mouthClose"));
    m.mouthLower = std::max(score("mouthLowerDownRight"), score("mouthLowerDownLeft"));
    m.tongueOut = score("tongueOut");
    m.mouthRollLower = score("mouthRollLower");
    return m;
}

// Also stores the scores by name in the state. These are the raw scores: cartoonMouthChannels
// later lowers the frown in its own copy, not in the stored one.
MouthValues trackMouthValues(const MotionSample& sample, LiveMotionState& state) {
    const MouthValues m = mouthValuesFromBlendshapes(sample);
    const std::pair<const char*, float> named[] = {{"jawOpen", m.jawOpen},
                                                   {"mouthSmile", m.mouthSmile},
                                                   {"mouthSmileLeft", m.mouthSmileLeft},
                                                   {"mouthSmileRight", m.mouthSmileRight},
                                                   {"mouthFrown", m.mouthFrown},
                                                   {"mouthStretch", m.mouthStretch},
                                                   {"mouthFunnel", m.mouthFunnel},
                                                   {"mouthPucker", m.mouthPucker},
                                                   {"mouthClosed", m.mouthClosed},
                                                   {"mouthLower", m.mouthLower},
                                                   {"tongueOut", m.tongueOut},
                                                   {"mouthPress", m.mouthPress},
                                                   {"mouthRollLower", m.mouthRollLower}};
    for (const auto& [name, value] : named)
        state.namedValues.insert(QLatin1String(name), value);
    return m;
}

CartoonMouth cartoonMouthFromValues(const MouthValues& m, float lipOpen, float lipFrown) {
    CartoonMouth c;
    // A jaw score of 0.4 alone gives (0.46 - 0.07) / 0.55, about 0.71; a closed score of 0.3
    // beside it brings that down to about 0.16. The lip contour can still open the mouth further,
    // since the larger of the two wins.
    c.open =
        std::max(std::clamp((0.12 * m.mouthLower + 1.15 * m.jawOpen - m.mouthClosed - 0.07) / 0.55,
                            0.0, 1.0),
                 double(lipOpen));
    // A frown score of 0.1 becomes 0.48. With a smile score of 0.2 the result is 0.34 - 0.48, a
    // slight frown of -0.14. The contour's frown and this one are not added; the stronger is used.
    const double frownAmount = std::clamp((m.mouthFrown - 0.02) * 6.0, 0.0, 1.0);
    c.smile = std::clamp(1.7 * m.mouthSmile - std::max(double(lipFrown), frownAmount), -1.0, 1.0);
    c.pursed = std::clamp(1.8 * std::max(m.mouthFunnel, m.mouthPucker), 0.0, 1.0);
    c.lean = std::clamp(1.7 * (m.mouthSmileLeft - m.mouthSmileRight), -1.0, 1.0);
    c.tongue = std::clamp(2.0 * m.tongueOut, 0.0, 1.0);
    c.wide = std::clamp((m.mouthStretch - 0.05) / 0.18, 0.0, 1.0);
    // Pressing and biting need nearly shut lips: at an opening of 0.2 they are halved, and from
    // 0.4 on they are gone.
    const double gate = std::clamp(1.0 - 2.5 * c.open, 0.0, 1.0);
    c.press = std::clamp((m.mouthPress - 0.15) * 2.5, 0.0, 1.0) * gate;
    c.bite = std::clamp((m.mouthRollLower - 0.2) * 2.5, 0.0, 1.0) * gate;
    return c;
}

CartoonMouth cartoonMouthChannels(const MotionSample& sample, const std::vector<QPointF>& outer,
                                  const std::vector<QPointF>& inner, LiveMotionState& state,
                                  double blend) {
    // A copy that is changed below: the frown is made relative to its baseline before the channels
    // are worked out.
    MouthValues m = trackMouthValues(sample, state);

    // How far the lips part, against a baseline that learns the shut mouth.
    double gap = inner.size() >= 8 && yExtent(inner) >= 1.0
                     ? yExtent(inner)
                     : (outer.size() >= 3 ? 0.15 * yExtent(outer) : 0.0);
    // An inner ring with under 8 points or less than one unit tall gives no usable gap, so 15
    // percent of the outer height stands in: 40 units tall counts as a gap of 6.
    gap = std::max(gap, 0.0);
    if (!state.gapBaselineSet) {
        // Starts from a fixed gap, not the first one seen, so tracking that begins with an open
        // mouth does not learn it as shut. A first gap of 20 reads as fully open.
        state.gapBaseline = 9.0;
        state.gapBaselineSet = true;
    }
    // The baseline drops quickly to a smaller gap and creeps up to a slightly larger one. From 3.5
    // units above it stays put, so a mouth held open is not learned as shut.
    if (state.gapBaseline > gap)
        follow(state.gapBaseline, gap, 0.5);
    else if (gap - state.gapBaseline < 3.5)
        follow(state.gapBaseline, gap, 0.08);
    // Uses the baseline just updated. From 5, a gap of 7 first lifts it to 5.16, which gives an
    // opening of about 0.31.
    const float lipOpen = float(std::clamp((gap - state.gapBaseline) / 6.0, 0.0, 1.0));
    // The frown baselines learn just while the mouth neither smiles nor opens, or an expression
    // would shift the resting shape.
    const bool neutral = m.mouthSmile < 0.2f && lipOpen < 0.3f;

    // Corners below the middle of the inner lip read as a frown.
    float lipFrown = 0.0f;
    double curve = 0.0;
    const bool hasCurve = inner.size() >= 16;
    if (hasCurve) {
        const std::size_t n = inner.size();
        // Takes points 0 and n/2 as the corners and n/4 as the middle of a lip. With y growing
        // downwards, corners at 4 and 6 and a middle at 2 give 3, a droop.
        curve = 0.5 * (inner[n / 2].y() + inner[0].y()) - inner[n / 4].y();
        if (!state.curveBaselineSet) {
            state.curveBaseline = curve;
            state.curveBaselineSet = true;
        }
        if (neutral) {
            if (state.curveBaseline > curve)
                follow(state.curveBaseline, curve, 0.05);
            else if (curve - state.curveBaseline < 1.5)
                follow(state.curveBaseline, curve, 0.02);
            else
                follow(state.curveBaseline, curve, 0.004);
        }
        // The first unit of droop is ignored and six count in full. A droop of 3.5 above the
        // baseline gives 0.5, halved again at a lip opening of one third, because an open mouth
        // bends the contour as well.
        lipFrown = float(std::clamp((curve - state.curveBaseline - 1.0) / 5.0, 0.0, 1.0) *
                         std::clamp(1.0 - 1.5 * lipOpen, 0.0, 1.0));
    }

    if (!state.frownBaselineSet) {
        state.frownBaseline = m.mouthFrown;
        state.frownBaselineSet = true;
    }
    // Falls faster than it rises, and slowest when far above the baseline, so a lasting frown is
    // absorbed gradually.
    if (neutral) {
        if (m.mouthFrown < state.frownBaseline)
            follow(state.frownBaseline, m.mouthFrown, 0.05);
        else if (m.mouthFrown - state.frownBaseline < 0.05f)
            follow(state.frownBaseline, m.mouthFrown, 0.02);
        else
            follow(state.frownBaseline, m.mouthFrown, 0.004);
    }
    // Just the excess over the resting face counts from here on, so a face that scores some frown
    // at rest does not look sad.
    m.mouthFrown = std::max(m.mouthFrown - state.frownBaseline, 0.0f);

    const CartoonMouth c = cartoonMouthFromValues(m, lipOpen, lipFrown);

    // A mouth wider than its resting width reads as stretched.
    const std::vector<QPointF>& ring =
        state.lipOuter.size() >= 8 ? state.lipOuter : sample.outerLip;
    // Width is taken from the rings before scaling, since normalizeLipRings divides most of the
    // width changes away.
    double lipWide = 0.0;
    if (ring.size() >= 8) {
        const std::size_t n = ring.size();
        const double width =
            std::hypot(ring[n / 2].x() - ring[0].x(), ring[n / 2].y() - ring[0].y());
        // The baseline is set from and moved towards widths that pass this test, which keeps the
        // division below away from zero.
        if (width >= 1e-4) {
            if (!state.widthBaselineSet) {
                state.widthBaseline = width;
                state.widthBaselineSet = true;
            }
            // Learns with the mouth near rest, quickly towards a narrower width and slowly towards
            // a wider one.
            if (m.mouthSmile < 0.25f && m.mouthStretch < 0.08f && lipOpen < 0.3f)
                follow(state.widthBaseline, width, state.widthBaseline > width ? 0.05 : 0.004);
            // The first 6 percent of extra width is ignored and 28 percent counts in full: 117
            // against a baseline of 100 gives 0.5.
            lipWide = std::clamp(
                ((width - state.widthBaseline) / state.widthBaseline - 0.06) / 0.22, 0.0, 1.0);
        }
    }
    const double wide = std::max(lipWide, c.wide);

    // A wide mouth keeps its smile only when the corners rise.
    double smile = c.smile;
    // Stretching can look like smiling, so the lift of the corners decides: none up to 1.8 units
    // above the baseline, full at 5. A smile of 0.5 at a width of 0.8 without lift shrinks to 0.1.
    // Without a curve the smile is left as it is.
    if (c.smile > 0.0 && wide > 0.0 && state.curveBaselineSet && hasCurve) {
        const double k = std::clamp((state.curveBaseline - curve - 1.8) / 3.2, 0.0, 1.0);
        smile = c.smile * std::max(k, 1.0 - wide);
    }

    const auto smooth = [&](const char* name, double value) {
        return double(smoothValue(state, QLatin1String(name), float(value), blend));
    };
    CartoonMouth out;
    out.open = smooth("cartoonOpen", c.open);
    out.smile = smooth("cartoonSmile", smile);
    out.pursed = smooth("cartoonRound", c.pursed);
    out.lean = smooth("cartoonLean", c.lean);
    out.tongue = smooth("cartoonTongue", c.tongue);
    out.press = smooth("cartoonPress", c.press);
    out.bite = smooth("cartoonBite", c.bite);
    out.wide = smooth("cartoonWide", wide);
    return out;
}

// A ring of fewer than 8 points leaves the smoothed one as it was, so the last usable contour
// stays.
void blendLipRing(double blend, std::vector<QPointF>& smoothed, const std::vector<QPointF>& ring) {
    if (ring.size() < 8)
        return;
    // Points are paired by index, so a ring with another point count replaces the old one
    // outright, as does a blend of practically 1.
    if (smoothed.size() == ring.size() && blend < 0.999) {
        for (std::size_t i = 0; i < ring.size(); ++i)
            smoothed[i] += (ring[i] - smoothed[i]) * blend;
        return;
    }
    smoothed = ring;
}

// Moves the rings to the outer ring's centre, turns the line between the corners level and scales
// by the mouth width. Points 0 and n/2 of the outer ring must be the corners. On false both
// outputs are empty.
bool normalizeLipRings(const std::vector<QPointF>& outer, const std::vector<QPointF>& inner,
                       std::vector<QPointF>& outerOut, std::vector<QPointF>& innerOut,
                       double* width) {
    outerOut.clear();
    innerOut.clear();
    if (outer.size() < 8)
        return false;
    QPointF centre;
    for (const QPointF& point : outer)
        centre += point;
    centre /= double(outer.size());
    const QPointF axis = outer[outer.size() / 2] - outer[0];
    double w = std::hypot(axis.x(), axis.y());
    // Corners this close together give neither a direction nor a usable scale.
    if (w < 1e-4)
        return false;
    // The running width grows at once but shrinks by 2 percent of the gap per call, so a narrowed
    // mouth stays narrow in the result. After 100, a width of 50 gives 99, and the lips come out
    // about 36 units wide. Without a running width they would be 72.
    if (width) {
        if (w > *width)
            *width = w;
        else
            *width += (w - *width) * 0.02;
        if (*width > 1e-4)
            w = *width;
    }
    const double turn = -std::atan2(axis.y(), axis.x());
    const double c = std::cos(turn), s = std::sin(turn), scale = 72.0 / w;
    const auto place = [&](const QPointF& point) {
        const QPointF d = point - centre;
        return QPointF((d.x() * c - d.y() * s) * scale, (d.x() * s + d.y() * c) * scale);
    };
    for (const QPointF& point : outer)
        outerOut.push_back(place(point));
    // The inner ring goes through the outer ring's centre, turn and scale so that the two stay
    // aligned. Too short a ring leaves the output empty but is no failure.
    if (inner.size() >= 8)
        for (const QPointF& point : inner)
            innerOut.push_back(place(point));
    double tallest = 0.0;
    for (const QPointF& point : outerOut)
        tallest = std::max(tallest, std::abs(point.y()));
    // Limits the height to 32 units from the centre. Both rings shrink by one factor, so the inner
    // one stays inside its place: with a tallest point of 40, a y of 20 becomes 16. Widths are
    // untouched.
    if (tallest > 32.0) {
        const double squeeze = 32.0 / tallest;
        for (std::vector<QPointF>* ring : {&outerOut, &innerOut})
            for (QPointF& point : *ring)
                point.setY(point.y() * squeeze);
    }
    return true;
}

namespace {

// Generated lips that follow the tracked contours; false when no lips have
// been seen, so that the mouth's set-up decides instead.
bool mapGeneratedLips(MotionPose& pose, const MotionSample& sample, const MotionBinding& binding,
                      double blend, LiveMotionState& state) {
    // A sample without valid lips skips the blending, and the last rings go on shaping the mouth.
    if (sample.lipsValid) {
        blendLipRing(blend, state.lipOuter, sample.outerLip);
        blendLipRing(blend, state.lipInner, sample.innerLip);
        state.lipsSeen = state.lipOuter.size() >= 8;
    }
    if (!sample.lipsValid && !state.lipsSeen)
        return false;
    std::vector<QPointF> outer, inner;
    // True without writing to the pose: lips are in use but cannot be shaped now, so the caller
    // must not fall back on the segment's set-up.
    if (state.lipOuter.size() < 8 ||
        !normalizeLipRings(state.lipOuter, state.lipInner, outer, inner, &state.lipWidth))
        return true;
    const int style = std::clamp(binding.mouthLipStyle, 0, int(binding.mouthLooks.size()) - 1);
    // Has to run before the inner ring is cleared and both are moved away below, as it measures
    // them.
    if (style != 0)
        pose.mouthValues = cartoonMouthChannels(sample, outer, inner, state, blend);
    if (!inner.empty() && (inner.size() < 8 || yExtent(outer) <= 1.0 || yExtent(inner) < 1.0))
        inner.clear(); // shut lips
    pose.outerLip = std::move(outer);
    pose.innerLip = std::move(inner);
    pose.lipStyle = style;
    pose.hasLips = true;
    pose.mouthLook = binding.mouthLooks[std::size_t(style)];
    pose.imageSegment = binding.mouth;
    pose.imageIndex = -1;
    pose.text = QStringLiteral("Lips");
    // Reduces the mouth to two looks: an opening of 0.3 becomes 0.85 and one of 0.2 becomes 0.
    // Style 0 has no channels yet, so they are worked out here, before the reset and the clearing
    // of the rings they are measured on.
    if (binding.mouthOpenClosed) {
        const double open =
            style == 0
                ? cartoonMouthChannels(sample, pose.outerLip, pose.innerLip, state, blend).open
                : pose.mouthValues.open;
        pose.mouthValues = CartoonMouth{};
        pose.mouthValues.open = open >= 0.22 ? 0.85 : 0.0;
        pose.outerLip.clear();
        pose.innerLip.clear();
        pose.text = open >= 0.22 ? QStringLiteral("Open") : QStringLiteral("Closed");
    }
    return true;
}

// With stops, the set-up's stops choose a position from the scores. Without them, one signed value
// moves the channel either side of its rest, and the scores are not stored by name.
void mapMouthMorph(MotionPose& pose, const MotionSample& sample, const MotionBinding& binding,
                   const MouthSetup& setup, int clip, double strength, double blend,
                   LiveMotionState& state, const MotionMappingServices& services) {
    const QString& channel = setup.morphChannel;
    const double rest = services.morphChannelRest(clip, channel);
    double value = rest;
    QString shown = channel;
    if (hasMorphStops(setup)) {
        const bool shapeStops = services.morphChannelHasShapeStops(clip, channel);
        QString key;
        const double position =
            morphValueFromFace(setup, trackMouthValues(sample, state), rest, shapeStops, &key);
        // Strength scales the distance from rest: a rest of 0.2, a smoothed position of 0.8 and a
        // strength of 0.5 give 0.5. Shape stops take the position unsmoothed, and there strength
        // merely switches between rest and position.
        if (!shapeStops)
            value =
                rest +
                (smoothValue(state, QStringLiteral("mouthMorph"), float(position), blend) - rest) *
                    strength;
        else
            value = strength <= 0.0 ? rest : position;
        if (!key.isEmpty())
            shown = key;
    } else {
        const MouthValues m = mouthValuesFromBlendshapes(sample);
        // Opening or rounding pushes up and smiling pulls down: a jaw score of 0.6 against a smile
        // of 0.1 gives 0.5.
        const double raw = std::clamp(double(std::max({m.mouthPucker, m.mouthFunnel, m.jawOpen}) -
                                             std::max(m.mouthSmileRight, m.mouthSmileLeft)),
                                      -1.0, 1.0);
        const double v = smoothValue(state, QStringLiteral("mouthMorph"), float(raw), blend);
        const auto [low, high] = services.morphChannelRange(clip, channel);
        // Each side of rest has its own span, so both ends can be reached. In a range of 0 to 1
        // with rest at 0.25 and full strength, 0.5 gives 0.625 and -0.5 gives 0.125.
        value = v >= 0.0 ? rest + v * (high - rest) * strength : rest + v * (rest - low) * strength;
    }
    pose.morphWeights[binding.mouth][channel] = value;
    pose.text = shown;
}

// A drawing of the mouth, shown once the same shape was read twice running.
void mapMouthDrawing(MotionPose& pose, const MotionSample& sample, const MotionBinding& binding,
                     const Figure& figure, const MouthSetup& setup, LiveMotionState& state,
                     const MotionMappingServices& services) {
    QString name;
    const int index =
        mouthFrameFromFace(setup, trackMouthValues(sample, state),
                           services.motionSegmentImageCount(figure, binding.mouth), &name);
    // Readings of 2, 2, 5, 2 show drawing 2 from the second one on; the lone 5 restarts the count
    // but is never shown, which stops flicker.
    if (index == state.mouthCandidate) {
        ++state.mouthCandidateCount;
    } else {
        state.mouthCandidate = index;
        state.mouthCandidateCount = 1;
        state.mouthCandidateName = name;
    }
    if (state.mouthCandidateCount > 1) {
        state.mouthShown = state.mouthCandidate;
        state.mouthShownName = state.mouthCandidateName;
    }
    // Written for each sample, even while a new candidate waits, so the last confirmed drawing
    // stays up.
    pose.imageSegment = binding.mouth;
    pose.imageIndex = state.mouthShown;
    pose.imageIsGroup = binding.mouthImage;
    pose.text = state.mouthShownName;
}

} // namespace

void mapTrackedMouth(MotionPose& pose, const MotionSample& sample, const MotionBinding& binding,
                     const Figure& figure, double strength, double blend, LiveMotionState& state,
                     const MotionMappingServices* services) {
    // Without a face or a bound mouth, or when inputs drive the mouth, the pose is left as the
    // caller passed it.
    if (!sample.hasFace || binding.mouth < 0 || mouthDrivenByInputs(binding, figure, services))
        return;
    // Comes before the services test because generated lips do not need them.
    if (binding.mouthLips && mapGeneratedLips(pose, sample, binding, blend, state))
        return;
    if (!services)
        return;
    const MouthSetup setup = services->mouthSetupForSegment(figure, binding.mouth);
    // The morph is asked first, so a set-up that qualifies for both uses the morph. One that
    // qualifies for neither leaves the pose alone.
    if (liveMouthDrivesMorph(setup)) {
        const Segment segment = figure.segmentById(binding.mouth);
        mapMouthMorph(pose, sample, binding, setup, segment.segGroupId, strength, blend, state,
                      *services);
    } else if (liveMouthSwapsDrawings(setup)) {
        mapMouthDrawing(pose, sample, binding, figure, setup, state, *services);
    }
}
