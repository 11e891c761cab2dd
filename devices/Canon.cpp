#include "devices/Canon.h"

#include "devices/DslrSdk.h"
#include "stopmotion/StopMotion.h"

#include <QThread>

namespace {

// The object's own result codes.
constexpr std::uint32_t kNotInTable = 8;
constexpr std::uint32_t kNoCamera = 128;
constexpr std::uint32_t kInitialising = 129;
constexpr std::uint32_t kNoOptions = 8195;

constexpr std::uint32_t kValueChanged = 0x101;
constexpr std::uint32_t kOptionsChanged = 0x102;
constexpr std::uint32_t kShutdown = 0x301;
constexpr std::uint32_t kWillShutdown = 0x303;

// The live-view output bit that sends the picture to the computer.
constexpr std::uint32_t kOutputToComputer = 2;

QString textOf(const DslrTable& table, std::uint32_t code) {
    const auto found = table.find(code);
    return found == table.end() ? QString() : found->second;
}

} // namespace

Canon& Canon::instance() {
    static Canon canon;
    return canon;
}

Canon::Canon()
    : m_sdk(createGphotoSdk()) {
    for (int kelvin = 2800; kelvin <= 10000; kelvin += 100)
        colorTemperatureOptions.append(QString::number(kelvin));
    // The driver's events are collected off the GUI thread and handled here.
    m_eventTimer.setInterval(50);
    connect(&m_eventTimer, &QTimer::timeout, this, &Canon::pollEvents);
}

Canon::~Canon() = default;

void Canon::setSdk(std::unique_ptr<DslrSdk> sdk) {
    shutdownSdk();
    m_sdk = std::move(sdk);
    cameraCount = 0;
    lastResult = 0;
    zoom = 1;
    focusCheckOn = pickFocusCheck = false;
    zoomPositionIdle = true;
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
    jpegSaved = rawSaved = false;
}

std::uint32_t Canon::initializeSdk() {
    if (sdkInitialised)
        return 0;
    if (initialising)
        return kInitialising;
    initialising = true;
    lastResult = m_sdk->initialize();
    if (lastResult == 0) {
        sdkInitialised = true;
        m_eventTimer.start();
    }
    initialising = false;
    return lastResult;
}

std::uint32_t Canon::getCameraCount() {
    if (initialising)
        return 0;
    if (!cameraListed) {
        if (!sdkInitialised && initializeSdk() != 0)
            return cameraCount;
        cameraListed = true;
    }
    lastResult = m_sdk->cameraCount(cameraCount);
    if (cameraCount == 0) {
        lastResult = kNoCamera;
        if (connectionOpen) {
            StopMotion::instance()->liveViewState = 0;
            connectionOpen = false;
        }
    }
    return cameraCount;
}

QList<Canon::ListedCamera> Canon::listCameras() {
    QList<ListedCamera> listed;
    const std::uint32_t count = getCameraCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        ListedCamera camera;
        if (m_sdk->describeCamera(int(i), camera.model, camera.port) != 0)
            camera = ListedCamera();
        camera.model.truncate(255);
        listed.append(camera);
    }
    return listed;
}

std::uint32_t Canon::selectCamera(int index) {
    if (cameraCount == 0)
        return lastResult = kNoCamera;
    // The session of the camera chosen before ends with it.
    if (connectionOpen)
        closeSession();
    return lastResult = m_sdk->selectCamera(index);
}

void Canon::openSession() {
    if (m_sdk->hasCamera()) {
        lastResult = m_sdk->openSession();
        connectionOpen = lastResult == 0;
    }
    // Shots are saved to the computer, not the camera's card.
    lastResult = m_sdk->setProperty(DslrProperty::SaveTo, 2);
}

void Canon::restoreChosenShutterSpeed() {
    if (liveViewOffset == 0)
        return;
    setShutterSpeed(realShutterSpeed, false);
    QThread::msleep(100);
}

std::uint32_t Canon::closeSession() {
    restoreChosenShutterSpeed();
    if (!m_sdk->hasCamera())
        return lastResult;
    lastResult = m_sdk->closeSession();
    connectionOpen = false;
    return lastResult;
}

void Canon::closeCamera(bool stopLiveView) {
    scaledImageSize = QSize(0, 0);
    if (!connectionOpen || getCameraCount() == 0)
        return;
    if (stopLiveView) {
        std::uint32_t output = 0;
        if (m_sdk->getProperty(DslrProperty::LiveViewOutput, output) == 0)
            m_sdk->setProperty(DslrProperty::LiveViewOutput, output & ~kOutputToComputer);
        StopMotion::instance()->liveViewState = 0;
    }
    restoreChosenShutterSpeed();
    lastResult = m_sdk->closeSession();
    connectionOpen = false;
}

void Canon::shutdownSdk() {
    m_eventTimer.stop();
    if (!m_sdk)
        return;
    if (m_sdk->hasCamera())
        lastResult = m_sdk->releaseCamera();
    connectionOpen = false;
    cameraListed = false;
    if (sdkInitialised)
        m_sdk->terminate();
    sdkInitialised = false;
}

