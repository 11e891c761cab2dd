/*
 * Turns the bytes of a brush file into a list of AbrBrush, or into an error. readAbrBytes picks
 * the path by version number: 1 and 2 are a counted run of records read by readLegacyFile, other
 * numbers a chain of tagged blocks read by readBlockFile. There the sampled tips and the
 * descriptor are gathered first and joined in brushList after the last block, so the blocks may
 * come in either order. Trouble that can be survived is collected as warnings in one
 * AbrTipDecoding; a failed result carries only its error.
 */
#include "assets/AbrFile.h"

#include "assets/AbrDescriptor.h"
#include "assets/AbrSamples.h"

#include <QFile>
#include <QObject>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The four bounds take 16 of these bytes. The reader is handed to decodeAbrTip while still in
// front of all 19.
constexpr int kLegacyTipHeaderBytes = 19;
constexpr int kLegacySkippedBytes = 6;

AbrReadResult failed(const QString& error) {
    AbrReadResult result;
    result.error = error;
    return result;
}

QString defaultBrushName(int number) {
    return QObject::tr("Brush %1").arg(number);
}

// One sampled record of a legacy file; false when it is too short for its
// own fields.
bool readLegacySampledBrush(const QByteArray& data, int version, AbrBrush& brush,
                            AbrTipDecoding& decoding) {
    AbrByteReader reader(data);
    if (!reader.skip(kLegacySkippedBytes))
        return false;
    if (version == 2) {
        // An unreadable name stays empty; reading goes on after its count.
        const std::int64_t countEnd = reader.position() + 4;
        if (!reader.readUnicodeString(brush.name) && reader.position() != countEnd)
            return false;
        if (!reader.skip(1))
            return false;
    }
    if (reader.remaining() < kLegacyTipHeaderBytes)
        return false;
    // The copy has a position of its own, so the bounds can be read here for the diameter while
    // reader stays in front of them for decodeAbrTip. These reads need no check, as at least 19
    // bytes remain.
    AbrByteReader header = reader;
    std::uint32_t top = 0, left = 0, bottom = 0, right = 0;
    header.readUInt32(top);
    header.readUInt32(left);
    header.readUInt32(bottom);
    header.readUInt32(right);
    // The longer side counts: top 0, left 0, bottom 40, right 60 give a diameter of 60.
    brush.diameter = double(std::max(right - left, bottom - top));
    brush.tip = decodeAbrTip(reader, decoding);
    return true;
}

AbrReadResult readLegacyFile(const QByteArray& bytes, int version) {
    AbrByteReader reader(bytes);
    // This cannot fail, as readAbrBytes has already read the two version bytes.
    reader.skip(2);
    std::uint16_t count = 0;
    if (!reader.readUInt16(count))
        return failed(QObject::tr("Legacy .abr header is truncated."));
    AbrReadResult result;
    AbrTipDecoding decoding;
    for (int e = 0; e < count; ++e) {
        std::uint16_t type = 0;
        std::uint32_t length = 0;
        // Running out of bytes between two records ends the list without a warning; a record whose
        // length passes the end of the file gives one. The brushes read so far are kept in both
        // cases.
        if (!reader.readUInt16(type) || !reader.readUInt32(length))
            break;
        QByteArray data;
        if (!reader.readBytes(length, data)) {
            decoding.warn(QObject::tr(
                "A legacy brush record was truncated; the rest of the file was skipped."));
            break;
        }
        AbrBrush brush;
        // Records of other types are not decoded and become brushes with default settings and a
        // null tip. A sampled record that is too short is left out.
        if (type == 2 && !readLegacySampledBrush(data, version, brush, decoding))
            continue;
        brush.name = brush.name.trimmed();
        // The number is the record's place in the file, not in the result: when record 2 is left
        // out, a nameless third one is still "Brush 3".
        if (brush.name.isEmpty())
            brush.name = defaultBrushName(e + 1);
        result.brushes.append(brush);
    }
    result.warnings = decoding.warnings;
    if (result.brushes.isEmpty())
        return failed(
            QObject::tr("No brush presets could be extracted from this legacy .abr file."));
    return result;
}

double numberOf(const AbrDescriptorValue* value) {
    return value ? value->number : 0.0;
}

// NaN counts as set.
bool isOn(const AbrDescriptorValue* value) {
    return value && value->number != 0.0;
}

// Passes null on, so a nested lookup such as "jitter" inside "SzVr" gives null when either level
// is absent.
const AbrDescriptorValue* childOf(const AbrDescriptorValue* value, const char* key) {
    return value ? value->child(key) : nullptr;
}

// Rounds 2.5 to 3 and -2.5 to -3, and holds the result within a billion either way, because
// converting a double beyond the range of long is undefined.
long roundedHalfAway(double number) {
    const double rounded = std::round(number);
    // The test is written as "not within range" because comparisons with NaN are false: NaN lands
    // here too and, not being above 0, gives -1000000000.
    if (!(rounded >= -1e9 && rounded <= 1e9))
        return rounded > 0 ? 1000000000L : -1000000000L;
    return long(rounded);
}

