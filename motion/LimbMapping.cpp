/*
 * Fills the body-part slots of a motion binding with segment ids, a negative id marking an empty
 * slot. Names come first: mapLimbsByName compares the clip names of a figure's segments with the
 * known part names, then hands over to mapDefaultFigure, which fills slots still empty if the
 * figure has the default jointed shape. Both leave filled slots alone and skip a segment already
 * in use, so neither gives one segment to two parts. The shape is read from the parent links
 * between segments and from where limbs end on the stage.
 */
#include "motion/LimbMapping.h"

#include "model/Figure.h"

#include <QCoreApplication>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Per body part, the names tried in order.
const std::vector<std::vector<const char*>>& bodyPartNames() {
    // The position in this list is the body part's number, which mapDefaultFigure uses as plain
    // numbers: 0 head, 1 lower torso, 2 to 4 left arm, 5 to 7 right arm, 8 to 10 left leg, 11 to
    // 13 right leg, 14 upper torso. Reordering one without the other mixes up limbs. The macro
    // only marks the names for translation; nameMatches looks the translation up.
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

// The whole name must match, in English or in the current language, so figures named in English
// still map under a translated interface. Case is ignored: "left thigh" matches, "left thigh 2"
// does not.
bool nameMatches(const QString& name, const char* english) {
    return name.compare(QLatin1String(english), Qt::CaseInsensitive) == 0 ||
           name.compare(QCoreApplication::translate("MotionService", english),
                        Qt::CaseInsensitive) == 0;
}

// Expects a real segment id; -1 would be found in any empty slot.
bool isMapped(const MotionBinding& binding, int segmentId) {
    return std::find(binding.partSegment.begin(), binding.partSegment.end(), segmentId) !=
           binding.partSegment.end();
}

// Null for a negative id, which is how a root names its parent, and for an id the figure lacks.
// The pointer leads into figure.segments and is lost when that list changes.
const Segment* segmentById(const Figure& figure, int id) {
    const int index = id < 0 ? -1 : figure.segmentIndex(id);
    return index < 0 ? nullptr : &figure.segments[std::size_t(index)];
}

std::vector<const Segment*> childrenOf(const Figure& figure, int parentId) {
    std::vector<const Segment*> children;
    for (const Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder && segment.parent == parentId)
            children.push_back(&segment);
    return children;
}

// Where the segment ends on the stage: its vector added to its parent's end,
// the first from the figure's position.
QPointF segmentEnd(const Figure& figure, const Segment& segment) {
    QPointF end(segment.dx, segment.dy);
    const Segment* parent = segmentById(figure, segment.parent);
    // The step limit ends the walk even if parent links form a circle. With the figure at (100,
    // 100), a parent of (0, -40) and a segment of (20, 10), the end is (120, 70).
    for (std::size_t steps = 0; parent && steps <= figure.segments.size(); ++steps) {
        end += QPointF(parent->dx, parent->dy);
        parent = segmentById(figure, parent->parent);
    }
    return figure.location + end;
}

// The default jointed figure: its head circle, the neck below it and the
// torso below that, two arms on the neck and two legs at the root.
struct DefaultShape {
    // These point into the examined figure, which must outlive them unchanged. In a shape returned
    // by defaultShapeOf the first three are set, and arms and legs hold two each, the left one
    // first.
    const Segment* head = nullptr;
    const Segment* neck = nullptr;
    const Segment* torso = nullptr;
    std::vector<const Segment*> arms;
    std::vector<const Segment*> legs;
};

// The nearest segment above this one that matches; null when none.
template <class Match>
const Segment* ancestorWhere(const Figure& figure, const Segment& segment, Match match) {
    // Starts at the parent, so a segment is never its own ancestor; the head therefore still
    // counts as part of the body below.
    const Segment* parent = segmentById(figure, segment.parent);
    for (std::size_t steps = 0; parent && steps <= figure.segments.size(); ++steps) {
        if (match(*parent))
            return parent;
        parent = segmentById(figure, parent->parent);
    }
    return nullptr;
}

std::optional<DefaultShape> defaultShapeOf(const Figure& figure) {
    DefaultShape shape;
    const auto isEllipse = [](const Segment& segment) { return segment.type == Segment::Ellipse; };
    for (const Segment& segment : figure.segments) {
        // An ellipse on the head (an eye) is a part of the face.
        if (segment.polyfillPlaceholder || !isEllipse(segment) ||
            ancestorWhere(figure, segment, isEllipse))
            continue;
        // A second ellipse that is not attached to the first, directly or further up, rules the
        // shape out.
        if (shape.head)
            return std::nullopt;
        shape.head = &segment;
    }
    if (!shape.head)
        return std::nullopt;
    // Parts grown on the head (a mouth for lip sync) leave the body's shape.
    const auto isHead = [&shape](const Segment& segment) { return &segment == shape.head; };
    int count = 0;
    for (const Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder && !ancestorWhere(figure, segment, isHead))
            ++count;
    // Head, neck and torso plus four limbs of two segments each make 3 + 8 = 11; anything grown on
    // the head is not counted.
    if (count != 11)
        return std::nullopt;
    shape.neck = segmentById(figure, shape.head->parent);
    // Found by going up from the head: its parent is the neck, and that one's parent the torso. A
    // head without two segments above it is no default figure.
    shape.torso = shape.neck ? segmentById(figure, shape.neck->parent) : nullptr;
    if (!shape.torso)
        return std::nullopt;
    for (const Segment* child : childrenOf(figure, shape.neck->id))
        if (child != shape.head)
            shape.arms.push_back(child);
    // Legs are the roots besides the torso, which may be a root itself and so has to be left out.
    for (const Segment& segment : figure.segments)
        if (!segment.polyfillPlaceholder && segment.parent < 0 && &segment != shape.torso)
            shape.legs.push_back(&segment);
    if (shape.arms.size() != 2 || shape.legs.size() != 2)
        return std::nullopt;
    // The limb further left on the stage is the left one.
    const auto byEnd = [&figure](const Segment* a, const Segment* b) {
        // Compares the ends of the upper limb segments, not of hands or feet: with ends at x = 80
        // and x = 120, the first is the left limb.
        return segmentEnd(figure, *a).x() < segmentEnd(figure, *b).x();
    };
    std::sort(shape.arms.begin(), shape.arms.end(), byEnd);
    std::sort(shape.legs.begin(), shape.legs.end(), byEnd);
    return shape;
}

} // namespace

