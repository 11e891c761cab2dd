// The GLB reader of the motion library. The only file that sees tinygltf,
// so its heavy header stays out of everything else.
#include <tiny_gltf.h>

#include "motion/MotionLibrary.h"

#include <QFile>

#include <array>
#include <cmath>

namespace {

constexpr int jointCount = 21;
// Far beyond any skeleton or motion of the library.
constexpr std::size_t maxNodes = 4096;
// At the 1/30 s sampling step, 600 seconds is about 18,000 frames. A longer clip makes the whole
// read fail instead of being cut short.
constexpr float maxClipSeconds = 600.0f;
// The position in this list is the joint number used everywhere below: the Joint values,
// partJoints and the per-sample position arrays all index by it. Moving a name means renumbering
// those too. For example, foot_l sits at 15, which is FootL and the end of the part {14, 15}.
const char* const jointNames[jointCount] = {
    "pelvis", "spine_02",    "spine_03",   "neck_01",    "Head",   "upperarm_l",  "lowerarm_l",
    "hand_l", "middle_01_l", "upperarm_r", "lowerarm_r", "hand_r", "middle_01_r", "thigh_l",
    "calf_l", "foot_l",      "ball_l",     "thigh_r",    "calf_r", "foot_r",      "ball_r"};
// Only the joints that the code addresses by name are listed. The others are reached through the
// numbers in partJoints.
enum Joint {
    Pelvis = 0,
    Spine02 = 1,
    Head = 4,
    UpperArmL = 5,
    HandL = 7,
    ThighL = 13,
    FootL = 15,
    ThighR = 17,
    FootR = 19
};
// From and to joint of each body part.
constexpr int partJoints[libraryPartCount][2] = {{3, 4},   {0, 2},   {5, 6},   {6, 7},   {7, 8},
                                                 {9, 10},  {10, 11}, {11, 12}, {13, 14}, {14, 15},
                                                 {15, 16}, {17, 18}, {18, 19}, {19, 20}, {1, 2}};
// Frames are built in the order of the part table.
constexpr int partOrder[libraryPartCount] = {0, 1, 14, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

using Vec3 = std::array<double, 3>;
using Mat4 = std::array<double, 16>; // column-major

Vec3 sub(const Vec3& a, const Vec3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
double norm(const Vec3& v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// Element (row, column) lives at column * 4 + row. The product applies b first and then a, so a
// parent's matrix has to be the left argument when a chain is built.
Mat4 multiply(const Mat4& a, const Mat4& b) {
    Mat4 r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + row] * b[c * 4 + k];
            r[c * 4 + row] = s;
        }
    return r;
}

// Builds translation * rotation * scale directly: each rotation column is multiplied by its own
// scale factor, and the translation goes to elements 12 to 14. The quaternion is in x, y, z, w
// order and must have unit length, because the formula does not normalise it.
Mat4 composeTrs(const double* t, const double* q, const double* s) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    Mat4 m{};
    m[0] = (1 - 2 * (y * y + z * z)) * s[0];
    m[1] = (2 * (x * y + z * w)) * s[0];
    m[2] = (2 * (x * z - y * w)) * s[0];
    m[4] = (2 * (x * y - z * w)) * s[1];
    m[5] = (1 - 2 * (x * x + z * z)) * s[1];
    m[6] = (2 * (y * z + x * w)) * s[1];
    m[8] = (2 * (x * z + y * w)) * s[2];
    m[9] = (2 * (y * z - x * w)) * s[2];
    m[10] = (1 - 2 * (x * x + y * y)) * s[2];
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    m[15] = 1.0;
    return m;
}

enum class Path { Translation, Rotation, Scale };
// Values of a cubic spline are picked out of their tangents while reading. After that, sample()
// blends them like linear keys.
enum class Interpolation { Linear, Step, CubicSpline };

// One animated property of one node.
struct ChannelTrack {
    // Index into the model's node list. It is checked against the node count before the track is
    // stored, so it can index tracksOf directly.
    int node = -1;
    Path path = Path::Translation;
    int components = 3;
    Interpolation interpolation = Interpolation::Linear;
    // Key times in seconds. The search in sample() relies on them rising from key to key.
    std::vector<float> times;
    // components floats per key (a cubic spline's middle values only).
    std::vector<float> values;

