/*
 * Loads body clips from two GLB files into an in-place and a travelling list, and serves them by
 * clip name or row index. isAvailable triggers load once; load fills both lists, copies foot
 * contacts from the travelling clips to the in-place ones, then adds the captured actions. Row
 * indices run through the fixed action table first and the captured entries after it, a numbering
 * that actionEntries, actionName and the two index tests share. The lookups use whatever is loaded
 * at that moment and do not load by themselves, so isAvailable or load has to run first.
 */
#include "motion/MotionLibrary.h"

#include <QtGlobal>

#include <cmath>

namespace {

// QT_TRANSLATE_NOOP only marks a literal for translation, so the table holds the source text and
// whoever shows it must translate it in the "MotionPanel" context. The array size is fixed by
// libraryPoseCount: an extra row does not compile, while a missing one leaves an entry with null
// strings.
const PoseEntry poseTable[libraryPoseCount] = {
    {"Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Stand"), false},
    {"Idle_Talking_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Talking"), false},
    {"Crouch_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Crouch"), false},
    {"Sitting_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Sit"), false},
    {"Sitting_Talking_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Sit talking"), false},
    {"Swim_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Swim"), false},
    {"Sword_Idle", QT_TRANSLATE_NOOP("MotionPanel", "Sword"), false},
    {"Spell_Simple_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Spell"), false},
    {"Driving_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Drive"), false},
    {"Death01", QT_TRANSLATE_NOOP("MotionPanel", "Fallen"), true},
};

// The clip string is both the key into the clip lists and the row's id, so it must match the
// animation name exactly; name and group are untranslated display text.
struct BuiltInAction {
    const char* clip;
    const char* name;
    const char* group;
    bool loops;
};

// A row's position is its action index, so reordering rows changes what a given index means. Keep
// the row count equal to builtInActionCount, because captured actions are numbered from there.
const BuiltInAction actionTable[builtInActionCount] = {
    {"Walk_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Walk"),
     QT_TRANSLATE_NOOP("MotionPanel", "Move"), true},
    {"Walk_Formal_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Walk formal"),
     QT_TRANSLATE_NOOP("MotionPanel", "Move"), true},
    {"Jog_Fwd_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Jog"),
     QT_TRANSLATE_NOOP("MotionPanel", "Move"), true},
    {"Sprint_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Sprint"),
     QT_TRANSLATE_NOOP("MotionPanel", "Move"), true},
    {"Crouch_Fwd_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Crouch walk"),
     QT_TRANSLATE_NOOP("MotionPanel", "Move"), true},
    {"Swim_Fwd_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Swim"),
     QT_TRANSLATE_NOOP("MotionPanel", "Move"), true},
    {"Push_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Push"),
     QT_TRANSLATE_NOOP("MotionPanel", "Move"), true},
    {"Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Idle"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Idle_Talking_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Talking"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Crouch_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Crouch"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Swim_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Treading"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Sword_Idle", QT_TRANSLATE_NOOP("MotionPanel", "Sword"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), false},
    {"Spell_Simple_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Spell"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Driving_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Driving"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Sitting_Idle_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Sitting"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Sitting_Talking_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Sitting talking"),
     QT_TRANSLATE_NOOP("MotionPanel", "Idle"), true},
    {"Jump_Start", QT_TRANSLATE_NOOP("MotionPanel", "Jump start"),
     QT_TRANSLATE_NOOP("MotionPanel", "Jump"), false},
    {"Jump_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Jump"),
     QT_TRANSLATE_NOOP("MotionPanel", "Jump"), true},
    {"Jump_Land", QT_TRANSLATE_NOOP("MotionPanel", "Jump land"),
     QT_TRANSLATE_NOOP("MotionPanel", "Jump"), false},
    {"Roll", QT_TRANSLATE_NOOP("MotionPanel", "Roll"), QT_TRANSLATE_NOOP("MotionPanel", "Jump"),
     false},
    {"Punch_Jab", QT_TRANSLATE_NOOP("MotionPanel", "Jab"),
     QT_TRANSLATE_NOOP("MotionPanel", "Fight"), false},
    {"Punch_Cross", QT_TRANSLATE_NOOP("MotionPanel", "Cross"),
     QT_TRANSLATE_NOOP("MotionPanel", "Fight"), false},
    {"Sword_Attack", QT_TRANSLATE_NOOP("MotionPanel", "Sword attack"),
     QT_TRANSLATE_NOOP("MotionPanel", "Fight"), false},
    {"Hit_Chest", QT_TRANSLATE_NOOP("MotionPanel", "Hit chest"),
     QT_TRANSLATE_NOOP("MotionPanel", "Fight"), false},
    {"Hit_Head", QT_TRANSLATE_NOOP("MotionPanel", "Hit head"),
     QT_TRANSLATE_NOOP("MotionPanel", "Fight"), false},
    {"Spell_Simple_Shoot", QT_TRANSLATE_NOOP("MotionPanel", "Cast"),
     QT_TRANSLATE_NOOP("MotionPanel", "Fight"), false},
    {"Death01", QT_TRANSLATE_NOOP("MotionPanel", "Death"),
     QT_TRANSLATE_NOOP("MotionPanel", "Fight"), false},
    {"Sitting_Enter", QT_TRANSLATE_NOOP("MotionPanel", "Sit down"),
     QT_TRANSLATE_NOOP("MotionPanel", "Sit"), false},
    {"Sitting_Exit", QT_TRANSLATE_NOOP("MotionPanel", "Stand up"),
     QT_TRANSLATE_NOOP("MotionPanel", "Sit"), false},
    {"Spell_Simple_Enter", QT_TRANSLATE_NOOP("MotionPanel", "Spell in"),
     QT_TRANSLATE_NOOP("MotionPanel", "Sit"), false},
    {"Spell_Simple_Exit", QT_TRANSLATE_NOOP("MotionPanel", "Spell out"),
     QT_TRANSLATE_NOOP("MotionPanel", "Sit"), false},
    {"Interact", QT_TRANSLATE_NOOP("MotionPanel", "Interact"),
     QT_TRANSLATE_NOOP("MotionPanel", "Other"), false},
    {"PickUp_Table", QT_TRANSLATE_NOOP("MotionPanel", "Pick up"),
     QT_TRANSLATE_NOOP("MotionPanel", "Other"), false},
    {"Fixing_Kneeling", QT_TRANSLATE_NOOP("MotionPanel", "Kneel"),
     QT_TRANSLATE_NOOP("MotionPanel", "Other"), false},
    {"Dance_Loop", QT_TRANSLATE_NOOP("MotionPanel", "Dance"),
     QT_TRANSLATE_NOOP("MotionPanel", "Other"), true},
};

} // namespace