bool hasDefaultFigureShape(const Figure& figure) {
    return defaultShapeOf(figure).has_value();
}

// True means the shape was recognised, even if every slot was already taken and nothing changed.
bool mapDefaultFigure(MotionBinding& binding, const Figure& figure) {
    const std::optional<DefaultShape> shape = defaultShapeOf(figure);
    if (!shape)
        return false;
    // Offers a segment to a part and does nothing if the slot is filled, the segment is null or it
    // already serves another part. The offset is cleared with the new segment, so none left from
    // an earlier one applies to it.
    const auto fill = [&binding](int part, const Segment* segment) {
        int& slot = binding.partSegment[std::size_t(part)];
        if (slot < 0 && segment && !isMapped(binding, segment->id)) {
            slot = segment->id;
            binding.partOffset[std::size_t(part)] = 0.0;
        }
    };
    const auto onlyChild = [&figure](const Segment* segment) -> const Segment* {
        const std::vector<const Segment*> children = childrenOf(figure, segment->id);
        // With several children it is unclear which continues the limb, so the lower part is left
        // empty, as it is with none.
        return children.size() == 1 ? children.front() : nullptr;
    };
    // Hands and feet (4, 7, 10 and 13) are not filled from the shape; the neck stands in for the
    // upper torso, 14.
    fill(0, shape->head);
    fill(1, shape->torso);
    fill(2, shape->arms[0]);
    fill(5, shape->arms[1]);
    fill(3, onlyChild(shape->arms[0]));
    fill(6, onlyChild(shape->arms[1]));
    fill(8, shape->legs[0]);
    fill(11, shape->legs[1]);
    fill(9, onlyChild(shape->legs[0]));
    fill(12, onlyChild(shape->legs[1]));
    fill(14, shape->neck);
    return true;
}

// The lowest-numbered part keeps a shared segment: 5, 7, 5, -1 becomes 5, 7, -1, -1. Empty slots
// are passed over, as they all hold -1 without being repeats.
void dropRepeatedPartSegments(MotionBinding& binding) {
    for (std::size_t part = 1; part < binding.partSegment.size(); ++part) {
        const int segment = binding.partSegment[part];
        if (segment >= 0 &&
            std::find(binding.partSegment.begin(),
                      binding.partSegment.begin() + std::ptrdiff_t(part),
                      segment) != binding.partSegment.begin() + std::ptrdiff_t(part))
            binding.partSegment[part] = -1;
    }
}

bool mapLimbsByName(MotionBinding& binding, const Figure& figure, const ClipNameLookup& clipName) {
    // Kept to tell at the end which slots were filled here and whether anything changed.
    const auto before = binding.partSegment;
    const auto& names = bodyPartNames();
    for (int part = 0; part < motionBodyPartCount; ++part) {
        if (binding.partSegment[std::size_t(part)] >= 0)
            continue;
        // The first free segment in the figure's order that bears any of the part's names wins,
        // whatever that name's place in the list. Segments without a group have no clip name to
        // ask for.
        for (const Segment& segment : figure.segments) {
            if (segment.polyfillPlaceholder || segment.segGroupId < 0 ||
                isMapped(binding, segment.id))
                continue;
            const QString name = clipName(segment.segGroupId).trimmed();
            if (name.isEmpty())
                continue;
            const auto& tried = names[std::size_t(part)];
            if (std::any_of(tried.begin(), tried.end(),
                            [&name](const char* english) { return nameMatches(name, english); })) {
                binding.partSegment[std::size_t(part)] = segment.id;
                binding.partOffset[std::size_t(part)] = 0.0;
                break;
            }
        }
    }
    // Runs after the names, so a named limb keeps its part and the shape only fills gaps; its
    // result is not needed, as the comparison below covers both.
    mapDefaultFigure(binding, figure);
    // The head and lower torso keep their input; arms and legs start still.
    for (std::size_t part = 2; part < before.size(); ++part)
        if (before[part] < 0 && binding.partSegment[part] >= 0)
            binding.partPad[part] = -1;
    return binding.partSegment != before;
}
