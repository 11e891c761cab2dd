#include "morphs/MorphXml.h"

#include "io/XmlWriter.h"

#include "io/XmlReader.h"

#include <algorithm>

namespace {

QString number(double value) {
    return QString::number(value, 'g', 16);
}

double realAttribute(const XmlAttributes& attributes, const char* name, double fallback) {
    bool ok = false;
    const double value = attributes.value(QLatin1String(name)).toDouble(&ok);
    return ok ? value : fallback;
}

int intAttribute(const XmlAttributes& attributes, const char* name, int fallback) {
    bool ok = false;
    const int value = attributes.value(QLatin1String(name)).toInt(&ok);
    return ok ? value : fallback;
}

} // namespace

void writeMorphs(XmlWriter& writer, const std::vector<MorphChannel>& channels) {
    if (channels.empty())
        return;
    writer.writeStartElement(QStringLiteral("Morphs"));
    for (const MorphChannel& channel : channels) {
        writer.writeStartElement(QStringLiteral("Channel"));
        writer.writeAttribute(QStringLiteral("name"), channel.name);
        writer.writeAttribute(QStringLiteral("min"), number(channel.min));
        writer.writeAttribute(QStringLiteral("max"), number(channel.max));
        for (const MorphStop& stop : channel.stops) {
            writer.writeEmptyElement(QStringLiteral("Stop"));
            writer.writeAttribute(QStringLiteral("pos"), number(stop.pos));
        }
        const MorphDriver& driver = channel.driver;
        if (driver != MorphDriver()) {
            writer.writeEmptyElement(QStringLiteral("Driver"));
            writer.writeAttribute(QStringLiteral("enabled"), driver.enabled
                                                                 ? QStringLiteral("true")
                                                                 : QStringLiteral("false"));
            writer.writeAttribute(QStringLiteral("fig"), XmlNumber(driver.fig));
            writer.writeAttribute(QStringLiteral("seg"), XmlNumber(driver.seg));
            writer.writeAttribute(QStringLiteral("prop"), XmlNumber(driver.prop));
            writer.writeAttribute(QStringLiteral("inMin"), number(driver.inMin));
            writer.writeAttribute(QStringLiteral("inMax"), number(driver.inMax));
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void readMorphs(XmlReader& reader, std::vector<MorphChannel>& channels) {
    channels.clear();
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Channel")) {
            reader.skipCurrentElement();
            continue;
        }
        MorphChannel channel;
        const XmlAttributes attributes = reader.attributes();
        channel.name = attributes.value(QLatin1String("name")).toString();
        channel.min = realAttribute(attributes, "min", 0.0);
        channel.max = realAttribute(attributes, "max", 1.0);
        while (reader.readNextStartElement()) {
            const XmlAttributes child = reader.attributes();
            if (reader.name() == QLatin1String("Stop")) {
                channel.stops.push_back({realAttribute(child, "pos", 0.0)});
            } else if (reader.name() == QLatin1String("Driver")) {
                MorphDriver& driver = channel.driver;
                driver.enabled = child.value(QLatin1String("enabled")) == QLatin1String("true");
                driver.fig = intAttribute(child, "fig", -1);
                driver.seg = intAttribute(child, "seg", -1);
                driver.prop = intAttribute(child, "prop", 0);
                driver.inMin = realAttribute(child, "inMin", 0.0);
                driver.inMax = realAttribute(child, "inMax", 1.0);
            }
            reader.skipCurrentElement();
        }
        std::stable_sort(channel.stops.begin(), channel.stops.end(),
                         [](const MorphStop& a, const MorphStop& b) { return a.pos < b.pos; });
        channels.push_back(std::move(channel));
    }
}

void writeMorphWeights(XmlWriter& writer, const QMap<QString, double>& weights) {
    if (weights.isEmpty())
        return;
    writer.writeStartElement(QStringLiteral("MorphWeights"));
    for (auto it = weights.cbegin(); it != weights.cend(); ++it) {
        writer.writeEmptyElement(QStringLiteral("W"));
        writer.writeAttribute(QStringLiteral("name"), it.key());
        writer.writeAttribute(QStringLiteral("v"), number(it.value()));
    }
    writer.writeEndElement();
}

void readMorphWeights(XmlReader& reader, QMap<QString, double>& weights) {
    while (reader.readNextStartElement()) {
        const XmlAttributes attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        if (reader.name() == QLatin1String("W") && !name.isEmpty())
            weights.insert(name, realAttribute(attributes, "v", 0.0));
        reader.skipCurrentElement();
    }
}
