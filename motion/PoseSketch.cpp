/*
 * Turns a library pose into a small stick figure and paints such figures into square images. A
 * builder walks outwards from the pelvis, starting each coloured line where the one before it
 * ended and widening the bounds as it goes. The renderer fits a given box into the image, so a
 * caller can pass a sketch's own bounds or a box shared by several. Thumbnails use a shared box:
 * every frame is sketched and the bounds are merged before anything is painted.
 */
#include "motion/PoseSketch.h"

#include <QPainter>
#include <QPen>

#include <cmath>

namespace {

constexpr double pi = 3.14159265358979323846;

// Keeps a reference to the pose, so the builder must not outlive it.
class SketchBuilder {
public:
    SketchBuilder(const PoseFrame& pose, int view)
        : m_pose(pose)
        , m_view(view) {}

    // Has to hold before angle() is called, which indexes the pose's arrays unchecked.
    bool usable(int part) const {
        return m_view >= 0 && m_view < libraryViewCount && m_pose.angleValid[m_view][part] &&
               std::isfinite(m_pose.angles[m_view][part]);
    }
    double angle(int part) const { return m_pose.angles[m_view][part]; }
    // A factor of 0.01 or less, zero included, is ignored and the base length used whole; 0.5
    // turns a thigh of 42 into 21.
    double scaled(double base, float factor) const { return factor > 0.01f ? base * factor : base; }

    // Returns the far end, which the caller passes on as the start of the next segment.
    QPointF line(const QPointF& from, double direction, double length, const QColor& colour) {
        const QPointF to = from + length * QPointF(std::cos(direction), std::sin(direction));
        m_sketch.lines.push_back({from, to, colour});
        grow(from);
        grow(to);
        return to;
    }
    // A part at its own angle and length.
    QPointF part(const QPointF& from, int p, double base) {
        return line(from, angle(p), scaled(base, m_pose.lengthFactors[p]), partColor(p));
    }
    // The first point sets all four edges; growing from the zero defaults would pull the origin
    // into every box.
    void grow(const QPointF& point) {
        PoseSketch& s = m_sketch;
        if (!s.hasBounds) {
            s.minX = s.maxX = float(point.x());
            s.minY = s.maxY = float(point.y());
            s.hasBounds = true;
            return;
        }
        s.minX = std::min(s.minX, float(point.x()));
        s.maxX = std::max(s.maxX, float(point.x()));
        s.minY = std::min(s.minY, float(point.y()));
        s.maxY = std::max(s.maxY, float(point.y()));
    }

    // Thigh (or upper arm), then shin and foot (forearm and hand) from its end.
    void limb(const QPointF& root, int first, const double bases[3], double endTurn) {
        if (!usable(first))
            return;
        const QPointF knee = part(root, first, bases[0]);
        if (!usable(first + 1))
            return;
        const QPointF ankle = part(knee, first + 1, bases[1]);
        // A foot or hand without its own angle follows the part before it. A shin pointing
        // straight down (pi/2, as y runs down) with a turn of -pi/2 gives a foot at 0, pointing
        // right; a hand, with a turn of 0, carries on in line with the forearm.
        if (usable(first + 2))
            part(ankle, first + 2, bases[2]);
        else
            line(ankle, angle(first + 1) + endTurn, bases[2], partColor(first + 2));
    }