    // Overwrites out[0..components) with the value at t.
    void sample(double t, double* out) const {
        // A track without keys leaves out untouched, so the rest value the caller put there stays
        // in force.
        const std::size_t n = times.size();
        if (n == 0 || components == 0)
            return;
        auto key = [&](std::size_t i, int c) { return double(values[i * components + c]); };
        // Before the first key the first value holds, and past the last key the last one does.
        // These two exits also guarantee that the search below has a key on both sides of t.
        if (t <= times.front() || n == 1) {
            for (int c = 0; c < components; ++c)
                out[c] = key(0, c);
            return;
        }
        if (t >= times.back()) {
            for (int c = 0; c < components; ++c)
                out[c] = key(n - 1, c);
            return;
        }
        // Stops at the first key at or after t, so times[i - 1] < t <= times[i]. Starting at 1 is
        // right because t is already known to lie after key 0.
        std::size_t i = 1;
        while (i < n && times[i] < t)
            ++i;
        if (interpolation == Interpolation::Step) {
            // A step key takes effect exactly at its own time. With keys at 0, 1 and 2, t = 0.5
            // gives i = 1 and holds key 0, while t = 1 also gives i = 1 but holds key 1.
            const std::size_t held = times[i] <= t ? i : i - 1;
            for (int c = 0; c < components; ++c)
                out[c] = key(held, c);
            return;
        }
        const double span = double(times[i]) - double(times[i - 1]);
        // Two keys at practically the same time would divide by almost zero, so the earlier one is
        // used as it is.
        const double u = std::abs(span) < 1e-6 ? 0.0 : (t - times[i - 1]) / span;
        if (path != Path::Rotation) {
            for (int c = 0; c < components; ++c)
                out[c] = key(i - 1, c) + (key(i, c) - key(i - 1, c)) * u;
            return;
        }
        double dot = 0.0;
        for (int c = 0; c < 4; ++c)
            dot += key(i - 1, c) * key(i, c);
        // A quaternion and its negative are the same rotation. Flipping the second key when the
        // dot product is negative makes the blend take the short way round instead of swinging the
        // limb through the long one.
        const double sign = dot < 0.0 ? -1.0 : 1.0;
        double len = 0.0;
        for (int c = 0; c < 4; ++c) {
            out[c] = key(i - 1, c) + (sign * key(i, c) - key(i - 1, c)) * u;
            len += out[c] * out[c];
        }
        // A straight blend of two unit quaternions is shorter than one, and composeTrs needs unit
        // length, so the result is scaled back. A near-zero length is left alone to avoid dividing
        // by it.
        len = std::sqrt(len);
        if (len > 1e-8)
            for (int c = 0; c < 4; ++c)
                out[c] /= len;
    }
};

// The accessor's floats, element after element; nothing when the accessor
// is not plain floats or reaches past the bytes present.
bool readFloats(const tinygltf::Model& model, int accessorIndex, std::vector<float>& out,
                std::size_t& elements) {
    // Both outputs are cleared first, so each failing return leaves an empty list and a zero
    // count.
    out.clear();
    elements = 0;
    if (accessorIndex < 0 || std::size_t(accessorIndex) >= model.accessors.size())
        return false;
    const tinygltf::Accessor& accessor = model.accessors[std::size_t(accessorIndex)];
    if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || accessor.sparse.isSparse ||
        accessor.count == 0 || accessor.bufferView < 0 ||
        std::size_t(accessor.bufferView) >= model.bufferViews.size())
        return false;
    const int components = tinygltf::GetNumComponentsInType(std::uint32_t(accessor.type));
    if (components <= 0)
        return false;
    const tinygltf::BufferView& view = model.bufferViews[std::size_t(accessor.bufferView)];
    if (view.buffer < 0 || std::size_t(view.buffer) >= model.buffers.size())
        return false;
    const std::vector<unsigned char>& data = model.buffers[std::size_t(view.buffer)].data;
    const std::size_t elementSize = std::size_t(components) * sizeof(float);
    // The distance from one element to the next, which can exceed elementSize when the view
    // interleaves several attributes. A value of zero or less means the layout is not valid.
    const int declaredStride = accessor.ByteStride(view);
    if (declaredStride <= 0)
        return false;
    const std::size_t stride = std::size_t(declaredStride);
    // Every bound in 64-bit sizes, so no sum can wrap.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset)
        return false;
    // The count is limited before it is multiplied, so the product below stays within range. The +
    // 1 admits a last element without trailing padding: with stride 16, 12-byte elements and a
    // 28-byte view, 28 / 16 + 1 allows 2 elements, and they end at 16 + 12 = 28.
    if (accessor.byteOffset > view.byteLength || accessor.count > (view.byteLength / stride) + 1)
        return false;
    const std::size_t last = accessor.byteOffset + (accessor.count - 1) * stride + elementSize;
    if (last > view.byteLength)
        return false;
    const unsigned char* base = data.data() + view.byteOffset + accessor.byteOffset;
    out.resize(accessor.count * std::size_t(components));
    // Copies element by element to drop any gap between strides. The memcpy also avoids reading
    // floats through a pointer that may not be aligned for them.
    for (std::size_t e = 0; e < accessor.count; ++e)
        std::memcpy(out.data() + e * std::size_t(components), base + e * stride, elementSize);
    elements = accessor.count;
    return true;
}

