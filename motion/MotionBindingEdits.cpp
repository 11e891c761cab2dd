// Editing the selected motion binding: the pads and channels that drive its
// parts and face, picking segments to bind, mouth looks, expressions, the
// panel's speeds and mirroring.
#include "core/Hub.h"

#include "core/DefaultMouthLook.h"
#include "core/figures/SelectionService.h"
#include "motion/FaceBuildServices.h"
#include "motion/MotionBindingEditor.h"
#include "motion/MotionFieldEdits.h"
#include "motion/MotionService.h"

#include <algorithm>
#include <utility>

using MotionFieldEdits::assign;

namespace {

// The pointer leads into `groups` itself and holds only until that vector changes; null when no
// clip has the id.
const Group* clipById(const std::vector<Group>& groups, int clipId) {
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [clipId](const Group& group) { return group.id == clipId; });
    return found == groups.end() ? nullptr : &*found;
}

} // namespace

MotionBindingEditor::MotionBindingEditor(Hub& hub, MotionService& motion,
                                         LiveMotionState& liveState, MotionPose& livePose)
    : m_hub(hub)
    , m_motion(motion)
    , m_liveState(liveState)
    , m_livePose(livePose) {}

// Part and expression picks rest at -1 because 0 is a real index (the head, the first row); face
// parts count from 1, so theirs rests at 0.
void MotionBindingEditor::disarmPicks() {
    m_pickPart = -1;
    m_pickFacePart = 0;
    m_pickExpression = -1;
}

MotionBinding* MotionBindingEditor::editedBinding() {
    const int target = m_motion.motionTargetFigureId();
    if (target < 0)
        return nullptr;
    // operator[] creates the binding on first access, so a setter that calls this can add one even
    // if it then rejects its arguments. Map nodes stay put, so the pointer survives bindings added
    // for other figures.
    MotionBinding& binding = m_motion.motionBindings[target];
    binding.figureId = target;
    return &binding;
}

// The signal goes out either way: arming or disarming a pick changes what the editor reports but
// is no project data, so toggles pass false and leave the project unmarked.
void MotionBindingEditor::changed(bool modified) {
    if (modified)
        m_hub.markModified();
    emit m_motion.motionStateChanged();
}

void MotionBindingEditor::setMotionPartPad(int part, int input) {
    MotionBinding* binding = editedBinding();
    if (!binding || part < 0 || part >= motionBodyPartCount)
        return;
    int& pad = binding->partPad[std::size_t(part)];
    if (pad != input) {
        pad = input;
        m_hub.markModified();
    }
}

void MotionBindingEditor::setMotionFacePad(int facePart, int input) {
    MotionBinding* binding = editedBinding();
    if (!binding)
        return;
    // Face part n sits at index n - 1, so 4 reaches turnPad. The mouth, 6, has no entry here and
    // is rejected below.
    int* pads[] = {&binding->leftEyePad, &binding->rightEyePad, &binding->blinkPad,
                   &binding->turnPad, &binding->nodPad};
    // The range tests must stay ahead of the comparison, which already indexes the table.
    if (facePart < 1 || facePart > 5 || *pads[facePart - 1] == input)
        return;
    *pads[facePart - 1] = input;
    m_hub.markModified();
}

// An empty name is stored as well; the next segment picked for the blink then fills in its own
// first channel. The turn and nod channels work the same way.
void MotionBindingEditor::setMotionBlinkChannel(const QString& channel) {
    if (MotionBinding* binding = editedBinding()) {
        binding->blinkChannel = channel;
        m_hub.markModified();
    }
}

void MotionBindingEditor::setMotionTurnChannel(const QString& channel) {
    if (MotionBinding* binding = editedBinding()) {
        binding->turnChannel = channel;
        m_hub.markModified();
    }
}

void MotionBindingEditor::setMotionNodChannel(const QString& channel) {
    if (MotionBinding* binding = editedBinding()) {
        binding->nodChannel = channel;
        m_hub.markModified();
    }
}