    PoseSketch build(bool withTravel) {
        const float leg = MotionLibrary::instance().legLength();
        // 82 is thigh plus shin (42 + 40), so root movement is drawn at the scale of the legs: a
        // leg length of 0.85 gives about 96 pixels per unit.
        const double s = 82.0 / (leg < 0.001f ? 0.85 : double(leg));
        const double ry = std::isfinite(m_pose.rootY) ? -m_pose.rootY * s : 0.0;
        double rx = 0.0;
        if (withTravel && std::isfinite(m_pose.rootZ))
            rx = m_view == 4 ? m_pose.rootZ * s : -m_pose.rootZ * s;
        const QPointF root(rx, ry);
        const double legBases[3] = {42, 40, 16};
        limb(root, 8, legBases, -pi / 2);
        limb(root, 11, legBases, -pi / 2);

        const double a = usable(1) ? angle(1) : -pi / 2;
        double d = a;
        QPointF neck;
        // A valid lower back splits the spine into 28 + 24, which adds up to the 52 of the single
        // line. The view is tested here because these arrays are indexed directly.
        if (m_view >= 0 && m_view < libraryViewCount && m_pose.lowerBackValid[m_view] &&
            std::isfinite(m_pose.lowerBackAngle[m_view])) {
            const double lower = m_pose.lowerBackAngle[m_view];
            const QPointF mid = line(root, lower, scaled(28, m_pose.lowerBackFactor), partColor(1));
            d = m_pose.angleValid[m_view][14] && std::isfinite(m_pose.angles[m_view][14])
                    ? angle(14)
                    : lower;
            neck = line(mid, d, scaled(24, m_pose.lengthFactors[14]), partColor(14));
        } else {
            neck = line(root, a, scaled(52, m_pose.lengthFactors[1]), partColor(1));
        }
        // A head without its own angle continues the direction of the upper spine.
        const double h = usable(0) ? angle(0) : d;
        m_sketch.headCentre = line(neck, h, 8, partColor(0));
        m_sketch.headColour = QColor(255, 214, 90);
        m_sketch.hasHead = true;
        // The 11 matches the head's radius in renderPoseSketch; change both together, or the
        // bounds no longer enclose the head.
        grow(m_sketch.headCentre + QPointF(11, 11));
        grow(m_sketch.headCentre - QPointF(11, 11));

        const double armBases[3] = {32, 28, 14};
        limb(neck, 2, armBases, 0.0);
        limb(neck, 5, armBases, 0.0);
        return m_sketch;
    }

private:
    const PoseFrame& m_pose;
    int m_view;
    PoseSketch m_sketch;
};

} // namespace

QColor partColor(int part) {
    static const QColor colours[libraryPartCount] = {
        {255, 214, 90},  {176, 190, 210}, {64, 132, 255},  {120, 186, 255}, {198, 228, 255},
        {255, 112, 48},  {255, 168, 88},  {255, 214, 160}, {52, 186, 112},  {110, 214, 146},
        {186, 236, 196}, {214, 64, 140},  {236, 120, 176}, {255, 186, 214}, {120, 145, 180}};
    return part >= 0 && part < libraryPartCount ? colours[part] : QColor(243, 243, 243);
}

PoseSketch buildPoseSketch(const PoseFrame& pose, int view, bool withTravel) {
    return SketchBuilder(pose, view).build(withTravel);
}

PoseSketchBounds poseSketchBounds(const PoseFrame& pose, int view) {
    const PoseSketch sketch = buildPoseSketch(pose, view, true);
    if (!sketch.hasBounds)
        return {};
    return {sketch.minX, sketch.minY, sketch.maxX, sketch.maxY, true};
}

QImage renderPoseSketch(const PoseSketch& sketch, float minX, float minY, float maxX, float maxY,
                        int size, double devicePixelRatio) {
    const int side = size >= 8 ? size : 64;
    const double ratio = std::max(1.0, devicePixelRatio);
    // Real pixels, while painting is in logical ones: a side of 64 at a ratio of 1.5 gives 96.
    const int pixels = int(std::ceil(side * ratio));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    if (!sketch.hasBounds)
        return image;
    // At least 1, so that a box without width or height doesn't divide by zero.
    const double spanX = std::max(double(maxX) - minX, 1.0);
    const double spanY = std::max(double(maxY) - minY, 1.0);
    // One factor for both axes keeps the proportions, and the 12 leaves 6 pixels free on each side
    // of the tighter axis. For size 64 and a box 26 wide and 104 high, k is min(2, 0.5) = 0.5, and
    // the drawn width of 13 is centred with 25.5 on either side.
    const double k = std::min((side - 12) / spanX, (side - 12) / spanY);
    const double offX = (side - spanX * k) / 2 - k * minX;
    const double offY = (side - spanY * k) / 2 - k * minY;
    const auto map = [&](const QPointF& p) { return QPointF(k * p.x() + offX, k * p.y() + offY); };
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const PoseSketchLine& line : sketch.lines) {
        // The points are mapped by hand, not by a painter transform, so the pen stays 2.5 pixels
        // wide at any scale while the head's radius follows k.
        painter.setPen(QPen(line.colour, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(map(line.from), map(line.to));
    }
    if (sketch.hasHead) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(sketch.headColour);
        painter.drawEllipse(map(sketch.headCentre), 11 * k, 11 * k);
    }
    return image;
}

