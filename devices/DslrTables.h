#pragma once

#include <QString>

#include <cstdint>
#include <map>

// A camera property's values: code → display text, in ascending code order.
using DslrTable = std::map<std::uint32_t, QString>;

// The camera's property identifiers.
namespace DslrProperty {
constexpr std::uint32_t ProductName = 0x0002;
constexpr std::uint32_t BatteryLevel = 0x0008;
constexpr std::uint32_t SaveTo = 0x000B;
constexpr std::uint32_t ImageQuality = 0x0100;
constexpr std::uint32_t WhiteBalance = 0x0106;
constexpr std::uint32_t ColorTemperature = 0x0107;
constexpr std::uint32_t PictureStyle = 0x0114;
constexpr std::uint32_t Mode = 0x0400;
constexpr std::uint32_t Iso = 0x0402;
constexpr std::uint32_t Aperture = 0x0405;
constexpr std::uint32_t ShutterSpeed = 0x0406;
constexpr std::uint32_t Exposure = 0x0407;
constexpr std::uint32_t LiveViewOutput = 0x0500;
constexpr std::uint32_t LiveViewColorTemperature = 0x0503;
constexpr std::uint32_t Zoom = 0x0507;
constexpr std::uint32_t ZoomPosition = 0x0508;
} // namespace DslrProperty

const DslrTable& apertureTable();
const DslrTable& isoTable();
const DslrTable& shutterSpeedTable();
const DslrTable& modeTable();
const DslrTable& exposureTable();
const DslrTable& whiteBalanceTable();
const DslrTable& pictureStyleTable();
const DslrTable& imageQualityTable();

// The table of a property; null for one without a table.
const DslrTable* dslrTableOf(std::uint32_t property);

// The code of a camera driver's label for a property's value ("5.6",
// "1/250", "0.3", "Large Fine JPEG", "-1.3"), matched to the table texts by
// number where both are numbers and by text otherwise; false when the label
// names no value of the table.
bool dslrCodeForLabel(std::uint32_t property, const QString& label, std::uint32_t& code);
