// What the camera driver reports after reading the camera's settings and
// ports again: changed values and allowed values, and a camera plugged in.
#include "devices/DslrWatch.h"
#include "devices/DslrTables.h"

#include <gtest/gtest.h>

namespace {

using namespace DslrProperty;

// Keeps each event's kind and property and drops anything else it carries. The order of the list
// is kept, so the expectations below also pin down the order in which events are reported:
// BatteryLevel before Iso when both changed.
QList<std::pair<DslrEvent::Kind, std::uint32_t>> kinds(const QList<DslrEvent>& events) {
    QList<std::pair<DslrEvent::Kind, std::uint32_t>> listed;
    for (const DslrEvent& event : events)
        listed.append({event.kind, event.property});
    return listed;
}

// A property must be in both readings to yield an event: in the last case Aperture and
// BatteryLevel stand only in the first and Exposure only in the second, and the expected list is
// empty. A property whose choices and value both differ yields two events.
TEST(DslrWatch, ChangedValuesAndChoicesBecomeEvents) {
    const DslrSettings before = {
        {Iso, {QStringLiteral("400"), {QStringLiteral("100"), QStringLiteral("400")}}},
        {Aperture, {QStringLiteral("5.6"), {QStringLiteral("4"), QStringLiteral("5.6")}}},
        {BatteryLevel, {QStringLiteral("75%"), {}}},
    };
    using Events = QList<std::pair<DslrEvent::Kind, std::uint32_t>>;
    const struct {
        const char* what;
        DslrSettings now;
        Events expected;
    } cases[] = {
        {"nothing changed", before, {}},
        {"a value",
         {{Iso, {QStringLiteral("100"), {QStringLiteral("100"), QStringLiteral("400")}}},
          {Aperture, before.at(Aperture)},
          {BatteryLevel, {QStringLiteral("50%"), {}}}},
         {{DslrEvent::PropertyChanged, BatteryLevel}, {DslrEvent::PropertyChanged, Iso}}},
        // A new lens: other apertures, the value among them; options first,
        // so that the value is shown among the new ones.
        {"choices and value",
         {{Iso, before.at(Iso)},
          {Aperture, {QStringLiteral("2.8"), {QStringLiteral("2.8"), QStringLiteral("4")}}},
          {BatteryLevel, before.at(BatteryLevel)}},
         {{DslrEvent::PropertyOptionsChanged, Aperture}, {DslrEvent::PropertyChanged, Aperture}}},
        {"read once only, or no longer read",
         {{Iso, before.at(Iso)}, {Exposure, {QStringLiteral("0"), {}}}},
         {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kinds(dslrSettingChanges(before, c.now)), c.expected) << c.what;
    EXPECT_TRUE(dslrSettingChanges({}, before).isEmpty()) << "the first reading is no change";
}

// Ports are compared by their text, not by how many there are: the last case shrinks from three
// entries to one and still counts as added, because usb:001,005 was not among the first three.
TEST(DslrWatch, OnlyAPortNotListedBeforeIsACameraPluggedIn) {
    const QList<QByteArray> before = {"usb:", "usb:001,004", "serial:/dev/ttyS0"};
    const struct {
        QList<QByteArray> now;
        bool added;
    } cases[] = {
        {before, false},
        {{"usb:", "usb:001,004", "serial:/dev/ttyS0", "usb:001,009"}, true},
        {{"usb:", "serial:/dev/ttyS0"}, false}, // unplugged
        {{"usb:001,005"}, true},                // replugged on another address
    };
    for (const auto& c : cases)
        EXPECT_EQ(dslrPortAdded(before, c.now), c.added) << c.now.join(' ').toStdString();
    // With nothing listed before, any entry is new by its text, so the bare "usb:" needs an
    // exception of its own.
    EXPECT_FALSE(dslrPortAdded({}, {"usb:"})) << "the catch-all entry is no camera";
}

} // namespace
