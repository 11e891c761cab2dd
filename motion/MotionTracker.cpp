/*
 * Finds body and face landmarks in camera frames on a worker thread, through a MediaPipe library
 * loaded at run time. pushFrame leaves the newest frame in the shared state and wakes the worker,
 * which packs it to RGB bytes, runs the pose and face detectors and publishes a sample, preview
 * and status for the getters to copy out. A mutex guards that exchange, while the detectors run
 * outside it. The tracker must be active before it accepts frames, and the library is loaded when
 * the first one is analysed. On destruction the worker is told to stop, and a detector call that
 * does not return in time keeps the state alive.
 */
#include "motion/MotionTracker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QWaitCondition>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The records the landmark runtime exchanges, laid out as its 64-bit build
// expects them.
struct MpBaseOptions {
    const void* modelBuffer = nullptr;
    std::uint32_t modelBufferSize = 0;
    std::uint32_t padding = 0;
    const char* modelPath = nullptr;
    std::int32_t delegateChoice = -1;
    std::uint8_t reserved[44] = {};
};
// Adds up as 8 + 4 + 4 + 8 + 4 + 44 = 72; a changed field stops the build here instead of shifting
// what the library reads.
static_assert(sizeof(MpBaseOptions) == 72);

struct MpPoseOptions {
    MpBaseOptions base;
    std::int32_t runningMode = 2; // video
    std::int32_t poses = 1;
    float minDetection = 0.5f;
    float minPresence = 0.5f;
    float minTracking = 0.5f;
    bool segmentationMasks = false;
    void* resultCallback = nullptr;
};
// After the 72-byte base come five 4-byte values up to 92 and one bool; padding then puts the
// pointer at 96.
static_assert(sizeof(MpPoseOptions) == 104 && offsetof(MpPoseOptions, resultCallback) == 96);

struct MpFaceOptions {
    MpBaseOptions base;
    std::int32_t runningMode = 2;
    std::int32_t faces = 1;
    float minDetection = 0.5f;
    float minPresence = 0.5f;
    float minTracking = 0.5f;
    bool blendshapes = true;
    bool transformationMatrices = true;
    void* resultCallback = nullptr;
};
// The second bool takes byte 93, which is padding in the pose record, so both records measure 104.
static_assert(sizeof(MpFaceOptions) == 104 &&
              offsetof(MpFaceOptions, transformationMatrices) == 93);

// visibility and presence count only when the flag before each is set; trackedFrom checks this.
struct MpLandmark {
    float x, y, z;
    bool hasVisibility;
    float visibility;
    bool hasPresence;
    float presence;
    const char* name;
};
static_assert(sizeof(MpLandmark) == 40 && offsetof(MpLandmark, presence) == 24 &&
              offsetof(MpLandmark, name) == 32);

// The points belong to the runtime and go when the result is closed, so they are copied out first.
struct MpLandmarkList {
    const MpLandmark* landmarks;
    std::uint32_t count;
};
static_assert(sizeof(MpLandmarkList) == 16);

struct MpPoseResult {
    void* masks;
    std::uint32_t maskCount;
    const MpLandmarkList* poseLandmarks;
    std::uint32_t poseCount;
    const MpLandmarkList* worldLandmarks;
    std::uint32_t worldCount;
};
static_assert(sizeof(MpPoseResult) == 48);

struct MpCategory {
    std::int32_t index;
    float score;
    const char* name;
    const char* displayName;
};
static_assert(sizeof(MpCategory) == 24);

struct MpCategoryList {
    const MpCategory* categories;
    std::uint32_t count;
};

struct MpMatrix {
    std::uint32_t rows;
    std::uint32_t columns;
    const float* data;
};
static_assert(sizeof(MpMatrix) == 16);