void MotionBindingEditor::toggleMotionPartPick(int part) {
    if (part < 0 || part >= motionBodyPartCount)
        return;
    bool modified = false;
    // Three cases: an armed part that is mapped loses its segment and offset and counts as a
    // modification; an armed part without a mapping is only disarmed; any other part becomes the
    // armed one, which ends a face or expression pick. The part's input is kept throughout.
    if (m_pickPart == part) {
        // Clicking the armed part again also takes its mapping away.
        if (MotionBinding* binding = editedBinding();
            binding && binding->partSegment[std::size_t(part)] >= 0) {
            binding->partSegment[std::size_t(part)] = -1;
            binding->partOffset[std::size_t(part)] = 0.0;
            modified = true;
        }
        m_pickPart = -1;
    } else {
        m_pickPart = part;
        m_pickFacePart = 0;
        m_pickExpression = -1;
    }
    changed(modified);
}

void MotionBindingEditor::toggleFacePickMode(int facePart) {
    // With 3 armed, 3 again gives 0 and 4 gives 4. The other two picks are dropped only when
    // something ends up armed, which keeps at most one pick active.
    m_pickFacePart = m_pickFacePart == facePart ? 0 : facePart;
    if (m_pickFacePart != 0) {
        m_pickPart = -1;
        m_pickExpression = -1;
    }
    changed(false);
}

void MotionBindingEditor::toggleExpressionPick(int row) {
    // Works like the face toggle with -1 as the idle value, so row 0 can be armed.
    m_pickExpression = m_pickExpression == row ? -1 : row;
    if (m_pickExpression >= 0) {
        m_pickPart = -1;
        m_pickFacePart = 0;
    }
    changed(false);
}

void MotionBindingEditor::assignPickedSegment(int segmentId) {
    MotionBinding* binding = editedBinding();
    if (!binding || (m_pickPart < 0 && m_pickFacePart == 0 && m_pickExpression < 0))
        return;
    bool openMouthSetup = false;
    // At most one pick is armed, so the order of these branches only matters as a fallthrough:
    // expression, then body part, and what remains is a face part.
    if (m_pickExpression >= 0) {
        // A row index past the list stores nothing, yet the pick is still disarmed at the end.
        if (m_pickExpression < int(binding->expressions.size())) {
            MotionBinding::Expression& row = binding->expressions[std::size_t(m_pickExpression)];
            row.segment = segmentId;
            const QStringList morphs = motionChannelNames(segmentId);
            // A channel already chosen is kept even if the new segment's clip has no such channel;
            // only an empty one takes the first name found.
            if (row.channel.isEmpty() && !morphs.isEmpty())
                row.channel = morphs.front();
        }
    } else if (m_pickPart >= 0) {
        // One segment drives one body part at most.
        for (int part = 0; part < motionBodyPartCount; ++part) {
            // Must run before the new mapping is stored, or it would wipe that too. With part 2
            // armed and segment 7 on part 3, part 3 drops to -1 with offset 0, then part 2 gets 7.
            // The inputs of both parts stay as they were.
            if (binding->partSegment[std::size_t(part)] == segmentId) {
                binding->partSegment[std::size_t(part)] = -1;
                binding->partOffset[std::size_t(part)] = 0.0;
            }
        }
        binding->partSegment[std::size_t(m_pickPart)] = segmentId;
        binding->partOffset[std::size_t(m_pickPart)] = 0.0;
    } else {
        const QStringList morphs = motionChannelNames(segmentId);
        // Shared by blink, turn and nod, which need a morph channel beside the segment. Eyes and
        // mouth store no channel here.
        const auto morphed = [&](int& segment, QString& channel) {
            segment = segmentId;
            if (channel.isEmpty() && !morphs.isEmpty())
                channel = morphs.front();
        };
        switch (m_pickFacePart) {
        case 1:
            binding->leftEye = segmentId;
            break;
        case 2:
            binding->rightEye = segmentId;
            break;
        case 3:
            morphed(binding->blink, binding->blinkChannel);
            break;
        case 4:
            morphed(binding->turn, binding->turnChannel);
            break;
        case 5:
            morphed(binding->nod, binding->nodChannel);
            break;
        case 6: {
            binding->mouth = segmentId;
            // Records whether the mouth segment shows an image group, so it has to be renewed with
            // each mouth pick.
            binding->mouthImage =
                m_motion.motionDrivenFigure().segmentById(segmentId).imageGroupId >= 0;
            openMouthSetup = true;
            break;
        }
        default:
            break;
        }
    }
    // Disarmed before the signal, so that listeners reading the pick state already see it idle.
    // The mouth popup opens last, after the binding is complete and announced.
    m_pickPart = -1;
    m_pickFacePart = 0;
    m_pickExpression = -1;
    changed(true);
    // A picked mouth is set up at once.
    if (openMouthSetup)
        faceBuildServices().openLipSyncPopup(false);
}

