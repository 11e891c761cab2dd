// The tethered camera's driver on libgphoto2: sessions, settings, live view,
// shots and downloads, with LibRaw developing RAW pictures and TurboJPEG
// reading the live view's size; libgphoto2 and LibRaw load at run time.
#include "devices/DslrSdk.h"

#include "devices/DslrTables.h"
#include "devices/DslrWatch.h"
#include "devices/JpegTurbo.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <gphoto2/gphoto2.h>
#include <libraw/libraw.h>

namespace {

// Carries a negative library result through the unsigned interface: -10 becomes 0xFFFFFFF6.
// Success is 0, so calls that may return a positive number on success must be mapped to 0 by their
// caller first.
std::uint32_t code(int gphotoResult) {
    return static_cast<std::uint32_t>(gphotoResult);
}

// How long the caller (the camera's thread) waits for a driver call before
// it gives up on it.
constexpr int kShortCallMs = 2000;
// Also used for opening a session, which talks to the camera for longer than a plain setting does.
constexpr int kSearchMs = 3000;
constexpr int kDownloadMs = 30000;

// libgphoto2 and LibRaw are opened on first use, not linked: few sessions
// use a DSLR, and libgphoto2 loads its camera drivers when it starts.
#define VEXLORA_GPHOTO_FUNCTIONS(X)                                                                \
    X(gp_context_new)                                                                              \
    X(gp_context_unref)                                                                            \
    X(gp_list_new)                                                                                 \
    X(gp_list_free)                                                                                \
    X(gp_list_count)                                                                               \
    X(gp_list_get_name)                                                                            \
    X(gp_list_get_value)                                                                           \
    X(gp_abilities_list_detect)                                                                    \
    X(gp_abilities_list_new)                                                                       \
    X(gp_abilities_list_load)                                                                      \
    X(gp_abilities_list_lookup_model)                                                              \
    X(gp_abilities_list_get_abilities)                                                             \
    X(gp_abilities_list_free)                                                                      \
    X(gp_port_info_list_new)                                                                       \
    X(gp_port_info_list_load)                                                                      \
    X(gp_port_info_list_lookup_path)                                                               \
    X(gp_port_info_list_get_info)                                                                  \
    X(gp_port_info_list_count)                                                                     \
    X(gp_port_info_get_path)                                                                       \
    X(gp_port_info_list_free)                                                                      \
    X(gp_camera_new)                                                                               \
    X(gp_camera_set_abilities)                                                                     \
    X(gp_camera_set_port_info)                                                                     \
    X(gp_camera_get_abilities)                                                                     \
    X(gp_camera_init)                                                                              \
    X(gp_camera_exit)                                                                              \
    X(gp_camera_unref)                                                                             \
    X(gp_camera_get_config)                                                                        \
    X(gp_camera_get_single_config)                                                                 \
    X(gp_camera_set_single_config)                                                                 \
    X(gp_widget_get_type)                                                                          \
    X(gp_widget_get_child_by_name)                                                                 \
    X(gp_widget_get_value)                                                                         \
    X(gp_widget_set_value)                                                                         \
    X(gp_widget_count_choices)                                                                     \
    X(gp_widget_get_choice)                                                                        \
    X(gp_widget_free)                                                                              \
    X(gp_camera_capture_preview)                                                                   \
    X(gp_camera_trigger_capture)                                                                   \
    X(gp_camera_wait_for_event)                                                                    \
    X(gp_camera_file_get)                                                                          \
    X(gp_file_new)                                                                                 \
    X(gp_file_get_data_and_size)                                                                   \
    X(gp_file_unref)

// Like the list above, this one is expanded twice: once to declare the pointers of the table and
// once to look them up. A new function needs one more line here and no other change to the
// loading.
#define VEXLORA_LIBRAW_FUNCTIONS(X)                                                                \
    X(libraw_init)                                                                                 \
    X(libraw_open_buffer)                                                                          \
    X(libraw_unpack)                                                                               \
    X(libraw_dcraw_process)                                                                        \
    X(libraw_dcraw_make_mem_image)                                                                 \
    X(libraw_dcraw_clear_mem)                                                                      \
    X(libraw_close)

// The pointer takes its type from the library's header, so a call through the table is checked by
// the compiler like a direct one.
#define VEXLORA_MEMBER(name) decltype(&::name) name = nullptr;
// Expects the names api and handle where it is expanded, so the lambdas below must keep these
// parameter names. One missing symbol leaves ready false for the whole table, even when later ones
// are found.
#define VEXLORA_RESOLVE(name)                                                                      \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(handle, #name));                         \
    api.ready = api.ready && api.name;

struct GphotoApi {
    VEXLORA_GPHOTO_FUNCTIONS(VEXLORA_MEMBER)
    bool ready = false;
};

struct LibRawApi {
    VEXLORA_LIBRAW_FUNCTIONS(VEXLORA_MEMBER)
    bool ready = false;
};

// Opens a library and fills its table of functions; not ready when the
// library or one of the functions is missing.
template <typename Api, typename Resolve> Api openLibrary(const char* soname, Resolve resolve) {
    Api api;
    // RTLD_NOW makes a library with unresolved symbols fail here rather than in the middle of a
    // session. RTLD_LOCAL keeps its symbols out of later lookups by other libraries.
    void* handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        qWarning("DSLR: %s could not be loaded: %s", soname, dlerror());
        return api;
    }
    // Starts true and is lowered by the lookups. The handle is not closed, since the pointers in
    // the table are valid only while the library stays loaded.
    api.ready = true;
    resolve(api, handle);
    return api;
}