struct MpFaceResult {
    const MpLandmarkList* faceLandmarks;
    std::uint32_t faceCount;
    const MpCategoryList* blendshapes;
    std::uint32_t blendshapeCount;
    const MpMatrix* matrices;
    std::uint32_t matrixCount;
};
static_assert(sizeof(MpFaceResult) == 48);

using CreateFn = int (*)(const void* options, void** handle, char** error);
using DetectFn = int (*)(void* handle, void* image, const void* processing, std::int64_t timestamp,
                         void* result, char** error);
using CloseResultFn = void (*)(void* result);
using CloseFn = int (*)(void* handle, char** error);
using ImageCreateFn = int (*)(int format, int width, int height, const std::uint8_t* pixels,
                              std::int32_t size, void** image, char** error);
using ImageFreeFn = void (*)(void* image);
using ErrorFreeFn = void (*)(char* error);

const char* const notLoadedText =
    QT_TRANSLATE_NOOP("MotionTracker", "Motion tracking library is not loaded.");
const char* const missingText =
    QT_TRANSLATE_NOOP("MotionTracker", "Put libmediapipe next to the app, with "
                                       "pose_landmarker_lite.task and face_landmarker.task.");

QString runtimeLibraryFile() {
    return findMotionRuntimeFile({QStringLiteral("libmediapipe.so")});
}

// Lip contours of the 468-point face mesh, in drawing order.
constexpr std::array<int, 20> outerLipIndices{61,  185, 40,  39,  37,  0,  267, 269, 270, 409,
                                              291, 375, 321, 405, 314, 17, 84,  181, 91,  146};
constexpr std::array<int, 20> innerLipIndices{78,  191, 80,  81,  82,  13, 312, 311, 310, 415,
                                              308, 324, 318, 402, 317, 14, 87,  178, 88,  95};
// The highest index in the two rings is 415, so a face with at least this many points covers both.
constexpr std::uint32_t faceMeshPoints = 468;
constexpr int analysedSide = 480;

QString trText(const char* text) {
    return QCoreApplication::translate("MotionTracker", text);
}

} // namespace

// The loaded landmark runtime; only the worker touches it (and the state's
// destructor once the worker has stopped).
struct MotionRuntime {
    QLibrary library;
    CreateFn poseCreate = nullptr;
    DetectFn poseDetect = nullptr;
    CloseResultFn poseCloseResult = nullptr;
    CloseFn poseClose = nullptr;
    CreateFn faceCreate = nullptr;
    DetectFn faceDetect = nullptr;
    CloseResultFn faceCloseResult = nullptr;
    CloseFn faceClose = nullptr;
    ImageCreateFn imageCreate = nullptr;
    ImageFreeFn imageFree = nullptr;
    ErrorFreeFn errorFree = nullptr;
    void* poseLandmarker = nullptr;
    void* faceLandmarker = nullptr;
    bool loaded = false;
    // No library file beside the program.
    bool missing = false;
    QString status = trText(notLoadedText);
    QElapsedTimer clock;
    bool clockStarted = false;
    qint64 lastTimestamp = 0;

    // Each landmarker is closed through the library's own function; a null handle means it was not
    // created or was closed during a failed load.
    ~MotionRuntime() {
        if (faceLandmarker && faceClose)
            faceClose(faceLandmarker, nullptr);
        if (poseLandmarker && poseClose)
            poseClose(poseLandmarker, nullptr);
    }

    // The runtime's message, released; empty when it gave none.
    QString takeError(char*& error) const {
        if (!error)
            return {};
        const QString text = QString::fromUtf8(error);
        if (errorFree)
            errorFree(error);
        else
            std::free(error);
        error = nullptr;
        return text;
    }

    // The function pointers lead into the library and are worthless once it is unloaded, so all
    // are cleared. Landmarkers must be closed before this, since closing needs those pointers.
    void unload() {
        library.unload();
        poseCreate = nullptr;
        poseDetect = nullptr;
        poseCloseResult = nullptr;
        poseClose = nullptr;
        faceCreate = nullptr;
        faceDetect = nullptr;
        faceCloseResult = nullptr;
        faceClose = nullptr;
        imageCreate = nullptr;
        imageFree = nullptr;
        errorFree = nullptr;
    }
    bool load();
    MotionSample detect(const QImage& image, bool mirrored);
};

