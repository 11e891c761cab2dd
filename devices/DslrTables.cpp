/*
 * Translates between a camera's numeric property codes and the texts for them. Each table is built
 * on its first use from the rows written here and is then shared, read-only, by its callers.
 * dslrTableOf picks the table of a property; dslrCodeForLabel goes from a driver's label back to a
 * code, trying equal text first, then the driver's own words, then the value as a number. The
 * texts therefore serve for matching as well as for display, and a reworded row can change which
 * labels are recognised.
 */
#include "devices/DslrTables.h"

#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <optional>
#include <utility>

namespace {

// Sorts the rows into a map, so they may be written in any order; exposureTable, for one, starts
// with its highest step. If a code were listed twice, emplace would keep the first row and
// silently drop the second.
DslrTable build(std::initializer_list<std::pair<std::uint32_t, const char*>> rows) {
    DslrTable table;
    for (const auto& [code, text] : rows)
        table.emplace(code, QString::fromUtf8(text));
    return table;
}

// A value text as a number: "5.6", "1/250", a shutter's 3"2 (3.2 s), an
// exposure step "+1 2/3"; nothing for words.
std::optional<double> numberOf(QString text) {
    text = text.trimmed();
    // A mark at the end only says seconds and carries no digits, so 30" becomes 30. It has to go
    // before the next step, which reads a mark as a decimal point.
    if (text.endsWith(QLatin1Char('"')))
        text.chop(1);
    // A mark still left stands between whole seconds and tenths: 3"2 becomes 3.2 and 0"5 becomes
    // 0.5.
    text.replace(QLatin1Char('"'), QLatin1Char('.'));
    // The sign is taken off here and applied to the finished sum, because it covers the whole
    // text: "-1 1/3" is -(1 + 1/3), about -1.33. Left on the first part it would give -1 + 1/3,
    // about -0.67.
    double sign = 1.0;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        sign = text.startsWith(QLatin1Char('-')) ? -1.0 : 1.0;
        text.remove(0, 1);
    }
    double total = 0.0;
    // A mixed number is the sum of its parts: "1 2/3" splits into "1" and "2/3" and adds up to
    // about 1.67. Skipping empty parts lets repeated spaces through.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // An empty text, or a sign with nothing after it, is no number; without this check it would
    // come out as 0 and could match a row such as "0".
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString& part : parts) {
        bool ok = false;
        const int slash = int(part.indexOf(QLatin1Char('/')));
        if (slash > 0) {
            const double n = part.left(slash).toDouble(&ok);
            if (!ok)
                return std::nullopt;
            // All that follows the first slash must be one number, so "1/2/3" is refused, and a
            // zero denominator is refused before the division.
            const double d = part.mid(slash + 1).toDouble(&ok);
            if (!ok || d == 0.0)
                return std::nullopt;
            total += n / d;
        } else {
            total += part.toDouble(&ok);
            if (!ok)
                return std::nullopt;
        }
    }
    return sign * total;
}

// The form in which labels and table texts are compared: lower case, no spaces, "jpg" spelled
// "jpeg". "Large Fine JPG" and "Large Fine Jpeg" both become "largefinejpeg". It is for comparing
// words only: without its space "+1 2/3" would read as 12/3, which is 4, so numberOf must be given
// the untouched text.
QString simplified(QString text) {
    return text.toLower()
        .remove(QLatin1Char(' '))
        .replace(QLatin1String("jpg"), QLatin1String("jpeg"));
}

} // namespace