// The pose of a node where no track drives it. The defaults are the identity transform, which glTF
// prescribes for properties a node leaves out.
struct NodeRest {
    double t[3] = {0, 0, 0};
    double r[4] = {0, 0, 0, 1};
    double s[3] = {1, 1, 1};
    bool matrixOnly = false;
    Mat4 matrix{};
};

NodeRest restOf(const tinygltf::Node& node) {
    NodeRest rest;
    if (node.translation.size() == 3)
        for (int i = 0; i < 3; ++i)
            rest.t[i] = node.translation[std::size_t(i)];
    if (node.rotation.size() == 4)
        for (int i = 0; i < 4; ++i)
            rest.r[i] = node.rotation[std::size_t(i)];
    if (node.scale.size() == 3)
        for (int i = 0; i < 3; ++i)
            rest.s[i] = node.scale[std::size_t(i)];
    // The matrix counts only if the node gives no translation, rotation or scale. Such a node
    // keeps this matrix in every sample, since tracks are applied only to the separate properties.
    if (node.matrix.size() == 16 && node.translation.empty() && node.rotation.empty() &&
        node.scale.empty()) {
        rest.matrixOnly = true;
        for (int i = 0; i < 16; ++i)
            rest.matrix[std::size_t(i)] = node.matrix[std::size_t(i)];
    }
    return rest;
}

// The angle of a vector seen from a view, held while it points at the camera.
float heldAngle(const Vec3& v, double yaw, std::optional<float>& memory) {
    const QPointF p = projectToView(v[0], v[1], v[2], yaw, 0.0);
    const double onScreen = std::hypot(p.x(), p.y());
    // When less than a fifth of the length is left on screen, the direction is mostly noise and
    // the limb would spin, so the previous angle is returned. A vector of length 1 that projects
    // to 0.15 holds; one that projects to 0.3 updates the memory. The first call has nothing to
    // hold and computes an angle in any case.
    if (memory && onScreen < 0.2 * norm(v))
        return *memory;
    memory = float(std::atan2(p.y(), p.x()));
    return *memory;
}

// The target must have room for three floats.
void setVector(float* out, const Vec3& v) {
    for (int i = 0; i < 3; ++i)
        out[i] = float(v[std::size_t(i)]);
}

} // namespace

bool MotionLibrary::readGlb(const QString& path, MotionClipList& clips, bool uprightCheck) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_errorText = tr("The action library is missing.");
        return false;
    }
    return readGlbBytes(file.readAll(), clips, uprightCheck);
}