// Shared between the worker and the tracker's callers. The mutex guards the fields they exchange,
// while runtime is used by the worker without it. It is allocated apart from the tracker so it can
// outlive it.
struct MotionTrackerState {
    QMutex mutex;
    QWaitCondition wake;
    bool stopRequested = false;
    bool active = false;
    bool mirrored = true;
    bool framePending = false;
    // ready, runtimeMissing and status are copies of runtime's values, so callers need not touch
    // the runtime while the worker is in it.
    bool ready = false;
    bool runtimeMissing = false;
    QString status = trText(notLoadedText);
    QImage pendingFrame;
    MotionSample sample;
    QImage preview;
    MotionRuntime runtime;
};

QString findMotionRuntimeFile(const QStringList& names) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (programFolder.isEmpty())
        return {};
    // Folder goes before name: a lite model beside the program is taken even when the full one
    // lies in the mediapipe folder. Within one folder the first name wins.
    for (const QString& folder : {programFolder, programFolder + QStringLiteral("/mediapipe")}) {
        for (const QString& name : names) {
            const QFileInfo file(QDir(folder).filePath(name));
            if (file.isAbsolute() && file.isFile())
                return file.absoluteFilePath();
        }
    }
    return {};
}

// Called for each analysed frame and returns at once after a success. A failure leaves loaded
// false with the reason in status and undoes what was started, so a later frame can try again and
// find files added meanwhile.
bool MotionRuntime::load() {
    if (loaded)
        return true;
    if (library.isLoaded())
        return false;
    const QString path = runtimeLibraryFile();
    missing = path.isEmpty();
    if (missing) {
        status = trText(missingText);
        return false;
    }
    library.setFileName(path);
    if (!library.load()) {
        status = library.errorString();
        return false;
    }
    const auto resolve = [this](const char* name) { return library.resolve(name); };
    poseCreate = reinterpret_cast<CreateFn>(resolve("MpPoseLandmarkerCreate"));
    poseDetect = reinterpret_cast<DetectFn>(resolve("MpPoseLandmarkerDetectForVideo"));
    poseCloseResult = reinterpret_cast<CloseResultFn>(resolve("MpPoseLandmarkerCloseResult"));
    poseClose = reinterpret_cast<CloseFn>(resolve("MpPoseLandmarkerClose"));
    faceCreate = reinterpret_cast<CreateFn>(resolve("MpFaceLandmarkerCreate"));
    faceDetect = reinterpret_cast<DetectFn>(resolve("MpFaceLandmarkerDetectForVideo"));
    faceCloseResult = reinterpret_cast<CloseResultFn>(resolve("MpFaceLandmarkerCloseResult"));
    faceClose = reinterpret_cast<CloseFn>(resolve("MpFaceLandmarkerClose"));
    imageCreate = reinterpret_cast<ImageCreateFn>(resolve("MpImageCreateFromUint8Data"));
    imageFree = reinterpret_cast<ImageFreeFn>(resolve("MpImageFree"));
    errorFree = reinterpret_cast<ErrorFreeFn>(resolve("MpErrorFree"));
    // The close functions and errorFree are not demanded; the places that use them check for null
    // first.
    if (!poseCreate || !poseDetect || !faceCreate || !faceDetect || !imageCreate || !imageFree) {
        status = trText(QT_TRANSLATE_NOOP("MotionTracker",
                                          "The Motion library is missing pose or face symbols."));
        unload();
        return false;
    }
    const QString poseModel = findMotionRuntimeFile(
        {QStringLiteral("pose_landmarker_full.task"), QStringLiteral("pose_landmarker_lite.task")});
    const QString faceModel = findMotionRuntimeFile({QStringLiteral("face_landmarker.task")});
    if (poseModel.isEmpty() || faceModel.isEmpty()) {
        status = trText(QT_TRANSLATE_NOOP(
            "MotionTracker", "A pose_landmarker .task (lite or full) and "
                             "face_landmarker.task need to sit next to libmediapipe."));
        unload();
        return false;
    }

    // poseOptions keeps a bare pointer into this array, so the array must live until poseCreate
    // returns.
    const QByteArray posePath = QFile::encodeName(poseModel);
    MpPoseOptions poseOptions;
    poseOptions.base.modelPath = posePath.constData();
    char* error = nullptr;
    if (poseCreate(&poseOptions, &poseLandmarker, &error) != 0 || !poseLandmarker) {
        const QString message = takeError(error);
        status =
            message.isEmpty()
                ? trText(QT_TRANSLATE_NOOP("MotionTracker", "Could not start the pose landmarker."))
                : message;
        poseLandmarker = nullptr;
        unload();
        return false;
    }
    const QByteArray facePath = QFile::encodeName(faceModel);
    MpFaceOptions faceOptions;
    faceOptions.base.modelPath = facePath.constData();
    if (faceCreate(&faceOptions, &faceLandmarker, &error) != 0 || !faceLandmarker) {
        const QString message = takeError(error);
        status =
            message.isEmpty()
                ? trText(QT_TRANSLATE_NOOP("MotionTracker", "Could not start the face landmarker."))
                : message;
        faceLandmarker = nullptr;
        // The pose landmarker already exists by now and has to be closed while the library is
        // still loaded.
        if (poseClose)
            poseClose(poseLandmarker, nullptr);
        poseLandmarker = nullptr;
        unload();
        return false;
    }
    loaded = true;
    status = trText(QT_TRANSLATE_NOOP("MotionTracker", "Camera ready."));
    return true;
}