// Some texts stand for two codes, such as "1.8" for 0x14 and 0x15. Code to text is exact, but text
// to code gives the lower one, since dslrCodeForLabel stops at the first match in code order. The
// row "5.0" is still found by the label "5", through its number.
const DslrTable& apertureTable() {
    // Built once, on the first call, and kept until the program ends, so the reference handed out
    // stays valid and callers own nothing. C++ makes this first build happen once even when two
    // threads arrive together. The other tables work the same way.
    static const DslrTable table =
        build({{0x0, "00"},   {0x8, "1"},    {0xB, "1.1"},   {0xC, "1.2"},
               {0xD, "1.2"},  {0x10, "1.4"}, {0x13, "1.6"},  {0x14, "1.8"},
               {0x15, "1.8"}, {0x18, "2"},   {0x1B, "2.2"},  {0x1C, "2.5"},
               {0x1D, "2.5"}, {0x20, "2.8"}, {0x23, "3.2"},  {0x24, "3.5"},
               {0x25, "3.5"}, {0x28, "4"},   {0x2B, "4.5"},  {0x2C, "4.5"},
               {0x2D, "5.0"}, {0x30, "5.6"}, {0x33, "6.3"},  {0x34, "6.7"},
               {0x35, "7.1"}, {0x38, "8"},   {0x3B, "9"},    {0x3C, "9.5"},
               {0x3D, "10"},  {0x40, "11"},  {0x43, "13"},   {0x44, "13"},
               {0x45, "14"},  {0x48, "16"},  {0x4B, "18"},   {0x4C, "19"},
               {0x4D, "20"},  {0x50, "22"},  {0x53, "25"},   {0x54, "27"},
               {0x55, "29"},  {0x58, "32"},  {0x5B, "36"},   {0x5C, "38"},
               {0x5D, "40"},  {0x60, "45"},  {0x63, "51"},   {0x64, "54"},
               {0x65, "57"},  {0x68, "64"},  {0x6B, "72"},   {0x6C, "76"},
               {0x6D, "80"},  {0x70, "91"},  {0xFF, "Auto"}, {0xFFFFFFFF, "unknown"}});
    return table;
}

// Rows eight codes apart double the value, as 0x48 "100", 0x50 "200" and 0x58 "400" show. "Auto"
// has the lowest code and so comes first when the table is walked, with "unknown" last.
const DslrTable& isoTable() {
    static const DslrTable table =
        build({{0x0, "Auto"},          {0x28, "6"},      {0x30, "12"},     {0x38, "25"},
               {0x40, "50"},           {0x48, "100"},    {0x4B, "125"},    {0x4D, "160"},
               {0x50, "200"},          {0x53, "250"},    {0x55, "320"},    {0x58, "400"},
               {0x5B, "500"},          {0x5D, "640"},    {0x60, "800"},    {0x63, "1000"},
               {0x65, "1250"},         {0x68, "1600"},   {0x6B, "2000"},   {0x6D, "2500"},
               {0x70, "3200"},         {0x73, "4000"},   {0x75, "5000"},   {0x78, "6400"},
               {0x7B, "8000"},         {0x7D, "10000"},  {0x80, "12800"},  {0x83, "16000"},
               {0x85, "20000"},        {0x88, "25600"},  {0x8B, "32000"},  {0x8D, "40000"},
               {0x90, "51200"},        {0x98, "102400"}, {0xA0, "204800"}, {0xA8, "409600"},
               {0xFFFFFFFF, "unknown"}});
    return table;
}