const GphotoApi& gphoto() {
    // The static is filled once, even when two threads arrive together. A failed load is
    // remembered as well, so a library installed later is found after a restart. The types come
    // from the headers, so the version in the name must match their binary interface.
    static const GphotoApi loaded =
        openLibrary<GphotoApi>("libgphoto2.so.6", [](GphotoApi& api, void* handle) {
            VEXLORA_GPHOTO_FUNCTIONS(VEXLORA_RESOLVE)
        });
    return loaded;
}

const LibRawApi& libraw() {
    // Kept apart from the camera library, so a missing LibRaw makes developRaw fail while
    // tethering goes on working.
    static const LibRawApi loaded =
        openLibrary<LibRawApi>("libraw.so.20", [](LibRawApi& api, void* handle) {
            VEXLORA_LIBRAW_FUNCTIONS(VEXLORA_RESOLVE)
        });
    return loaded;
}

#undef VEXLORA_MEMBER
#undef VEXLORA_RESOLVE

// The driver's setting behind each property.
const char* widgetOf(std::uint32_t property) {
    switch (property) {
    case DslrProperty::BatteryLevel:
        return "batterylevel";
    case DslrProperty::SaveTo:
        return "capturetarget";
    case DslrProperty::ImageQuality:
        return "imageformat";
    case DslrProperty::WhiteBalance:
        return "whitebalance";
    // Two properties share one setting here, so writing either of them changes what both read
    // back.
    case DslrProperty::ColorTemperature:
    case DslrProperty::LiveViewColorTemperature:
        return "colortemperature";
    case DslrProperty::PictureStyle:
        return "picturestyle";
    case DslrProperty::Mode:
        return "autoexposuremode";
    case DslrProperty::Iso:
        return "iso";
    case DslrProperty::Aperture:
        return "aperture";
    case DslrProperty::ShutterSpeed:
        return "shutterspeed";
    case DslrProperty::Exposure:
        return "exposurecompensation";
    case DslrProperty::LiveViewOutput:
        return "viewfinder";
    case DslrProperty::Zoom:
        return "eoszoom";
    // A null name is a normal answer: withWidget turns it into "not supported" and readSettings
    // skips the property.
    default:
        return nullptr;
    }
}

// Splits the work between two threads. The public methods run on the caller's thread and, where
// they need the camera, hand a lambda to the driver's thread through run, which waits, or post,
// which does not. libgphoto2 is called from the driver's thread alone, so the camera, the context
// and the open flag need no lock. Results travel back in the return value, in shared buffers or
// through the event list.
class GphotoSdk final : public DslrSdk {
public:
    GphotoSdk() = default;

    ~GphotoSdk() override {
        // A driver never asked has nothing to close.
        if (!m_worker.joinable())
            return;
        // The camera goes before the context, because leaving the session still uses the context.
        // If this wait runs out, the task stays queued and is finished before the join below
        // returns.
        run(
            [this] {
                closeCamera();
                if (m_context)
                    gphoto().gp_context_unref(m_context);
                m_context = nullptr;
                return 0;
            },
            kShortCallMs);
        {
            // m_quit is set under the queue's mutex, so the worker cannot check it and fall asleep
            // between the change and the notification.
            const std::lock_guard lock(m_queueMutex);
            m_quit = true;
        }
        m_queueReady.notify_all();
        // The queued lambdas hold this, so the object may not go away before the worker has run
        // them and ended. A driver call that hangs holds up the join for as long.
        m_worker.join();
    }

    // May be called again: an existing context is kept. The libraries' presence is tested on the
    // driver's thread, which is where the first load then happens.
    std::uint32_t initialize() override {
        const std::uint32_t result = run(
            [this] {
                if (!gphoto().ready)
                    return code(GP_ERROR_LIBRARY);
                if (!m_context)
                    m_context = gphoto().gp_context_new();
                return m_context ? 0u : code(GP_ERROR_LIBRARY);
            },
            kShortCallMs);
        // Loading the camera drivers takes half a second: it starts now, so
        // that the first search finds them loaded.
        if (result == 0)
            post([this] { abilities(); });
        return result;
    }

    void terminate() override {
        // Drops the camera but keeps the context, the drivers' list and the thread, so a later
        // initialize has little left to do.
        run(
            [this] {
                closeCamera();
                return 0u;
            },
            kShortCallMs);
    }

    std::uint32_t cameraCount(std::uint32_t& count) override {
        // Shared with the task rather than captured by reference: when the wait times out, the
        // late search still writes into a living vector and not into this finished stack frame.
        auto found = std::make_shared<std::vector<std::pair<QByteArray, QByteArray>>>();
        const std::uint32_t result = run([this, found] { return detect(*found); }, kSearchMs);
        if (result == 0)
            m_detected = *found;
        // The indices given to describeCamera and selectCamera refer to m_detected, so they hold
        // until the next successful search replaces it. After a failure the count is 0.
        count = result == 0 ? std::uint32_t(m_detected.size()) : 0;
        return result;
    }

    std::uint32_t describeCamera(int index, QByteArray& model, QByteArray& port) override {
        if (index < 0 || index >= int(m_detected.size()))
            return code(GP_ERROR_BAD_PARAMETERS);
        model = m_detected[std::size_t(index)].first;
        port = m_detected[std::size_t(index)].second;
        return 0;
    }

