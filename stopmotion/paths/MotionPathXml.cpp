/*
 * Converts motion paths to and from the "Drawings" element of a project. Both directions treat a
 * path as a flat set of child elements, and its three point lists pass through one pair of
 * templates, so the list and vector forms share a single text format. The reader takes the
 * children in whatever order they come, and a field whose element is absent keeps the default of a
 * new MotionPath.
 */
#include "stopmotion/paths/MotionPathXml.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <QStringList>

#include <algorithm>

namespace {

// The points (1.5, 2) and (3, 4.25) become "1.5,2,3,4.25". QString::number ignores the locale and
// writes a decimal point, so the comma can only be a separator.
template <class Points> QString joinPoints(const Points& points) {
    QStringList parts;
    for (const QPointF& p : points)
        parts << QString::number(p.x(), 'g', 6) << QString::number(p.y(), 'g', 6);
    return parts.join(QLatin1Char(','));
}

template <class Points> Points splitPoints(const QString& text) {
    Points points;
    if (text.isEmpty())
        return points;
    const QStringList parts = text.split(QLatin1Char(','));
    // The bound i + 1 keeps the second index inside the list: "1,2,3" gives (1, 2) at i = 0, and i
    // = 2 ends the loop.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        points.push_back(QPointF(parts[i].toDouble(), parts[i + 1].toDouble()));
    return points;
}

} // namespace

QString pointsToText(const QList<QPointF>& points) {
    return joinPoints(points);
}

QString pointsToText(const std::vector<QPointF>& points) {
    return joinPoints(points);
}

QList<QPointF> textToPointList(const QString& text) {
    return splitPoints<QList<QPointF>>(text);
}

std::vector<QPointF> textToPointVector(const QString& text) {
    return splitPoints<std::vector<QPointF>>(text);
}

void writeMotionPathsXml(XmlWriter& writer, const std::vector<MotionPath>& paths) {
    writer.writeStartElement(QStringLiteral("Drawings"));
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const MotionPath& path = paths[i];
        // The number is the path's place in the list. The reader checks only the prefix and keeps
        // document order, so gaps in the numbering do no harm.
        writer.writeStartElement(QStringLiteral("Path_") + QString::number(i));
        writer.writeTextElement(QStringLiteral("Points"), pointsToText(path.points));
        writer.writeTextElement(QStringLiteral("RawPoints"), pointsToText(path.rawPoints));
        writer.writeTextElement(QStringLiteral("InterpPoints"), pointsToText(path.interpPoints));
        writer.writeTextElement(QStringLiteral("Color"), path.color.name(QColor::HexRgb));
        writer.writeTextElement(QStringLiteral("Width"), QString::number(path.width));
        writer.writeTextElement(QStringLiteral("StepCount"), QString::number(path.stepCount));
        writer.writeTextElement(QStringLiteral("Text"), path.text);
        writer.writeTextElement(QStringLiteral("Type"), QString::number(path.type));
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

std::vector<MotionPath> readMotionPathsXml(XmlReader& reader) {
    std::vector<MotionPath> paths;
    while (reader.readNextStartElement()) {
        if (!reader.name().startsWith(QLatin1String("Path_"))) {
            reader.skipCurrentElement();
            continue;
        }
        MotionPath path;
        while (reader.readNextStartElement()) {
            const QString name = reader.name().toString();
            // Reading the text also moves the reader past the element's end tag. Each branch below
            // must therefore either call this once or skip the element, or the loop would lose its
            // place.
            const auto text = [&reader] {
                return reader.readElementText(XmlReader::SkipChildElements);
            };
            if (name == QLatin1String("Points"))
                path.points = textToPointList(text());
            else if (name == QLatin1String("RawPoints"))
                path.rawPoints = textToPointVector(text());
            else if (name == QLatin1String("InterpPoints"))
                path.interpPoints = textToPointList(text());
            else if (name == QLatin1String("Color"))
                path.color = QColor(text());
            else if (name == QLatin1String("Width"))
                path.width = text().toInt();
            else if (name == QLatin1String("StepCount"))
                path.stepCount = std::clamp(text().toInt(), 0, maxMotionPathSteps);
            else if (name == QLatin1String("Text"))
                path.text = text();
            else if (name == QLatin1String("Type"))
                path.type = text().toInt();
            else
                reader.skipCurrentElement();
        }
        if (!path.points.isEmpty())
            paths.push_back(path);
    }
    return paths;
}
