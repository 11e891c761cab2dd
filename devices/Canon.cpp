/*
 * Runs a tethered camera through a DslrSdk without blocking the caller: each driver call is queued
 * on m_calls as work for the camera's thread, and its answer comes back to this object, which
 * stores it and emits signals. Getters translate codes from the cached m_reading and do not ask
 * the camera; setters turn a text into a code, queue the write and refresh the cache from its
 * answer. A timer collects driver events, which lead to rereads, downloads or changes of the
 * session's live view. The driver is initialised first, then cameras are listed, and one of that
 * list is connected.
 */
#include "devices/Canon.h"

#include "devices/DslrSdk.h"
#include "devices/DslrSession.h"

#include <QCoreApplication>

#include <chrono>
#include <optional>
#include <thread>
#include <tuple>

namespace {

// The object's own result codes.
constexpr std::uint32_t kNotInTable = 8;
// Set by an empty search and by a connect whose index lies outside the list of the last search.
constexpr std::uint32_t kNoCamera = 128;
// Returned when a list of options is asked for while no connection is open.
constexpr std::uint32_t kNoOptions = 8195;
constexpr std::uint32_t kDriveLens = 0x103;

// pollEvents turns the driver's event kinds into these four codes, which the property and state
// handlers compare against.
constexpr std::uint32_t kValueChanged = 0x101;
constexpr std::uint32_t kOptionsChanged = 0x102;
constexpr std::uint32_t kShutdown = 0x301;
constexpr std::uint32_t kWillShutdown = 0x303;

// The live-view output bit that sends the picture to the computer.
constexpr std::uint32_t kOutputToComputer = 2;

// A code the table lacks gives an empty text, so an unknown value shows as blank rather than as an
// error.
QString textIn(const DslrTable& table, std::uint32_t code) {
    const auto found = table.find(code);
    return found == table.end() ? QString() : found->second;
}

// The settings the panel shows, and those that offer a list of values.
constexpr std::uint32_t kShownSettings[] = {
    DslrProperty::Aperture,     DslrProperty::ShutterSpeed, DslrProperty::Iso,
    DslrProperty::Exposure,     DslrProperty::WhiteBalance, DslrProperty::ColorTemperature,
    DslrProperty::PictureStyle, DslrProperty::ImageQuality, DslrProperty::Mode,
    DslrProperty::BatteryLevel};
// Colour temperature, mode and battery level are shown but not listed here: the constructor builds
// the temperature choices itself, and the other two have no setter in this file.
constexpr std::uint32_t kListedSettings[] = {DslrProperty::Aperture,     DslrProperty::ShutterSpeed,
                                             DslrProperty::Iso,          DslrProperty::Exposure,
                                             DslrProperty::WhiteBalance, DslrProperty::PictureStyle,
                                             DslrProperty::ImageQuality};

// The camera's thread.
Canon::Reading readAll(DslrSdk& sdk) {
    // Built from scratch on the camera's thread and handed over whole, so the cache never mixes
    // two readings.
    Canon::Reading reading;
    for (const std::uint32_t property : kShownSettings) {
        std::uint32_t value = 0;
        // A value the camera refuses is left out, and the getters take a missing entry as not
        // read.
        if (sdk.getProperty(property, value) == 0)
            reading.values[property] = value;
    }
    for (const std::uint32_t property : kListedSettings) {
        QList<std::uint32_t> codes;
        const std::uint32_t result = sdk.getPropertyOptions(property, codes);
        // One result stands for all the lists: a later failure replaces an earlier one, and
        // loadOptions returns it whichever setting is asked for.
        if (result != 0)
            reading.optionsResult = result;
        reading.options[property] = codes;
    }
    return reading;
}

} // namespace