    std::uint32_t selectCamera(int index) override {
        // The index comes from the last cameraCount. It is checked here because m_detected belongs
        // to this thread; the driver's thread receives its own copy of the model and port.
        if (index < 0 || index >= int(m_detected.size()))
            return code(GP_ERROR_BAD_PARAMETERS);
        // Named copies: clang 14 cannot capture a structured binding.
        const auto detected = m_detected[std::size_t(index)];
        const std::uint32_t result = run(
            [this, detected] { return makeCamera(detected.first, detected.second); }, kShortCallMs);
        m_hasCamera = result == 0;
        return result;
    }

    bool hasCamera() const override { return m_hasCamera; }

    std::uint32_t releaseCamera() override {
        // Cleared first, so that takeEvents queues no further waits. One that is already queued
        // finds no camera or session and returns.
        m_hasCamera = false;
        return run(
            [this] {
                closeCamera();
                return 0u;
            },
            kShortCallMs);
    }

    std::uint32_t openSession() override {
        return run(
            [this] {
                if (!m_camera)
                    return code(GP_ERROR_BAD_PARAMETERS);
                // Needs the camera made by selectCamera. From here on m_open lets settings, live
                // view, shots and event waits through; before that they are turned away.
                const int result = gphoto().gp_camera_init(m_camera, m_context);
                m_open = result >= 0;
                return m_open ? 0u : code(result);
            },
            kSearchMs);
    }

    std::uint32_t closeSession() override {
        return run(
            [this] {
                // Closing what is not open counts as success, so this may be called twice.
                if (!m_camera || !m_open)
                    return 0u;
                // Lowered before the call, so that closeCamera does not leave the session a second
                // time, even if this attempt fails.
                m_open = false;
                const int result = gphoto().gp_camera_exit(m_camera, m_context);
                return result >= 0 ? 0u : code(result);
            },
            kShortCallMs);
    }

    std::uint32_t getProperty(std::uint32_t property, std::uint32_t& value) override {
        // The driver's thread writes into this shared value and the caller's variable is set after
        // success, so a failure or timeout leaves value as it was.
        auto out = std::make_shared<std::uint32_t>(0);
        const std::uint32_t result =
            run([this, property, out] { return readProperty(property, *out); }, kShortCallMs);
        if (result == 0)
            value = *out;
        return result;
    }

    std::uint32_t setProperty(std::uint32_t property, std::uint32_t value) override {
        return run([this, property, value] { return writeProperty(property, value); },
                   kShortCallMs);
    }

    std::uint32_t getProductName(QByteArray& name) override {
        auto out = std::make_shared<QByteArray>();
        const std::uint32_t result = run(
            [this, out] {
                CameraAbilities abilities{};
                if (!m_camera)
                    return code(GP_ERROR_BAD_PARAMETERS);
                // Fills a local structure, so the model name can be copied out without keeping
                // anything of the library's alive.
                const int r = gphoto().gp_camera_get_abilities(m_camera, &abilities);
                if (r < 0)
                    return code(r);
                *out = QByteArray(abilities.model);
                return 0u;
            },
            kShortCallMs);
        if (result == 0)
            name = *out;
        return result;
    }

    std::uint32_t getPropertyOptions(std::uint32_t property, QList<std::uint32_t>& codes) override {
        auto labels = std::make_shared<QStringList>();
        const std::uint32_t result = run(
            [this, property, labels] {
                return withWidget(widgetOf(property), [labels](CameraWidget* widget) {
                    for (int i = 0; i < gphoto().gp_widget_count_choices(widget); ++i) {
                        const char* choice = nullptr;
                        if (gphoto().gp_widget_get_choice(widget, i, &choice) >= 0 && choice)
                            labels->append(QString::fromUtf8(choice));
                    }
                    return 0;
                });
            },
            kShortCallMs);
        codes.clear();
        for (const QString& label : *labels) {
            std::uint32_t value = 0;
            // A value the tables lack reads as an empty entry.
            codes.append(dslrCodeForLabel(property, label, value) ? value : 0xFFFFFFFEu);
        }
        return result;
    }

    std::uint32_t setZoomPosition(QPoint position) override {
        // Remembered on this side because live view frames must report a position and the driver
        // gives none. The camera itself receives it as text, for example "120,80".
        m_zoomPosition = position;
        const QByteArray text =
            QByteArray::number(position.x()) + ',' + QByteArray::number(position.y());
        return run([this, text] { return writeText("eoszoomposition", text); }, kShortCallMs);
    }

    std::uint32_t sendCommand(std::uint32_t command, std::uint32_t parameter) override {
        // Both forms end in the same single shot: command 0, and command 4 with a parameter other
        // than 0. The picture is not returned here; it shows up later as an ObjectAdded event from
        // waitForEvent.
        if (command == 0 || (command == 4 && parameter != 0)) {
            return run(
                [this] {
                    if (!m_camera || !m_open)
                        return code(GP_ERROR_BAD_PARAMETERS);
                    const int r = gphoto().gp_camera_trigger_capture(m_camera, m_context);
                    return r >= 0 ? 0u : code(r);
                },
                kShortCallMs);
        }
        // The low four bits are the step and bit 0x8000 the direction: 0x8002 gives "Far 2" and
        // 0x0001 gives "Near 1". The text has to match one of the driver's choices.
        if (command == 0x103) {
            const int step = int(parameter & 0xF);
            const QByteArray label =
                (parameter & 0x8000 ? "Far " : "Near ") + QByteArray::number(step);
            return run([this, label] { return writeText("manualfocusdrive", label); },
                       kShortCallMs);
        }
        // Releasing the shutter and keeping the camera awake need nothing.
        return 0;
    }

