/*
 * Saves a mouth set-up as one XML element with a child for each role, phoneme and morph stop, and
 * reads it back. The writer leaves out entries that assign nothing, and the reader takes a number
 * it cannot read as 0. Reading replaces the roles, phonemes and stops the set-up held before, and
 * turns old keys into new ones as its last step.
 */
#include "lipsync/MouthSetupXml.h"

#include "io/XmlWriter.h"

#include "io/XmlReader.h"
#include "model/MouthSetupLookup.h"

namespace {

// A missing attribute and one that is no whole number both give 0.
int intAttribute(const XmlAttributes& attributes, const QString& name) {
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

void writeMouthSetup(XmlWriter& writer, const MouthSetup& setup) {
    if (!setup.present)
        return;
    // Attributes belong to the start tag, so all of them are written before the first child.
    writer.writeStartElement(QStringLiteral("MouthSetup"));
    writer.writeAttribute(QStringLiteral("kind"), XmlNumber(setup.kind));
    writer.writeAttribute(QStringLiteral("shape"), XmlNumber(setup.shapeSet));
    writer.writeAttribute(QStringLiteral("tovarin"), QStringLiteral("1"));
    if (!setup.morphChannel.isEmpty())
        writer.writeAttribute(QStringLiteral("morph"), setup.morphChannel);
    for (size_t i = 0; i < setup.roles.size(); ++i) {
        // A drawing without a role is left out. Since each entry carries its index as "frame", the
        // gap does no harm: roles 0, 3 are saved as one entry with frame 1 and role 3.
        if (setup.roles[i] == 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("Role"));
        writer.writeAttribute(QStringLiteral("frame"), XmlNumber(i));
        writer.writeAttribute(QStringLiteral("role"), XmlNumber(setup.roles[i]));
    }
    for (const auto& [key, index] : setup.phonemes) {
        if (key.isEmpty() || index < 0)
            continue;
        writer.writeEmptyElement(QStringLiteral("Phoneme"));
        writer.writeAttribute(QStringLiteral("key"), key);
        writer.writeAttribute(QStringLiteral("frame"), XmlNumber(index));
    }
    for (const MouthMorphStop& stop : setup.morphStops) {
        if (stop.key.isEmpty())
            continue;
        writer.writeEmptyElement(QStringLiteral("MorphStop"));
        writer.writeAttribute(QStringLiteral("pos"), XmlNumber::general(stop.pos, 8));
        writer.writeAttribute(QStringLiteral("key"), stop.key);
    }
    writer.writeEndElement();
}

void readMouthSetup(XmlReader& reader, MouthSetup& setup) {
    const XmlAttributes attributes = reader.attributes();
    // Set even when the element is empty, so that such a set-up is written again on saving.
    setup.present = true;
    setup.kind = intAttribute(attributes, QStringLiteral("kind"));
    const bool hasShape = attributes.hasAttribute(QStringLiteral("shape"));
    // Only a file without "shape" and with "tovarin" at 0 holds the old keys. The writer puts out
    // "shape" every time, so what it saves is never converted.
    const bool olderKeys =
        !hasShape && attributes.value(QStringLiteral("tovarin")) == QLatin1String("0");
    // Any value other than 1, and a missing attribute too, selects set 0.
    setup.shapeSet = hasShape && intAttribute(attributes, QStringLiteral("shape")) == 1 ? 1 : 0;
    setup.morphChannel = attributes.value(QStringLiteral("morph")).toString();
    setup.roles.clear();
    setup.phonemes.clear();
    setup.morphStops.clear();
    while (reader.readNextStartElement()) {
        const XmlAttributes child = reader.attributes();
        const XmlString name = reader.name();
        if (name == QLatin1String("Role")) {
            setRole(setup, intAttribute(child, QStringLiteral("frame")),
                    intAttribute(child, QStringLiteral("role")));
        } else if (name == QLatin1String("Phoneme")) {
            const QString key = child.value(QStringLiteral("key")).toString();
            // When a key comes twice, the later entry replaces the earlier one.
            if (!key.isEmpty())
                setup.phonemes[key] = intAttribute(child, QStringLiteral("frame"));
        } else if (name == QLatin1String("MorphStop")) {
            const QString key = child.value(QStringLiteral("key")).toString();
            if (!key.isEmpty()) {
                bool ok = false;
                const double pos = child.value(QStringLiteral("pos")).toDouble(&ok);
                // A stop with an unreadable position is kept at 0.0, because its key still tells
                // which shape it shows.
                setup.morphStops.push_back({ok ? pos : 0.0, key});
            }
        }
        // Needed after known and unknown children alike: it moves the reader past the child's end.
        // Otherwise the next call would look inside the child and the loop would end before its
        // siblings were read.
        reader.skipCurrentElement();
    }
    // Has to wait until the loop has gathered all the keys.
    if (olderKeys)
        convertCueLetterKeys(setup);
}