// The returned pointer leads into the list itself, so it stops being valid once that list is
// cleared or grows. A missing name gives null.
const MotionClip* findMotionClip(const MotionClipList& clips, const QString& name) {
    for (const auto& [clipName, clip] : clips)
        if (clipName == name)
            return &clip;
    return nullptr;
}

MotionLibrary::MotionLibrary()
    : m_standardPath(QStringLiteral(":/Resources/motion/UAL1_Standard.glb"))
    , m_rootMotionPath(QStringLiteral(":/Resources/motion/UAL1_Standard_RM.glb")) {}

MotionLibrary& MotionLibrary::instance() {
    static MotionLibrary library;
    return library;
}

bool MotionLibrary::isAvailable() {
    if (!m_loaded)
        load();
    return m_errorText.isEmpty();
}

bool MotionLibrary::load() {
    // Set before anything is read, so that an early return below also counts as loaded and
    // isAvailable reports the stored error instead of reading the files again.
    m_loaded = true;
    m_errorText.clear();
    m_legLength = 0.0f;
    m_inPlaceClips.clear();
    m_rootMotionClips.clear();
    m_capturedEntries.clear();
    // This read must come before the leg length test below: its upright check does the measuring,
    // and the length was just reset to zero.
    if (!readGlb(m_standardPath, m_inPlaceClips, true))
        return false;
    if (!readGlb(m_rootMotionPath, m_rootMotionClips, false))
        return false;
    if (m_legLength < 0.001f) {
        m_errorText = tr("The action library skeleton is missing a limb.");
        return false;
    }
    // The feet really plant in the travelling clips.
    for (auto& [name, clip] : m_inPlaceClips) {
        // Clips are paired by name across the two lists; one without a travelling partner keeps
        // the foot flags it was read with.
        const MotionClip* moving = findMotionClip(m_rootMotionClips, name);
        if (!moving || moving->frames.empty())
            continue;
        for (PoseFrame& frame : clip.frames) {
            // Foot flags are booleans and cannot be blended, so the frame closest in time supplies
            // them. On a tie the earlier frame stays, and if the travelling clip ends at 0.9 s, an
            // in-place frame at 1.0 s takes the flags of that last frame.
            const PoseFrame* nearest = &moving->frames.front();
            for (const PoseFrame& other : moving->frames)
                if (std::abs(other.time - frame.time) < std::abs(nearest->time - frame.time))
                    nearest = &other;
            frame.leftFootDown = nearest->leftFootDown;
            frame.rightFootDown = nearest->rightFootDown;
        }
    }
    // Comes last so that the foot pass above touches only clips read from the GLB files; a failed
    // load never gets here and has no captured actions.
    loadCapturedActions();
    return true;
}