namespace {

// Confidence is the weaker of the two scores: visibility 0.9 with presence 0.4 gives 0.4. With one
// score that one counts, and with neither the point gets 1.0.
TrackedLandmark trackedFrom(const MpLandmark& point) {
    TrackedLandmark out{point.x, point.y, point.z, 1.0f};
    if (point.hasVisibility && point.hasPresence)
        out.confidence = std::min(point.visibility, point.presence);
    else if (point.hasVisibility)
        out.confidence = point.visibility;
    else if (point.hasPresence)
        out.confidence = point.presence;
    return out;
}

// Copies up to 33 points of the list; the number copied.
int copyLandmarks(const MpLandmarkList& list,
                  std::array<TrackedLandmark, trackedLandmarkCount>& out) {
    if (!list.landmarks)
        return 0;
    const int count = int(std::min<std::uint32_t>(list.count, trackedLandmarkCount));
    for (int i = 0; i < count; ++i)
        out[std::size_t(i)] = trackedFrom(list.landmarks[i]);
    return count;
}

void fillLipRing(const MpLandmarkList& face, const std::array<int, 20>& indices,
                 std::vector<QPointF>& ring) {
    for (const int index : indices) {
        if (index < 0 || std::uint32_t(index) >= face.count)
            break;
        const MpLandmark& point = face.landmarks[index];
        ring.emplace_back(double(point.x), double(point.y));
    }
}

// Reads scores, lips and head angles independently, each from the first face in the result; any of
// them sets hasFace, so a face can be known without its lips or angles.
void readFace(const MpFaceResult& result, MotionSample& sample) {
    if (result.blendshapes && result.blendshapeCount > 0 && result.blendshapes[0].categories) {
        sample.hasFace = true;
        const MpCategoryList& list = result.blendshapes[0];
        for (std::uint32_t i = 0; i < list.count; ++i) {
            const MpCategory& category = list.categories[i];
            if (!category.name)
                continue;
            const QString name = QString::fromUtf8(category.name);
            if (!sample.blendshapes.contains(name))
                sample.blendshapes.insert(name, category.score);
        }
    }
    if (result.faceLandmarks && result.faceCount > 0 && result.faceLandmarks[0].landmarks &&
        result.faceLandmarks[0].count >= faceMeshPoints) {
        fillLipRing(result.faceLandmarks[0], outerLipIndices, sample.outerLip);
        fillLipRing(result.faceLandmarks[0], innerLipIndices, sample.innerLip);
        sample.lipsValid = sample.outerLip.size() >= 8;
        sample.hasFace = true;
    }
    if (result.matrices && result.matrixCount > 0 && result.matrices[0].data &&
        result.matrices[0].rows >= 3 && result.matrices[0].columns >= 3) {
        const float* d = result.matrices[0].data;
        const std::uint32_t r = result.matrices[0].rows;
        // The matrix is read column by column, so row i of column j is d[j * r + i]; with 4 rows
        // these are d[6] and d[10]. A head nodded by 30 degrees has 0.5 and 0.866 there, which
        // gives about 0.524 radians.
        sample.nodAngle = float(std::atan2(double(d[r + 2]), double(d[2 * r + 2])));
        sample.hasNod = true;
        // hypot takes the cosine of the turn from the first column, so a sideways tilt does not
        // disturb the angle. For a turn of 30 degrees d[2] is -0.5, and the result is about 0.524
        // radians.
        sample.turnAngle = float(std::atan2(-double(d[2]), std::hypot(double(d[0]), double(d[1]))));
        sample.hasTurn = true;
        sample.hasFace = true;
    }
}

} // namespace

