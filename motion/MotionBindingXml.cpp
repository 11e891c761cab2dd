/*
 * Writes motion bindings and motion options as a "MotionBindings" element and reads them back. The
 * options are attributes of that element; each figure has a "Binding" child with attributes for
 * its single values and child elements for its lists. Values at their usual setting are often left
 * out, so a writer and its reader must agree on what a missing attribute means. Reading starts
 * from default objects or mouth presets, brings many numbers into range, and passes over unknown
 * elements.
 */
#include "motion/MotionBindingXml.h"

#include "assets/StrokeBrushSettingsXml.h"
#include "core/DefaultMouthLook.h"
#include "io/XmlReader.h"
#include "io/XmlValues.h"
#include "io/XmlWriter.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace XmlValues;

// The colours of a look with their attribute names, in written order.
template <typename Look> auto lookColors(Look& look) {
    // The pointers lead into the look that was passed in, so the array must not outlive it. With a
    // const look they are read-only, for comparing and writing; with a plain one, readMouthLook
    // assigns through them. The one list keeps names and fields the same in both directions.
    return std::array{std::pair{QStringLiteral("line"), &look.lineColor},
                      std::pair{QStringLiteral("fill"), &look.fillColor},
                      std::pair{QStringLiteral("inside"), &look.insideColor},
                      std::pair{QStringLiteral("teeth"), &look.teethColor},
                      std::pair{QStringLiteral("tongue"), &look.tongueColor}};
}

// The decimal factors written between the colours and "accents".
template <typename Look> auto lookFactors(Look& look) {
    // Works like lookColors. isDefaultLook compares two of these arrays by index, which holds
    // because the order is fixed here.
    return std::array{std::pair{QStringLiteral("exaggerate"), &look.exaggerate},
                      std::pair{QStringLiteral("maxOpen"), &look.maxOpen},
                      std::pair{QStringLiteral("upperLift"), &look.upperLift},
                      std::pair{QStringLiteral("taper"), &look.taper}};
}

