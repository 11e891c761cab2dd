#pragma once

#include "devices/DslrSdk.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

// A camera setting as the driver read it: its value and the values it
// allows now, as the driver's labels.
struct DslrSetting {
    QString value;
    QStringList choices;
};
using DslrSettings = std::map<std::uint32_t, DslrSetting>;

// The properties whose changes on the camera are reported.
const QList<std::uint32_t>& watchedDslrProperties();

// What changed between two readings of the camera's settings: a value
// change and a change of the allowed values are one event each. A setting
// missing from either reading reports nothing.
QList<DslrEvent> dslrSettingChanges(const DslrSettings& before, const DslrSettings& now);

// True when a camera port is listed now that was not at the last look; the
// driver's catch-all "usb:" entry is no port.
bool dslrPortAdded(const QList<QByteArray>& before, const QList<QByteArray>& now);
