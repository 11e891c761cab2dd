#include "settings/SettingsStore.h"

#include "settings/SceneDefaults.h"

#include <QSettings>
#include <QStandardPaths>

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                             QStringLiteral("Vexlora"),
                                             QStringLiteral("Vexlora"))) {}

SettingsStore::~SettingsStore() {
    m_settings->sync();
}

void SettingsStore::writeDefaultSettings() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const auto setDefault = [this](const QString& key, const QVariant& value) {
        if (!m_settings->contains(key))
            m_settings->setValue(key, value);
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
    setDefault(QStringLiteral("director/lastsavefolder"), desktop);
    setDefault(QStringLiteral("director/lastexportfolder"), desktop);
    setDefault(QStringLiteral("director/lastbrowsefolder"), desktop);
    setDefault(QStringLiteral("settings/rememberlastframerate"), false);
    setDefault(QStringLiteral("settings/lastfps"), 12);
    setDefault(QStringLiteral("draw/precision"), 40.0);
    setDefault(QStringLiteral("draw/stabilization"), 20);
    setDefault(QStringLiteral("draw/eraserstabilization"), 20);
    if (!m_settings->contains(QStringLiteral("draw/erasermode")))
        m_settings->setValue(QStringLiteral("draw/erasermode"), migratedEraserMode());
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
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsStore::updateSettingInt(const QString& key, int value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsStore::updateSettingDouble(const QString& key, double value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsStore::updateSettingString(const QString& key, const QString& value) {
    m_settings->setValue(key, value);
    m_settings->sync();
}

void SettingsStore::setSettingValue(const QString& key, const QVariant& value) {
    m_settings->setValue(key, value);
}

void SettingsStore::syncSettings() {
    m_settings->sync();
}
