/*
 * Finds out what changed on a camera by comparing two readings, of its settings or of its port
 * list. Nothing is remembered between calls: the caller keeps the earlier reading and passes it
 * in.
 */
#include "devices/DslrWatch.h"

#include "devices/DslrTables.h"

const QList<std::uint32_t>& watchedDslrProperties() {
    static const QList<std::uint32_t> watched = {
        DslrProperty::Aperture,      DslrProperty::ShutterSpeed, DslrProperty::Iso,
        DslrProperty::Exposure,      DslrProperty::WhiteBalance, DslrProperty::PictureStyle,
        DslrProperty::ImageQuality,  DslrProperty::Mode,         DslrProperty::BatteryLevel,
        DslrProperty::LiveViewOutput};
    return watched;
}

QList<DslrEvent> dslrSettingChanges(const DslrSettings& before, const DslrSettings& now) {
    QList<DslrEvent> events;
    for (const auto& [property, setting] : now) {
        const auto old = before.find(property);
        if (old == before.end())
            continue;
        // Choices are compared in order, so a mere reordering counts as a change. This event goes
        // before the value's, so a receiver hears of the new choices first.
        if (old->second.choices != setting.choices) {
            DslrEvent event;
            event.kind = DslrEvent::PropertyOptionsChanged;
            event.property = property;
            events.append(event);
        }
        if (old->second.value != setting.value) {
            DslrEvent event;
            event.kind = DslrEvent::PropertyChanged;
            event.property = property;
            events.append(event);
        }
    }
    return events;
}

// Compares names, not counts: a camera moved to another port is noticed though the list is no
// longer. Ports that vanished give false.
bool dslrPortAdded(const QList<QByteArray>& before, const QList<QByteArray>& now) {
    for (const QByteArray& port : now)
        if (port != "usb:" && !before.contains(port))
            return true;
    return false;
}
