/*
 * Saves scene settings as child elements and applies such children back one at a time. Gravity,
 * wind and explosion entries are written only when they differ from set values, and reading resets
 * nothing for an absent child, so the settings passed in must already hold the defaults. Reading
 * goes by element name: the explosion list walks its own subtree, while any other known name is
 * read as text and converted according to its place in a name table. Angles, strengths and scene
 * sides are brought into range on reading; the writer puts out what it is given.
 */
#include "project/SceneInfoXml.h"

#include "io/XmlValues.h"
#include "io/XmlWriter.h"
#include "project/SceneInfoAdjustments.h"

#include "io/XmlReader.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using namespace XmlValues;

// Folds an angle into 0 up to but not including 360. fmod keeps the sign of its input, so -450
// gives -90 and then 270.
double reduceAngle(double degrees) {
    if (!std::isfinite(degrees))
        return 0.0;
    double reduced = std::fmod(degrees, 360.0);
    if (reduced < 0)
        reduced += 360.0;
    // A tiny negative remainder such as -1e-20 rounds to exactly 360 when 360 is added, which
    // would fall outside the range.
    return reduced >= 360.0 ? 0.0 : reduced;
}

// Above 10 becomes 10; not above 0 (NaN included) becomes 0.
double clampStrength(double value) {
    // The negated test matters: comparisons with NaN are false, so "value <= 0" would let NaN
    // through and std::min would hand it back.
    if (!(value > 0))
        return 0.0;
    return std::min(value, 10.0);
}

void writeExplosionXml(XmlWriter& writer, const PhysicsExplosion& explosion) {
    writer.writeEmptyElement(QStringLiteral("Explosion"));
    writer.writeAttribute(QStringLiteral("id"), XmlNumber(explosion.id));
    writer.writeAttribute(QStringLiteral("x"), fixed(explosion.x, 4));
    writer.writeAttribute(QStringLiteral("y"), fixed(explosion.y, 4));
    writer.writeAttribute(QStringLiteral("power"), fixed(explosion.power, 4));
    writer.writeAttribute(QStringLiteral("radius"), fixed(explosion.radius, 4));
    writer.writeAttribute(QStringLiteral("cutoff"), fixed(explosion.cutoff, 4));
    // Counts from 1, so frame 0 is written as 1. The attribute's presence is what restores
    // frameSet on reading. The sum is made in 64 bits because adding 1 to the largest int would
    // overflow.
    if (explosion.frameSet)
        writer.writeAttribute(QStringLiteral("timelineFrame"),
                              XmlNumber(qint64(explosion.frame) + 1));
    writer.writeAttribute(QStringLiteral("frameOffset"), XmlNumber(explosion.frame));
}

// A non-empty "timelineFrame" wins over "frameOffset", which serves explosions whose frame was not
// set.
void readExplosionFrame(const XmlAttributes& attributes, PhysicsExplosion& explosion) {
    const XmlString timeline = attributes.value(QLatin1String("timelineFrame"));
    if (!timeline.isEmpty()) {
        bool ok = false;
        const int value = timeline.toInt(&ok);
        // Back to counting from 0: "25" gives 24, while "0" and text that is no number give 0. The
        // frame counts as set in each case.
        explosion.frame = ok ? std::max(0, value - 1) : 0;
        explosion.frameSet = true;
        return;
    }
    explosion.frame = toInt(attributes.value(QLatin1String("frameOffset")));
    explosion.frameSet = false;
}

void readExplosionsXml(XmlReader& reader, SceneSettings& settings) {
    // The element replaces the list rather than adding to it. nextExplosionId is not reset, only
    // raised below.
    settings.explosions.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Explosion")) {
            const XmlAttributes attributes = reader.attributes();
            PhysicsExplosion explosion;
            explosion.id = toInt(attributes.value(QLatin1String("id")));
            explosion.x = toReal(attributes.value(QLatin1String("x")));
            explosion.y = toReal(attributes.value(QLatin1String("y")));
            explosion.power = toReal(attributes.value(QLatin1String("power")));
            explosion.radius = toReal(attributes.value(QLatin1String("radius")));
            explosion.cutoff = toReal(attributes.value(QLatin1String("cutoff")));
            readExplosionFrame(attributes, explosion);
            settings.explosions.push_back(explosion);
            // Keeps the next id above those read: ids 2, 7 and 3 leave it at 8 or higher. The
            // largest int is passed over, since adding 1 would overflow.
            if (explosion.id < std::numeric_limits<int>::max())
                settings.nextExplosionId = std::max(settings.nextExplosionId, explosion.id + 1);
        }
        // An explosion's values are all attributes, so its element is still open here and must be
        // passed, like an unknown one, before the next sibling can be read.
        reader.skipCurrentElement();
    }
}

} // namespace