MouthLook MotionBindingEditor::mouthLookForStyle(int style) const {
    const std::optional<MotionBinding> binding = m_motion.selectedMotionBinding();
    // An out-of-range style goes to defaultMouthLook() unchanged and never indexes the array;
    // setMouthLook() clamps it instead.
    if (!binding || style < 0 || style >= mouthStyleCount)
        return defaultMouthLook(style);
    return binding->mouthLooks[std::size_t(style)];
}

void MotionBindingEditor::setMouthLook(int style, MouthLook look) {
    MotionBinding* binding = editedBinding();
    if (!binding)
        return;
    // A style past the list is the last one.
    style = std::clamp(style, 0, mouthStyleCount - 1);
    // The look is clamped and its invalid colors are filled in before the comparison below, so it
    // is compared in the same form in which it would be stored.
    look.clamp();
    const MouthLook preset = defaultMouthLook(style);
    // The pairs carry pointers into `look`, so writing through `color` changes the look itself
    // although the loop variable is a copy.
    for (auto [color, fallback] : {std::pair{&look.lineColor, preset.lineColor},
                                   std::pair{&look.fillColor, preset.fillColor},
                                   std::pair{&look.insideColor, preset.insideColor},
                                   std::pair{&look.teethColor, preset.teethColor},
                                   std::pair{&look.tongueColor, preset.tongueColor}})
        if (!color->isValid())
            *color = fallback;
    MouthLook& stored = binding->mouthLooks[std::size_t(style)];
    if (stored == look)
        return;
    stored = look;
    // Reached only when the look differs, so passing an unchanged look does not switch the style
    // either.
    binding->mouthLipStyle = style;
    m_hub.markModified();
    // While following or recording, the pose is applied again at once so that the new look shows
    // without waiting for the next live update.
    if (m_motion.isMotionFollowOn() || m_motion.motionRecording) {
        m_motion.applyLiveMotion();
        m_hub.redrawCanvasAndTimeline();
    }
}

void MotionBindingEditor::addExpression() {
    MotionBinding* binding = editedBinding();
    if (!binding)
        return;
    binding->expressions.push_back({});
    // The next segment picked goes to the new row.
    m_pickExpression = int(binding->expressions.size()) - 1;
    m_pickPart = -1;
    m_pickFacePart = 0;
    changed(true);
}

void MotionBindingEditor::clearMotionPartBinding(int part) {
    MotionBinding* binding = editedBinding();
    if (!binding || part < 0 || part >= motionBodyPartCount)
        return;
    const std::size_t i = std::size_t(part);
    // Taken before the resets below, which would make it false every time. An input alone counts
    // too: an unmapped part with input 3 is still a change.
    const bool cleared = binding->partSegment[i] >= 0 || binding->partPad[i] != 0;
    binding->partSegment[i] = -1;
    binding->partOffset[i] = 0.0;
    binding->partPad[i] = 0;
    if (m_pickPart == part)
        m_pickPart = -1;
    if (cleared)
        changed(true);
}

void MotionBindingEditor::clearFaceBinding(int facePart) {
    MotionBinding* binding = editedBinding();
    if (!binding)
        return;
    bool cleared = false;
    // Assigns `cleared` from the old values before overwriting them. The morph channel is not
    // passed in, so blink, turn and nod keep theirs for the next segment picked.
    const auto clear = [&cleared](int& segment, int& pad) {
        cleared = segment >= 0 || pad != 0;
        segment = -1;
        pad = 0;
    };
    switch (facePart) {
    case 1:
        clear(binding->leftEye, binding->leftEyePad);
        break;
    case 2:
        clear(binding->rightEye, binding->rightEyePad);
        break;
    case 3:
        clear(binding->blink, binding->blinkPad);
        break;
    case 4:
        clear(binding->turn, binding->turnPad);
        break;
    case 5:
        clear(binding->nod, binding->nodPad);
        break;
    case 6:
        // The mouth has no single input like the other face parts, so its buttons and open/closed
        // options go with the segment. Its looks, style, timing and keys stay in the binding.
        cleared = binding->mouth >= 0;
        binding->mouth = -1;
        binding->mouthImage = false;
        binding->mouthButtons.clear();
        binding->mouthOpenButton = 0;
        binding->mouthOpenClosed = false;
        break;
    default:
        return;
    }
    // Clearing the face part that is armed also ends its pick; a pick for another face part goes
    // on.
    if (m_pickFacePart == facePart)
        m_pickFacePart = 0;
    if (cleared)
        changed(true);
}

