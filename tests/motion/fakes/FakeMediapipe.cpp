// A stand-in for the landmark runtime: the entry points the tracker calls,
// answering from a script and recording what it was given. Built as
// libmediapipe.so beside the motion tests; variants leave out a required
// entry point (FAKE_MP_MISSING_SYMBOL) or refuse to create the pose
// landmarker with a message (FAKE_MP_FAILING_CREATE).

#include "FakeMediapipe.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

// C linkage keeps the names unmangled for dlsym, and default visibility keeps them exported even
// when the library is built with hidden symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The records as the runtime lays them out, written here by offset so that
// a layout fault in the program shows.
struct Landmark {
    // With 8-byte pointers the compiler pads after each flag and before the name: visibility sits
    // at 16, presence at 24 and name at 32, 40 bytes in all. Changing a type or the order moves
    // these offsets.
    float x, y, z;
    unsigned char hasVisibility;
    float visibility;
    unsigned char hasPresence;
    float presence;
    const char* name;
};
static_assert(sizeof(Landmark) == 40);
struct LandmarkList {
    Landmark* landmarks;
    unsigned int count;
};
struct Category {
    int index;
    float score;
    const char* name;
    const char* displayName;
};
struct CategoryList {
    Category* categories;
    unsigned int count;
};
struct Matrix {
    unsigned int rows, columns;
    float* data;
};
struct Result {
    // One shape serves both detections, as three pairs of pointer and count at 16 bytes each. A
    // pose result uses the second pair for image landmarks and the third for world landmarks; a
    // face result uses the first for the mesh, the second for blendshapes and the third for the
    // matrix.
    void* first;
    unsigned int firstCount;
    void* second;
    unsigned int secondCount;
    void* third;
    unsigned int thirdCount;
};
static_assert(sizeof(Result) == 48);

struct Image {
    int width, height;
};

// Guards the script, the record and the result storage, since tests may queue, hold and read while
// a detection runs on another thread.
std::mutex mutex;
std::condition_variable released;
bool held = false;
std::deque<FakeMpAnswer> answers;
// The answer the latest pose detection took. Face detection reads it too, so both describe the
// same frame.
FakeMpAnswer current{};
FakeMpSeen seen{};

// Storage a result points into until it is closed.
struct Held {
    // There is one such storage for the whole library: a new detection overwrites what an earlier
    // result of the same kind points to.
    LandmarkList poseList, worldList, faceList;
    Landmark pose[40], world[40];
    std::vector<Landmark> face;
    Category categories[8];
    CategoryList categoryList;
    Matrix matrix;
    float matrixData[16];
};
Held storage;