    std::uint32_t downloadLiveView(DslrLiveViewFrame& frame) override {
        // Nothing of the frame is touched until the download has succeeded and its size could be
        // read, so a failed call leaves the caller's last frame whole.
        auto bytes = std::make_shared<QByteArray>();
        const std::uint32_t result = run(
            [this, bytes] {
                if (!m_camera || !m_open)
                    return code(GP_ERROR_BAD_PARAMETERS);
                CameraFile* file = nullptr;
                gphoto().gp_file_new(&file);
                int r = gphoto().gp_camera_capture_preview(m_camera, file, m_context);
                if (r >= 0)
                    r = copyFile(file, *bytes);
                gphoto().gp_file_unref(file);
                return r >= 0 ? 0u : code(r);
            },
            kShortCallMs);
        if (result != 0)
            return result;
        // The driver reports no zoom geometry: the preview is the coordinate
        // system and the fivefold zoom shows a fifth of it.
        const QSize size = jpegSize(*bytes);
        // The coordinates below are derived from this size, so a preview without one is refused
        // rather than passed on with an empty rectangle.
        if (size.isEmpty())
            return code(GP_ERROR_CORRUPTED_DATA);
        frame.jpeg = *bytes;
        frame.zoom = m_zoom;
        frame.coordinateSize = size;
        frame.zoomPosition = m_zoomPosition;
        // A preview of 960 by 640 gives a rectangle of 192 by 128 at the remembered position.
        frame.zoomRect = QRect(m_zoomPosition, size / 5);
        return 0;
    }

    std::uint32_t downloadItem(const DslrItem& item, QByteArray& bytes) override {
        auto out = std::make_shared<QByteArray>();
        // Converted before the hand-over, so the task owns its bytes and does not refer to item,
        // which may be gone after a timeout.
        const QByteArray folder = item.folder.toUtf8(), name = item.name.toUtf8();
        const std::uint32_t result = run(
            [this, out, folder, name] {
                // Unlike a shot, a download is not tied to m_open here; a selected camera is
                // enough to make the attempt.
                if (!m_camera)
                    return code(GP_ERROR_BAD_PARAMETERS);
                CameraFile* file = nullptr;
                gphoto().gp_file_new(&file);
                int r = gphoto().gp_camera_file_get(m_camera, folder.constData(), name.constData(),
                                                    GP_FILE_TYPE_NORMAL, file, m_context);
                if (r >= 0)
                    r = copyFile(file, *out);
                gphoto().gp_file_unref(file);
                return r >= 0 ? 0u : code(r);
            },
            kDownloadMs);
        if (result == 0)
            bytes = *out;
        return result;
    }

    // Runs on the calling thread, not the driver's: developing needs no camera, so it neither
    // waits for the queue nor holds it up. There is no time limit, and the call returns when
    // LibRaw is done.
    std::uint32_t developRaw(const QByteArray& raw, QImage& rgb) override {
        const LibRawApi& api = libraw();
        if (!api.ready)
            return code(GP_ERROR_LIBRARY);
        libraw_data_t* data = api.libraw_init(0);
        if (!data)
            return code(GP_ERROR_NO_MEMORY);
        // LibRaw reads from this buffer in the later steps too, so the copy must live until
        // libraw_close. data() also gives it memory of its own, apart from the caller's array.
        QByteArray copy = raw;
        int r = api.libraw_open_buffer(data, copy.data(), std::size_t(copy.size()));
        // A chain in which a step runs when the one before succeeded, so r keeps the first error
        // for the return value.
        if (r == LIBRAW_SUCCESS)
            r = api.libraw_unpack(data);
        if (r == LIBRAW_SUCCESS)
            r = api.libraw_dcraw_process(data);
        libraw_processed_image_t* image =
            r == LIBRAW_SUCCESS ? api.libraw_dcraw_make_mem_image(data, &r) : nullptr;
        // The rows are copied as packed RGB bytes, so another layout, such as one colour or 16
        // bits, would be misread. The size test keeps the copy inside LibRaw's buffer.
        if (image && image->type == LIBRAW_IMAGE_BITMAP && image->colors == 3 && image->bits == 8 &&
            image->data_size >= unsigned(image->width) * image->height * 3) {
            QImage developed(image->width, image->height, QImage::Format_RGB888);
            // Copied row by row because QImage pads its rows to four bytes while LibRaw's are
            // packed. At a width of 5 a row has 15 bytes there and 16 here.
            for (int y = 0; y < developed.height(); ++y)
                std::memcpy(developed.scanLine(y), image->data + std::size_t(y) * image->width * 3,
                            std::size_t(image->width) * 3);
            rgb = developed;
        } else if (r == LIBRAW_SUCCESS) {
            // LibRaw reported success but gave a picture that cannot be used. Without an error
            // here the caller would take the untouched rgb for a result.
            r = LIBRAW_UNSPECIFIED_ERROR;
        }
        // The picture is a separate allocation that libraw_close does not release.
        if (image)
            api.libraw_dcraw_clear_mem(image);
        api.libraw_close(data);
        return r == LIBRAW_SUCCESS ? 0u : code(r);
    }