// Gives tightly packed RGB bytes, three a pixel with no row padding, with the longer side at most
// analysedSide; smaller frames keep their size. A null frame gives a default result.
TrackerImage packTrackerFrame(const QImage& frame, bool mirrored) {
    TrackerImage packed;
    if (frame.isNull())
        return packed;
    // One pass picks the nearest source pixel of each analysed pixel and
    // writes its bytes: no scaled, converted or mirrored copies on the way.
    QImage source = frame;
    // The loop below reads pixels as 32-bit QRgb, so other formats are converted; shrinking comes
    // first to leave fewer pixels to convert.
    if (source.format() != QImage::Format_RGB32 && source.format() != QImage::Format_ARGB32) {
        if (std::max(source.width(), source.height()) > analysedSide)
            source = source.scaled(analysedSide, analysedSide, Qt::KeepAspectRatio,
                                   Qt::FastTransformation);
        source = source.convertToFormat(QImage::Format_RGB32);
    }
    QSize size = source.size();
    // A frame of 1280x720 becomes 480x270. A strip of 2000x2 would scale to height 0, so each side
    // is held at 1 or more.
    if (std::max(size.width(), size.height()) > analysedSide)
        size = size.scaled(analysedSide, analysedSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    packed.width = size.width();
    packed.height = size.height();
    const qint64 sourceWidth = source.width();
    const qint64 sourceHeight = source.height();
    std::vector<int> columns(std::size_t(packed.width));
    for (int x = 0; x < packed.width; ++x) {
        // Samples at pixel centres: from 1280 to 480, x 0 reads column 1 and x 479 reads column
        // 1278, so the index stays inside the source.
        const int column = int((2 * x + 1) * sourceWidth / (2 * qint64(packed.width)));
        columns[std::size_t(mirrored ? packed.width - 1 - x : x)] = column;
    }
    packed.pixels.resize(std::size_t(packed.width) * std::size_t(packed.height) * 3);
    std::uint8_t* out = packed.pixels.data();
    for (int y = 0; y < packed.height; ++y) {
        const int row = int((2 * y + 1) * sourceHeight / (2 * qint64(packed.height)));
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(row));
        for (const int column : columns) {
            const QRgb pixel = line[column];
            out[0] = std::uint8_t(qRed(pixel));
            out[1] = std::uint8_t(qGreen(pixel));
            out[2] = std::uint8_t(qBlue(pixel));
            out += 3;
        }
    }
    return packed;
}

