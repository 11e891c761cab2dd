#include "brushes/StrokeBrushSettingsJson.h"

#include <QJsonValue>

#include <cmath>
#include <optional>

namespace {

std::optional<double> numberOf(const QJsonValue& value, bool whole) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || (whole && std::trunc(number) != number))
        return std::nullopt;
    return number;
}

} // namespace

QJsonObject writeStrokeBrushSettingsJson(const StrokeBrushSettings& settings) {
    QJsonObject object;
    object.insert(QStringLiteral("index"), settings.brushIndex);
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        if (!(settings.*info.isSet))
            continue;
        if (info.intValue)
            object.insert(QLatin1String(info.jsonKey), settings.*info.intValue);
        else
            object.insert(QLatin1String(info.jsonKey), settings.*info.doubleValue);
    }
    return object;
}

bool readStrokeBrushSettingsJson(const QJsonObject& object, StrokeBrushSettings& settings) {
    const auto index = object.constFind(QStringLiteral("index"));
    if (index == object.constEnd())
        return false;
    const std::optional<double> number = numberOf(*index, true);
    if (!number || *number < 0.0 || *number > 2147483647.0)
        return false;
    StrokeBrushSettings read{int(*number)};
    for (const BrushSettingInfo& info : brushSettingInfos()) {
        const auto value = object.constFind(QLatin1String(info.jsonKey));
        if (value == object.constEnd())
            continue;
        // A pack or library written by hand may hold anything here: a number
        // is held to the setting's range, a whole-number setting given a
        // fraction reads 0 before that (a count of 2.5 counts 1), and
        // anything else leaves the brush's own value in force.
        if (const std::optional<double> v = numberOf(*value, false))
            read.setStoredOverride(info.setting,
                                   info.isInteger() && std::trunc(*v) != *v ? 0.0 : *v);
    }
    settings = read;
    return true;
}
