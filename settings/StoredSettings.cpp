/*
 * Each reader asks hasSetting first, because the typed getters return a plain value that cannot
 * say whether the key was there.
 */
#include "settings/StoredSettings.h"

#include "settings/SettingsStore.h"

#include <cmath>

std::optional<double> storedDouble(const SettingsStore& settings, const QString& key) {
    if (!settings.hasSetting(key))
        return std::nullopt;
    const double value = settings.getSettingDouble(key);
    // NaN and infinity become nullopt here, so a caller's range check only sees finite numbers.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> storedInt(const SettingsStore& settings, const QString& key) {
    if (!settings.hasSetting(key))
        return std::nullopt;
    return settings.getSettingInt(key);
}

std::optional<bool> storedBool(const SettingsStore& settings, const QString& key) {
    if (!settings.hasSetting(key))
        return std::nullopt;
    return settings.getSettingBool(key);
}
