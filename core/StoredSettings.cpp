/*
 * Reads settings as optionals, so callers can tell a missing key from a stored zero or false.
 */
#include "core/StoredSettings.h"

#include "app/MainWindow.h"

#include <cmath>

std::optional<double> storedDouble(const MainWindow& window, const QString& key) {
    if (!window.hasSetting(key))
        return std::nullopt;
    const double value = window.getSettingDouble(key);
    // A stored NaN or infinity is treated like a missing key, so callers receive finite numbers
    // only.
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<int> storedInt(const MainWindow& window, const QString& key) {
    if (!window.hasSetting(key))
        return std::nullopt;
    return window.getSettingInt(key);
}

std::optional<bool> storedBool(const MainWindow& window, const QString& key) {
    if (!window.hasSetting(key))
        return std::nullopt;
    return window.getSettingBool(key);
}