QString MotionBindingEditor::segmentLabel(const Figure& figure, int segmentId) const {
    const Segment segment = figure.segmentById(segmentId);
    if (segment.segGroupId >= 0) {
        const Group* clip = clipById(m_hub.groups, segment.segGroupId);
        // Three outcomes: the clip's trimmed name, "Clip" when the id matches no clip, and for a
        // blank name the numbered label below, such as "Segment 12". Segments without a clip get
        // the numbered label as well.
        const QString name = clip ? clip->name.trimmed() : tr("Clip");
        if (!name.isEmpty())
            return name;
    }
    return tr("Segment %1").arg(segmentId);
}

std::vector<std::pair<int, QString>> MotionBindingEditor::motionSegmentChoices() const {
    std::vector<std::pair<int, QString>> choices;
    const Figure figure = m_motion.motionDrivenFigure();
    // Placeholder segments are left out of the choices.
    for (const Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder)
            choices.emplace_back(segment.id, segmentLabel(figure, segment.id));
    return choices;
}

QString MotionBindingEditor::motionPartLabel(int part) const {
    const std::optional<MotionBinding> binding = m_motion.selectedMotionBinding();
    if (!binding || part < 0 || part >= motionBodyPartCount ||
        binding->partSegment[std::size_t(part)] < 0)
        return {};
    const Figure figure = m_motion.motionDrivenFigure();
    const int segmentId = binding->partSegment[std::size_t(part)];
    // A binding stores only the segment id, so it can outlive the segment. This check comes first
    // because segmentLabel() would give such an id an ordinary numbered label.
    if (figure.segmentIndex(segmentId) < 0)
        return tr("Missing");
    return segmentLabel(figure, segmentId);
}

QStringList MotionBindingEditor::motionChannelNames(int segmentId) const {
    QStringList names;
    const Segment segment = m_motion.motionDrivenFigure().segmentById(segmentId);
    // A segment with a negative id skips the clip lookup, and without a clip the list is empty,
    // which makes assignPickedSegment() leave the channel alone.
    const Group* clip = segment.id < 0 ? nullptr : clipById(m_hub.groups, segment.segGroupId);
    if (!clip)
        return names;
    // Every frame of every layer is searched, as a channel may appear in just some of them. The
    // order matters: the first name becomes the default channel of a newly picked segment.
    for (const Layer& layer : clip->clipLayers)
        for (const auto& [number, frame] : layer.frames)
            for (const MorphChannel& channel : frame.morphChannels)
                if (!names.contains(channel.name))
                    names.append(channel.name);
    return names;
}

void MotionBindingEditor::setMotionLimbEnabled(int group, bool on) {
    MotionBinding* binding = editedBinding();
    if (!binding || group < 0 || group >= motionLimbGroupCount)
        return;
    binding->limbEnabled[std::size_t(group)] = on;
    // The preview restarts after the flag is stored, so that it runs with the new limb choice.
    m_motion.libraryMotion().restartLibraryPreview();
    changed(true);
}

void MotionBindingEditor::setMotionBlinkSkew(int skew) {
    if (MotionBinding* binding = editedBinding()) {
        binding->blinkSkew = std::clamp(skew, -100, 100);
        m_hub.markModified();
    }
}

void MotionBindingEditor::setMotionTurnSpeed(int speed) {
    // The clamped value is what gets compared and stored: 120 becomes 100. The project is marked
    // only when assign() returns true, as in the nod and expression setters.
    if (MotionBinding* binding = editedBinding();
        binding && assign(binding->turnSpeed, std::clamp(speed, 0, 100)))
        m_hub.markModified();
}

void MotionBindingEditor::setMotionNodSpeed(int speed) {
    if (MotionBinding* binding = editedBinding();
        binding && assign(binding->nodSpeed, std::clamp(speed, 0, 100)))
        m_hub.markModified();
}