// Takes the first entry in table order whose text matches. With entries 10 "x", 11 "x" and 12 "y",
// the text "x" gives code 10 with 11 as its second try, while "y" gives 12 and no second try
// because it is the last entry.
std::optional<Canon::CodeChoice> Canon::codeFor(const DslrTable& table, const QString& text,
                                                bool retryNext) {
    auto entry = table.begin();
    while (entry != table.end() && entry->second != text)
        ++entry;
    if (entry == table.end())
        return std::nullopt;
    CodeChoice choice{entry->first, std::nullopt};
    if (retryNext && std::next(entry) != table.end())
        choice.next = std::next(entry)->first;
    return choice;
}

// A refused code is tried once more with the next one: the same text's other
// code, or the next step.
std::uint32_t Canon::writeChoice(DslrSdk& sdk, std::uint32_t property, const CodeChoice& choice) {
    // Called from work on the camera's thread. The result returned is that of the last attempt, so
    // 0 means that one of the two codes was taken.
    std::uint32_t result = sdk.setProperty(property, choice.code);
    if (result != 0 && choice.next)
        result = sdk.setProperty(property, *choice.next);
    return result;
}

// Made at the first call, and as a QObject it then belongs to the calling thread. That thread's
// event loop has to serve the timer.
Canon& Canon::instance() {
    static Canon canon;
    return canon;
}

Canon::Canon()
    : m_sdk(createGphotoSdk()) {
    // Gives 73 entries, "2800", "2900" and so on up to "10000".
    for (int kelvin = 2800; kelvin <= 10000; kelvin += 100)
        colorTemperatureOptions.append(QString::number(kelvin));
    // The driver's events are collected on the camera's thread and handled
    // here.
    m_eventTimer.setInterval(50);
    // The timer is only wired up here; it starts once the driver has been initialised.
    connect(&m_eventTimer, &QTimer::timeout, this, &Canon::pollEvents);
    connect(&m_calls, &DslrCallQueue::busyChanged, this, &Canon::busyChanged);
}

Canon::~Canon() = default;

void Canon::setSdk(std::unique_ptr<DslrSdk> sdk) {
    // Has to come first: queued work holds a raw pointer to the old driver, which the assignment
    // below destroys.
    shutdownSdk();
    m_sdk = std::move(sdk);
    cameraCount = 0;
    m_listed.clear();
    // The values and option lists belong to the old driver's camera and would otherwise still be
    // returned by the getters.
    m_reading = Reading();
    lastResult = 0;
    zoom = 1;
    focusCheckOn = pickFocusCheck = false;
    focusCheckLocation = {};
    zoomRectSize = liveViewCoordinateSize = scaledImageSize = QSize(0, 0);
    zoomPosition = {};
    zoomRect = QRect(0, 0, 0, 0);
    liveViewImageOk = false;
    liveViewOffset = 0;
    shutterSpeed.clear();
    realShutterSpeed.clear();
    imageQualityText.clear();
    productName.clear();
    rawSuffix = QStringLiteral(".cr2");
    m_jpegSaved = m_rawSaved = false;
}

// Blocks until the work has run and its answers were handled. The answers arrive as events posted
// to m_calls, so they are delivered here by hand, and the loop goes on because an answer may queue
// further calls.
void Canon::waitForCalls() {
    while (m_calls.pending() > 0) {
        m_calls.waitUntilRun();
        QCoreApplication::sendPostedEvents(&m_calls, QEvent::MetaCall);
    }
}

void Canon::initializeSdk() {
    if (sdkInitialised || m_initialising)
        return;
    // Set before the call is queued, so that a second request made before the answer arrives does
    // not initialise the driver twice.
    m_initialising = true;
    // The work gets the bare pointer and does not touch this object from the camera's thread. The
    // pointer stays valid because shutdownSdk waits for queued work before the driver may be
    // replaced.
    DslrSdk* sdk = m_sdk.get();
    m_calls.call(
        {}, [sdk] { return sdk->initialize(); },
        [this](std::uint32_t result) {
            m_initialising = false;
            lastResult = result;
            if (result == 0 && !sdkInitialised) {
                sdkInitialised = true;
                m_eventTimer.start();
            }
        });
}

