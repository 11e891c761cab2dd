// How a character's parts hang together, worked out from their clips'
// handles alone, and the segment order that draws them as the parts stand.
#include "core/clips/CharacterAssembly.h"

#include "model/Figure.h"
#include "model/Group.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace {

// Distances closer than this count as equal, so that rounding does not decide between two
// candidates.
constexpr double tieTolerance = 1e-6;

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// How far apart two handles may lie and still be linked. It grows with the smaller bone, so a
// large part does not catch distant small ones. With sizes 200 and 300 and factor 1 it is 60; with
// sizes 100 and 300 the floor of 40 applies. Factors below 0.25 count as 0.25.
double reach(const CharacterBone& a, const CharacterBone& b, double factor) {
    const double m = std::min(a.size, b.size);
    return std::max(0.3 * m, 40.0) * std::max(factor, 0.25);
}

// The distance at which two handles count as coinciding: 16 for a smaller size of 200, and never
// under 12.
double snap(const CharacterBone& a, const CharacterBone& b) {
    return std::max(0.08 * std::min(a.size, b.size), 12.0);
}

// The sign is tested before the cast, which would turn -1 into a huge index.
bool inside(int index, std::size_t count) {
    return index >= 0 && std::size_t(index) < count;
}

// Cuts the longest link of every cycle; on equal lengths the first met.
void breakLinkCycles(const std::vector<CharacterBone>& bones,
                     std::vector<CharacterHandleLink>& links) {
    const std::size_t count = links.size();
    // A bone has at most one link, so a walk along the parents either ends at a bone without one
    // or runs into a single cycle. seenAt holds each bone's position in the walk, which tells
    // where that cycle begins.
    for (std::size_t a = 0; a < count; ++a) {
        std::vector<int> walk;
        std::vector<int> seenAt(count, -1);
        int at = int(a);
        while (true) {
            if (seenAt[std::size_t(at)] >= 0)
                break;
            seenAt[std::size_t(at)] = int(walk.size());
            walk.push_back(at);
            const CharacterHandleLink& link = links[std::size_t(at)];
            if (link.kind == CharacterLinkKind::None || !inside(link.parent, count)) {
                at = -1;
                break;
            }
            at = link.parent;
        }
        if (at < 0)
            continue;
        int longest = -1;
        double longestLength = -1.0;
        // Only the bones from the first repeated one onward form the cycle. For the walk 0, 1, 2
        // with 2 linked back to 1, bone 0 merely leads in and keeps its link; the longer of the
        // links of 1 and 2 is cut.
        for (std::size_t k = std::size_t(seenAt[std::size_t(at)]); k < walk.size(); ++k) {
            const int bone = walk[k];
            const CharacterHandleLink& link = links[std::size_t(bone)];
            if (link.kind == CharacterLinkKind::None || !bones[std::size_t(bone)].valid ||
                !bones[std::size_t(link.parent)].valid)
                continue;
            const CharacterBone& parent = bones[std::size_t(link.parent)];
            const QPointF to =
                link.kind == CharacterLinkKind::ParentStart ? parent.start : parent.end;
            const double length = distance(bones[std::size_t(bone)].start, to);
            if (length > longestLength) {
                longestLength = length;
                longest = bone;
            }
        }
        if (longest >= 0)
            links[std::size_t(longest)] = CharacterHandleLink();
    }
}

// Follows the entries up to the one that names itself and shortens the path on the way: each
// visited entry is pointed at its grandparent. With groups {0, 0, 1}, asking for 2 sets its entry
// to 0 and returns 0.
int findRoot(std::vector<int>& groups, int index) {
    while (inside(index, groups.size()) && groups[std::size_t(index)] != index) {
        const int parent = groups[std::size_t(index)];
        if (inside(parent, groups.size()))
            groups[std::size_t(index)] = groups[std::size_t(parent)];
        index = parent;
    }
    return index;
}

