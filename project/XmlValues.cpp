/*
 * Turns XML text and name suffixes into values, and compares doubles with a tolerance. Malformed
 * numbers yield a default, not an error. The view from readText points into the caller's buffer,
 * so it holds only until that buffer changes.
 */
#include "project/XmlValues.h"

#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>

namespace XmlValues {

QString text(QXmlStreamReader& reader) {
    return reader.readElementText(QXmlStreamReader::SkipChildElements);
}

// Reads as readElementText(SkipChildElements) does, without building a string.
QStringView readText(QXmlStreamReader& reader, TextBuffer& buffer) {
    buffer.clear();
    if (!reader.isStartElement())
        return {};
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference: {
            const QStringView piece = reader.text();
            buffer.append(piece.utf16(), piece.size());
            break;
        }
        case QXmlStreamReader::EndElement:
            return QStringView(buffer.constData(), buffer.size());
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::Comment:
            break;
        case QXmlStreamReader::StartElement:
            // Skips the nested element whole, or its end tag would be taken for the end of the
            // outer one.
            reader.skipCurrentElement();
            break;
        default:
            // Without this exit a broken document would loop forever; the text gathered so far is
            // returned.
            if (reader.hasError())
                return QStringView(buffer.constData(), buffer.size());
            break;
        }
    }
}

int toInt(QStringView text) {
    return text.trimmed().toInt();
}

double toReal(QStringView text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // "nan" and "inf" parse, but no stored value may be one.
    return ok && std::isfinite(value) ? value : 0.0;
}

bool fuzzyEqual(double a, double b) {
    // The tolerance is relative: 1e-9 near 1000, but none against 0, which is fuzzyZero's case.
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

bool fuzzyZero(double value) {
    return std::abs(value) <= 1e-12;
}

qint64 numberAfterPrefix(QStringView name, qsizetype prefixLength) {
    const QStringView rest = name.mid(prefixLength);
    bool parsed = false;
    const qint64 value = rest.toLongLong(&parsed);
    if (parsed)
        return value;
    // Digits and signs that did not parse count as overflow: "99999999999999999999" gives the
    // maximum, "x7" gives 0.
    const bool digits = !rest.isEmpty() && std::all_of(rest.begin(), rest.end(), [](QChar c) {
        return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+');
    });
    return digits ? std::numeric_limits<qint64>::max() : 0;
}

} // namespace XmlValues