QByteArray Canon::getProductName() {
    QByteArray name;
    lastResult = m_sdk->getProductName(name);
    productName = lastResult == 0 ? name.left(255) : QByteArray();
    return productName;
}

QString Canon::readText(std::uint32_t property, const DslrTable& table) {
    std::uint32_t value = 0;
    if (m_sdk->getProperty(property, value) != 0)
        return {};
    return textOf(table, value);
}

QString Canon::getAperture() {
    return readText(DslrProperty::Aperture, apertureTable());
}

QString Canon::getShutterSpeed() {
    if (liveViewOffset != 0)
        return realShutterSpeed;
    shutterSpeed = realShutterSpeed = readText(DslrProperty::ShutterSpeed, shutterSpeedTable());
    return shutterSpeed;
}

QString Canon::getIso() {
    return readText(DslrProperty::Iso, isoTable());
}

QString Canon::getExposureCompensation() {
    return readText(DslrProperty::Exposure, exposureTable());
}

QString Canon::getWhiteBalance() {
    return readText(DslrProperty::WhiteBalance, whiteBalanceTable());
}

QString Canon::getColorTemperature() {
    std::uint32_t kelvin = 0;
    if (m_sdk->getProperty(DslrProperty::ColorTemperature, kelvin) != 0)
        return {};
    return QString::number(kelvin);
}

QString Canon::getPictureStyle() {
    return readText(DslrProperty::PictureStyle, pictureStyleTable());
}

QString Canon::getImageQuality() {
    imageQualityText = readText(DslrProperty::ImageQuality, imageQualityTable());
    return imageQualityText;
}

QString Canon::getMode() {
    if (!m_sdk->hasCamera() || !connectionOpen || initialising)
        return {};
    std::uint32_t mode = 0;
    m_sdk->getProperty(DslrProperty::Mode, mode);
    return textOf(modeTable(), mode);
}

QString Canon::getBatteryLevel() {
    if (!m_sdk->hasCamera() || !connectionOpen || initialising)
        return {};
    std::uint32_t level = 0;
    m_sdk->getProperty(DslrProperty::BatteryLevel, level);
    if (level == 0xFFFFFFFFu)
        return tr("AC Power");
    if (level >= 80)
        return tr("Full");
    // The camera reports 9, 19, ... for the tenths it shows.
    if (level % 10 == 9)
        ++level;
    return QString::number(level) + QLatin1Char('%');
}

std::uint32_t Canon::writeText(std::uint32_t property, const DslrTable& table, const QString& text,
                               bool retryNext) {
    auto entry = table.begin();
    while (entry != table.end() && entry->second != text)
        ++entry;
    if (entry == table.end())
        return kNotInTable;
    std::uint32_t result = m_sdk->setProperty(property, entry->first);
    // A refused code is tried once more with the next one: the same text's
    // other code, or the next step.
    if (result != 0 && retryNext && std::next(entry) != table.end())
        result = m_sdk->setProperty(property, std::next(entry)->first);
    return result;
}

std::uint32_t Canon::setAperture(const QString& text) {
    const std::uint32_t result = writeText(DslrProperty::Aperture, apertureTable(), text, true);
    if (result != kNotInTable)
        emit apertureChangedSignal(text);
    return result;
}

std::uint32_t Canon::setShutterSpeed(const QString& text, bool applyOffset) {
    if (!applyOffset)
        return writeText(DslrProperty::ShutterSpeed, shutterSpeedTable(), text, true);
    realShutterSpeed = shutterSpeed = text;
    if (liveViewOffset != 0 && !shutterSpeedOptions.isEmpty()) {
        const int count = int(shutterSpeedOptions.size());
        const int i = int(shutterSpeedOptions.indexOf(text)) - liveViewOffset;
        if (liveViewOffset > 0 && i < 0)
            shutterSpeed = shutterSpeedOptions.first();
        else if (liveViewOffset < 0 && i >= count)
            shutterSpeed = shutterSpeedOptions.last();
        else if (i >= 0 && i < count)
            shutterSpeed = shutterSpeedOptions.at(i);
    }
    const std::uint32_t result =
        writeText(DslrProperty::ShutterSpeed, shutterSpeedTable(), shutterSpeed, true);
    emit shutterSpeedChangedSignal(realShutterSpeed);
    return result;
}

std::uint32_t Canon::setIso(const QString& text) {
    const std::uint32_t result = writeText(DslrProperty::Iso, isoTable(), text, false);
    if (result != kNotInTable)
        emit isoChangedSignal(text);
    return result;
}

std::uint32_t Canon::setExposureCompensation(const QString& text) {
    const std::uint32_t result = writeText(DslrProperty::Exposure, exposureTable(), text, false);
    if (result != kNotInTable)
        emit exposureChangedSignal(text);
    return result;
}