// Copies just the keys that are present; the others keep the defaults of AbrBrush, such as a
// spacing of 25.
void fillBrushShape(const AbrDescriptorValue& shape, AbrBrush& brush) {
    const struct {
        const char* key;
        double AbrBrush::*field;
    } numbers[] = {{"Dmtr", &AbrBrush::diameter},
                   {"Hrdn", &AbrBrush::hardness},
                   {"Angl", &AbrBrush::angle},
                   {"Rndn", &AbrBrush::roundness},
                   {"Spcn", &AbrBrush::spacing}};
    for (const auto& number : numbers)
        if (const AbrDescriptorValue* value = shape.child(number.key))
            brush.*number.field = value->number;
    if (const AbrDescriptorValue* value = shape.child("flipX"))
        brush.flipX = value->number != 0.0;
    if (const AbrDescriptorValue* value = shape.child("flipY"))
        brush.flipY = value->number != 0.0;
}

// Reads each group of dynamics only when its switch is on, so a group that is off leaves the
// defaults even if the file stores values for it. Nothing here fails: a missing key simply changes
// nothing.
void fillBrush(const AbrDescriptorValue& entry, AbrBrush& brush) {
    const AbrDescriptorValue* name = entry.child("Nm");
    // A blank name, or one of another type, leaves brush.name empty, and the importer then makes
    // one up from the file name.
    if (name && name->type == "TEXT" && !name->text.trimmed().isEmpty())
        brush.name = name->text.trimmed();
    const AbrDescriptorValue* shape = entry.child("Brsh");
    if (shape && shape->type == "Objc")
        fillBrushShape(*shape, brush);
    if (isOn(entry.child("useTipDynamics"))) {
        // The key's presence turns the jitter on, even when its value is 0.
        if (const AbrDescriptorValue* size = childOf(entry.child("SzVr"), "jitter")) {
            brush.sizeJitterOn = true;
            brush.sizeJitter = size->number;
        }
        const AbrDescriptorValue* angle = entry.child("angleDynamics");
        if (const AbrDescriptorValue* jitter = childOf(angle, "jitter")) {
            brush.angleJitterOn = true;
            brush.angleJitter = jitter->number;
        }
        if (const AbrDescriptorValue* control = childOf(angle, "bVTy")) {
            const long mode = roundedHalfAway(control->number);
            // The number is rounded first, so 6.4 counts as 6. NaN becomes -1000000000 and matches
            // neither.
            brush.angleFollowsDirection = mode == 6 || mode == 7;
        }
    }
    if (isOn(entry.child("useScatter"))) {
        // Set even when no jitter is stored: scatter then stays 0.0, and the count below still
        // applies.
        brush.scatterOn = true;
        if (const AbrDescriptorValue* scatter = childOf(entry.child("scatterDynamics"), "jitter"))
            brush.scatter = scatter->number;
        // Held to 1 to 16: 40 gives 16, while 0 and NaN both give 1.
        if (const AbrDescriptorValue* count = entry.child("Cnt"))
            brush.count = std::int32_t(std::clamp(roundedHalfAway(count->number), 1L, 16L));
    }
    if (isOn(entry.child("useColorDynamics"))) {
        brush.colorDynamicsOn = true;
        brush.hue = numberOf(entry.child("H"));
        brush.saturation = numberOf(entry.child("Strt"));
        brush.brightness = numberOf(entry.child("Brgh"));
    }
    if (isOn(entry.child("usePaintDynamics"))) {
        if (const AbrDescriptorValue* opacity = childOf(entry.child("opVr"), "jitter")) {
            brush.opacityJitterOn = true;
            brush.opacityJitter = opacity->number;
        }
    }
    if (const AbrDescriptorValue* dual = childOf(entry.child("dualBrush"), "useDualBrush"))
        brush.dualBrush = dual->number != 0.0;
    if (const AbrDescriptorValue* texture = entry.child("useTexture"))
        brush.texture = texture->number != 0.0;
    if (const AbrDescriptorValue* wet = entry.child("Wtdg"))
        brush.wetEdges = wet->number != 0.0;
    brush.noiseOrAirbrush = isOn(entry.child("Nose")) || isOn(entry.child("Rpt"));
}

// The text naming the entry's sampled tip, when it names one.
std::optional<QByteArray> tipReference(const AbrDescriptorValue& entry) {
    // A reference inside the tip shape wins over one on the entry itself; one that is not text is
    // passed over. The result is UTF-8 so that it can be compared with the sample ids byte by
    // byte.
    const AbrDescriptorValue* inShape = childOf(entry.child("Brsh"), "sampledData");
    if (inShape && inShape->type == "TEXT")
        return inShape->text.toUtf8();
    const AbrDescriptorValue* own = entry.child("sampledData");
    if (own && own->type == "TEXT")
        return own->text.toUtf8();
    return std::nullopt;
}