    QList<DslrEvent> takeEvents() override {
        QList<DslrEvent> events;
        {
            // The swap takes the whole list and leaves an empty one, so the lock is held briefly
            // and an event is delivered once.
            const std::lock_guard lock(m_eventMutex);
            events.swap(m_events);
        }
        // One short wait for the camera's events is queued at a time.
        if (m_hasCamera && !m_waitQueued.exchange(true)) {
            // The caller does not wait for this: what the camera reports now is returned by a
            // later takeEvents. The flag is lowered after the wait has ended, so frequent calls
            // cannot fill the queue and delay the settings and shots behind it.
            post([this] {
                waitForEvent();
                m_waitQueued = false;
            });
        }
        return events;
    }

    void watchForCameras() override {
        // One look at the ports is queued at a time.
        if (m_portsQueued.exchange(true))
            return;
        // The result arrives as a CameraAdded event through takeEvents. This works without a
        // selected camera, which is when it is needed.
        post([this] {
            lookAtPorts();
            m_portsQueued = false;
        });
    }

private:
    // Runs a call on the driver's thread and waits at most timeoutMs for
    // it; a call that takes longer finishes there unseen.
    std::uint32_t run(std::function<std::uint32_t()> call, int timeoutMs) {
        // std::function must be copyable and a packaged_task is not, hence the shared pointer. It
        // also keeps the task and its result alive when the caller has stopped waiting.
        auto task = std::make_shared<std::packaged_task<std::uint32_t()>>(std::move(call));
        std::future<std::uint32_t> result = task->get_future();
        post([task] { (*task)(); });
        // The time includes waiting behind earlier tasks, so a short call can run out while a
        // download is under way. It must not be called from the driver's thread: that would wait
        // for a task it can itself never reach. The future of a packaged_task does not block when
        // it is dropped, so returning here is immediate.
        if (result.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
            qWarning("DSLR: the camera did not answer within %d ms", timeoutMs);
            return code(GP_ERROR_TIMEOUT);
        }
        return result.get();
    }

    // Tasks run one at a time in the order they were posted. The thread is created under the lock,
    // and its first step takes the same lock, so it finds the task already in the queue.
    void post(std::function<void()> task) {
        {
            const std::lock_guard lock(m_queueMutex);
            m_queue.push_back(std::move(task));
            // The driver's thread starts with its first call.
            if (!m_worker.joinable())
                m_worker = std::thread([this] { work(); });
        }
        m_queueReady.notify_one();
    }