void Canon::searchCameras() {
    // Only queues the initialisation, ahead of the search; neither is waited for here. The outcome
    // is announced by camerasListed.
    initializeSdk();
    DslrSdk* sdk = m_sdk.get();
    struct Found {
        std::uint32_t result = 0;
        QList<ListedCamera> cameras;
    };
    m_calls.call(
        tr("Looking for cameras…"),
        [sdk] {
            Found found;
            std::uint32_t count = 0;
            found.result = sdk->cameraCount(count);
            for (std::uint32_t i = 0; found.result == 0 && i < count; ++i) {
                ListedCamera camera;
                // A camera that cannot be described stays in the list as a blank entry. Skipping
                // it would shift the later positions, which connectCamera passes to the driver as
                // camera indices.
                if (sdk->describeCamera(int(i), camera.model, camera.port) != 0)
                    camera = ListedCamera();
                camera.model.truncate(255);
                found.cameras.append(camera);
            }
            return found;
        },
        [this](const Found& found) {
            lastResult = found.result;
            m_listed = found.cameras;
            cameraCount = std::uint32_t(m_listed.size());
            // A failed count and an empty one end alike: the result becomes kNoCamera, and a
            // connection still marked open is dropped together with the session's live view.
            if (cameraCount == 0) {
                lastResult = kNoCamera;
                if (connectionOpen) {
                    setSessionLiveView(0);
                    connectionOpen = false;
                }
            }
            emit camerasListed();
        });
}

// The index refers to the list of the last search. The answer comes through cameraConnected, at
// once for a bad index and otherwise after the queued work.
void Canon::connectCamera(int index) {
    if (index < 0 || index >= m_listed.size()) {
        lastResult = kNoCamera;
        emit cameraConnected(false);
        return;
    }
    // The session of the camera chosen before ends with it.
    if (connectionOpen)
        closeCamera(false);
    DslrSdk* sdk = m_sdk.get();
    struct Opened {
        std::uint32_t result = 0;
        bool selected = false;
        bool open = false;
        QByteArray product;
        Reading reading;
    };
    m_calls.call(
        tr("Connecting to the camera…"),
        [sdk, index] {
            Opened opened;
            opened.result = sdk->selectCamera(index);
            opened.selected = opened.result == 0;
            if (!opened.selected)
                return opened;
            opened.result = sdk->openSession();
            // Kept apart from the result, which the next line overwrites with the outcome of the
            // SaveTo write.
            opened.open = opened.result == 0;
            // Shots are saved to the computer, not the camera's card.
            opened.result = sdk->setProperty(DslrProperty::SaveTo, 2);
            if (sdk->getProductName(opened.product) != 0)
                opened.product.clear();
            // The settings are read in the same piece of work, so the panel can be filled as soon
            // as the connection is announced.
            if (opened.open)
                opened.reading = readAll(*sdk);
            return opened;
        },
        [this](const Opened& opened) {
            // All state is stored before the first signal, so a slot that calls the getters
            // already sees the new camera.
            lastResult = opened.result;
            m_cameraSelected = opened.selected;
            connectionOpen = opened.open;
            productName = opened.product.left(255);
            m_reading = opened.reading;
            emit cameraConnected(connectionOpen);
            if (connectionOpen)
                emit settingsRead();
        });
}

// The getters go on returning the old values until the answer replaces the whole reading and
// settingsRead is emitted.
void Canon::readSettings() {
    if (!connectionOpen)
        return;
    DslrSdk* sdk = m_sdk.get();
    m_calls.call(
        tr("Reading the camera's settings…"), [sdk] { return readAll(*sdk); },
        [this](const Reading& reading) {
            m_reading = reading;
            emit settingsRead();
        });
}