// Only stores the paths. Clips already loaded stay in use until load runs again, directly or
// through isAvailable after a reset.
void MotionLibrary::setResourcePaths(const QString& standard, const QString& rootMotion) {
    m_standardPath = standard;
    m_rootMotionPath = rootMotion;
}

void MotionLibrary::reset() {
    // Clearing this flag makes the next isAvailable load afresh; the resource paths are kept.
    m_loaded = false;
    m_errorText.clear();
    m_legLength = 0.0f;
    m_inPlaceClips.clear();
    m_rootMotionClips.clear();
    m_capturedEntries.clear();
}

float MotionLibrary::clipDuration(bool rootMotion, const QString& name) const {
    // An unknown name, or a library not yet loaded, gives a duration of 0.
    const MotionClip* clip = findMotionClip(rootMotion ? m_rootMotionClips : m_inPlaceClips, name);
    return clip ? clip->duration : 0.0f;
}

const PoseEntry* MotionLibrary::poseEntries(int* count) {
    if (count)
        *count = libraryPoseCount;
    return poseTable;
}

std::vector<ActionInfo> MotionLibrary::actionEntries() const {
    std::vector<ActionInfo> rows;
    rows.reserve(std::size_t(builtInActionCount) + m_capturedEntries.size());
    for (const BuiltInAction& action : actionTable)
        rows.push_back({QString::fromUtf8(action.clip), QString::fromUtf8(action.name),
                        QString::fromUtf8(action.group), action.loops, false, false});
    // Captured rows keep the order of m_capturedEntries, so a row's position here is the index
    // actionName expects.
    for (const ActionEntry& entry : m_capturedEntries)
        rows.push_back({entry.id, entry.name, entry.group, entry.loops, true, entry.mine});
    return rows;
}

QString MotionLibrary::actionName(int index) const {
    if (index >= 0 && index < builtInActionCount)
        return QString::fromUtf8(actionTable[index].clip);
    // With 35 built-in rows, index 0 gives "Walk_Loop" and index 37 the id of captured entry 2.
    if (isCapturedAction(index))
        return m_capturedEntries[std::size_t(index - builtInActionCount)].id;
    return {};
}

bool MotionLibrary::isCapturedAction(int index) const {
    // The lower bound is tested first because a negative difference cast to std::size_t would
    // become a huge number.
    return index >= builtInActionCount &&
           std::size_t(index - builtInActionCount) < m_capturedEntries.size();
}

bool MotionLibrary::isMineAction(int index) const {
    return isCapturedAction(index) &&
           m_capturedEntries[std::size_t(index - builtInActionCount)].mine;
}

int motionFrameCount(float seconds, int fps) {
    const double f = fps <= 0 ? 12.0 : double(fps);
    const long frames = std::lround(double(seconds) * f);
    // Zero and negative results also become 1. At 12 fps, 1.5 s gives 18 frames, while 0.04 s
    // gives 0.48, which rounds to 0 and is raised to 1.
    return frames < 2 ? 1 : int(frames);
}

// Turns the point about the vertical axis by yaw, then tilts it by pitch, with no perspective. The
// point (1, 2, 3) lands at (1, -2) with both angles 0, and at (-3, -2) with a yaw of pi/2.
QPointF projectToView(double x, double y, double z, double yaw, double pitch) {
    const double X = x * std::cos(yaw) - z * std::sin(yaw);
    // Depth after the yaw turn moves the point vertically only when pitch is not 0; the leading
    // minus turns Y up into Y down.
    const double Y =
        -(y * std::cos(pitch) - std::sin(pitch) * (z * std::cos(yaw) + x * std::sin(yaw)));
    return {X, Y};
}