QImage renderPoseImage(const PoseFrame& pose, int view, int size, double devicePixelRatio,
                       const PoseSketchBounds& fixed) {
    const PoseSketch sketch = buildPoseSketch(pose, view, true);
    if (!sketch.hasBounds)
        return {};
    // A fixed box holds scale and position steady over several poses, so travel shows as movement.
    if (fixed.valid)
        return renderPoseSketch(sketch, fixed.minX, fixed.minY, fixed.maxX, fixed.maxY, size,
                                devicePixelRatio);
    return renderPoseSketch(sketch, sketch.minX, sketch.minY, sketch.maxX, sketch.maxY, size,
                            devicePixelRatio);
}

std::vector<QImage> makeLibraryThumbnails(bool isPose, int index, double yaw, double pitch,
                                          bool foreshorten, double devicePixelRatio) {
    MotionLibrary& library = MotionLibrary::instance();
    if (!library.isAvailable())
        return {};
    std::vector<PoseFrame> frames;
    if (isPose) {
        int count = 0;
        const PoseEntry* entries = MotionLibrary::poseEntries(&count);
        if (index < 0 || index >= count)
            return {};
        frames.push_back(library.samplePose(QString::fromUtf8(entries[index].clip),
                                            entries[index].atEnd, yaw, foreshorten, pitch));
    } else {
        const std::vector<ActionInfo> actions = library.actionEntries();
        if (index < 0 || std::size_t(index) >= actions.size())
            return {};
        const QString id = actions[std::size_t(index)].id;
        const float duration = library.clipDuration(false, id);
        for (int i = 0; i < 10; ++i) {
            // Ten even steps that stop short of the end: a clip of 2 seconds is sampled at 0, 0.2
            // and so on up to 1.8.
            const float t = duration > 0.0f ? float(i) * duration / 10.0f : 0.0f;
            frames.push_back(library.sampleAction(false, id, t, false, yaw, foreshorten, pitch));
        }
    }
    std::vector<PoseSketch> sketches;
    PoseSketchBounds box;
    for (const PoseFrame& frame : frames) {
        const int view = frame.hasViewFactors || yaw >= 0 ? 0 : 4;
        // Sideways travel is left out, as it would widen the shared box and shrink every
        // thumbnail.
        sketches.push_back(buildPoseSketch(frame, view, false));
        const PoseSketch& sketch = sketches.back();
        if (!sketch.hasBounds)
            continue;
        if (!box.valid) {
            box = {sketch.minX, sketch.minY, sketch.maxX, sketch.maxY, true};
            continue;
        }
        box.minX = std::min(box.minX, sketch.minX);
        box.minY = std::min(box.minY, sketch.minY);
        box.maxX = std::max(box.maxX, sketch.maxX);
        box.maxY = std::max(box.maxY, sketch.maxY);
    }
    std::vector<QImage> images;
    for (const PoseSketch& sketch : sketches)
        images.push_back(
            renderPoseSketch(sketch, box.minX, box.minY, box.maxX, box.maxY, 64, devicePixelRatio));
    return images;
}