QString bit(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// Just an exact "1" counts as true; "true" or "2" does not. It suits flags that are off unless
// stated.
bool isOne(const XmlAttributes& attributes, QLatin1String name) {
    return attributes.value(name) == QLatin1String("1");
}

// The opposite leaning of isOne: just an exact "0" counts as false. It suits flags that are on
// unless stated.
bool isNotZero(const XmlAttributes& attributes, QLatin1String name) {
    return !(attributes.value(name) == QLatin1String("0"));
}

// The fallback applies when the attribute is absent. One that is present goes through toInt,
// whatever its text.
int intOf(const XmlAttributes& attributes, QLatin1String name, int missing = 0) {
    return attributes.hasAttribute(name) ? toInt(attributes.value(name)) : missing;
}

// A value as written: what six significant digits keep.
bool sameAsWritten(double a, double b) {
    // With this tolerance 0.50004 equals 0.5, while 0.5002 does not. An exact comparison would
    // report looks as changed after a save and load merely because of rounding.
    return std::abs(a - b) < 0.0001;
}

// Decides whether a look can be left out of the file. Whatever writeMouthLooks writes must be
// compared here; a field missing from this test would be lost on saving if it were the only one
// changed.
bool isDefaultLook(const MouthLook& look, int style) {
    const MouthLook preset = defaultMouthLook(style);
    const auto factors = lookFactors(look);
    const auto presetFactors = lookFactors(preset);
    for (std::size_t i = 0; i < factors.size(); ++i)
        if (!sameAsWritten(*factors[i].second, *presetFactors[i].second))
            return false;
    const auto colors = lookColors(look);
    const auto presetColors = lookColors(preset);
    for (std::size_t i = 0; i < colors.size(); ++i)
        if (*colors[i].second != *presetColors[i].second)
            return false;
    return sameAsWritten(look.thickness, preset.thickness) &&
           sameAsWritten(look.smirk, preset.smirk) && sameAsWritten(look.mood, preset.mood) &&
           look.accents == preset.accents && look.brush == preset.brush;
}

// Only the looks that differ from their style's preset are written.
void writeMouthLooks(XmlWriter& writer, const MotionBinding& binding) {
    // The position in mouthLooks is the style number. It is written out because skipped looks
    // leave gaps.
    for (int style = 0; style < int(binding.mouthLooks.size()); ++style) {
        const MouthLook& look = binding.mouthLooks[std::size_t(style)];
        if (isDefaultLook(look, style))
            continue;
        writer.writeStartElement(QStringLiteral("MouthLook"));
        writer.writeAttribute(QStringLiteral("style"), XmlNumber(style));
        writer.writeAttribute(QStringLiteral("thickness"), real(look.thickness));
        for (const auto& [name, color] : lookColors(look))
            writer.writeAttribute(name, XmlValues::color(*color));
        for (const auto& [name, factor] : lookFactors(look))
            writer.writeAttribute(name, real(*factor));
        // Left out when off, and readMouthLook takes a missing value as off even if the preset has
        // accents, so switching them off survives a save.
        if (look.accents)
            writer.writeAttribute(QStringLiteral("accents"), QStringLiteral("1"));
        writer.writeAttribute(QStringLiteral("smirk"), real(look.smirk));
        if (std::abs(look.mood) > 0.0001)
            writer.writeAttribute(QStringLiteral("mood"), real(look.mood));
        if (look.brush.brushIndex != 0)
            writer.writeAttribute(QStringLiteral("brush"), XmlNumber(look.brush.brushIndex));
        // The brush settings become child elements, which readMouthLook takes one at a time. The
        // look's own attributes must therefore be written before this call.
        writeStrokeBrushSettingsXml(writer, look.brush);
        writer.writeEndElement();
    }
}

// A look starts from its style's preset; what the element states replaces
// it, brought into range.
void readMouthLook(XmlReader& reader, MotionBinding& binding) {
    const XmlAttributes attributes = reader.attributes();
    const int style = toInt(attributes.value(QLatin1String("style")));
    // The style is used as an index, so one outside the array is refused. Skipping the whole
    // element leaves the reader at its end, as after a normal read.
    if (style < 0 || style >= int(binding.mouthLooks.size())) {
        reader.skipCurrentElement();
        return;
    }
    MouthLook look = defaultMouthLook(style);
    double value = 0.0;
    // If readFiniteReal turns the text down, the preset's thickness stays. The other decimal
    // values below work the same way.
    if (readFiniteReal(attributes.value(QLatin1String("thickness")), value))
        look.thickness = value;
    for (const auto& [name, factor] : lookFactors(look))
        if (readFiniteReal(attributes.value(name), value))
            *factor = value;
    look.accents = isOne(attributes, QLatin1String("accents"));
    if (readFiniteReal(attributes.value(QLatin1String("smirk")), value))
        look.smirk = value;
    if (readFiniteReal(attributes.value(QLatin1String("mood")), value))
        look.mood = value;
    // Runs after the decimal values are in, so that what the file states is brought into range
    // before the look is stored.
    look.clamp();
    for (const auto& [name, color] : lookColors(look))
        if (attributes.hasAttribute(name))
            *color = toColor(attributes.value(name));
    // Replaces the preset's brush as a whole; the child elements read next then fill in its
    // settings.
    look.brush = StrokeBrushSettings(toInt(attributes.value(QLatin1String("brush"))));
    while (reader.readNextStartElement()) {
        // The name is copied before the text is read, because reading the text moves the reader
        // on. The loop ends at the end of "MouthLook", so the caller must not skip the element
        // again.
        const QString name = reader.name().toString();
        readStrokeBrushSettingsXml(look.brush, name, text(reader));
    }
    // Stored once complete. A second element for the same style replaces the first.
    binding.mouthLooks[std::size_t(style)] = look;
}

void writeOptions(XmlWriter& writer, const MotionOptions& options) {
    writer.writeAttribute(QStringLiteral("mirror"), bit(options.mirror));
    writer.writeAttribute(QStringLiteral("followPosition"), bit(options.followPosition));
    writer.writeAttribute(QStringLiteral("strength"), XmlNumber(options.strength));
    writer.writeAttribute(QStringLiteral("smooth"), XmlNumber(options.smooth));
    writer.writeAttribute(QStringLiteral("recordVoice"), bit(options.recordVoice));
    writer.writeAttribute(QStringLiteral("countdown"), bit(options.countdown));
    if (options.recordButton != 0)
        writer.writeAttribute(QStringLiteral("recordButton"), XmlNumber(options.recordButton));
    // The file counts the stop frame from 1 and the program from 0, so 23 is written as "24". A
    // negative stop frame means none and is not written.
    if (options.stopFrame >= 0)
        writer.writeAttribute(QStringLiteral("stopFrame"), XmlNumber(options.stopFrame + 1));
}

// Counterpart of writeOptions. Strength, smooth and countdown keep the value that options came in
// with when their attribute is missing, while followPosition and recordVoice are on just when the
// file says "1".
void readOptions(const XmlAttributes& attributes, MotionOptions& options) {
    options.mirror = isNotZero(attributes, QLatin1String("mirror"));
    options.followPosition = isOne(attributes, QLatin1String("followPosition"));
    if (attributes.hasAttribute(QLatin1String("strength")))
        options.strength = std::clamp(intOf(attributes, QLatin1String("strength")), 0, 100);
    if (attributes.hasAttribute(QLatin1String("smooth")))
        options.smooth = std::clamp(intOf(attributes, QLatin1String("smooth")), 0, 100);
    options.recordVoice = isOne(attributes, QLatin1String("recordVoice"));
    if (attributes.hasAttribute(QLatin1String("countdown")))
        options.countdown = isNotZero(attributes, QLatin1String("countdown"));
    const int button = intOf(attributes, QLatin1String("recordButton"));
    // A code that isRecordButtonCode does not accept becomes 0, the value for which writeOptions
    // writes no button.
    options.recordButton = isRecordButtonCode(button) ? button : 0;
    if (attributes.hasAttribute(QLatin1String("stopFrame"))) {
        const int stop = intOf(attributes, QLatin1String("stopFrame"));
        // Undoes the step of one made on writing: "24" gives 23 and "1" gives 0. Anything below 1
        // gives -1, for no stop frame.
        options.stopFrame = stop < 1 ? -1 : stop - 1;
    }
}

// Fields left at their usual value are not written.
void writeIntUnless(XmlWriter& writer, const QString& name, int value, int usual) {
    // The usual value given here must be the one the reader assumes for a missing attribute: 0 for
    // the pads and 90 for the speeds. If the two drift apart, a saved setting comes back changed.
    if (value != usual)
        writer.writeAttribute(name, XmlNumber(value));
}

// Writes the single values of one binding. The figure comes from the caller's map key and not from
// b.figureId. These are attributes of the open "Binding" element, so this must run before its
// first child is written.
void writeBindingAttributes(XmlWriter& writer, int figureId, const MotionBinding& b) {
    writer.writeAttribute(QStringLiteral("figure"), XmlNumber(figureId));
    writer.writeAttribute(QStringLiteral("rest"), bit(b.rest));
    // One bit for each limb group that is switched off. With groups 0 and 2 off, held is 1 + 4 =
    // 5; with all groups on it is 0 and the attribute is left out.
    int held = 0;
    for (int group = 0; group < motionLimbGroupCount; ++group)
        if (!b.limbEnabled[std::size_t(group)])
            held |= 1 << group;
    writeIntUnless(writer, QStringLiteral("limbHold"), held, 0);
    writer.writeAttribute(QStringLiteral("leftEye"), XmlNumber(b.leftEye));
    writer.writeAttribute(QStringLiteral("rightEye"), XmlNumber(b.rightEye));
    writeIntUnless(writer, QStringLiteral("leftEyePad"), b.leftEyePad, 0);
    writeIntUnless(writer, QStringLiteral("rightEyePad"), b.rightEyePad, 0);
    writer.writeAttribute(QStringLiteral("blink"), XmlNumber(b.blink));
    writer.writeAttribute(QStringLiteral("blinkChannel"), b.blinkChannel);
    writeIntUnless(writer, QStringLiteral("blinkPad"), b.blinkPad, 0);
    writer.writeAttribute(QStringLiteral("blinkSkew"), XmlNumber(b.blinkSkew));
    writer.writeAttribute(QStringLiteral("turn"), XmlNumber(b.turn));
    writer.writeAttribute(QStringLiteral("turnChannel"), b.turnChannel);
    writeIntUnless(writer, QStringLiteral("turnPad"), b.turnPad, 0);
    writeIntUnless(writer, QStringLiteral("turnSpeed"), b.turnSpeed, 90);
    writer.writeAttribute(QStringLiteral("nod"), XmlNumber(b.nod));
    writer.writeAttribute(QStringLiteral("nodChannel"), b.nodChannel);
    writeIntUnless(writer, QStringLiteral("nodPad"), b.nodPad, 0);
    writeIntUnless(writer, QStringLiteral("nodSpeed"), b.nodSpeed, 90);
    writer.writeAttribute(QStringLiteral("mouth"), XmlNumber(b.mouth));
    writer.writeAttribute(QStringLiteral("mouthImage"), bit(b.mouthImage));
    writer.writeAttribute(QStringLiteral("mouthClip"), bit(b.mouthClip));
    writer.writeAttribute(QStringLiteral("mouthLips"), bit(b.mouthLips));
    writer.writeAttribute(QStringLiteral("mouthLipStyle"), XmlNumber(b.mouthLipStyle));
    // A hold of 1 is what the reader assumes when the attribute is missing, so just larger values
    // are written.
    if (b.mouthHold > 1)
        writer.writeAttribute(QStringLiteral("mouthHold"), XmlNumber(b.mouthHold));
    if (b.mouthOpenClosed)
        writer.writeAttribute(QStringLiteral("mouthOpenClosed"), QStringLiteral("1"));
    writeIntUnless(writer, QStringLiteral("mouthOpenButton"), b.mouthOpenButton, 0);
}

// Segment ids missing from the element read as -1: a 0 would bind a real
// segment that the file never named.
void readBindingAttributes(const XmlAttributes& a, MotionBinding& b) {
    // Files of earlier versions named the figure "figureId".
    b.figureId = a.hasAttribute(QLatin1String("figure")) ? intOf(a, QLatin1String("figure"))
                                                         : intOf(a, QLatin1String("figureId"));
    b.rest = isOne(a, QLatin1String("rest"));
    // A set bit switches its group off: 5 turns off groups 0 and 2 and turns the others on.
    // Without the attribute the groups keep the state of a new binding.
    if (a.hasAttribute(QLatin1String("limbHold"))) {
        const int held = intOf(a, QLatin1String("limbHold"));
        for (int group = 0; group < motionLimbGroupCount; ++group)
            b.limbEnabled[std::size_t(group)] = (held & (1 << group)) == 0;
    }
    b.leftEye = intOf(a, QLatin1String("leftEye"), -1);
    b.rightEye = intOf(a, QLatin1String("rightEye"), -1);
    b.leftEyePad = intOf(a, QLatin1String("leftEyePad"));
    b.rightEyePad = intOf(a, QLatin1String("rightEyePad"));
    b.blink = intOf(a, QLatin1String("blink"), -1);
    b.blinkChannel = a.value(QLatin1String("blinkChannel")).toString();
    b.blinkPad = intOf(a, QLatin1String("blinkPad"));
    // The same range as the panel's skew slider, so a loaded value can be shown there unchanged.
    b.blinkSkew = std::clamp(intOf(a, QLatin1String("blinkSkew")), -100, 100);
    b.turn = intOf(a, QLatin1String("turn"), -1);
    b.turnChannel = a.value(QLatin1String("turnChannel")).toString();
    b.turnPad = intOf(a, QLatin1String("turnPad"));
    // A missing speed reads as 90, matching the value writeBindingAttributes leaves out. Stated
    // values are held between 0 and 100, so "150" becomes 100.
    b.turnSpeed = std::clamp(intOf(a, QLatin1String("turnSpeed"), 90), 0, 100);
    b.nod = intOf(a, QLatin1String("nod"), -1);
    b.nodChannel = a.value(QLatin1String("nodChannel")).toString();
    b.nodPad = intOf(a, QLatin1String("nodPad"));
    b.nodSpeed = std::clamp(intOf(a, QLatin1String("nodSpeed"), 90), 0, 100);
    b.mouth = intOf(a, QLatin1String("mouth"), -1);
    b.mouthImage = isOne(a, QLatin1String("mouthImage"));
    b.mouthClip = isNotZero(a, QLatin1String("mouthClip"));
    b.mouthLips = isOne(a, QLatin1String("mouthLips"));
    // The upper end is the last style, one below the count, so an unknown style in the file falls
    // back to the nearest existing one.
    b.mouthLipStyle = std::clamp(intOf(a, QLatin1String("mouthLipStyle")), 0, mouthStyleCount - 1);
    // Missing reads as 1, and the result stays from 1 to 3: "0" becomes 1 and "7" becomes 3.
    b.mouthHold = std::clamp(intOf(a, QLatin1String("mouthHold"), 1), 1, 3);
    b.mouthOpenClosed = isOne(a, QLatin1String("mouthOpenClosed"));
    b.mouthOpenButton = intOf(a, QLatin1String("mouthOpenButton"));
}

// Writes the lists of a binding, one empty element for each entry. The attributes that follow
// writeEmptyElement belong to that element, and no writeEndElement is needed for it. Entries that
// carry no mapping are left out, apart from expressions.
void writeChildren(XmlWriter& writer, const MotionBinding& b) {
    for (int part = 0; part < motionBodyPartCount; ++part) {
        const auto i = std::size_t(part);
        // A negative segment marks an unmapped part. The part number is written as "id", so the
        // reader can put the others back in their places.
        if (b.partSegment[i] < 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("Part"));
        writer.writeAttribute(QStringLiteral("id"), XmlNumber(part));
        writer.writeAttribute(QStringLiteral("segment"), XmlNumber(b.partSegment[i]));
        writer.writeAttribute(QStringLiteral("offset"), real(b.partOffset[i]));
        writeIntUnless(writer, QStringLiteral("pad"), b.partPad[i], 0);
    }
    for (int shape = 0; shape < legacyMouthShapeCount; ++shape) {
        if (b.mouthFrames[std::size_t(shape)] < 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("MouthFrame"));
        writer.writeAttribute(QStringLiteral("shape"), XmlNumber(shape));
        writer.writeAttribute(QStringLiteral("frame"),
                              XmlNumber(b.mouthFrames[std::size_t(shape)]));
    }
    for (const MotionBinding::MouthButton& button : b.mouthButtons) {
        // A pad of 0 means that no button is assigned. readChild ignores such entries too, so they
        // vanish on either side.
        if (button.pad == 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("MouthButton"));
        writer.writeAttribute(QStringLiteral("pos"), real(button.pos));
        writer.writeAttribute(QStringLiteral("pad"), XmlNumber(button.pad));
    }
    for (const MotionBinding::MouthKey& key : b.mouthKeys) {
        if (key.key == 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("MouthKey"));
        writer.writeAttribute(QStringLiteral("pos"), real(key.pos));
        writer.writeAttribute(QStringLiteral("key"), XmlNumber(key.key));
    }
    for (const MotionBinding::FrameKey& key : b.frameKeys) {
        if (key.key == 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("FrameKey"));
        writer.writeAttribute(QStringLiteral("frame"), XmlNumber(key.frame));
        writer.writeAttribute(QStringLiteral("key"), XmlNumber(key.key));
    }
    // Expressions are written in list order and even without a mapped segment, because the panel
    // and the editor address them by position.
    for (const MotionBinding::Expression& expression : b.expressions) {
        writer.writeEmptyElement(QStringLiteral("Expression"));
        writer.writeAttribute(QStringLiteral("segment"), XmlNumber(expression.segment));
        writer.writeAttribute(QStringLiteral("channel"), expression.channel);
        writer.writeAttribute(QStringLiteral("source"), XmlNumber(expression.source));
        writeIntUnless(writer, QStringLiteral("speed"), expression.speed, 90);
    }
    for (const auto& [channel, source] : b.morphs) {
        writer.writeEmptyElement(QStringLiteral("Morph"));
        writer.writeAttribute(QStringLiteral("channel"), channel);
        writer.writeAttribute(QStringLiteral("source"), XmlNumber(source));
    }
}

// One child of "Binding", read from its attributes; the reader stays on it.
void readChild(const XmlString& name, const XmlAttributes& a, MotionBinding& b) {
    // Names that match no branch are ignored, so an unknown child does not stop the rest of the
    // binding from loading.
    if (name == QLatin1String("Part")) {
        const int part = intOf(a, QLatin1String("id"));
        // The id is an index into the part arrays, so it has to be checked before use. An entry
        // outside the range is dropped whole.
        if (part < 0 || part >= motionBodyPartCount)
            return;
        const auto i = std::size_t(part);
        b.partSegment[i] = intOf(a, QLatin1String("segment"));
        b.partOffset[i] = toReal(a.value(QLatin1String("offset")));
        b.partPad[i] = intOf(a, QLatin1String("pad"));
    } else if (name == QLatin1String("MouthFrame")) {
        const int shape = intOf(a, QLatin1String("shape"));
        if (shape >= 0 && shape < legacyMouthShapeCount)
            b.mouthFrames[std::size_t(shape)] = intOf(a, QLatin1String("frame"));
    } else if (name == QLatin1String("MouthButton")) {
        if (const int pad = intOf(a, QLatin1String("pad")); pad != 0)
            b.mouthButtons.push_back({toReal(a.value(QLatin1String("pos"))), pad});
    } else if (name == QLatin1String("MouthKey")) {
        if (const int key = intOf(a, QLatin1String("key")); key != 0)
            b.mouthKeys.push_back({toReal(a.value(QLatin1String("pos"))), key});
    } else if (name == QLatin1String("FrameKey")) {
        if (const int key = intOf(a, QLatin1String("key")); key != 0)
            b.frameKeys.push_back({intOf(a, QLatin1String("frame")), key});
    } else if (name == QLatin1String("Expression")) {
        MotionBinding::Expression expression;
        expression.segment = intOf(a, QLatin1String("segment"));
        expression.channel = a.value(QLatin1String("channel")).toString();
        // A missing source reads as -1, which is kept apart from a stated 0.
        expression.source = intOf(a, QLatin1String("source"), -1);
        expression.speed = std::clamp(intOf(a, QLatin1String("speed"), 90), 0, 100);
        // Added at the end, so the order of the elements in the file becomes the order of the
        // expression rows.
        b.expressions.push_back(expression);
    } else if (name == QLatin1String("Morph")) {
        // The channel name is the key, so a later "Morph" for the same channel replaces the
        // earlier one.
        b.morphs[a.value(QLatin1String("channel")).toString()] = intOf(a, QLatin1String("source"));
    }
}

} // namespace