// Rising codes mean shorter times, so walking the table goes from 30 seconds down to 1/8000 after
// "Auto" and "Bulb". Times from 0.3 seconds up are written with a seconds mark and shorter ones as
// fractions; numberOf understands both. Neighbouring codes can share a text: 0x14 and 0x15 are
// both 20", and a label finds 0x14.
const DslrTable& shutterSpeedTable() {
    static const DslrTable table =
        build({{0x4, "Auto"},    {0xC, "Bulb"},    {0x10, "30\""},   {0x13, "25\""},
               {0x14, "20\""},   {0x15, "20\""},   {0x18, "15\""},   {0x1B, "13\""},
               {0x1C, "10\""},   {0x1D, "10\""},   {0x20, "8\""},    {0x23, "6\""},
               {0x24, "6\""},    {0x25, "5\""},    {0x28, "4\""},    {0x2B, "3\"2"},
               {0x2C, "3\""},    {0x2D, "2\"5"},   {0x30, "2\""},    {0x33, "1\"6"},
               {0x34, "1\"5"},   {0x35, "1\"3"},   {0x38, "1\""},    {0x3B, "0\"8"},
               {0x3C, "0\"7"},   {0x3D, "0\"6"},   {0x40, "0\"5"},   {0x43, "0\"4"},
               {0x44, "0\"3"},   {0x45, "0\"3"},   {0x48, "1/4"},    {0x4B, "1/5"},
               {0x4C, "1/6"},    {0x4D, "1/6"},    {0x50, "1/8"},    {0x53, "1/10"},
               {0x54, "1/10"},   {0x55, "1/13"},   {0x58, "1/15"},   {0x5B, "1/20"},
               {0x5C, "1/20"},   {0x5D, "1/25"},   {0x60, "1/30"},   {0x63, "1/40"},
               {0x64, "1/45"},   {0x65, "1/50"},   {0x68, "1/60"},   {0x6B, "1/80"},
               {0x6C, "1/90"},   {0x6D, "1/100"},  {0x70, "1/125"},  {0x73, "1/160"},
               {0x74, "1/180"},  {0x75, "1/200"},  {0x78, "1/250"},  {0x7B, "1/320"},
               {0x7C, "1/350"},  {0x7D, "1/400"},  {0x80, "1/500"},  {0x83, "1/640"},
               {0x84, "1/750"},  {0x85, "1/800"},  {0x88, "1/1000"}, {0x8B, "1/1250"},
               {0x8C, "1/1500"}, {0x8D, "1/1600"}, {0x90, "1/2000"}, {0x93, "1/2500"},
               {0x94, "1/3000"}, {0x95, "1/3200"}, {0x98, "1/4000"}, {0x9B, "1/5000"},
               {0x9C, "1/6000"}, {0x9D, "1/6400"}, {0xA0, "1/8000"}, {0xFFFFFFFF, "unknown"}});
    return table;
}

// The codes have gaps, 0x12 for one, so a code from the camera may have no row and must be looked
// up with that in mind. The short text "M" is what the driver's word "manual" is turned into by
// the aliases in dslrCodeForLabel.
const DslrTable& modeTable() {
    static const DslrTable table = build({{0x0, "P"},
                                          {0x1, "Tv"},
                                          {0x2, "Av"},
                                          {0x3, "M"},
                                          {0x4, "Bulb"},
                                          {0x5, "A-DEP"},
                                          {0x6, "DEP"},
                                          {0x7, "C1"},
                                          {0x8, "Lock"},
                                          {0x9, "GreenMode"},
                                          {0xA, "Night Portrait"},
                                          {0xB, "Sports"},
                                          {0xC, "Portrait"},
                                          {0xD, "LandScape"},
                                          {0xE, "Close-Up"},
                                          {0xF, "No Strobo"},
                                          {0x10, "C2"},
                                          {0x11, "C3"},
                                          {0x13, "Creative Auto"},
                                          {0x14, "Movies"},
                                          {0x16, "Scene Intelligent Auto"},
                                          {0x19, "SCN"},
                                          {0x1D, "Creative filters"},
                                          {0x37, "FV"},
                                          {0xFFFFFFFF, "unknown"}});
    return table;
}

