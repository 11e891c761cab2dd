#pragma once

#include <optional>

class SettingsStore;
class QString;

// Settings as stored: nothing when the key is missing, so a caller picks its
// own fallback. A stored number that is not finite counts as missing, so a
// damaged file falls back like a missing key.
std::optional<double> storedDouble(const SettingsStore& settings, const QString& key);
std::optional<int> storedInt(const SettingsStore& settings, const QString& key);
std::optional<bool> storedBool(const SettingsStore& settings, const QString& key);

inline bool within(double value, double low, double high) {
    return value >= low && value <= high;
}