// Parses the bytes, finds the joints and parents once, then samples each animation into a clip and
// appends it to clips. Any failure sets m_errorText and returns false. Clips finished before the
// failing animation are then still in the list.
bool MotionLibrary::readGlbBytes(const QByteArray& bytes, MotionClipList& clips,
                                 bool uprightCheck) {
    const QString unreadable = tr("The action library could not be read.");
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    // Reports every image as loaded without decoding it, because only nodes and animations are
    // used here. Without it, texture data would cost time or could make the load fail.
    loader.SetImageLoader([](tinygltf::Image*, const int, std::string*, std::string*, int, int,
                             const unsigned char*, int, void*) { return true; },
                          nullptr);
    // Buffers come from the GLB's own chunk: a file naming outside files
    // fails instead of reading them.
    loader.SetFsCallbacks({nullptr, nullptr, nullptr, nullptr, nullptr});
    std::string err, warn;
    if (bytes.isEmpty() ||
        !loader.LoadBinaryFromMemory(&model, &err, &warn,
                                     reinterpret_cast<const unsigned char*>(bytes.constData()),
                                     unsigned(bytes.size()))) {
        m_errorText = unreadable;
        return false;
    }

    const std::size_t nodeCount = model.nodes.size();
    // All nodes are recomposed for every sample of every clip, so the node count directly sets the
    // cost of a read.
    if (nodeCount > maxNodes) {
        m_errorText = unreadable;
        return false;
    }
    std::array<int, jointCount> joints;
    // Every listed joint must exist, and the first node with a matching name is taken. The
    // sampling below can therefore index with joints[j] without checking for -1.
    for (int j = 0; j < jointCount; ++j) {
        joints[std::size_t(j)] = -1;
        for (std::size_t n = 0; n < nodeCount; ++n)
            if (model.nodes[n].name == jointNames[j]) {
                joints[std::size_t(j)] = int(n);
                break;
            }
        if (joints[std::size_t(j)] < 0) {
            m_errorText = tr("The action library skeleton is missing a limb.");
            return false;
        }
    }
    // glTF stores children only, so the links are reversed here for climbing from a joint to its
    // root. A child claimed by several nodes keeps the first one, and -1 marks a root.
    std::vector<int> parent(nodeCount, -1);
    for (std::size_t n = 0; n < nodeCount; ++n)
        for (int child : model.nodes[n].children)
            if (child >= 0 && std::size_t(child) < nodeCount && parent[std::size_t(child)] < 0)
                parent[std::size_t(child)] = int(n);
    std::vector<NodeRest> rests;
    rests.reserve(nodeCount);
    for (const tinygltf::Node& node : model.nodes)
        rests.push_back(restOf(node));

    for (const tinygltf::Animation& animation : model.animations) {
        std::vector<ChannelTrack> tracks;
        for (const tinygltf::AnimationChannel& channel : animation.channels) {
            // A channel that points at no existing node or sampler is skipped and the rest of the
            // animation still loads. Unreadable key data, further down, fails the whole file.
            if (channel.target_node < 0 || std::size_t(channel.target_node) >= nodeCount ||
                channel.sampler < 0 || std::size_t(channel.sampler) >= animation.samplers.size())
                continue;
            ChannelTrack track;
            track.node = channel.target_node;
            if (channel.target_path == "translation")
                track.path = Path::Translation;
            else if (channel.target_path == "rotation")
                track.path = Path::Rotation;
            else if (channel.target_path == "scale")
                track.path = Path::Scale;
            else
                continue;
            track.components = track.path == Path::Rotation ? 4 : 3;
            const tinygltf::AnimationSampler& sampler =
                animation.samplers[std::size_t(channel.sampler)];
            if (sampler.interpolation == "STEP")
                track.interpolation = Interpolation::Step;
            else if (sampler.interpolation == "CUBICSPLINE")
                track.interpolation = Interpolation::CubicSpline;
            std::size_t keys = 0, outputs = 0;
            std::vector<float> raw;
            if (!readFloats(model, sampler.input, track.times, keys) ||
                !readFloats(model, sampler.output, raw, outputs)) {
                m_errorText = unreadable;
                return false;
            }
            // One time per key: sample() takes the size of this list as the number of keys.
            track.times.resize(keys);
            // A cubic spline key is in-tangent, value, out-tangent.
            const std::size_t perKey = track.interpolation == Interpolation::CubicSpline ? 3 : 1;
            const std::size_t width = std::size_t(track.components);
            // Dividing instead of multiplying keeps the check free of overflow. Ten cubic rotation
            // keys need 10 * 3 * 4 = 120 floats: 120 / 3 / 4 gives 10 and passes, while 119 gives
            // 9 and is refused.
            if (raw.size() / perKey / width < keys) {
                m_errorText = unreadable;
                return false;
            }
            track.values.resize(keys * width);
            // Copies the value of each key and skips its tangents. For key 2 of a cubic rotation
            // the source starts at (2 * 3 + 1) * 4 = 28, so floats 28 to 31 become values 8 to 11.
            for (std::size_t k = 0; k < keys; ++k)
                for (std::size_t c = 0; c < width; ++c)
                    track.values[k * width + c] =
                        raw[(k * perKey + (perKey == 3 ? 1 : 0)) * width + c];
            tracks.push_back(std::move(track));
        }

        float duration = 0.0f;
        for (const ChannelTrack& track : tracks)
            if (!track.times.empty())
                duration = std::max(duration, track.times.back());
        // An animation without usable tracks, or with its only keys at time 0, produces no clip
        // and is not an error.
        if (!(duration > 0.0f))
            continue;
        // Sampling walks the clip in 1/30 s steps: a clip of absurd length
        // would never end.
        if (!(duration <= maxClipSeconds)) {
            m_errorText = unreadable;
            return false;
        }

        std::vector<double> times;
        if (duration <= 0.0001f) {
            times.push_back(duration);
        } else {
            // The end is appended separately so the last frame lies exactly on the duration, and
            // the small margin stops a regular step from landing almost on top of it. A 0.1 s clip
            // gives 0, 0.033, 0.067 and 0.1.
            for (double t = 0.0; t < double(duration) - 0.0001; t += librarySampleStep)
                times.push_back(t);
            times.push_back(duration);
        }

        // Groups the tracks by node so each sample looks only at its own. These are pointers into
        // tracks, which must not grow or move from here on.
        std::vector<std::vector<const ChannelTrack*>> tracksOf(nodeCount);
        for (const ChannelTrack& track : tracks)
            tracksOf[std::size_t(track.node)].push_back(&track);

        const bool measure = uprightCheck && animation.name == "Idle_Loop";
        bool upright = true;
        MotionClip clip;
        clip.name = QString::fromStdString(animation.name);
        clip.duration = duration;
        std::vector<std::array<Vec3, jointCount>> positions;
        // One memory per view and part, living as long as the clip. A held angle thus carries over
        // from sample to sample but never from one clip to the next.
        std::optional<float> partMemory[libraryViewCount][libraryPartCount];
        std::optional<float> backMemory[libraryViewCount];
        std::vector<Mat4> locals(nodeCount);
        for (double t : times) {
            for (std::size_t n = 0; n < nodeCount; ++n) {
                // Starts from a fresh copy of the rest pose, so a property without a track returns
                // to rest and nothing leaks over from the previous sample.
                NodeRest node = rests[n];
                if (node.matrixOnly) {
                    locals[n] = node.matrix;
                    continue;
                }
                for (const ChannelTrack* track : tracksOf[n])
                    track->sample(t, track->path == Path::Translation ? node.t
                                     : track->path == Path::Rotation  ? node.r
                                                                      : node.s);
                locals[n] = composeTrs(node.t, node.r, node.s);
            }
            std::array<Vec3, jointCount> p;
            for (int j = 0; j < jointCount; ++j) {
                int n = joints[std::size_t(j)];
                Mat4 world = locals[std::size_t(n)];
                // A broken file may link nodes in a ring: no chain is longer
                // than the node count.
                std::size_t steps = 0;
                // Multiplies each ancestor on the left, climbing to the root, which turns the
                // joint's local transform into a world transform. All locals must be ready by
                // then, because a parent can come later in the node list than its child.
                for (int up = parent[std::size_t(n)]; up >= 0 && steps < nodeCount;
                     up = parent[std::size_t(up)], ++steps)
                    world = multiply(locals[std::size_t(up)], world);
                p[std::size_t(j)] = {world[12], world[13], world[14]};
            }
            // Runs on the first sample only. The leg length is the straight distance from thigh to
            // foot, and upright means the head is more than 0.2 above the pelvis on the y axis,
            // which is up in glTF.
            if (measure && positions.empty()) {
                m_legLength = float(norm(sub(p[FootL], p[ThighL])));
                upright = p[Head][1] > p[Pelvis][1] + 0.2;
            }
            // Has to come before the root offset below, which reads positions.front() even for the
            // first sample. That first offset is therefore zero.
            positions.push_back(p);

            PoseFrame frame;
            frame.time = float(t);
            const Vec3 root = sub(p[Pelvis], positions.front()[Pelvis]);
            frame.rootZ = float(root[2]);
            frame.rootX = float(root[0]);
            frame.rootY = float(root[1]);
            setVector(frame.leftLeg, sub(p[FootL], p[ThighL]));
            setVector(frame.rightLeg, sub(p[FootR], p[ThighR]));
            for (int part : partOrder) {
                const Vec3 v =
                    sub(p[std::size_t(partJoints[part][1])], p[std::size_t(partJoints[part][0])]);
                // A vector this short has no direction to draw, so the part gets no vector, anchor
                // or angle in this frame.
                if (norm(v) < 0.00001)
                    continue;
                setVector(frame.partVectors[part], v);
                frame.partVectorValid[part] = true;
                frame.has3D = true;
                // Part 0 runs from neck to head and is anchored at its far end, the head. Every
                // other part is anchored at the joint it starts from. Anchors are relative to the
                // pelvis, so they do not include travel.
                const int anchor = part == 0 ? int(Head) : partJoints[part][0];
                setVector(frame.partAnchors[part], sub(p[std::size_t(anchor)], p[Pelvis]));
                frame.partAnchorValid[part] = true;
                for (int w = 0; w < libraryViewCount; ++w) {
                    frame.angles[w][part] = heldAngle(v, facingAngle(w), partMemory[w][part]);
                    frame.angleValid[w][part] = true;
                }
            }
            // The stretch from pelvis to spine_02 is not in the part table and has its own fields.
            // Half of the vector is the midpoint of that stretch as seen from the pelvis.
            const Vec3 back = sub(p[Spine02], p[Pelvis]);
            if (norm(back) >= 0.00001) {
                setVector(frame.lowerBackVector, back);
                frame.lowerBackVectorValid = true;
                setVector(frame.lowerBackMid, {back[0] / 2, back[1] / 2, back[2] / 2});
                frame.lowerBackMidValid = true;
                frame.has3D = true;
                for (int w = 0; w < libraryViewCount; ++w) {
                    frame.lowerBackAngle[w] = heldAngle(back, facingAngle(w), backMemory[w]);
                    frame.lowerBackValid[w] = true;
                }
            }
            clip.frames.push_back(frame);
        }
        if (measure && !upright) {
            m_errorText = tr("The action library skeleton is not standing upright.");
            return false;
        }
        // Every frame carries the displacement of the whole clip, known only once the last sample
        // is built. If a walk ends 1.2 further along z, travelZ is 1.2 in all of its frames.
        for (PoseFrame& frame : clip.frames) {
            frame.travelZ = clip.frames.back().rootZ;
            frame.travelX = clip.frames.back().rootX;
        }

        // Speed needs a previous sample, so this starts at 1. Frame 0 gets its foot flags only
        // from the seam step below.
        for (std::size_t i = 1; i < positions.size(); ++i) {
            const double dt = std::max(times[i] - times[i - 1], 0.0001);
            const auto& now = positions[i];
            const auto& before = positions[i - 1];
            // A foot is down if it is slow along the ground, no more than 0.05 above the lower
            // foot, and below 0.18. Moving 0.005 in 1/30 s is a speed of 0.15 and counts as
            // planted; moving 0.02 is 0.6 and does not.
            const double low = std::min(now[FootL][1], now[FootR][1]) + 0.05;
            auto planted = [&](int foot) {
                const double speed =
                    std::hypot(now[std::size_t(foot)][0] - before[std::size_t(foot)][0],
                               now[std::size_t(foot)][2] - before[std::size_t(foot)][2]) /
                    dt;
                return speed < 0.3 && now[std::size_t(foot)][1] <= low &&
                       now[std::size_t(foot)][1] < 0.18;
            };
            clip.frames[i].leftFootDown = planted(FootL);
            clip.frames[i].rightFootDown = planted(FootR);
        }

        if (positions.size() >= 2) {
            const auto& first = positions.front();
            const auto& last = positions.back();
            // Hand and foot are measured from their own shoulder and hip, so a walk that travels
            // can still count as a loop. The left limbs stand in for the whole pose.
            const double legDrift =
                norm(sub(sub(last[FootL], last[ThighL]), sub(first[FootL], first[ThighL])));
            const double armDrift =
                norm(sub(sub(last[HandL], last[UpperArmL]), sub(first[HandL], first[UpperArmL])));
            clip.seamless = legDrift < 0.02 && armDrift < 0.02;
            // The first frame's angles were computed with no memory, while the last frame's may be
            // held ones. Copying the last over the first makes both ends agree, so a repeat does
            // not jump at the seam. It also fills in the foot flags that frame 0 lacks.
            if (clip.seamless) {
                PoseFrame& head = clip.frames.front();
                const PoseFrame& tail = clip.frames.back();
                std::memcpy(head.angles, tail.angles, sizeof head.angles);
                std::memcpy(head.angleValid, tail.angleValid, sizeof head.angleValid);
                std::memcpy(head.lowerBackAngle, tail.lowerBackAngle, sizeof head.lowerBackAngle);
                std::memcpy(head.lowerBackValid, tail.lowerBackValid, sizeof head.lowerBackValid);
                head.leftFootDown = tail.leftFootDown;
                head.rightFootDown = tail.rightFootDown;
            }
        }
        clips.emplace_back(clip.name, std::move(clip));
    }
    return true;
}