// Codes below zero wrap around within one byte: 0xF8 is 256 - 8 and reads "-1", just as 0x8 reads
// "+1". The map sorts them as plain unsigned numbers, so a walk gives 0 up to +5, then -5 up to
// -1/3, then "unknown". Whoever needs the steps from lowest to highest has to reorder them. The
// texts use thirds and halves in the form numberOf reads.
const DslrTable& exposureTable() {
    static const DslrTable table =
        build({{0x28, "+5"}, {0x25, "+4 2/3"},       {0x24, "+4 1/2"}, {0x23, "+4 1/3"},
               {0x20, "+4"}, {0x1D, "+3 2/3"},       {0x1C, "+3 1/2"}, {0x1B, "+3 1/3"},
               {0x18, "+3"}, {0x15, "+2 2/3"},       {0x14, "+2 1/2"}, {0x13, "+2 1/3"},
               {0x10, "+2"}, {0xD, "+1 2/3"},        {0xC, "+1 1/2"},  {0xB, "+1 1/3"},
               {0x8, "+1"},  {0x5, "+2/3"},          {0x4, "+1/2"},    {0x3, "+1/3"},
               {0x0, "0"},   {0xFD, "-1/3"},         {0xFC, "-1/2"},   {0xFB, "-2/3"},
               {0xF8, "-1"}, {0xF5, "-1 1/3"},       {0xF4, "-1 1/2"}, {0xF3, "-1 2/3"},
               {0xF0, "-2"}, {0xED, "-2 1/3"},       {0xEC, "-2 1/2"}, {0xEB, "-2 2/3"},
               {0xE8, "-3"}, {0xE5, "-3 1/3"},       {0xE4, "-3 1/2"}, {0xE3, "-3 2/3"},
               {0xE0, "-4"}, {0xDD, "-4 1/3"},       {0xDC, "-4 1/2"}, {0xDB, "-4 2/3"},
               {0xD8, "-5"}, {0xFFFFFFFF, "unknown"}});
    return table;
}

// There is no "unknown" row here, nor in the picture style and image quality tables. No row says
// plain "Auto" either, which is why dslrCodeForLabel has an alias leading from "auto" to the
// ambience priority row.
const DslrTable& whiteBalanceTable() {
    static const DslrTable table = build({{0x0, "Auto: Ambience Priority"},
                                          {0x1, "Daylight"},
                                          {0x2, "Cloudy"},
                                          {0x3, "Tungsten"},
                                          {0x4, "Fluorescent"},
                                          {0x5, "Flash"},
                                          {0x6, "Manual"},
                                          {0x8, "Shade"},
                                          {0x9, "Color Temperature"},
                                          {0xA, "Custom 1"},
                                          {0xB, "Custom 2"},
                                          {0xC, "Custom 3"},
                                          {0xF, "Manual 2"},
                                          {0x10, "Manual 3"},
                                          {0x12, "Manual 4"},
                                          {0x13, "Manual 5"},
                                          {0x14, "Custom 4"},
                                          {0x15, "Custom 5"},
                                          {0x17, "Auto: White Priority"}});
    return table;
}

// "User 1" to "User 3" are what the driver's words "userdefined1" to "userdefined3" are matched
// to, so these texts and the aliases must change together.
const DslrTable& pictureStyleTable() {
    static const DslrTable table = build({{0x21, "User 1"},
                                          {0x22, "User 2"},
                                          {0x23, "User 3"},
                                          {0x41, "Computer 1"},
                                          {0x42, "Computer 2"},
                                          {0x43, "Computer 3"},
                                          {0x81, "Standard"},
                                          {0x82, "Portrait"},
                                          {0x83, "Landscape"},
                                          {0x84, "Neutral"},
                                          {0x85, "Faithful"},
                                          {0x86, "Monochrome"},
                                          {0x87, "Auto"},
                                          {0x88, "Fine Detail"}});
    return table;
}

