#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>
#include <vector>

class Figure;
struct MotionBinding;
struct MotionPose;

// Body parts of library poses: 0 head, 1 torso, 2..4 left upper arm,
// forearm, hand, 5..7 the right ones, 8..10 left thigh, shin, foot, 11..13
// the right ones, 14 upper torso.
inline constexpr int libraryPartCount = 15;
// Camera views: yaw +pi/2 (the skeleton's left side), +pi/4, 0 (front),
// -pi/4, -pi/2 (its right side).
inline constexpr int libraryViewCount = 5;
// Built-in rows; captured actions follow from this index on.
inline constexpr int builtInActionCount = 35;
inline constexpr int libraryPoseCount = 10;
// Seconds between two samples of a clip.
inline constexpr double librarySampleStep = 1.0 / 30.0;

// One sampled body pose. Lengths and positions in the skeleton's units
// (metres, Y up); angles are screen angles in radians with Y down.
struct PoseFrame {
    float time = 0.0f;
    float angles[libraryViewCount][libraryPartCount] = {};
    bool angleValid[libraryViewCount][libraryPartCount] = {};
    float rootZ = 0.0f, rootX = 0.0f, rootY = 0.0f;
    // The travel of the whole clip, the same in every frame.
    float travelZ = 0.0f, travelX = 0.0f;
    float leftLeg[3] = {};
    float rightLeg[3] = {};
    bool leftFootDown = false;
    bool rightFootDown = false;
    float lowerBackAngle[libraryViewCount] = {};
    bool lowerBackValid[libraryViewCount] = {};
    float partVectors[libraryPartCount][3] = {};
    bool partVectorValid[libraryPartCount] = {};
    float lowerBackVector[3] = {};
    bool lowerBackVectorValid = false;
    float partAnchors[libraryPartCount][3] = {};
    bool partAnchorValid[libraryPartCount] = {};
    float lowerBackMid[3] = {};
    bool lowerBackMidValid = false;
    // The 3D vectors are there (GLB clips; captured actions lack them).
    bool has3D = false;
    // The views were re-projected for a free camera angle.
    bool hasViewFactors = false;
    float lengthFactors[libraryPartCount] = {};
    float lowerBackFactor = 0.0f;
};

// One sampled motion at 1/30 s steps.
struct MotionClip {
    QString name;
    float duration = 0.0f;
    std::vector<PoseFrame> frames;
    // The last frame matches the first: it loops without a jump.
    bool seamless = false;
};

using MotionClipList = std::vector<std::pair<QString, MotionClip>>;

// The first clip of the list with exactly that name.
const MotionClip* findMotionClip(const MotionClipList& clips, const QString& name);

struct PoseEntry {
    const char* clip;
    const char* name;
    // The pose is taken at the clip's end.
    bool atEnd;
};

// One row of the action list; captured rows follow the built-in ones.
struct ActionInfo {
    QString id;
    QString name;
    QString group;
    bool loops = false;
    bool captured = false;
    bool mine = false;
};

// A captured action known to the library.
struct ActionEntry {
    QString id;
    QString name;
    QString group;
    bool loops = false;
    bool mine = false;
};

// One record of a captured actions file.
struct CapturedAction {
    QString id;
    QString name;
    QString group;
    bool loops = false;
    MotionClip clip;
};

// The library of body motion: built-in poses and actions read from the GLB
// resources, and the captured actions merged in at the end of loading. One
// per process, loaded on first use; GUI thread only.
class MotionLibrary {
    Q_DECLARE_TR_FUNCTIONS(MotionLibrary)

public:
    static MotionLibrary& instance();

    // Loads on the first call; a failed load is not retried.
    bool isAvailable();
    bool load();
    QString errorText() const { return m_errorText; }
    float legLength() const { return m_legLength; }
    float clipDuration(bool rootMotion, const QString& name) const;

    static const PoseEntry* poseEntries(int* count = nullptr);
    // The built-in rows, then the captured ones; does not load.
    std::vector<ActionInfo> actionEntries() const;
    // The animation name of a built-in row or the id of a captured one;
    // empty outside the list.
    QString actionName(int index) const;
    bool isCapturedAction(int index) const;
    bool isMineAction(int index) const;