std::uint32_t Canon::setWhiteBalance(const QString& text) {
    const std::uint32_t result =
        writeText(DslrProperty::WhiteBalance, whiteBalanceTable(), text, false);
    if (result != kNotInTable)
        emit whiteBalanceChangedSignal(text);
    return result;
}

std::uint32_t Canon::setPictureStyle(const QString& text) {
    const std::uint32_t result =
        writeText(DslrProperty::PictureStyle, pictureStyleTable(), text, false);
    if (result != kNotInTable)
        emit pictureStyleChangedSignal(text);
    return result;
}

std::uint32_t Canon::setImageQuality(const QString& text) {
    const std::uint32_t result =
        writeText(DslrProperty::ImageQuality, imageQualityTable(), text, false);
    if (result != kNotInTable) {
        emit imageQualityChangedSignal(text);
        scaledImageSize = QSize(0, 0);
    }
    return result;
}

std::uint32_t Canon::setColorTemperature(const QString& text) {
    const std::uint32_t kelvin = text.toUInt();
    m_sdk->setProperty(DslrProperty::ColorTemperature, kelvin);
    const std::uint32_t result = m_sdk->setProperty(DslrProperty::LiveViewColorTemperature, kelvin);
    emit colorTemperatureChangedSignal(text);
    return result;
}

void Canon::setLiveViewOffset(int offset) {
    liveViewOffset = offset;
    emit liveViewOffsetChangedSignal(offset);
}

std::uint32_t Canon::loadOptions(std::uint32_t property, const DslrTable& table,
                                 QStringList& list) {
    list.clear();
    if (!m_sdk->hasCamera() || !connectionOpen || initialising)
        return kNoOptions;
    QList<std::uint32_t> codes;
    const std::uint32_t result = m_sdk->getPropertyOptions(property, codes);
    for (qsizetype i = 0; i < codes.size() && i < 128; ++i)
        list.append(textOf(table, codes[i]));
    return result;
}

std::uint32_t Canon::loadApertureOptions() {
    return loadOptions(DslrProperty::Aperture, apertureTable(), apertureOptions);
}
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
    if (!m_sdk)
        return;
    for (const DslrEvent& event : m_sdk->takeEvents()) {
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
}

void Canon::watchForCameras() {
    if (m_sdk && sdkInitialised)
        m_sdk->watchForCameras();
}

void Canon::handleCameraAdded() {
    StopMotion::instance()->refreshCameraList();
}

void Canon::handleObjectEvent(const DslrItem& item) {
    downloadImage(item);
}

void Canon::handlePropertyEvent(std::uint32_t event, std::uint32_t property) {
    if (event != kValueChanged && event != kOptionsChanged)
        return;
    const bool options = event == kOptionsChanged;
    const auto valueText = [this, property](const DslrTable& table) {
        std::uint32_t value = 0;
        m_sdk->getProperty(property, value);
        return textOf(table, value);
    };
    switch (property) {
    case DslrProperty::Aperture:
        options ? emit apertureOptionsChanged()
                : emit apertureChangedSignal(valueText(apertureTable()));
        break;
    case DslrProperty::ShutterSpeed:
        // The panel keeps showing the speed chosen for the shots.
        options ? emit shutterSpeedOptionsChanged()
                : emit shutterSpeedChangedSignal(realShutterSpeed);
        break;
    case DslrProperty::Iso:
        options ? emit isoOptionsChanged() : emit isoChangedSignal(valueText(isoTable()));
        break;
    case DslrProperty::Exposure:
        options ? emit exposureOptionsChanged()
                : emit exposureChangedSignal(valueText(exposureTable()));
        break;
    case DslrProperty::WhiteBalance:
        options ? emit whiteBalanceOptionsChanged()
                : emit whiteBalanceChangedSignal(valueText(whiteBalanceTable()));
        break;
    case DslrProperty::PictureStyle:
        options ? emit pictureStyleOptionsChanged()
                : emit pictureStyleChangedSignal(valueText(pictureStyleTable()));
        break;
    case DslrProperty::ImageQuality:
        if (options) {
            emit imageQualityOptionsChanged();
        } else {
            imageQualityText = valueText(imageQualityTable());
            emit imageQualityChangedSignal(imageQualityText);
        }
        break;
    case DslrProperty::Mode:
    case DslrProperty::BatteryLevel:
        if (!options)
            emit modeChanged();
        break;
    case DslrProperty::LiveViewOutput:
        if (!options && StopMotion::instance()->liveViewState == 1)
            StopMotion::instance()->liveViewState = 2;
        break;
    default:
        break;
    }
}

void Canon::handleStateEvent(std::uint32_t event) {
    StopMotion* engine = StopMotion::instance();
    if (event == kShutdown) {
        connectionOpen = false;
        lastResult = m_sdk->releaseCamera();
        engine->liveViewState = 0;
        emit canonCameraChanged(QString());
    } else if (event == kWillShutdown) {
        m_sdk->sendCommand(1, 0);
        if (engine->liveViewState > 1)
            engine->toggleLiveView();
    }
}