// These texts are words, so a label finds its row by text alone. Letter case and spaces do not
// count, but everything else does, the plus sign and the parentheses included: "raw + large fine
// jpg" finds 0x640013, while a label "Middle Raw" does not find "Middle Raw(Small RAW1)".
const DslrTable& imageQualityTable() {
    static const DslrTable table =
        build({{0x64FF0F, "RAW"},
               {0x640013, "RAW + Large Fine Jpeg"},
               {0x640113, "RAW + Middle Fine Jpeg"},
               {0x640213, "RAW + Small Fine Jpeg"},
               {0x640012, "RAW + Large Normal Jpeg"},
               {0x640112, "RAW + Middle Normal Jpeg"},
               {0x640212, "RAW + Small Normal Jpeg"},
               {0x640E13, "RAW + Small1 Fine Jpeg"},
               {0x640E12, "RAW + Small1 Normal Jpeg"},
               {0x640F13, "RAW + Small2 Jpeg"},
               {0x641013, "RAW + Small3 Jpeg"},
               {0x640010, "RAW + Large Jpeg"},
               {0x640510, "RAW + Middle1 Jpeg"},
               {0x640610, "RAW + Middle2 Jpeg"},
               {0x640210, "RAW + Small Jpeg"},
               {0x164FF0F, "Middle Raw(Small RAW1)"},
               {0x1640013, "Middle Raw(Small RAW1) + Large Fine Jpeg"},
               {0x1640113, "Middle Raw(Small RAW1) + Middle Fine Jpeg"},
               {0x1640213, "Middle Raw(Small RAW1) + Small Fine Jpeg"},
               {0x1640012, "Middle Raw(Small RAW1) + Large Normal Jpeg"},
               {0x1640112, "Middle Raw(Small RAW1) + Middle Normal Jpeg"},
               {0x1640212, "Middle Raw(Small RAW1) + Small Normal Jpeg"},
               {0x1640E13, "Middle RAW + Small1 Fine Jpeg"},
               {0x1640E12, "Middle RAW + Small1 Normal Jpeg"},
               {0x1640F13, "Middle RAW + Small2 Jpeg"},
               {0x1641013, "Middle RAW + Small3 Jpeg"},
               {0x1640010, "Middle Raw + Large Jpeg"},
               {0x1640510, "Middle Raw + Middle1 Jpeg"},
               {0x1640610, "Middle Raw + Middle2 Jpeg"},
               {0x1640210, "Middle Raw + Small Jpeg"},
               {0x264FF0F, "Small RAW(Small RAW2)"},
               {0x2640013, "Small RAW(Small RAW2) + Large Fine Jpeg"},
               {0x2640113, "Small RAW(Small RAW2) + Middle Fine Jpeg"},
               {0x2640213, "Small RAW(Small RAW2) + Small Fine Jpeg"},
               {0x2640012, "Small RAW(Small RAW2) + Large Normal Jpeg"},
               {0x2640112, "Small RAW(Small RAW2) + Middle Normal Jpeg"},
               {0x2640212, "Small RAW(Small RAW2) + Small Normal Jpeg"},
               {0x2640E13, "Small RAW + Small1 Fine Jpeg"},
               {0x2640E12, "Small RAW + Small1 Normal Jpeg"},
               {0x2640F13, "Small RAW + Small2 Jpeg"},
               {0x2641013, "Small RAW + Small3 Jpeg"},
               {0x2640010, "Small RAW + Large Jpeg"},
               {0x2640510, "Small RAW + Middle1 Jpeg"},
               {0x2640610, "Small RAW + Middle2 Jpeg"},
               {0x2640210, "Small RAW + Small Jpeg"},
               {0x63FF0F, "CRAW"},
               {0x630013, "CRAW + Large Fine Jpeg"},
               {0x630113, "CRAW + Middle Fine Jpeg"},
               {0x630513, "CRAW + Middle1 Fine Jpeg"},
               {0x630613, "CRAW + Middle2 Fine Jpeg"},
               {0x630213, "CRAW + Small Fine Jpeg"},
               {0x630E13, "CRAW + Small1 Fine Jpeg"},
               {0x630F13, "CRAW + Small2 Fine Jpeg"},
               {0x631013, "CRAW + Small3 Fine Jpeg"},
               {0x630012, "CRAW + Large Normal Jpeg"},
               {0x630112, "CRAW + Middle Normal Jpeg"},
               {0x630512, "CRAW + Middle1 Normal Jpeg"},
               {0x630612, "CRAW + Middle2 Normal Jpeg"},
               {0x630212, "CRAW + Small Normal Jpeg"},
               {0x630E12, "CRAW + Small1 Normal Jpeg"},
               {0x630010, "CRAW + Large Jpeg"},
               {0x630510, "CRAW + Middle1 Jpeg"},
               {0x630610, "CRAW + Middle2 Jpeg"},
               {0x630210, "CRAW + Small Jpeg"},
               {0x13FF0F, "Large Fine Jpeg"},
               {0x12FF0F, "Large Normal Jpeg"},
               {0x113FF0F, "Middle Fine Jpeg"},
               {0x112FF0F, "Middle Normal Jpeg"},
               {0x213FF0F, "Small Fine Jpeg"},
               {0x212FF0F, "Small Normal Jpeg"},
               {0xE13FF0F, "Small1 Fine Jpeg"},
               {0xE12FF0F, "Small1 Normal Jpeg"},
               {0xF13FF0F, "Small2 Jpeg"},
               {0x1013FF0F, "Small3 Jpeg"},
               {0x10FF0F, "Large Jpeg"},
               {0x510FF0F, "Middle1 Jpeg"},
               {0x610FF0F, "Middle2 Jpeg"},
               {0x210FF0F, "Small Jpeg"}});
    return table;
}