    // Reads the GLB bytes into the list; false with the error text set.
    // The upright check also measures the leg length from "Idle_Loop".
    bool readGlb(const QString& path, MotionClipList& clips, bool uprightCheck);
    bool readGlbBytes(const QByteArray& bytes, MotionClipList& clips, bool uprightCheck);

    // Sampling with interpolation, looping and travel; a yaw above pi keeps
    // the five stored views.
    PoseFrame sampleAction(bool rootMotion, const QString& name, double time, bool loop, double yaw,
                           bool foreshorten, double pitch) const;
    PoseFrame samplePose(const QString& name, bool atEnd, double yaw, bool foreshorten,
                         double pitch) const;
    // The frame as segment angles, lengths, depth keys and travel of the
    // figure. Travel mode 0 stays, 1 only vertical, 2 full.
    static void evaluateMotionPose(MotionPose& out, const PoseFrame& frame, int travelMode,
                                   double yaw, double pitch, bool foreshorten, double strength,
                                   const MotionBinding& binding, const Figure& figure,
                                   float skeletonLegLength,
                                   const std::map<int, double>* restLengths = nullptr);

    // ---- Captured actions (their file store) -------------------------------------------------
    // Reads the shipped and the user's sets into the lists.
    void loadCapturedActions();
    // Appends the records as captured actions of one set; an existing id
    // wins over a later one.
    void mergeCapturedActions(std::vector<CapturedAction> records, const QString& prefix,
                              bool mine);
    bool saveCapturedAction(const MotionClip& clip, const QString& name, const QString& group,
                            bool loops, bool ship, const QString& replaceId,
                            QString* error = nullptr);
    bool removeCapturedAction(const QString& id, QString* error = nullptr);
    // Drops the action from the lists without touching files.
    void removeAction(const QString& id);
    QStringList shippedActionIds() const;
    bool writeMineActions(QString* error = nullptr);
    bool writeShippedActions(QString* error = nullptr);

    MotionClipList& inPlaceClips() { return m_inPlaceClips; }
    MotionClipList& rootMotionClips() { return m_rootMotionClips; }
    std::vector<ActionEntry>& capturedEntries() { return m_capturedEntries; }
    const MotionClipList& inPlaceClips() const { return m_inPlaceClips; }
    const MotionClipList& rootMotionClips() const { return m_rootMotionClips; }
    const std::vector<ActionEntry>& capturedEntries() const { return m_capturedEntries; }

    // Where the built-in files are read from; tests point them elsewhere.
    void setResourcePaths(const QString& standard, const QString& rootMotion);
    // Back to the state before the first load.
    void reset();

private:
    MotionLibrary();

    bool m_loaded = false;
    QString m_errorText;
    float m_legLength = 0.0f;
    MotionClipList m_inPlaceClips;
    MotionClipList m_rootMotionClips;
    std::vector<ActionEntry> m_capturedEntries;
    QString m_standardPath;
    QString m_rootMotionPath;
};

// lround(seconds * fps), 12 fps when fps <= 0; never below 1.
int motionFrameCount(float seconds, int fps);
// Skeleton space (Y up) to screen (Y down) for a camera yaw and pitch.
QPointF projectToView(double x, double y, double z, double yaw, double pitch);

PoseFrame lerpPoseFrame(const PoseFrame& a, const PoseFrame& b, float x);
PoseFrame sampleClip(const MotionClip& clip, double time);
// Projects the clip's 3D vectors for a free camera into every view of the
// frame, with foreshortening factors.
void reprojectPoseFrame(const MotionClip& clip, double time, double yaw, double pitch,
                        bool foreshorten, PoseFrame& frame);
double figureLegLength(const Figure& figure, const MotionBinding& binding, int thighPart,
                       int shinPart);
double viewDepthKey(double x, double y, double z, double yaw, double pitch);

// The dial helpers: views 0..4 and their yaws, the side and angle sliders.
double facingAngle(int index);
int nearestFacing(double yaw);
double yawFromDial(int value);
double pitchFromDial(int value);
// The body part group of parts 0..14: head, torso, left arm, right arm, left
// leg, right leg.
int libraryPartGroup(int part);