// Loads the runtime on first use, then runs both landmarkers on one packed image. The sample comes
// back empty when the frame is null or loading fails; when no pose is found the face is still
// tried.
MotionSample MotionRuntime::detect(const QImage& frame, bool mirrored) {
    MotionSample sample;
    if (frame.isNull() || !load())
        return sample;
    TrackerImage image = packTrackerFrame(frame, mirrored);
    const int width = image.width;
    const int height = image.height;
    std::vector<std::uint8_t>& pixels = image.pixels;
    sample.width = width;
    sample.height = height;

    void* mpImage = nullptr;
    char* error = nullptr;
    if (imageCreate(1, width, height, pixels.data(), std::int32_t(pixels.size()), &mpImage,
                    &error) != 0 ||
        !mpImage) {
        status = takeError(error);
        return sample;
    }
    // Video mode needs timestamps that rise. The first frame gets 0; after that the clock counts,
    // but at least one more than last time: with 40 used and the clock still at 40, it is 41.
    qint64 timestamp = 0;
    if (!clockStarted) {
        clock.start();
        clockStarted = true;
    } else {
        timestamp = std::max(lastTimestamp + 1, clock.elapsed());
    }
    lastTimestamp = timestamp;

    // Zeroed so that the close function finds null lists and zero counts when detection wrote
    // nothing.
    MpPoseResult pose{};
    if (poseDetect(poseLandmarker, mpImage, nullptr, timestamp, &pose, &error) == 0 &&
        pose.poseLandmarks && pose.poseCount > 0) {
        const int count = copyLandmarks(pose.poseLandmarks[0], sample.pose);
        sample.hasPose = pose.poseLandmarks[0].landmarks && count >= trackedLandmarkMinimum;
        if (pose.worldLandmarks && pose.worldCount > 0 && pose.worldLandmarks[0].landmarks)
            sample.worldValid =
                copyLandmarks(pose.worldLandmarks[0], sample.world) >= trackedLandmarkMinimum;
        status = trText(QT_TRANSLATE_NOOP("MotionTracker", "Tracking."));
    } else {
        status = trText(QT_TRANSLATE_NOOP("MotionTracker", "Step into frame."));
        takeError(error);
    }
    if (poseCloseResult)
        poseCloseResult(&pose);

    MpFaceResult face{};
    if (faceDetect(faceLandmarker, mpImage, nullptr, timestamp, &face, &error) == 0)
        readFace(face, sample);
    else
        takeError(error);
    if (faceCloseResult)
        faceCloseResult(&face);
    imageFree(mpImage);
    return sample;
}

namespace {

// The worker loop: waits for a frame, analyses the newest, publishes.
void runTracker(MotionTrackerState* state, MotionTracker* tracker) {
    for (;;) {
        QImage frame;
        bool mirrored = true;
        {
            QMutexLocker lock(&state->mutex);
            // Checked again after each wake, since a wake can also come from setActive or for no
            // reason.
            while (!state->stopRequested && !(state->active && state->framePending))
                state->wake.wait(&state->mutex);
            if (state->stopRequested)
                return;
            // Frames pushed during an analysis overwrite each other, so three of them leave just
            // the last one: the worker skips frames instead of falling behind.
            frame = state->pendingFrame;
            mirrored = state->mirrored;
            state->framePending = false;
        }
        // Runs without the lock, so pushFrame and the getters need not wait for the analysis.
        MotionSample sample = state->runtime.detect(frame, mirrored);
        const QImage preview = mirrored && !frame.isNull() ? frame.mirrored(true, false) : frame;
        QMutexLocker lock(&state->mutex);
        // Once stopping, the tracker object may be gone: publish nothing.
        if (state->stopRequested)
            return;
        state->sample = std::move(sample);
        state->preview = preview;
        state->ready = state->runtime.loaded;
        state->runtimeMissing = state->runtime.missing;
        state->status = state->runtime.status;
        // The destructor needs this same mutex to request the stop, so the tracker still exists
        // during the call. Queued, the signal is delivered on the tracker's own thread.
        QMetaObject::invokeMethod(tracker, &MotionTracker::sampleReady, Qt::QueuedConnection);
    }
}

MotionTracker* processTracker = nullptr;

// Called by Qt when the application object is destroyed; a reference from instance() must not be
// used after that.
void deleteProcessTracker() {
    delete processTracker;
    processTracker = nullptr;
}

} // namespace