// Gives one brush for each object in the list, in file order, then one for each sample that no
// entry used, so that no sampled tip is lost.
QList<AbrBrush> brushList(const AbrDescriptorValue* root, const QList<AbrSample>& samples,
                          AbrTipDecoding& decoding) {
    QList<AbrBrush> brushes;
    QList<bool> matched(samples.size(), false);
    const AbrDescriptorValue* list = childOf(root, "Brsh");
    // A null root gives no warning here: readBlockFile has already reported a descriptor it could
    // not parse, and without such a block the samples alone make up the brushes.
    if (root && (!list || list->type != "VlLs")) {
        decoding.warn(QObject::tr("Brush dynamics list was missing or in an unexpected format; "
                                  "imported brushes will use default settings."));
        list = nullptr;
    }
    if (list) {
        for (const AbrDescriptorValue& entry : list->items) {
            if (entry.type != "Objc")
                continue;
            AbrBrush brush;
            fillBrush(entry, brush);
            const std::optional<QByteArray> reference = tipReference(entry);
            // Several entries may name the same sample, and each gets its picture. An id that is
            // not found leaves the tip null. Of samples with equal ids the first is used, and the
            // others become brushes of their own below.
            for (qsizetype i = 0; reference && i < samples.size(); ++i)
                if (samples[i].id == *reference) {
                    brush.tip = samples[i].image;
                    matched[i] = true;
                    break;
                }
            brushes.append(brush);
        }
    }
    for (qsizetype i = 0; i < samples.size(); ++i)
        if (!matched[i]) {
            AbrBrush brush;
            brush.name = QString::fromLatin1(samples[i].id);
            brush.tip = samples[i].image;
            brushes.append(brush);
        }
    return brushes;
}

AbrReadResult readBlockFile(const QByteArray& bytes, int subversion) {
    AbrByteReader reader(bytes);
    // Files of two or three bytes also get here. skip moves nothing when asked for too much, so
    // the count is cut to the size.
    reader.skip(std::min<std::int64_t>(4, bytes.size()));
    AbrTipDecoding decoding;
    QList<AbrSample> samples;
    AbrDescriptorValue root;
    bool descriptorRead = false;
    while (!reader.atEnd()) {
        QByteArray signature;
        QByteArray key;
        std::uint32_t length = 0;
        // Anything but the expected signature ends the walk quietly; what was gathered before it
        // is still used.
        if (!reader.readBytes(4, signature) || !reader.readBytes(4, key) ||
            !reader.readUInt32(length) || signature != "8BIM")
            break;
        QByteArray data;
        if (!reader.readBytes(length, data)) {
            decoding.warn(QObject::tr("The file ended unexpectedly while reading a %1 block.")
                              .arg(QString::fromLatin1(key)));
            break;
        }
        // Blocks are filled up to a multiple of four: length 5 has 3 padding bytes, length 8 has
        // none. The outer remainder turns 4 into 0.
        const int padding = int((4 - length % 4) % 4);
        // The last block may lack its padding. Too few bytes are then left for another block, and
        // the loop ends.
        if (reader.remaining() >= padding)
            reader.skip(padding);
        if (key == "samp") {
            readAbrSamples(data, subversion, samples, decoding);
        } else if (key == "desc") {
            // Parsing appends to root, so a second descriptor would otherwise be added to the
            // first. The last one read decides descriptorRead.
            root = AbrDescriptorValue();
            descriptorRead = parseAbrDescriptorBlock(data, root);
            if (!descriptorRead)
                decoding.warn(QObject::tr("Could not parse brush dynamics (unsupported descriptor "
                                          "layout); imported brushes will use default settings."));
        }
    }
    if (samples.isEmpty() && !descriptorRead)
        return failed(QObject::tr("No brush data found in this file."));
    AbrReadResult result;
    // After a failed parse root may be partly filled, so it is withheld and the samples become
    // brushes with default settings.
    result.brushes = brushList(descriptorRead ? &root : nullptr, samples, decoding);
    if (result.brushes.isEmpty())
        return failed(QObject::tr("No brush presets could be extracted from this file."));
    result.warnings = decoding.warnings;
    return result;
}

} // namespace

AbrReadResult readAbrBytes(const QByteArray& bytes) {
    AbrByteReader reader(bytes);
    std::uint16_t version = 0;
    if (!reader.readUInt16(version))
        return failed(QObject::tr("File is too small to be a valid .abr brush file."));
    if (version == 1 || version == 2)
        return readLegacyFile(bytes, version);
    std::uint16_t subversion = 0;
    // When these two bytes are missing, subversion stays 0 and readBlockFile ends with its "no
    // brush data" error.
    reader.readUInt16(subversion);
    return readBlockFile(bytes, subversion);
}

AbrReadResult readAbrFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QObject::tr("Could not open %1.").arg(path));
    // Checked before readAll, so that an oversized file is never loaded. Exactly 256 MiB is still
    // accepted.
    if (file.size() > kAbrMaxFileBytes)
        return failed(QObject::tr("%1 is larger than %2 MiB and was not read.")
                          .arg(path)
                          .arg(kAbrMaxFileBytes / (1024 * 1024)));
    return readAbrBytes(file.readAll());
}