void MotionBindingEditor::setMotionExpressionChannel(int row, const QString& channel) {
    MotionBinding* binding = editedBinding();
    // An empty channel is refused here; clearExpressionTarget() is the way to empty one.
    if (!binding || channel.isEmpty() || row < 0 || row >= int(binding->expressions.size()))
        return;
    if (assign(binding->expressions[std::size_t(row)].channel, channel))
        m_hub.markModified();
}

void MotionBindingEditor::setMotionExpressionSource(int row, int input) {
    MotionBinding* binding = editedBinding();
    if (binding && row >= 0 && row < int(binding->expressions.size()) &&
        assign(binding->expressions[std::size_t(row)].source, input))
        m_hub.markModified();
}

void MotionBindingEditor::setMotionExpressionSpeed(int row, int speed) {
    MotionBinding* binding = editedBinding();
    if (binding && row >= 0 && row < int(binding->expressions.size()) &&
        assign(binding->expressions[std::size_t(row)].speed, std::clamp(speed, 0, 100)))
        m_hub.markModified();
}

void MotionBindingEditor::clearExpressionTarget(int row) {
    MotionBinding* binding = editedBinding();
    if (!binding || row < 0 || row >= int(binding->expressions.size()))
        return;
    MotionBinding::Expression& expression = binding->expressions[std::size_t(row)];
    // Nothing to clear means no modification and no signal. The row itself stays, with its input
    // and speed.
    if (expression.segment < 0 && expression.channel.isEmpty())
        return;
    expression.segment = -1;
    expression.channel.clear();
    changed(true);
}

void MotionBindingEditor::removeMotionExpression(int row) {
    MotionBinding* binding = editedBinding();
    if (!binding || row < 0 || row >= int(binding->expressions.size()))
        return;
    binding->expressions.erase(binding->expressions.begin() + row);
    // The armed pick is an index, so it has to follow the rows: with row 3 armed, removing row 1
    // leaves 2 armed, while removing row 3 disarms.
    if (m_pickExpression == row)
        m_pickExpression = -1;
    else if (m_pickExpression > row)
        --m_pickExpression;
    // The drive's memory of the rows follows them.
    auto& values = m_liveState.expressionState;
    // The drive's list can be shorter than the rows, hence its own bounds check. Without the
    // erase, later rows would take over the remembered value of the row before them.
    if (row < int(values.size()))
        values.erase(values.begin() + row);
    changed(true);
}

void MotionBindingEditor::mirrorMotionBinding() {
    MotionBinding* binding = editedBinding();
    if (!binding)
        return;
    // Arms are 2 to 4 against 5 to 7, legs 8 to 10 against 11 to 13. If part 2 holds segment 7 and
    // part 5 holds 9, they end as 9 and 7. Head and torso parts 0, 1 and 14 have no counterpart.
    // Segment, offset and input move together so each limb keeps its settings.
    for (const auto& [left, right] : {std::pair{2, 5}, std::pair{3, 6}, std::pair{4, 7},
                                      std::pair{8, 11}, std::pair{9, 12}, std::pair{10, 13}}) {
        std::swap(binding->partSegment[std::size_t(left)],
                  binding->partSegment[std::size_t(right)]);
        std::swap(binding->partOffset[std::size_t(left)], binding->partOffset[std::size_t(right)]);
        std::swap(binding->partPad[std::size_t(left)], binding->partPad[std::size_t(right)]);
    }
    std::swap(binding->leftEye, binding->rightEye);
    std::swap(binding->leftEyePad, binding->rightEyePad);
    // Groups 2 and 3 are the arms, 4 and 5 the legs.
    std::swap(binding->limbEnabled[2], binding->limbEnabled[3]);
    std::swap(binding->limbEnabled[4], binding->limbEnabled[5]);
    // Smoothed angles and planted feet are remembered by part and leg index and would now belong
    // to the opposite limb, so the whole memory starts over, home position and mouth baselines
    // included.
    m_liveState = LiveMotionState();
    changed(true);
}

bool MotionBindingEditor::motionLimbEnabled(int group) const {
    const std::optional<MotionBinding> binding = m_motion.selectedMotionBinding();
    // No binding or an unknown group reads as enabled, matching the default of a fresh binding.
    return !binding || group < 0 || group >= motionLimbGroupCount ||
           binding->limbEnabled[std::size_t(group)];
}