// Picks the bone that the rest of a set hangs from; members must not be empty. In a set of four or
// more it is the one with the smallest y, the topmost on the board. In a smaller set it is the one
// nearest the middle of the starts: for x = 0, 10 and 30 on one line the middle is 13.3, so the
// second is taken.
int chooseGroupRepresentative(const std::vector<CharacterBone>& bones,
                              const std::vector<int>& members) {
    if (members.size() == 1)
        return members.front();
    if (members.size() >= 4) {
        int top = members.front();
        for (int member : members)
            if (bones[std::size_t(member)].start.y() < bones[std::size_t(top)].start.y())
                top = member;
        return top;
    }
    QPointF centroid;
    for (int member : members)
        centroid += bones[std::size_t(member)].start;
    centroid /= double(members.size());
    int best = members.front();
    double bestDistance = distance(bones[std::size_t(best)].start, centroid);
    for (int member : members) {
        const double d = distance(bones[std::size_t(member)].start, centroid);
        const bool higher = bones[std::size_t(member)].start.y() <
                            bones[std::size_t(best)].start.y() - tieTolerance;
        // On equal distance the higher start wins. This decides every pair, as both starts lie
        // equally far from their middle.
        if (d < bestDistance - tieTolerance ||
            (std::abs(d - bestDistance) <= tieTolerance && higher)) {
            best = member;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

// Handles are stored normalized to the clip, so they are converted to clip units and then shifted
// by the part's offset.
CharacterBone characterBoneForPart(const CharacterPart& part, int partIndex,
                                   const std::vector<Group>& clips) {
    CharacterBone bone;
    bone.partIndex = partIndex;
    const auto clip = std::find_if(clips.begin(), clips.end(),
                                   [&part](const Group& group) { return group.id == part.clipId; });
    if (clip == clips.end())
        return bone;
    bone.clipId = clip->id;
    bone.handleStart = clip->handleStart;
    bone.handleEnd = clip->handleEnd;
    const double size = std::max(clip->length, clip->width);
    // A clip without extent gets the size 10, the default of CharacterBone.
    bone.size = size <= 1e-9 ? 10.0 : size;
    bone.start = part.offset + clip->fromNormalized(clip->handleStart);
    bone.end = part.offset + clip->fromNormalized(clip->handleEnd);
    bone.valid = true;
    return bone;
}

// Runs in stages that depend on each other: link each part to its nearest handle, cut cycles,
// gather the parts left without a link into sets, choose a representative for each set, and hang
// the more distant members from it. Invalid bones take part in none of this and keep an empty link
// and their own group.
void inferCharacterAssembly(const std::vector<CharacterBone>& bones,
                            std::vector<CharacterHandleLink>& links, std::vector<int>& groups,
                            double reachFactor) {
    const std::size_t count = bones.size();
    links.assign(count, CharacterHandleLink());
    groups.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        groups[i] = int(i);

    // Each part hangs from the nearest handle within reach; ties keep the lower index.
    for (std::size_t i = 0; i < count; ++i) {
        const CharacterBone& bone = bones[i];
        if (!bone.valid)
            continue;
        int best = -1;
        double bestDistance = std::numeric_limits<double>::max();
        CharacterLinkKind bestKind = CharacterLinkKind::None;
        for (std::size_t j = 0; j < count; ++j) {
            const CharacterBone& other = bones[j];
            if (j == i || !other.valid)
                continue;
            const double dEnd = distance(bone.start, other.end);
            const double dStart = distance(bone.start, other.start);
            const double r = reach(bone, other, reachFactor);
            bool startCandidate = false;
            double d = 0;
            if (dEnd <= r) {
                // When both handles are within reach, the other part's start wins if it is no
                // farther than its end, within the tolerance.
                startCandidate = dStart <= r && dStart <= dEnd + tieTolerance;
                d = startCandidate ? dStart : dEnd;
            } else if (dStart <= r) {
                startCandidate = true;
                d = dStart;
            } else {
                continue;
            }
            const bool better = bestDistance - d > tieTolerance;
            const bool tie = std::abs(bestDistance - d) <= tieTolerance;
            if (!better && !(tie && (best < 0 || int(j) < best)))
                continue;
            best = int(j);
            bestDistance = d;
            // An end within snap distance is a direct joint; one farther away but within reach
            // needs a bone between. With two parts of size 200 and factor 1, a gap of 10 is Joined
            // and a gap of 50 is Placeholder.
            bestKind = startCandidate           ? CharacterLinkKind::ParentStart
                       : d <= snap(bone, other) ? CharacterLinkKind::Joined
                                                : CharacterLinkKind::Placeholder;
        }
        if (best < 0)
            continue;
        // Coinciding starts are co-rooted; the sets below take them.
        if (bestKind == CharacterLinkKind::ParentStart &&
            bestDistance <= snap(bone, bones[std::size_t(best)]))
            continue;
        links[i] = {bestKind, best};
    }
    breakLinkCycles(bones, links);

    // Reads the links as they stand, so it must be asked after the cycles are cut: a part whose
    // link was cut is free again and can join a set.
    const auto free = [&](std::size_t i) {
        return bones[i].valid && links[i].kind == CharacterLinkKind::None;
    };
    // Joins free parts pairwise, so sets grow through chains: when A reaches B and B reaches C,
    // all three share a set even if A and C are far apart.
    for (std::size_t j = 0; j < count; ++j) {
        for (std::size_t l = j + 1; l < count; ++l) {
            if (!free(j) || !free(l) ||
                distance(bones[j].start, bones[l].start) > reach(bones[j], bones[l], reachFactor))
                continue;
            const int a = findRoot(groups, int(j));
            const int b = findRoot(groups, int(l));
            // The lower index becomes the root, which keeps the result independent of how the sets
            // were merged.
            if (a != b && inside(a, count) && inside(b, count))
                groups[std::size_t(std::max(a, b))] = std::min(a, b);
        }
    }
    for (std::size_t i = 0; i < count; ++i)
        groups[i] = findRoot(groups, int(i));

    std::map<int, std::vector<int>> sets;
    // Linked parts are left out: they were never merged, so their group entry is still their own
    // index and no representative replaces it.
    for (std::size_t i = 0; i < count; ++i)
        if (free(i))
            sets[groups[i]].push_back(int(i));
    std::map<int, int> representatives;
    for (const auto& [root, members] : sets)
        representatives[root] = chooseGroupRepresentative(bones, members);
    for (std::size_t i = 0; i < count; ++i)
        if (const auto it = representatives.find(groups[i]); it != representatives.end())
            groups[i] = it->second;

    // Members whose start coincides with the representative's get no link; the shared group entry
    // alone ties them together.
    for (std::size_t i = 0; i < count; ++i) {
        const int b = groups[i];
        if (!free(i) || b == int(i) || !inside(b, count) || !bones[std::size_t(b)].valid)
            continue;
        if (distance(bones[i].start, bones[std::size_t(b)].start) >
            snap(bones[i], bones[std::size_t(b)]))
            links[i] = {CharacterLinkKind::ParentStart, b};
    }
    breakLinkCycles(bones, links);
}

// Gives each segment the index of its part as a key and sorts by it. For parts showing clips 7 and
// 9, and segments showing 9, no clip (parent of the first) and 7, the keys are 1, 1 and 0, and the
// new order is clip 7, the bone, clip 9.
void sortSegmentsByPartOrder(Figure& figure, const std::vector<CharacterPart>& parts) {
    if (figure.segments.size() <= 1 || parts.empty())
        return;
    // When several parts show the same clip, the last of them sets the position.
    std::map<int, int> partOfClip;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].clipId >= 0)
            partOfClip[parts[i].clipId] = int(i);
    std::map<int, int> partOfSegment;
    for (const Segment& segment : figure.segments)
        if (const auto it = partOfClip.find(segment.segGroupId); it != partOfClip.end())
            partOfSegment[segment.id] = it->second;

    const int after = int(parts.size());
    const auto segmentPartOrderKey = [&](const Segment& segment) {
        if (const auto it = partOfSegment.find(segment.id); it != partOfSegment.end())
            return it->second;
        // A placeholder bone draws with the first part hanging from it.
        int firstChild = after;
        for (const Segment& child : figure.segments)
            if (child.parent == segment.id)
                if (const auto it = partOfSegment.find(child.id); it != partOfSegment.end())
                    firstChild = std::min(firstChild, it->second);
        if (firstChild < after)
            return firstChild;
        // Without a child that belongs to a part, the bone goes with its parent; failing that too,
        // it sorts after all parts.
        if (segment.parent >= 0)
            if (const auto it = partOfSegment.find(segment.parent); it != partOfSegment.end())
                return it->second;
        return after;
    };
    std::vector<int> keys;
    std::vector<std::size_t> order(figure.segments.size());
    for (std::size_t i = 0; i < figure.segments.size(); ++i) {
        keys.push_back(segmentPartOrderKey(figure.segments[i]));
        order[i] = i;
    }
    const auto segmentPartOrderLess = [&](std::size_t a, std::size_t b) {
        if (keys[a] != keys[b])
            return keys[a] < keys[b];
        // Within one key, bones without a clip come before the segments that show one; the old
        // order settles the rest.
        const bool aClip = figure.segments[a].segGroupId >= 0;
        const bool bClip = figure.segments[b].segGroupId >= 0;
        if (aClip != bClip)
            return !aClip;
        return a < b;
    };
    std::stable_sort(order.begin(), order.end(), segmentPartOrderLess);
    // Copied into a new vector, because order holds indices into the old one.
    std::vector<Segment> sorted;
    sorted.reserve(order.size());
    for (std::size_t i : order)
        sorted.push_back(figure.segments[i]);
    figure.segments = std::move(sorted);
}