// Writes the bindings of the chosen figures. A null onlyFigures takes them all, and a null options
// leaves the options out. If no figure is left, nothing is written, not even the outer element or
// the options.
void writeMotionBindingsXml(XmlWriter& writer, const MotionBindingMap& bindings,
                            const MotionOptions* options, const std::set<int>* onlyFigures) {
    // The ids are gathered first because the outer element may be opened only once it is known
    // that something will go into it.
    std::vector<int> figureIds;
    for (const auto& [figureId, binding] : bindings)
        if (!onlyFigures || onlyFigures->count(figureId))
            figureIds.push_back(figureId);
    if (figureIds.empty())
        return;
    writer.writeStartElement(QStringLiteral("MotionBindings"));
    // The options are attributes of "MotionBindings", so they must be written before the first
    // "Binding" opens.
    if (options)
        writeOptions(writer, *options);
    for (int figureId : figureIds) {
        // at() finds an entry here, since the ids were taken from this same map.
        const MotionBinding& binding = bindings.at(figureId);
        writer.writeStartElement(QStringLiteral("Binding"));
        writeBindingAttributes(writer, figureId, binding);
        writeMouthLooks(writer, binding);
        writeChildren(writer, binding);
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

// Expects the reader to stand on the start of "MotionBindings", because the options are taken from
// its attributes at once. The bindings passed in are replaced and not merged with.
void readMotionBindingsXml(XmlReader& reader, MotionBindingMap& bindings, MotionOptions& options) {
    bindings.clear();
    readOptions(reader.attributes(), options);
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Binding")) {
            reader.skipCurrentElement();
            continue;
        }
        MotionBinding binding;
        readBindingAttributes(reader.attributes(), binding);
        while (reader.readNextStartElement()) {
            // readMouthLook reads its element to the end by itself. A skip after it would jump
            // over the rest of the binding, hence the continue.
            if (reader.name() == QLatin1String("MouthLook")) {
                readMouthLook(reader, binding);
                continue;
            }
            readChild(reader.name(), reader.attributes(), binding);
            // readChild reads the attributes and leaves the reader on the child. Without this step
            // the next call would meet the child's end and finish the loop, so later children
            // would be lost.
            reader.skipCurrentElement();
        }
        // A binding with a negative figure id is read to its end but not kept. If two bindings
        // name the same figure, the later one stays.
        if (binding.figureId >= 0)
            bindings[binding.figureId] = binding;
    }
}