void Canon::closeCamera(bool stopLiveView) {
    scaledImageSize = QSize(0, 0);
    if (!connectionOpen || cameraCount == 0)
        return;
    // Cleared at once although the closing is only queued, so calls that check it stop straight
    // away. A second close returns early for the same reason.
    connectionOpen = false;
    if (stopLiveView)
        setSessionLiveView(0);
    DslrSdk* sdk = m_sdk.get();
    // The live view ran at its own speed: the chosen one is put back.
    const std::optional<CodeChoice> speed =
        liveViewOffset != 0 ? codeFor(shutterSpeedTable(), realShutterSpeed, true) : std::nullopt;
    // The speed was looked up beforehand and is captured by value, because the work must not read
    // this object's members on the camera's thread.
    m_calls.post(tr("Closing the camera…"), [sdk, stopLiveView, speed] {
        if (stopLiveView) {
            std::uint32_t output = 0;
            // Clears the computer's bit alone and leaves other outputs on: an output of 3 becomes
            // 1.
            if (sdk->getProperty(DslrProperty::LiveViewOutput, output) == 0)
                sdk->setProperty(DslrProperty::LiveViewOutput, output & ~kOutputToComputer);
        }
        if (speed) {
            writeChoice(*sdk, DslrProperty::ShutterSpeed, *speed);
            // The session is closed 100 ms after the speed was written; without a speed to restore
            // there is no wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        sdk->closeSession();
    });
}

// Unlike closeCamera this blocks until the driver has been let go. The timer stops first so that
// no new look at the events is queued meanwhile.
void Canon::shutdownSdk() {
    m_eventTimer.stop();
    connectionOpen = false;
    if (m_sdk) {
        DslrSdk* sdk = m_sdk.get();
        // Copied because the members are reset on this thread while the work runs on the other.
        const bool selected = m_cameraSelected, initialised = sdkInitialised;
        m_calls.post({}, [sdk, selected, initialised] {
            // m_cameraSelected is set only when the answer of a connect is handled. The driver is
            // asked as well, to catch a camera it has selected whose answer is still on its way.
            if (selected || sdk->hasCamera())
                sdk->releaseCamera();
            if (initialised)
                sdk->terminate();
        });
    }
    // The driver is let go before this returns; answers still on their way
    // are for it and are dropped.
    m_calls.waitUntilRun();
    m_calls.forget();
    m_cameraSelected = false;
    sdkInitialised = false;
    // The dropped answers would have cleared the polling flag. Left set, it would make pollEvents
    // return early from then on.
    m_grabbing = m_polling = false;
}

// Sent without waiting for an answer, so a refusal by the camera does not reach lastResult.
void Canon::driveLens(std::uint32_t step) {
    if (!connectionOpen)
        return;
    DslrSdk* sdk = m_sdk.get();
    m_calls.post({}, [sdk, step] { sdk->sendCommand(kDriveLens, step); });
}

// Empty in two cases: the property was not read, or its code is not in the table.
QString Canon::textOf(std::uint32_t property, const DslrTable& table) const {
    const auto found = m_reading.values.find(property);
    return found == m_reading.values.end() ? QString() : textIn(table, found->second);
}

QString Canon::getAperture() const {
    return textOf(DslrProperty::Aperture, apertureTable());
}

// With a live view offset the camera holds the shifted speed, so the one chosen for the shots is
// returned. Without an offset both stored speeds are brought in line with the cached value.
QString Canon::getShutterSpeed() {
    if (liveViewOffset != 0)
        return realShutterSpeed;
    shutterSpeed = realShutterSpeed = textOf(DslrProperty::ShutterSpeed, shutterSpeedTable());
    return shutterSpeed;
}

QString Canon::getIso() const {
    return textOf(DslrProperty::Iso, isoTable());
}

QString Canon::getExposureCompensation() const {
    return textOf(DslrProperty::Exposure, exposureTable());
}

QString Canon::getWhiteBalance() const {
    return textOf(DslrProperty::WhiteBalance, whiteBalanceTable());
}

QString Canon::getColorTemperature() const {
    const auto found = m_reading.values.find(DslrProperty::ColorTemperature);
    return found == m_reading.values.end() ? QString() : QString::number(found->second);
}

QString Canon::getPictureStyle() const {
    return textOf(DslrProperty::PictureStyle, pictureStyleTable());
}

QString Canon::getImageQuality() {
    imageQualityText = textOf(DslrProperty::ImageQuality, imageQualityTable());
    return imageQualityText;
}

// While connected, a mode that could not be read is looked up as code 0.
QString Canon::getMode() const {
    if (!connectionOpen)
        return {};
    const auto found = m_reading.values.find(DslrProperty::Mode);
    return textIn(modeTable(), found == m_reading.values.end() ? 0 : found->second);
}

QString Canon::getBatteryLevel() const {
    if (!connectionOpen)
        return {};
    const auto found = m_reading.values.find(DslrProperty::BatteryLevel);
    std::uint32_t level = found == m_reading.values.end() ? 0 : found->second;
    // Tested before the comparison with 80, which this value would also pass and so be shown as
    // full.
    if (level == 0xFFFFFFFFu)
        return tr("AC Power");
    if (level >= 80)
        return tr("Full");
    // The camera reports 9, 19, ... for the tenths it shows.
    if (level % 10 == 9)
        ++level;
    return QString::number(level) + QLatin1Char('%');
}

// Returns 0 as soon as the write is queued, or kNotInTable when the text has no code, in which
// case nothing is queued and no signal follows. The camera's own result arrives later in
// lastResult.
std::uint32_t Canon::writeText(std::uint32_t property, const DslrTable& table, const QString& text,
                               bool retryNext, void (Canon::*changed)(const QString&),
                               const QString& shown) {
    const std::optional<CodeChoice> choice = codeFor(table, text, retryNext);
    if (!choice)
        return kNotInTable;
    DslrSdk* sdk = m_sdk.get();
    m_calls.call(
        tr("Setting the camera…"),
        [sdk, property, choice = *choice] {
            const std::uint32_t result = writeChoice(*sdk, property, choice);
            // What the camera holds now, whichever code it took.
            std::uint32_t value = 0;
            // Read back because the second code may have been the one taken, or neither.
            const bool read = sdk->getProperty(property, value) == 0;
            return std::tuple(result, read, value);
        },
        [this, property, changed,
         shown](const std::tuple<std::uint32_t, bool, std::uint32_t>& done) {
            const auto [result, read, value] = done;
            lastResult = result;
            if (read)
                m_reading.values[property] = value;
            // Emitted whether or not the camera accepted the value, with the text the caller wants
            // shown, which can differ from the text written. A null pointer keeps the write
            // silent.
            if (changed)
                emit(this->*changed)(shown);
        });
    return 0;
}

// Aperture and shutter speed allow the second try with the next table entry; the other settings
// written through writeText pass false and try one code.
std::uint32_t Canon::setAperture(const QString& text) {
    return writeText(DslrProperty::Aperture, apertureTable(), text, true,
                     &Canon::apertureChangedSignal, text);
}

std::uint32_t Canon::setShutterSpeed(const QString& text, bool applyOffset) {
    // Writes the text as it stands, leaves the stored speeds alone and emits no signal.
    if (!applyOffset)
        return writeText(DslrProperty::ShutterSpeed, shutterSpeedTable(), text, true, nullptr, {});
    realShutterSpeed = shutterSpeed = text;
    if (liveViewOffset != 0 && !shutterSpeedOptions.isEmpty()) {
        const int count = int(shutterSpeedOptions.size());
        // The offset moves the speed along the option list, and a step past either end stops
        // there. In a list of 10, index 4 with offset 3 gives 1, index 2 with offset 3 gives -1
        // and so the first entry, and index 8 with offset -3 gives 11 and so the last.
        const int i = int(shutterSpeedOptions.indexOf(text)) - liveViewOffset;
        if (liveViewOffset > 0 && i < 0)
            shutterSpeed = shutterSpeedOptions.first();
        else if (liveViewOffset < 0 && i >= count)
            shutterSpeed = shutterSpeedOptions.last();
        else if (i >= 0 && i < count)
            shutterSpeed = shutterSpeedOptions.at(i);
    }
    // The camera gets the shifted speed, while the signal carries the one chosen for the shots.
    const std::uint32_t result =
        writeText(DslrProperty::ShutterSpeed, shutterSpeedTable(), shutterSpeed, true,
                  &Canon::shutterSpeedChangedSignal, realShutterSpeed);
    // writeText emits nothing for a text without a code, so the panel is told here.
    if (result == kNotInTable)
        emit shutterSpeedChangedSignal(realShutterSpeed);
    return result;
}

std::uint32_t Canon::setIso(const QString& text) {
    return writeText(DslrProperty::Iso, isoTable(), text, false, &Canon::isoChangedSignal, text);
}

std::uint32_t Canon::setExposureCompensation(const QString& text) {
    return writeText(DslrProperty::Exposure, exposureTable(), text, false,
                     &Canon::exposureChangedSignal, text);
}

std::uint32_t Canon::setWhiteBalance(const QString& text) {
    return writeText(DslrProperty::WhiteBalance, whiteBalanceTable(), text, false,
                     &Canon::whiteBalanceChangedSignal, text);
}

std::uint32_t Canon::setPictureStyle(const QString& text) {
    return writeText(DslrProperty::PictureStyle, pictureStyleTable(), text, false,
                     &Canon::pictureStyleChangedSignal, text);
}

std::uint32_t Canon::setImageQuality(const QString& text) {
    const std::uint32_t result = writeText(DslrProperty::ImageQuality, imageQualityTable(), text,
                                           false, &Canon::imageQualityChangedSignal, text);
    // The stored size is dropped once the write is queued, before the camera has answered.
    if (result != kNotInTable)
        scaledImageSize = QSize(0, 0);
    return result;
}

// Needs no table, since the kelvin number itself is the code. It is written for the picture and
// for the live view, and lastResult and the cached value follow the second write.
std::uint32_t Canon::setColorTemperature(const QString& text) {
    const std::uint32_t kelvin = text.toUInt();
    DslrSdk* sdk = m_sdk.get();
    m_calls.call(
        tr("Setting the camera…"),
        [sdk, kelvin] {
            sdk->setProperty(DslrProperty::ColorTemperature, kelvin);
            return sdk->setProperty(DslrProperty::LiveViewColorTemperature, kelvin);
        },
        [this, kelvin, text](std::uint32_t result) {
            lastResult = result;
            if (result == 0)
                m_reading.values[DslrProperty::ColorTemperature] = kelvin;
            emit colorTemperatureChangedSignal(text);
        });
    return 0;
}

// Does not write to the camera. The offset takes effect with the next setShutterSpeed call that
// applies it.
void Canon::setLiveViewOffset(int offset) {
    liveViewOffset = offset;
    emit liveViewOffsetChangedSignal(offset);
}

// Fills the list from the cached codes without asking the camera. Codes missing from the table
// become blank entries, so positions still match the camera's list, and entries after the first
// 128 are left out.
std::uint32_t Canon::loadOptions(std::uint32_t property, const DslrTable& table,
                                 QStringList& list) {
    list.clear();
    if (!connectionOpen)
        return kNoOptions;
    const auto found = m_reading.options.find(property);
    if (found != m_reading.options.end())
        for (qsizetype i = 0; i < found->second.size() && i < 128; ++i)
            list.append(textIn(table, found->second[i]));
    return m_reading.optionsResult;
}

std::uint32_t Canon::loadApertureOptions() {
    return loadOptions(DslrProperty::Aperture, apertureTable(), apertureOptions);
}
// To be called before an offset can work: setShutterSpeed shifts along this list and writes the
// speed unshifted while it is empty.
std::uint32_t Canon::loadShutterSpeedOptions() {
    return loadOptions(DslrProperty::ShutterSpeed, shutterSpeedTable(), shutterSpeedOptions);
}
std::uint32_t Canon::loadIsoOptions() {
    return loadOptions(DslrProperty::Iso, isoTable(), isoOptions);
}
std::uint32_t Canon::loadExposureOptions() {
    return loadOptions(DslrProperty::Exposure, exposureTable(), exposureOptions);
}
std::uint32_t Canon::loadWhiteBalanceOptions() {
    return loadOptions(DslrProperty::WhiteBalance, whiteBalanceTable(), whiteBalanceOptions);
}
std::uint32_t Canon::loadPictureStyleOptions() {
    return loadOptions(DslrProperty::PictureStyle, pictureStyleTable(), pictureStyleOptions);
}
std::uint32_t Canon::loadImageQualityOptions() {
    return loadOptions(DslrProperty::ImageQuality, imageQualityTable(), imageQualityOptions);
}

void Canon::pollEvents() {
    // One look at the driver's events is under way at a time.
    if (!m_sdk || m_polling)
        return;
    // The timer fires every 50 ms, possibly before the last answer is back. The flag skips such
    // ticks, so requests do not pile up behind a slow call.
    m_polling = true;
    DslrSdk* sdk = m_sdk.get();
    m_calls.call(
        {}, [sdk] { return sdk->takeEvents(); },
        [this](const QList<DslrEvent>& events) {
            m_polling = false;
            for (const DslrEvent& event : events) {
                switch (event.kind) {
                case DslrEvent::CameraAdded:
                    handleCameraAdded();
                    break;
                case DslrEvent::ObjectAdded:
                    handleObjectEvent(event.item);
                    break;
                case DslrEvent::PropertyChanged:
                    handlePropertyEvent(kValueChanged, event.property);
                    break;
                case DslrEvent::PropertyOptionsChanged:
                    handlePropertyEvent(kOptionsChanged, event.property);
                    break;
                case DslrEvent::Shutdown:
                    handleStateEvent(kShutdown);
                    break;
                case DslrEvent::WillShutdown:
                    handleStateEvent(kWillShutdown);
                    break;
                }
            }
        });
}

void Canon::watchForCameras() {
    if (!m_sdk || !sdkInitialised)
        return;
    DslrSdk* sdk = m_sdk.get();
    m_calls.post({}, [sdk] { sdk->watchForCameras(); });
}

// Without a session the state reads as 0, the same value that is set when a connection ends.
int Canon::sessionLiveView() const {
    return m_session ? m_session->dslrLiveViewState() : 0;
}

void Canon::setSessionLiveView(int state) {
    if (m_session)
        m_session->setDslrLiveViewState(state);
}

void Canon::handleCameraAdded() {
    if (m_session)
        m_session->dslrCamerasChanged();
}

void Canon::handleObjectEvent(const DslrItem& item) {
    downloadImage(item);
}

// Refreshes one property in the cache, and its option list on request, then runs the given
// function. That function may call the getters, because the cache is updated before it.
void Canon::rereadProperty(std::uint32_t property, bool options, std::function<void()> then) {
    DslrSdk* sdk = m_sdk.get();
    struct Read {
        bool read = false;
        std::uint32_t value = 0;
        bool listed = false;
        QList<std::uint32_t> codes;
    };
    m_calls.call(
        {},
        [sdk, property, options] {
            Read read;
            read.read = sdk->getProperty(property, read.value) == 0;
            if (options)
                read.listed = sdk->getPropertyOptions(property, read.codes) == 0;
            return read;
        },
        [this, property, then](const Read& read) {
            if (read.read)
                m_reading.values[property] = read.value;
            else
                m_reading.values.erase(property);
            if (read.listed)
                m_reading.options[property] = read.codes;
            then();
        });
}

void Canon::handlePropertyEvent(std::uint32_t event, std::uint32_t property) {
    if (event != kValueChanged && event != kOptionsChanged)
        return;
    const bool options = event == kOptionsChanged;
    switch (property) {
    case DslrProperty::Aperture:
        // The value is read again in both cases, but a change of the options announces only the
        // list.
        rereadProperty(property, options, [this, options] {
            options ? emit apertureOptionsChanged() : emit apertureChangedSignal(getAperture());
        });
        break;
    case DslrProperty::ShutterSpeed:
        // With an offset the camera's value is the live view's: the panel
        // keeps showing the speed chosen for the shots. Without one the shots
        // are taken at the camera's value, a turn of its dial too.
        if (options)
            rereadProperty(property, true, [this] { emit shutterSpeedOptionsChanged(); });
        else if (liveViewOffset != 0)
            emit shutterSpeedChangedSignal(realShutterSpeed);
        else
            rereadProperty(property, false,
                           [this] { emit shutterSpeedChangedSignal(getShutterSpeed()); });
        break;
    case DslrProperty::Iso:
        rereadProperty(property, options, [this, options] {
            options ? emit isoOptionsChanged() : emit isoChangedSignal(getIso());
        });
        break;
    case DslrProperty::Exposure:
        rereadProperty(property, options, [this, options] {
            options ? emit exposureOptionsChanged()
                    : emit exposureChangedSignal(getExposureCompensation());
        });
        break;
    case DslrProperty::WhiteBalance:
        rereadProperty(property, options, [this, options] {
            options ? emit whiteBalanceOptionsChanged()
                    : emit whiteBalanceChangedSignal(getWhiteBalance());
        });
        break;
    case DslrProperty::PictureStyle:
        rereadProperty(property, options, [this, options] {
            options ? emit pictureStyleOptionsChanged()
                    : emit pictureStyleChangedSignal(getPictureStyle());
        });
        break;
    case DslrProperty::ImageQuality:
        rereadProperty(property, options, [this, options] {
            if (options)
                emit imageQualityOptionsChanged();
            else
                emit imageQualityChangedSignal(getImageQuality());
        });
        break;
    // Both settings share one signal, so its receiver has to read the mode and the battery level
    // again.
    case DslrProperty::Mode:
    case DslrProperty::BatteryLevel:
        if (!options)
            rereadProperty(property, false, [this] { emit modeChanged(); });
        break;
    // A change of the output while the session is in state 1 moves it on to 2; in other states the
    // event is ignored.
    case DslrProperty::LiveViewOutput:
        if (!options && sessionLiveView() == 1)
            setSessionLiveView(2);
        break;
    default:
        break;
    }
}

void Canon::handleStateEvent(std::uint32_t event) {
    DslrSdk* sdk = m_sdk.get();
    if (event == kShutdown) {
        // The flags are cleared before the release is queued, so calls that check the connection
        // stop at once and do not wait for the driver's answer.
        connectionOpen = false;
        m_cameraSelected = false;
        setSessionLiveView(0);
        m_calls.call(
            {}, [sdk] { return sdk->releaseCamera(); },
            [this](std::uint32_t result) { lastResult = result; });
        emit canonCameraChanged(QString());
    } else if (event == kWillShutdown) {
        m_calls.post({}, [sdk] { sdk->sendCommand(1, 0); });
        // A state above 1 implies that a session exists, as sessionLiveView returns 0 without one,
        // so the pointer needs no check of its own.
        if (sessionLiveView() > 1)
            m_session->toggleDslrLiveView();
    }
}