    void work() {
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(m_queueMutex);
                m_queueReady.wait(lock, [this] { return m_quit || !m_queue.empty(); });
                // The wait ends for a task or for m_quit, so an empty queue means quitting. Tasks
                // still queued at that moment are run first, among them the destructor's clean-up.
                if (m_queue.empty())
                    return;
                task = std::move(m_queue.front());
                m_queue.pop_front();
            }
            // Run outside the lock, so that other calls can be queued while a slow driver call is
            // in progress.
            task();
        }
    }

    // Below: the driver's thread only.

    // The drivers' list, loaded once.
    CameraAbilitiesList* abilities() {
        if (!m_abilities && gphoto().ready && m_context) {
            gphoto().gp_abilities_list_new(&m_abilities);
            // A list that failed to load is dropped and the pointer reset, so the next call tries
            // again instead of searching a half-filled list.
            if (gphoto().gp_abilities_list_load(m_abilities, m_context) < 0) {
                gphoto().gp_abilities_list_free(m_abilities);
                m_abilities = nullptr;
            }
        }
        return m_abilities;
    }

    std::uint32_t detect(std::vector<std::pair<QByteArray, QByteArray>>& found) {
        CameraAbilitiesList* drivers = abilities();
        if (!drivers)
            return code(GP_ERROR_LIBRARY);
        GPPortInfoList* ports = nullptr;
        CameraList* list = nullptr;
        gphoto().gp_port_info_list_new(&ports);
        gphoto().gp_list_new(&list);
        int result = gphoto().gp_port_info_list_load(ports);
        // Asks the drivers which models answer on the listed ports. found gets pairs of model and
        // port, the two strings that makeCamera later looks up again.
        if (result >= 0)
            result = gphoto().gp_abilities_list_detect(drivers, ports, list, m_context);
        // After an error the count is 0, so found stays empty while both lists are still freed
        // below.
        const int count = result >= 0 ? gphoto().gp_list_count(list) : 0;
        for (int i = 0; i < count; ++i) {
            const char* model = nullptr;
            const char* port = nullptr;
            gphoto().gp_list_get_name(list, i, &model);
            gphoto().gp_list_get_value(list, i, &port);
            // The driver lists the generic "usb:" port beside the real one.
            if (model && port && QByteArray(port) != "usb:")
                found.emplace_back(QByteArray(model), QByteArray(port));
        }
        gphoto().gp_list_free(list);
        gphoto().gp_port_info_list_free(ports);
        return result < 0 ? code(result) : 0u;
    }

    std::uint32_t makeCamera(const QByteArray& model, const QByteArray& port) {
        // One camera is held at a time, so the old one is let go before m_camera is overwritten.
        closeCamera();
        CameraAbilitiesList* drivers = abilities();
        if (!drivers)
            return code(GP_ERROR_LIBRARY);
        const GphotoApi& gp = gphoto();
        GPPortInfoList* ports = nullptr;
        CameraAbilities driver{};
        GPPortInfo portInfo{};
        gp.gp_port_info_list_new(&ports);
        const int modelIndex = gp.gp_abilities_list_lookup_model(drivers, model.constData());
        // From here a negative number stands for the first failure and is passed along, through
        // modelIndex, r and portIndex, until it is returned; the later steps are skipped. A lookup
        // that finds nothing ends the same way as a driver error.
        int r = modelIndex >= 0 ? gp.gp_abilities_list_get_abilities(drivers, modelIndex, &driver)
                                : modelIndex;
        if (r >= 0)
            r = gp.gp_port_info_list_load(ports);
        const int portIndex =
            r >= 0 ? gp.gp_port_info_list_lookup_path(ports, port.constData()) : r;
        r = portIndex >= 0 ? gp.gp_port_info_list_get_info(ports, portIndex, &portInfo) : portIndex;
        if (r >= 0)
            r = gp.gp_camera_new(&m_camera);
        if (r >= 0)
            r = gp.gp_camera_set_abilities(m_camera, driver);
        if (r >= 0)
            r = gp.gp_camera_set_port_info(m_camera, portInfo);
        // The camera keeps its own copy of the port's description.
        gp.gp_port_info_list_free(ports);
        // Failure may come after gp_camera_new, and then a camera without driver or port would be
        // left in m_camera.
        if (r < 0)
            closeCamera();
        return r >= 0 ? 0u : code(r);
    }

    void closeCamera() {
        if (!m_camera)
            return;
        // The session is left before the last reference is given up. m_open implies a camera, so
        // both are reset together.
        if (m_open)
            gphoto().gp_camera_exit(m_camera, m_context);
        gphoto().gp_camera_unref(m_camera);
        m_camera = nullptr;
        m_open = false;
        // An empty map makes compareSettings read at once after the next session opens, rather
        // than compare a new camera with the old one.
        m_settings.clear();
    }

    // Fetches one setting by name, lends it to use and frees it afterwards, also when use fails.
    // The widget and strings taken from it are therefore valid inside use alone, and use has to
    // copy what it keeps. use returns a library result; 0 and above become 0.
    template <typename Use> std::uint32_t withWidget(const char* name, Use use) {
        if (!m_camera || !m_open || !name)
            return code(GP_ERROR_NOT_SUPPORTED);
        CameraWidget* widget = nullptr;
        int r = gphoto().gp_camera_get_single_config(m_camera, name, &widget, m_context);
        if (r >= 0)
            r = use(widget);
        if (widget)
            gphoto().gp_widget_free(widget);
        return r >= 0 ? 0u : code(r);
    }

    std::uint32_t readProperty(std::uint32_t property, std::uint32_t& value) {
        return withWidget(widgetOf(property), [property, &value](CameraWidget* widget) {
            CameraWidgetType type{};
            // The library writes the value through an untyped pointer: an int for a toggle, a
            // float for a range, a char pointer for the rest. The type must be known first, or it
            // would write the wrong kind of data.
            gphoto().gp_widget_get_type(widget, &type);
            if (type == GP_WIDGET_TOGGLE) {
                int on = 0;
                const int r = gphoto().gp_widget_get_value(widget, &on);
                // A toggle has no table of labels; on reads as 2, the same bit that writeProperty
                // tests.
                value = on ? 2u : 0u;
                return r;
            }
            if (type == GP_WIDGET_RANGE) {
                float number = 0;
                const int r = gphoto().gp_widget_get_value(widget, &number);
                value = std::uint32_t(number);
                return r;
            }
            const char* text = nullptr;
            const int r = gphoto().gp_widget_get_value(widget, &text);
            if (r < 0 || !text)
                return r < 0 ? r : GP_ERROR;
            const QString label = QString::fromUtf8(text);
            // Properties with a table are translated from the driver's label to a code, and a
            // label the table lacks is reported as not supported rather than guessed.
            if (dslrTableOf(property))
                return dslrCodeForLabel(property, label, value) ? GP_OK : GP_ERROR_NOT_SUPPORTED;
            // Battery "75%", colour temperature "5200", zoom "5".
            bool ok = false;
            // toUInt fails on any text left over, so a label such as "Auto" is not supported
            // instead of reading as 0.
            value = QString(label).remove(QLatin1Char('%')).trimmed().toUInt(&ok);
            return ok ? GP_OK : GP_ERROR_NOT_SUPPORTED;
        });
    }

    std::uint32_t writeProperty(std::uint32_t property, std::uint32_t value) {
        // Kept for downloadLiveView, which hands it out with each frame because the preview does
        // not carry it.
        if (property == DslrProperty::Zoom)
            m_zoom = int(value);
        const char* name = widgetOf(property);
        return withWidget(name, [this, name, property, value](CameraWidget* widget) {
            CameraWidgetType type{};
            gphoto().gp_widget_get_type(widget, &type);
            int r = GP_OK;
            if (type == GP_WIDGET_TOGGLE) {
                // Bit 2 alone decides: 2 and 3 switch it on, 0 and 1 off.
                const int on = (value & 2u) ? 1 : 0;
                r = gphoto().gp_widget_set_value(widget, &on);
            } else if (type == GP_WIDGET_RANGE) {
                const float number = float(value);
                r = gphoto().gp_widget_set_value(widget, &number);
            } else {
                // Text settings take the string itself, while the two cases above pass the address
                // of a number.
                const QByteArray text = labelFor(widget, property, value);
                if (text.isEmpty())
                    return GP_ERROR_NOT_SUPPORTED;
                r = gphoto().gp_widget_set_value(widget, text.constData());
            }
            // gp_widget_set_value changes the local widget; the camera learns of it from this
            // second call, so both have to succeed.
            if (r >= 0)
                r = gphoto().gp_camera_set_single_config(m_camera, name, widget, m_context);
            return r;
        });
    }

    // The driver's own label for a value; empty when it offers none.
    static QByteArray labelFor(CameraWidget* widget, std::uint32_t property, std::uint32_t value) {
        // The value is not looked at: whichever one is written, this label is sent.
        if (property == DslrProperty::SaveTo)
            return QByteArrayLiteral("Internal RAM");
        if (!dslrTableOf(property))
            return QByteArray::number(value);
        // Labels differ between drivers, so the choices offered are translated to codes until one
        // equals the value, and that very label is sent back. The first match wins when two labels
        // share a code.
        for (int i = 0; i < gphoto().gp_widget_count_choices(widget); ++i) {
            const char* choice = nullptr;
            std::uint32_t choiceCode = 0;
            if (gphoto().gp_widget_get_choice(widget, i, &choice) >= 0 && choice &&
                dslrCodeForLabel(property, QString::fromUtf8(choice), choiceCode) &&
                choiceCode == value)
                return QByteArray(choice);
        }
        return {};
    }

    std::uint32_t writeText(const char* name, const QByteArray& text) {
        // For settings that take free text or a ready label, with no table in between. text may be
        // captured by reference, since withWidget runs the lambda before it returns.
        return withWidget(name, [this, name, &text](CameraWidget* widget) {
            int r = gphoto().gp_widget_set_value(widget, text.constData());
            if (r >= 0)
                r = gphoto().gp_camera_set_single_config(m_camera, name, widget, m_context);
            return r;
        });
    }

    int copyFile(CameraFile* file, QByteArray& bytes) {
        const char* data = nullptr;
        unsigned long size = 0;
        const int r = gphoto().gp_file_get_data_and_size(file, &data, &size);
        // The bytes belong to the CameraFile, which the callers release right after this, so they
        // are copied here.
        if (r >= 0 && data)
            bytes = QByteArray(data, qsizetype(size));
        return r;
    }

    void waitForEvent() {
        if (!m_camera || !m_open)
            return;
        CameraEventType type = GP_EVENT_TIMEOUT;
        void* data = nullptr;
        // Ten milliseconds at most are spent without an event, so calls from the caller's thread
        // do not queue up long behind this.
        const int r = gphoto().gp_camera_wait_for_event(m_camera, 10, &type, &data, m_context);
        DslrEvent event;
        bool report = false;
        // Library errors are negative, so the range runs downwards from GP_ERROR_IO_INIT to
        // GP_ERROR_IO_LOCK. GP_ERROR_TIMEOUT lies outside it, as do other errors that do not mean
        // a lost port; those produce no event.
        if (r == GP_ERROR_IO || (r <= GP_ERROR_IO_INIT && r >= GP_ERROR_IO_LOCK)) {
            // The camera is gone from the bus.
            event.kind = DslrEvent::Shutdown;
            report = true;
        } else if (r >= 0 && type == GP_EVENT_FILE_ADDED && data) {
            const auto* path = static_cast<CameraFilePath*>(data);
            event.kind = DslrEvent::ObjectAdded;
            event.item.folder = QString::fromUtf8(path->folder);
            event.item.name = QString::fromUtf8(path->name);
            report = true;
        }
        // Cameras announce many setting changes as events the library cannot name. Such an event
        // is taken as a hint to read the settings sooner.
        const bool noticed = r >= 0 && type == GP_EVENT_UNKNOWN;
        // The event's data was allocated by the library and is the receiver's to free. It comes
        // after the folder and name were copied; with no data it does nothing.
        free(data);
        if (report)
            queueEvents({event});
        // A camera that is gone is not asked for its settings. The kind counts only when report is
        // set, so that is tested first.
        if (!report || event.kind != DslrEvent::Shutdown)
            compareSettings(noticed);
    }

    void queueEvents(const QList<DslrEvent>& events) {
        if (events.isEmpty())
            return;
        // The driver's thread adds here while the caller's thread empties the list in takeEvents.
        const std::lock_guard lock(m_eventMutex);
        m_events.append(events);
    }

    // The driver tells of few setting changes by name: the watched settings
    // are read again, soon after the camera said something, else now and
    // then, and compared with the last reading.
    void compareSettings(bool noticed) {
        using namespace std::chrono;
        const auto now = steady_clock::now();
        const auto since = now - m_settingsReadAt;
        // Reading everything is slow, so it is rationed. With 300 ms since the last reading the
        // settings are read if the camera said something and left alone otherwise. Without an
        // earlier reading there is no wait.
        if (!m_settings.empty() && since < (noticed ? milliseconds(250) : milliseconds(2000)))
            return;
        // Noted before reading, so that a failed attempt also waits its turn once there are
        // settings to compare with.
        m_settingsReadAt = now;
        DslrSettings read = readSettings();
        // No settings means the reading failed. The old ones are kept, or every setting would look
        // changed at the next success.
        if (read.empty())
            return;
        queueEvents(dslrSettingChanges(m_settings, read));
        m_settings = std::move(read);
    }

    DslrSettings readSettings() {
        DslrSettings settings;
        // The whole tree is fetched once and searched by name, instead of asking the camera for
        // one setting after another.
        CameraWidget* root = nullptr;
        if (!m_camera || !m_open || gphoto().gp_camera_get_config(m_camera, &root, m_context) < 0)
            return settings;
        for (const std::uint32_t property : watchedDslrProperties()) {
            CameraWidget* widget = nullptr;
            const char* name = widgetOf(property);
            // Models differ in what they offer, so a setting this camera lacks is left out of the
            // map rather than entered empty.
            if (!name || gphoto().gp_widget_get_child_by_name(root, name, &widget) < 0 || !widget)
                continue;
            settings[property] = settingOf(widget);
        }
        // The children found above belong to the root and go with it, so they are not freed one by
        // one.
        gphoto().gp_widget_free(root);
        return settings;
    }

    static DslrSetting settingOf(CameraWidget* widget) {
        DslrSetting setting;
        CameraWidgetType type{};
        gphoto().gp_widget_get_type(widget, &type);
        // As in readProperty, the type decides what the library writes through the pointer. Here
        // the value is kept as the driver's own text, not as a code: a toggle becomes "1", a range
        // of 5200 becomes "5200". A value that cannot be read stays empty.
        if (type == GP_WIDGET_TOGGLE || type == GP_WIDGET_DATE) {
            int number = 0;
            if (gphoto().gp_widget_get_value(widget, &number) >= 0)
                setting.value = QString::number(number);
        } else if (type == GP_WIDGET_RANGE) {
            float number = 0;
            if (gphoto().gp_widget_get_value(widget, &number) >= 0)
                setting.value = QString::number(double(number));
        } else if (type == GP_WIDGET_TEXT || type == GP_WIDGET_RADIO || type == GP_WIDGET_MENU) {
            const char* text = nullptr;
            if (gphoto().gp_widget_get_value(widget, &text) >= 0 && text)
                setting.value = QString::fromUtf8(text);
        }
        // Lists of choices can change with the camera's mode, so they are part of the setting and
        // are read again together with its value.
        if (type == GP_WIDGET_RADIO || type == GP_WIDGET_MENU) {
            for (int i = 0; i < gphoto().gp_widget_count_choices(widget); ++i) {
                const char* choice = nullptr;
                if (gphoto().gp_widget_get_choice(widget, i, &choice) >= 0 && choice)
                    setting.choices.append(QString::fromUtf8(choice));
            }
        }
        return setting;
    }

    // A camera plugged in is a port that was not listed at the last look;
    // the first look only learns what is there.
    void lookAtPorts() {
        if (!gphoto().ready)
            return;
        QList<QByteArray> ports;
        GPPortInfoList* list = nullptr;
        gphoto().gp_port_info_list_new(&list);
        if (list && gphoto().gp_port_info_list_load(list) >= 0) {
            const int count = gphoto().gp_port_info_list_count(list);
            for (int i = 0; i < count; ++i) {
                // The path points into the list's own data, so it is copied before the list is
                // freed.
                GPPortInfo info = nullptr;
                char* path = nullptr;
                if (gphoto().gp_port_info_list_get_info(list, i, &info) >= 0 &&
                    gphoto().gp_port_info_get_path(info, &path) >= 0 && path)
                    ports.append(QByteArray(path));
            }
        }
        if (list)
            gphoto().gp_port_info_list_free(list);
        // No driver is consulted here; a new port is reported without knowing whether a supported
        // camera sits on it. That is left to the next cameraCount.
        if (m_portsSeen && dslrPortAdded(m_ports, ports)) {
            DslrEvent added;
            added.kind = DslrEvent::CameraAdded;
            queueEvents({added});
        }
        m_ports = std::move(ports);
        m_portsSeen = true;
    }

    // Guards the queue, m_quit and the start of the worker.
    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::deque<std::function<void()>> m_queue;
    bool m_quit = false;

    // Separate from the queue's mutex, so collecting events does not compete with posting calls.
    std::mutex m_eventMutex;
    QList<DslrEvent> m_events;
    // Raised by the caller's thread when it queues a wait and lowered by the driver's thread at
    // its end; the same goes for the flag below.
    std::atomic<bool> m_waitQueued{false};
    std::atomic<bool> m_portsQueued{false};

    // The caller's thread.
    std::vector<std::pair<QByteArray, QByteArray>> m_detected;
    // Follows the outcome of selectCamera and says nothing about a session, which m_open tracks on
    // the driver's thread.
    std::atomic<bool> m_hasCamera{false};
    QPoint m_zoomPosition;
    // Written on the driver's thread in writeProperty and read on the caller's in
    // downloadLiveView, hence atomic.
    std::atomic<int> m_zoom{1};

    // The driver's thread.
    GPContext* m_context = nullptr;
    CameraAbilitiesList* m_abilities = nullptr;
    Camera* m_camera = nullptr;
    // True between a successful gp_camera_init and the matching exit.
    bool m_open = false;
    // The last successful reading, against which compareSettings looks for changes.
    DslrSettings m_settings;
    std::chrono::steady_clock::time_point m_settingsReadAt;
    // The ports seen at the last look. m_portsSeen tells a first look from one that found no
    // ports.
    QList<QByteArray> m_ports;
    bool m_portsSeen = false;

    // Not started until the first post, so an unused object has no thread to join.
    std::thread m_worker;
};

} // namespace

std::unique_ptr<DslrSdk> createGphotoSdk() {
    // Creating the object loads no library and starts no thread; both happen in initialize or
    // whichever camera call comes first.
    return std::make_unique<GphotoSdk>();
}