void writeSceneInfoXml(XmlWriter& writer, const SceneSettings& s) {
    writer.writeTextElement(QStringLiteral("Speed"), XmlNumber(s.frameRate));
    writer.writeTextElement(QStringLiteral("Width"), XmlNumber(s.width));
    writer.writeTextElement(QStringLiteral("Height"), XmlNumber(s.height));
    writer.writeTextElement(QStringLiteral("PhysicsCanvasBounds"), flag(s.physicsCanvasBounds));
    // The literals in these tests must agree with the defaults a reader starts from, as 3.0 does
    // for windTurbulence in SceneSettings; otherwise an omitted value would come back changed.
    if (!fuzzyEqual(s.gravityAngle, 90.0))
        writer.writeTextElement(QStringLiteral("PhysicsGravityAngle"), real(s.gravityAngle));
    if (!fuzzyEqual(s.gravityStrength, 1.0))
        writer.writeTextElement(QStringLiteral("PhysicsGravityStrength"), real(s.gravityStrength));
    if (!fuzzyZero(s.windAngle))
        writer.writeTextElement(QStringLiteral("WindAngle"), real(s.windAngle));
    if (!fuzzyZero(s.windStrength))
        writer.writeTextElement(QStringLiteral("WindStrength"), real(s.windStrength));
    if (!fuzzyEqual(s.windTurbulence, 3.0))
        writer.writeTextElement(QStringLiteral("WindTurbulence"), real(s.windTurbulence));
    if (!s.explosions.empty()) {
        writer.writeStartElement(QStringLiteral("PhysicsExplosions"));
        for (const PhysicsExplosion& explosion : s.explosions)
            writeExplosionXml(writer, explosion);
        writer.writeEndElement();
    }
}

namespace {

// A side within the limits; one past them is said in `adjusted`.
int sceneSide(const QString& value, const char* which, QStringList* adjusted) {
    const int written = toInt(value);
    const int side = std::clamp(written, SceneLimits::minSide, SceneLimits::maxSide);
    // The side is clamped even without a list; only the message depends on one.
    if (side != written && adjusted)
        adjusted->append(QCoreApplication::translate(
                             "SceneInfoXml", "The scene %1 of %2 pixels is outside what "
                                             "the program supports (%3 to %4); it is now %5.")
                             .arg(QCoreApplication::translate("SceneInfoXml", which))
                             .arg(written)
                             .arg(SceneLimits::minSide)
                             .arg(SceneLimits::maxSide)
                             .arg(side));
    return side;
}

} // namespace

bool readSceneInfoChildXml(XmlReader& reader, SceneSettings& settings) {
    return readSceneInfoChildXml(reader, settings, nullptr);
}

bool readSceneInfoChildXml(XmlReader& reader, SceneSettings& s, QStringList* adjusted) {
    const XmlString name = reader.name();
    if (name == QLatin1String("PhysicsExplosions")) {
        readExplosionsXml(reader, s);
        return true;
    }
    // Each position is a case number in the switch below, so the order must match it. A name
    // appended without a case of its own would land in the default branch and set the turbulence.
    static const QStringList settingNames = {QStringLiteral("Speed"),
                                             QStringLiteral("Width"),
                                             QStringLiteral("Height"),
                                             QStringLiteral("PhysicsCanvasBounds"),
                                             QStringLiteral("PhysicsGravityAngle"),
                                             QStringLiteral("PhysicsGravityStrength"),
                                             QStringLiteral("WindAngle"),
                                             QStringLiteral("WindStrength"),
                                             QStringLiteral("WindTurbulence"),
                                             QStringLiteral("WindGust")};
    const qsizetype which = settingNames.indexOf(name.toString());
    // Tested before any text is read, so that the caller can still handle the element itself.
    if (which < 0)
        return false;
    const QString value = text(reader);
    switch (which) {
    case 0:
        s.frameRate = toInt(value);
        break;
    case 1:
        // The macro only marks the word for the translation tools; sceneSide() translates it at
        // run time, in the same context.
        s.width = sceneSide(value, QT_TRANSLATE_NOOP("SceneInfoXml", "width"), adjusted);
        break;
    case 2:
        s.height = sceneSide(value, QT_TRANSLATE_NOOP("SceneInfoXml", "height"), adjusted);
        break;
    case 3:
        s.physicsCanvasBounds = isTrue(value);
        break;
    case 4:
        s.gravityAngle = reduceAngle(toReal(value));
        break;
    case 5:
        s.gravityStrength = clampStrength(toReal(value));
        break;
    case 6:
        s.windAngle = reduceAngle(toReal(value));
        break;
    case 7:
        s.windStrength = clampStrength(toReal(value));
        break;
    default: // "WindTurbulence" and its older name "WindGust"
        s.windTurbulence = clampStrength(toReal(value));
        break;
    }
    return true;
}
