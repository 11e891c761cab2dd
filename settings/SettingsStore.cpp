#include "settings/SettingsStore.h"

#include "settings/SceneDefaults.h"

#include "io/AtomicFile.h"

#include <QEvent>
#include <QFile>
#include <QObject>
#include <QSettings>
#include <QTemporaryDir>

#include <unistd.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Writes only when the store syncs: Qt's own deferred write would skip the
// check that the file came out whole.
class ExplicitSettings : public QSettings {
public:
    using QSettings::QSettings;

protected:
    bool event(QEvent* event) override {
        return event->type() == QEvent::UpdateRequest || QSettings::event(event);
    }
};

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the file on disk reads back as the settings hold them. QSettings
// writes through a buffered temporary file and renames it over the old one
// even when the disk filled up under it, so only reading it back tells. A
// copy is read, as QSettings answers for a path it has open from memory.
bool fileHolds(const QString& path, const QSettings& expected) {
    if (!QFile::exists(path))
        return expected.allKeys().isEmpty();
    const QTemporaryDir folder;
    const QString copy = folder.filePath(QStringLiteral("check.ini"));
    if (!folder.isValid() || !QFile::copy(path, copy))
        return false;
    const QSettings check(copy, QSettings::IniFormat);
    const QStringList keys = expected.allKeys();
    if (check.status() != QSettings::NoError || check.allKeys().size() != keys.size())
        return false;
    for (const QString& key : keys)
        if (!check.contains(key) || check.value(key).toString() != expected.value(key).toString())
            return false;
    return true;
}

} // namespace

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<ExplicitSettings>(QSettings::IniFormat, QSettings::UserScope,
                                                    QStringLiteral("Vexlora"),
                                                    QStringLiteral("Vexlora"))) {}

SettingsStore::~SettingsStore() {
    // Values that could not be written are not held again on the way out:
    // QSettings would write them unchecked.
    writeChecked(false);
}

void SettingsStore::writeDefaultSettings() {
    const auto setDefault = [this](const QString& key, const QVariant& value) {
        if (!m_settings->contains(key))
            store(key, value);
    };
    setDefault(QStringLiteral("viewer/highquality"), true);
    setDefault(QStringLiteral("viewer/nextonion"), false);
    setDefault(QStringLiteral("viewer/prevonion"), true);
    setDefault(QStringLiteral("viewer/prevonions"), 3);
    setDefault(QStringLiteral("viewer/nextonions"), 3);
    setDefault(QStringLiteral("viewer/ruleofthirds"), false);
    setDefault(QStringLiteral("viewer/drawmiddledots"), true);
    setDefault(QStringLiteral("viewer/showdots"), true);
    setDefault(QStringLiteral("viewer/dotdisplaymode"), 0);
    setDefault(QStringLiteral("settings/rememberlastframerate"), false);
    setDefault(QStringLiteral("settings/lastfps"), 12);
    setDefault(QStringLiteral("draw/precision"), 40.0);
    setDefault(QStringLiteral("draw/stabilization"), 20);
    setDefault(QStringLiteral("draw/eraserstabilization"), 20);
    if (!m_settings->contains(QStringLiteral("draw/erasermode")))
        store(QStringLiteral("draw/erasermode"), migratedEraserMode());
    setDefault(QStringLiteral("timeline/advancedmode"), true);
    setDefault(QStringLiteral("workspace/mode"), 0);
    setDefault(defaultCanvasGradientKey(), backgroundGradientToXml(fallbackCanvasBackground()));
    setDefault(defaultCanvasColorKey(), fallbackCanvasColor().name(QColor::HexRgb));
    setDefault(defaultInterpolationKey(), defaultInterpolationPreset());
}

// Earlier versions stored the eraser as "erase whole segments" or a precision;
// both old keys stay in the file.
int SettingsStore::migratedEraserMode() const {
    const QString wholeSegments = QStringLiteral("draw/erasewholesegments");
    if (m_settings->contains(wholeSegments) && m_settings->value(wholeSegments).toBool())
        return 1;
    const QString precision = QStringLiteral("draw/eraserprecision");
    if (m_settings->contains(precision) && m_settings->value(precision).toDouble() <= 1.0)
        return 1;
    return 5;
}