char* message(const char* text) {
    // Allocated with malloc because MpErrorFree releases it with free; the extra byte is for the
    // terminator.
    char* copy = static_cast<char*>(std::malloc(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

void recordOptions(unsigned char* into, const void* options, char* model) {
    // Copied as raw bytes so that a test can check single offsets. The model path is the pointer
    // at offset 16, and its text is copied as well because the caller's string may not outlive the
    // call.
    std::memcpy(into, options, 104);
    const char* path = nullptr;
    std::memcpy(&path, static_cast<const unsigned char*>(options) + 16, sizeof(path));
    // At most 511 characters go into the 512 byte field, and the zeroed record keeps the last byte
    // as terminator.
    std::strncpy(model, path ? path : "", 511);
}

Landmark landmarkFrom(const FakeMpPoint& point) {
    return {point.x,          point.y,
            point.z,          (unsigned char)point.hasVisibility,
            point.visibility, (unsigned char)point.hasPresence,
            point.presence,   nullptr};
}

} // namespace

// Returns the script and record to their start, except for the count of creations, which runs on
// for the life of the library. Needed before timestampsRising is read, because it is 0 until the
// first reset. Lifting the hold lets a waiting detection finish.
FAKE_EXPORT void fakeMpReset() {
    std::lock_guard lock(mutex);
    answers.clear();
    current = FakeMpAnswer{};
    const int creates = seen.creates;
    seen = FakeMpSeen{};
    seen.creates = creates;
    seen.timestampsRising = 1;
    held = false;
    released.notify_all();
}

FAKE_EXPORT void fakeMpQueue(const FakeMpAnswer* answer) {
    std::lock_guard lock(mutex);
    // Stored by value, so the caller's answer may go away after the call.
    answers.push_back(*answer);
}

FAKE_EXPORT void fakeMpHold(int on) {
    std::lock_guard lock(mutex);
    held = on != 0;
    released.notify_all();
}

FAKE_EXPORT void fakeMpRead(FakeMpSeen* out) {
    std::lock_guard lock(mutex);
    *out = seen;
}

FAKE_EXPORT int MpPoseLandmarkerCreate(const void* options, void** handle, char** error) {
    std::lock_guard lock(mutex);
    // Recorded ahead of the variants' split, so the options can be checked even when creation
    // fails.
    recordOptions(seen.poseOptions, options, seen.poseModel);
#ifdef FAKE_MP_FAILING_CREATE
    *handle = nullptr;
    *error = message("The pose model is damaged.");
    return 3;
#else
    (void)error;
    // Counts pose landmarkers only. The handle is just a non-null address; detection and closing
    // ignore it.
    ++seen.creates;
    *handle = &storage;
    return 0;
#endif
}

FAKE_EXPORT int MpFaceLandmarkerCreate(const void* options, void** handle, char** error) {
    std::lock_guard lock(mutex);
    (void)error;
    recordOptions(seen.faceOptions, options, seen.faceModel);
    *handle = &storage.face;
    return 0;
}

FAKE_EXPORT int MpImageCreateFromUint8Data(int format, int width, int height,
                                           const unsigned char* pixels, int size, void** image,
                                           char** error) {
    std::lock_guard lock(mutex);
    (void)error;
    seen.lastFormat = format;
    seen.lastWidth = width;
    seen.lastHeight = height;
    seen.lastSize = size;
    // Only the first three bytes are kept, enough to check the channel order; the buffer must hold
    // at least that many.
    std::memcpy(seen.lastFirstPixel, pixels, 3);
    *image = new Image{width, height};
    return 0;
}

FAKE_EXPORT void MpImageFree(void* image) {
    std::lock_guard lock(mutex);
    ++seen.imagesFreed;
    delete static_cast<Image*>(image);
}

FAKE_EXPORT int MpPoseLandmarkerDetectForVideo(void* handle, void* image, const void* processing,
                                               long long timestamp, void* result, char** error) {
    // A unique_lock, because the wait below has to give up the mutex; otherwise fakeMpHold could
    // not get in to lift the hold.
    std::unique_lock lock(mutex);
    (void)handle;
    (void)image;
    (void)processing;
    // Counted before the wait, so a test can tell that a held detection has started.
    ++seen.analyses;
    released.wait_for(lock, std::chrono::seconds(5), [] { return !held; });
    // The record is a ring of 64. After 64 detections the previous timestamp is in slot 63 and the
    // new one goes to slot 0. An equal timestamp also counts as not rising, and the flag stays 0
    // until a reset.
    if (seen.timestampCount > 0 && timestamp <= seen.timestamps[(seen.timestampCount - 1) % 64])
        seen.timestampsRising = 0;
    seen.timestamps[seen.timestampCount % 64] = timestamp;
    ++seen.timestampCount;
    // With an empty queue the current answer stays and is given again.
    if (!answers.empty()) {
        current = answers.front();
        answers.pop_front();
    }
    // A failure leaves the caller's result untouched, but the answer and the timestamp are already
    // used up.
    if (current.poseResult != 0) {
        *error = message("no pose");
        return current.poseResult;
    }
    auto* out = static_cast<Result*>(result);
    // Without landmarks the pair keeps what the caller passed in, so the result must come in
    // zeroed for it to read as no list.
    if (current.poseCount > 0) {
        for (int i = 0; i < current.poseCount && i < 40; ++i)
            storage.pose[i] = landmarkFrom(current.pose[i]);
        storage.poseList = {storage.pose, (unsigned int)current.poseCount};
        out->second = &storage.poseList;
        out->secondCount = 1;
    }
    if (current.worldCount > 0) {
        // The answer has no world points of its own, so the world list repeats the image points.
        for (int i = 0; i < current.worldCount && i < 40; ++i)
            storage.world[i] = landmarkFrom(current.pose[i]);
        storage.worldList = {storage.world, (unsigned int)current.worldCount};
        out->third = &storage.worldList;
        out->thirdCount = 1;
    }
    return 0;
}

FAKE_EXPORT void MpPoseLandmarkerCloseResult(void* result) {
    std::lock_guard lock(mutex);
    // Pose and face results share this counter. Nothing is freed, since the lists live in the
    // static storage; the caller's record is cleared so it no longer points there.
    ++seen.resultsClosed;
    std::memset(result, 0, sizeof(Result));
}

#ifndef FAKE_MP_MISSING_SYMBOL
FAKE_EXPORT int MpFaceLandmarkerDetectForVideo(void* handle, void* image, const void* processing,
                                               long long timestamp, void* result, char** error) {
    // Takes nothing from the queue: it answers from what the latest pose detection made current,
    // so pose detection has to run first for each frame.
    std::lock_guard lock(mutex);
    (void)handle;
    (void)image;
    (void)processing;
    (void)timestamp;
    if (current.faceResult != 0) {
        *error = message("no face");
        return current.faceResult;
    }
    auto* out = static_cast<Result*>(result);
    if (current.faceCount > 0) {
        // Point i sits at (i / 1000, i / 2000), so a test knows where each lip point came from.
        storage.face.assign(std::size_t(current.faceCount), Landmark{});
        for (int i = 0; i < current.faceCount; ++i)
            storage.face[std::size_t(i)] = {
                float(i) / 1000.0f, float(i) / 2000.0f, 0, 0, 0, 0, 0, nullptr};
        // Set after the vector is filled, because assign may move its memory.
        storage.faceList = {storage.face.data(), (unsigned int)current.faceCount};
        out->first = &storage.faceList;
        out->firstCount = 1;
    }
    if (current.blendshapeCount > 0) {
        // The names are not copied. They point into the current answer and change when the next
        // pose detection takes a new one.
        for (int i = 0; i < current.blendshapeCount && i < 8; ++i)
            storage.categories[i] = {i, current.blendshapeScores[i], current.blendshapeNames[i],
                                     nullptr};
        storage.categoryList = {storage.categories, (unsigned int)current.blendshapeCount};
        out->second = &storage.categoryList;
        out->secondCount = 1;
    }
    if (current.matrixRows > 0) {
        // Copies the full sixteen values whatever the rows and columns say.
        std::memcpy(storage.matrixData, current.matrix, sizeof(storage.matrixData));
        storage.matrix = {(unsigned int)current.matrixRows, (unsigned int)current.matrixColumns,
                          storage.matrixData};
        out->third = &storage.matrix;
        out->thirdCount = 1;
    }
    return 0;
}
#endif

FAKE_EXPORT void MpFaceLandmarkerCloseResult(void* result) {
    std::lock_guard lock(mutex);
    ++seen.resultsClosed;
    std::memset(result, 0, sizeof(Result));
}

FAKE_EXPORT int MpPoseLandmarkerClose(void* handle, char** error) {
    (void)handle;
    (void)error;
    // There is nothing to release, as the handle is the address of static storage.
    return 0;
}

FAKE_EXPORT int MpFaceLandmarkerClose(void* handle, char** error) {
    (void)handle;
    (void)error;
    return 0;
}

FAKE_EXPORT void MpErrorFree(char* error) {
    std::lock_guard lock(mutex);
    ++seen.errorsFreed;
    std::free(error);
}