MotionTracker& MotionTracker::instance() {
    static MotionTracker* tracker = [] {
        processTracker = new MotionTracker;
        qAddPostRoutine(deleteProcessTracker);
        return processTracker;
    }();
    return *tracker;
}

MotionTracker::MotionTracker()
    : m_state(new MotionTrackerState) {
    // A missing runtime is told before any frame reaches the worker.
    if (runtimeLibraryFile().isEmpty()) {
        m_state->runtimeMissing = true;
        m_state->status = trText(missingText);
    }
    MotionTrackerState* state = m_state;
    // state is captured on its own because the worker may go on using it after the tracker is
    // gone.
    m_thread = QThread::create([state, this] { runTracker(state, this); });
    m_thread->setObjectName(QStringLiteral("MotionTracker"));
    m_thread->start(); // at the priority of the thread that made it
}

// Requests the stop under the lock, wakes the worker if it is waiting, and gives it two seconds. A
// worker that ended in time can no longer touch the state, so both are freed here.
MotionTracker::~MotionTracker() {
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->stopRequested = true;
        m_state->wake.wakeAll();
    }
    m_thread->quit();
    if (m_thread->wait(2000)) {
        delete m_thread;
        delete m_state;
        return;
    }
    // The runtime is still analysing a frame: its state and thread outlive
    // the tracker rather than being freed under it; the worker publishes
    // nothing more and ends when the call returns.
    qWarning("Motion tracker: the landmark runtime did not return; leaving it to finish.");
    // The lambda holds its own copies of both pointers, as the members go with the tracker.
    // Deleting the state also closes the landmarkers through MotionRuntime's destructor.
    QObject::connect(m_thread, &QThread::finished, m_thread, [thread = m_thread, state = m_state] {
        delete state;
        thread->deleteLater();
    });
}

// Replaces any frame still waiting and returns without analysing. QImage shares its pixels, so the
// assignment copies no picture data.
void MotionTracker::pushFrame(const QImage& frame) {
    QMutexLocker lock(&m_state->mutex);
    if (!m_state->active || frame.isNull())
        return;
    m_state->pendingFrame = frame;
    m_state->framePending = true;
    m_state->wake.wakeAll();
}

// Switching off drops a waiting frame, but a frame under analysis is still published, and the last
// sample and preview stay.
void MotionTracker::setActive(bool on) {
    QMutexLocker lock(&m_state->mutex);
    m_state->active = on;
    if (!on)
        m_state->framePending = false;
    m_state->wake.wakeAll();
}

bool MotionTracker::isActive() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->active;
}

// Counts from the next frame the worker picks up; one under analysis keeps the old setting.
void MotionTracker::setMirrored(bool on) {
    QMutexLocker lock(&m_state->mutex);
    m_state->mirrored = on;
}

MotionSample MotionTracker::latestSample() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->sample;
}

QImage MotionTracker::previewImage() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->preview;
}

QString MotionTracker::statusText() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->status;
}

bool MotionTracker::runtimeMissing() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->runtimeMissing;
}

// Turns true once a frame has been through a loaded runtime, so it is false at the start even with
// all files in place.
bool MotionTracker::isReady() const {
    QMutexLocker lock(&m_state->mutex);
    return m_state->ready;
}
