/*
 * Finds a figure's limbs by the names of the clips on their segments. For a body part still at -1,
 * mapLimbsByName walks the segments and tests the clip name against that part's row of names. The
 * binding itself records what is taken, so a segment picked for one part is passed over for later
 * ones. Repeats already in the binding are left alone there; dropRepeatedPartSegments clears them
 * and has to run first if the freed parts are to be filled.
 */
#include "core/motion/LimbMapping.h"

#include "model/Figure.h"

#include <QCoreApplication>

#include <algorithm>
#include <vector>

namespace {

// Per body part, the names tried in order.
const std::vector<std::vector<const char*>>& bodyPartNames() {
    // A row's position is the body part index, so there must be a row for each of the
    // motionBodyPartCount parts, in that order. QT_TRANSLATE_NOOP leaves the English text as it is
    // and only marks it for translation; nameMatches looks the translation up when it compares.
    static const std::vector<std::vector<const char*>> names = {
        {QT_TRANSLATE_NOOP("MotionService", "Head")},
        {QT_TRANSLATE_NOOP("MotionService", "Torso"),
         QT_TRANSLATE_NOOP("MotionService", "Lower Torso"),
         QT_TRANSLATE_NOOP("MotionService", "Lower Back"),
         QT_TRANSLATE_NOOP("MotionService", "Body"), QT_TRANSLATE_NOOP("MotionService", "Chest")},
        {QT_TRANSLATE_NOOP("MotionService", "Left Upper Arm")},
        {QT_TRANSLATE_NOOP("MotionService", "Left Lower Arm"),
         QT_TRANSLATE_NOOP("MotionService", "Left Forearm")},
        {QT_TRANSLATE_NOOP("MotionService", "Left Hand")},
        {QT_TRANSLATE_NOOP("MotionService", "Right Upper Arm")},
        {QT_TRANSLATE_NOOP("MotionService", "Right Lower Arm"),
         QT_TRANSLATE_NOOP("MotionService", "Right Forearm")},
        {QT_TRANSLATE_NOOP("MotionService", "Right Hand")},
        {QT_TRANSLATE_NOOP("MotionService", "Left Upper Leg"),
         QT_TRANSLATE_NOOP("MotionService", "Left Thigh")},
        {QT_TRANSLATE_NOOP("MotionService", "Left Lower Leg"),
         QT_TRANSLATE_NOOP("MotionService", "Left Shin")},
        {QT_TRANSLATE_NOOP("MotionService", "Left Foot")},
        {QT_TRANSLATE_NOOP("MotionService", "Right Upper Leg"),
         QT_TRANSLATE_NOOP("MotionService", "Right Thigh")},
        {QT_TRANSLATE_NOOP("MotionService", "Right Lower Leg"),
         QT_TRANSLATE_NOOP("MotionService", "Right Shin")},
        {QT_TRANSLATE_NOOP("MotionService", "Right Foot")},
        {QT_TRANSLATE_NOOP("MotionService", "Upper Torso"),
         QT_TRANSLATE_NOOP("MotionService", "Upper Back"),
         QT_TRANSLATE_NOOP("MotionService", "Mid Spine"),
         QT_TRANSLATE_NOOP("MotionService", "Upper Spine"),
         QT_TRANSLATE_NOOP("MotionService", "Spine")},
    };
    return names;
}

bool nameMatches(const QString& name, const char* english) {
    return name.compare(QLatin1String(english), Qt::CaseInsensitive) == 0 ||
           name.compare(QCoreApplication::translate("MotionService", english),
                        Qt::CaseInsensitive) == 0;
}

bool isMapped(const MotionBinding& binding, int segmentId) {
    return std::find(binding.partSegment.begin(), binding.partSegment.end(), segmentId) !=
           binding.partSegment.end();
}

} // namespace

void dropRepeatedPartSegments(MotionBinding& binding) {
    for (std::size_t part = 1; part < binding.partSegment.size(); ++part) {
        const int segment = binding.partSegment[part];
        // The first holder keeps the segment, and -1 may repeat: 5, 7, 5, -1 becomes 5, 7, -1, -1.
        if (segment >= 0 &&
            std::find(binding.partSegment.begin(),
                      binding.partSegment.begin() + std::ptrdiff_t(part),
                      segment) != binding.partSegment.begin() + std::ptrdiff_t(part))
            binding.partSegment[part] = -1;
    }
}

bool mapLimbsByName(MotionBinding& binding, const Figure& figure, const ClipNameLookup& clipName) {
    // Copied before the search so that parts filled below can be told from those mapped earlier.
    // Parts mapped earlier keep their input setting, and the result is true only if the mapping
    // differs from this copy.
    const auto before = binding.partSegment;
    const auto& names = bodyPartNames();
    for (int part = 0; part < motionBodyPartCount; ++part) {
        if (binding.partSegment[std::size_t(part)] >= 0)
            continue;
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder || segment.segGroupId < 0 ||
                isMapped(binding, segment.id))
                continue;
            const QString name = clipName(segment.segGroupId).trimmed();
            if (name.isEmpty())
                continue;
            const auto& tried = names[std::size_t(part)];
            // Any name of the row will do, so segment order decides: with a Chest clip on an
            // earlier segment than a Torso clip, the Chest segment becomes part 1.
            if (std::any_of(tried.begin(), tried.end(),
                            [&name](const char* english) { return nameMatches(name, english); })) {
                binding.partSegment[std::size_t(part)] = segment.id;
                binding.partOffset[std::size_t(part)] = 0.0;
                break;
            }
        }
    }
    // The head and lower torso keep their input; arms and legs start still.
    for (std::size_t part = 2; part < before.size(); ++part)
        if (before[part] < 0 && binding.partSegment[part] >= 0)
            binding.partPad[part] = -1;
    return binding.partSegment != before;
}