// Returns a pointer to the shared table, which the caller must not delete. Properties that have an
// identifier but no list of texts, such as BatteryLevel, end in the null default. A new table
// needs its case here, or dslrCodeForLabel will refuse each label of that property.
const DslrTable* dslrTableOf(std::uint32_t property) {
    switch (property) {
    case DslrProperty::Aperture:
        return &apertureTable();
    case DslrProperty::Iso:
        return &isoTable();
    case DslrProperty::ShutterSpeed:
        return &shutterSpeedTable();
    case DslrProperty::Mode:
        return &modeTable();
    case DslrProperty::Exposure:
        return &exposureTable();
    case DslrProperty::WhiteBalance:
        return &whiteBalanceTable();
    case DslrProperty::PictureStyle:
        return &pictureStyleTable();
    case DslrProperty::ImageQuality:
        return &imageQualityTable();
    default:
        return nullptr;
    }
}

// Tries the loosest comparison last, so that an exact text beats an alias and an alias beats a
// number. The code is written only on success; on false the caller's variable keeps its old value.
bool dslrCodeForLabel(std::uint32_t property, const QString& label, std::uint32_t& code) {
    const DslrTable* table = dslrTableOf(property);
    if (!table)
        return false;
    // The driver's own words for some values.
    static const std::pair<const char*, const char*> aliases[] = {
        {"auto", "auto: ambience priority"},
        {"awbwhite", "auto: white priority"},
        {"shadow", "shade"},
        {"manual", "m"},
        {"userdefined1", "user 1"},
        {"userdefined2", "user 2"},
        {"userdefined3", "user 3"}};
    // The left-hand alias words are compared with this form as they stand, so they must be written
    // in lower case without spaces. The right-hand ones go through simplified() below.
    const QString wanted = simplified(label);
    // Runs before the aliases because they are shared by all properties: "Manual" is a white
    // balance text of its own and gives 0x6 here, while for the mode it matches no text and
    // reaches the alias for "M", 0x3.
    for (const auto& [code_, text] : *table) {
        if (simplified(text) == wanted) {
            code = code_;
            return true;
        }
    }
    // An alias whose target is not in this property's table finds nothing, and the search goes on
    // to the numbers.
    for (const auto& [from, to] : aliases) {
        if (wanted != QLatin1String(from))
            continue;
        for (const auto& [code_, text] : *table) {
            if (simplified(text) == simplified(QString::fromLatin1(to))) {
                code = code_;
                return true;
            }
        }
    }
    // Reads the original label, with its spaces. Words that matched nothing above end here with
    // false.
    const std::optional<double> number = numberOf(label);
    if (!number)
        return false;
    // Drivers round thirds to one decimal ("1.3", "0.7").
    for (const auto& [code_, text] : *table) {
        // Rows of words such as "Auto" or "Bulb" give no number and are passed over.
        const std::optional<double> value = numberOf(text);
        // The margin covers rounding to one decimal: "1.3" is 0.033 away from 1 1/3 and matches,
        // while 1 1/2 is 0.2 away and does not. The first row within the margin in code order
        // wins, not the nearest one, so a wider margin could pick a neighbour.
        if (value && std::abs(*value - *number) < 0.051) {
            code = code_;
            return true;
        }
    }
    return false;
}