bool SettingsStore::getSettingBool(const QString& key) const {
    return m_settings->value(key).toBool();
}

int SettingsStore::getSettingInt(const QString& key) const {
    return m_settings->value(key).toInt();
}

double SettingsStore::getSettingDouble(const QString& key) const {
    return m_settings->value(key).toDouble();
}

QVariant SettingsStore::getSettingValue(const QString& key) const {
    return m_settings->value(key);
}

QString SettingsStore::getSettingString(const QString& key) const {
    return m_settings->value(key).toString();
}

bool SettingsStore::hasSetting(const QString& key) const {
    return m_settings->contains(key);
}

void SettingsStore::updateSettingBool(const QString& key, bool value) {
    store(key, value);
    syncSettings();
}

void SettingsStore::updateSettingInt(const QString& key, int value) {
    store(key, value);
    syncSettings();
}

void SettingsStore::updateSettingDouble(const QString& key, double value) {
    store(key, value);
    syncSettings();
}

void SettingsStore::updateSettingString(const QString& key, const QString& value) {
    store(key, value);
    syncSettings();
}

void SettingsStore::setSettingValue(const QString& key, const QVariant& value) {
    store(key, value);
}

bool SettingsStore::syncSettings() {
    return writeChecked(true);
}

void SettingsStore::store(const QString& key, const QVariant& value) {
    if (holds(key, value))
        return;
    m_settings->setValue(key, value);
    m_unwritten = true;
}

bool SettingsStore::holds(const QString& key, const QVariant& value) const {
    if (!m_settings->contains(key))
        return false;
    const QVariant stored = m_settings->value(key);
    if (stored == value)
        return true;
    // A value read from the file comes back as its text; plain values written
    // as the same text are the same value.
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
        return stored.typeId() == QMetaType::QString && stored.toString() == value.toString();
    default:
        return false;
    }
}

bool SettingsStore::writeChecked(bool keepUnwritten) {
    // Nothing changed: the file stays as it is, and only what another
    // program wrote to it is read again.
    if (!m_unwritten) {
        m_settings->sync();
        return true;
    }
    const QString path = m_settings->fileName();
    // A second name for the old file costs no room on a full disk, and
    // renaming it back restores it whole; a copy serves where links do not.
    const QString previous = path + QStringLiteral(".previous");
    QFile::remove(previous);
    const bool existed = QFile::exists(path);
    const bool linked = existed && ::link(QFile::encodeName(path).constData(),
                                          QFile::encodeName(previous).constData()) == 0;
    const QByteArray before = existed && !linked ? fileBytes(path) : QByteArray();
    std::vector<std::pair<QString, QVariant>> values;
    for (const QString& key : m_settings->allKeys())
        values.emplace_back(key, m_settings->value(key));
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError && fileHolds(path, *m_settings)) {
        QFile::remove(previous);
        m_unwritten = false;
        return true;
    }
    if (linked)
        std::rename(QFile::encodeName(previous).constData(), QFile::encodeName(path).constData());
    else if (existed)
        writeFileAtomically(path, before);
    else
        QFile::remove(path);
    if (keepUnwritten) {
        // Read the file as it is again, then hold the values not written for
        // the next write.
        m_settings->sync();
        for (const auto& [key, value] : values)
            if (m_settings->value(key) != value)
                m_settings->setValue(key, value);
    }
    if (m_writeFailed)
        m_writeFailed(QObject::tr("The settings could not be saved to %1 (is the disk full?). "
                                  "The earlier settings file is kept.")
                          .arg(path));
    return false;
}

void SettingsStore::setWriteFailureListener(WriteFailureListener listener) {
    m_writeFailed = std::move(listener);
}

QString SettingsStore::fileName() const {
    return m_settings->fileName();
}
