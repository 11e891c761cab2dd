#include "morphs/MorphXml.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <algorithm>
#include <cmath>

namespace {

thread_local MorphReadBudget* threadBudget = nullptr;

// Every list entry a file makes costs one unit; a read stops growing lists
// once the budget is spent, whatever the indices say.
struct ReadState {
    XmlReader& reader;
    MorphReadBudget& budget;

    // Grows the list so that index i exists, when the index and the budget
    // allow; false leaves it alone.
    template <typename List> bool reach(List& list, int i) {
        if (i < 0 || i >= MorphXmlMaxIndex)
            return false;
        const auto needed = qsizetype(i) + 1;
        if (qsizetype(list.size()) >= needed)
            return true;
        if (!budget.take(needed - qsizetype(list.size())))
            return false;
        list.resize(std::size_t(needed));
        return true;
    }
};

bool nonZero(double value) {
    return std::abs(value) >= MorphEpsilon;
}

bool nonZero(const QPointF& point) {
    return nonZero(point.x()) || nonZero(point.y());
}

XmlNumber number(double value) {
    return XmlNumber::general(value, 10);
}

QString pair(const QPointF& point) {
    return number(point.x()).toString() + QLatin1Char(' ') + number(point.y()).toString();
}

QString colorChange(const MorphColorChange& c) {
    return QStringLiteral("%1 %2 %3 %4").arg(c.r).arg(c.g).arg(c.b).arg(c.a);
}

QString intList(const std::vector<int>& values) {
    QStringList parts;
    for (const int value : values)
        parts.append(QString::number(value));
    return parts.join(QLatin1Char(' '));
}

void writeNumber(XmlWriter& w, const char* name, double value) {
    if (nonZero(value))
        w.writeAttribute(QLatin1String(name), number(value));
}

void writePair(XmlWriter& w, const char* name, const QPointF& value) {
    if (nonZero(value))
        w.writeAttribute(QLatin1String(name), pair(value));
}

void writeColor(XmlWriter& w, const char* name, const MorphColorChange& value) {
    if (!value.isZero())
        w.writeAttribute(QLatin1String(name), colorChange(value));
}

void writeOptionalInt(XmlWriter& w, const char* name, const MorphPick<int>& pick) {
    if (pick.value)
        w.writeAttribute(QLatin1String(name), XmlNumber(*pick.value));
}

void writeOptionalFlag(XmlWriter& w, const char* name, const MorphPick<bool>& pick) {
    if (pick.value)
        w.writeAttribute(QLatin1String(name),
                         *pick.value ? QStringLiteral("1") : QStringLiteral("0"));
}

void writeGradient(XmlWriter& w, const char* slot, const MorphGradientChange& change) {
    if (change.isEmpty())
        return;
    w.writeStartElement(QStringLiteral("Grad"));
    w.writeAttribute(QStringLiteral("slot"), QLatin1String(slot));
    writeNumber(w, "angle", change.angle);
    for (std::size_t i = 0; i < change.stops.size(); ++i) {
        const MorphGradientStopChange& stop = change.stops[i];
        if (stop.isZero())
            continue;
        w.writeEmptyElement(QStringLiteral("GS"));
        w.writeAttribute(QStringLiteral("i"), XmlNumber(int(i)));
        writeNumber(w, "p", stop.pos);
        writeColor(w, "c", stop.color);
    }
    w.writeEndElement();
}

void writeCubics(XmlWriter& w, const MorphCubicChanges& changes) {
    using I = MorphCubicChange;
    static constexpr int Written[] = {I::P0X,       I::P0Y,         I::Angle1,      I::Length1,
                                      I::Angle2,    I::Length2,     I::P3X,         I::P3Y,
                                      I::Pressure0, I::PressureCp1, I::PressureCp2, I::Pressure3};
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (changes[i].isZero())
            continue;
        QStringList parts;
        for (const int k : Written)
            parts.append(number(changes[i].v[std::size_t(k)]).toString());
        w.writeStartElement(QStringLiteral("C"));
        w.writeAttribute(QStringLiteral("i"), XmlNumber(int(i)));
        w.writeAttribute(QStringLiteral("h"), QStringLiteral("p"));
        w.writeCharacters(parts.join(QLatin1Char(' ')));
        w.writeEndElement();
    }
}

void writeStroke(XmlWriter& w, const MorphStrokeState& k) {
    w.writeStartElement(QStringLiteral("K"));
    w.writeAttribute(QStringLiteral("id"), k.id);
    w.writeAttribute(QStringLiteral("n"), XmlNumber(k.n));
    writeNumber(w, "thick", k.thick);
    writeColor(w, "col", k.col);
    writeOptionalFlag(w, "filled", k.filled);
    writeOptionalFlag(w, "closed", k.closed);
    writeOptionalInt(w, "join", k.join);
    writeOptionalInt(w, "fpm", k.fpm);
    writeGradient(w, "fill", k.fillGradient);
    writeCubics(w, k.cubics);
    for (std::size_t h = 0; h < k.holes.size(); ++h) {
        if (isZeroCubicChanges(k.holes[h]))
            continue;
        w.writeStartElement(QStringLiteral("Hole"));
        w.writeAttribute(QStringLiteral("i"), XmlNumber(int(h)));
        writeCubics(w, k.holes[h]);
        w.writeEndElement();
    }
    w.writeEndElement();
}

void writeSegment(XmlWriter& w, const MorphSegmentState& s) {
    w.writeStartElement(QStringLiteral("S"));
    w.writeAttribute(QStringLiteral("id"), XmlNumber(s.id));
    writePair(w, "loc", s.loc);
    writeNumber(w, "len", s.len);
    writeNumber(w, "ang", s.ang);
    writeNumber(w, "thick", s.thick);
    writeNumber(w, "ratio", s.ratio);
    writeNumber(w, "curve", s.curve);
    writeNumber(w, "bend", s.bend);
    writePair(w, "cp1", s.cp1);
    writePair(w, "cp2", s.cp2);
    writeOptionalInt(w, "bhm", s.bhm);
    writeNumber(w, "tps", s.tps);
    writeNumber(w, "tpm", s.tpm);
    writeNumber(w, "tpe", s.tpe);
    writeColor(w, "col", s.col);
    writeColor(w, "fill", s.fill);
    writePair(w, "sp", s.sp);
    writePair(w, "ep", s.ep);
    if (s.z.value && !s.z.value->isEmpty())
        w.writeAttribute(QStringLiteral("z"), s.z.value->join(QLatin1Char(' ')));
    writeOptionalInt(w, "gf", s.gf);
    writeOptionalInt(w, "ii", s.ii);
    writeGradient(w, "stroke", s.strokeGradient);
    for (const MorphStrokeState& k : s.strokes)
        writeStroke(w, k);
    w.writeEndElement();
}

void writeFigure(XmlWriter& w, const MorphFigureState& f) {
    w.writeStartElement(QStringLiteral("F"));
    w.writeAttribute(QStringLiteral("id"), XmlNumber(f.id));
    writePair(w, "loc", f.loc);
    writeNumber(w, "scale", f.scale);
    writeNumber(w, "rot", f.rot);
    writeNumber(w, "thick", f.thick);
    writeNumber(w, "wobble", f.wobble);
    writeNumber(w, "sw", f.sw);
    writeColor(w, "col", f.col);
    writeColor(w, "fill", f.fill);
    writeColor(w, "tsc", f.tsc);
    if (f.z.value && !f.z.value->empty())
        w.writeAttribute(QStringLiteral("z"), intList(*f.z.value));
    writeGradient(w, "fill", f.fillGradient);
    writeGradient(w, "textStroke", f.textStrokeGradient);
    writeGradient(w, "text", f.textGradient);
    for (const MorphSegmentState& s : f.segments)
        writeSegment(w, s);
    w.writeEndElement();
}

// ---- Reading ----------------------------------------------------------------------------------

double readNumber(const XmlAttributes& a, const char* name, double fallback = 0.0) {
    if (!a.hasAttribute(QLatin1String(name)))
        return fallback;
    bool ok = false;
    const double value = a.value(QLatin1String(name)).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

int readInt(const XmlAttributes& a, const char* name) {
    bool ok = false;
    const int value = a.value(QLatin1String(name)).toInt(&ok);
    return ok ? value : 0;
}

QStringList parts(const XmlAttributes& a, const char* name) {
    return a.value(QLatin1String(name)).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QPointF readPair(const XmlAttributes& a, const char* name) {
    const QStringList p = parts(a, name);
    if (p.size() != 2)
        return {};
    const auto one = [](const QString& text) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        return ok && std::isfinite(value) ? value : 0.0;
    };
    return {one(p[0]), one(p[1])};
}

MorphColorChange readColor(const XmlAttributes& a, const char* name) {
    const QStringList p = parts(a, name);
    if (p.size() != 4)
        return {};
    return {p[0].toInt(), p[1].toInt(), p[2].toInt(), p[3].toInt()};
}

void readOptionalInt(const XmlAttributes& a, const char* name, MorphPick<int>& pick) {
    if (a.hasAttribute(QLatin1String(name)))
        pick.value = readInt(a, name);
}

void readOptionalFlag(const XmlAttributes& a, const char* name, MorphPick<bool>& pick) {
    if (a.hasAttribute(QLatin1String(name)))
        pick.value = readInt(a, name) != 0;
}

std::optional<std::vector<int>> readIntList(const XmlAttributes& a, const char* name) {
    const QStringList p = parts(a, name);
    if (p.isEmpty())
        return std::nullopt;
    std::vector<int> values;
    values.reserve(std::size_t(p.size()));
    for (const QString& text : p)
        values.push_back(text.toInt());
    return values;
}

void readGradient(ReadState& state, MorphGradientChange& change) {
    XmlReader& reader = state.reader;
    change.angle = readNumber(reader.attributes(), "angle");
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("GS")) {
            const XmlAttributes a = reader.attributes();
            const int i = readInt(a, "i");
            if (state.reach(change.stops, i)) {
                change.stops[std::size_t(i)].pos = readNumber(a, "p");
                change.stops[std::size_t(i)].color = readColor(a, "c");
            }
        }
        reader.skipCurrentElement();
    }
}

void readCubic(ReadState& state, MorphCubicChanges& list) {
    using I = MorphCubicChange;
    XmlReader& reader = state.reader;
    const XmlAttributes a = reader.attributes();
    const int i = readInt(a, "i");
    const bool handles = a.value(QLatin1String("h")) == QLatin1String("p");
    const QStringList p = reader.readElementText(XmlReader::SkipChildElements)
                              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (p.size() != 12 || !state.reach(list, i))
        return;
    double n[12];
    for (int k = 0; k < 12; ++k) {
        bool ok = false;
        const double value = p[k].toDouble(&ok);
        n[k] = ok && std::isfinite(value) ? value : 0.0;
    }
    MorphCubicChange c;
    if (handles) {
        static constexpr int Order[] = {I::P0X,    I::P0Y,     I::Angle1, I::Length1,
                                        I::Angle2, I::Length2, I::P3X,    I::P3Y};
        for (int k = 0; k < 8; ++k)
            c.v[std::size_t(Order[k])] = n[k];
    } else {
        // The older form kept control point changes; they become offsets.
        c.v[I::P0X] = n[0];
        c.v[I::P0Y] = n[1];
        c.v[I::Offset1X] = n[2] - n[0];
        c.v[I::Offset1Y] = n[3] - n[1];
        c.v[I::Offset2X] = n[4] - n[6];
        c.v[I::Offset2Y] = n[5] - n[7];
        c.v[I::P3X] = n[6];
        c.v[I::P3Y] = n[7];
    }
    c.v[I::Pressure0] = n[8];
    c.v[I::PressureCp1] = n[9];
    c.v[I::PressureCp2] = n[10];
    c.v[I::Pressure3] = n[11];
    list[std::size_t(i)] = c;
}

void readStroke(ReadState& state, MorphStrokeState& k) {
    XmlReader& reader = state.reader;
    const XmlAttributes a = reader.attributes();
    k.id = a.value(QLatin1String("id")).toString();
    k.n = readInt(a, "n");
    k.thick = readNumber(a, "thick");
    k.col = readColor(a, "col");
    readOptionalFlag(a, "filled", k.filled);
    readOptionalFlag(a, "closed", k.closed);
    readOptionalInt(a, "join", k.join);
    readOptionalInt(a, "fpm", k.fpm);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Grad")) {
            readGradient(state, k.fillGradient);
        } else if (reader.name() == QLatin1String("C")) {
            readCubic(state, k.cubics);
        } else if (reader.name() == QLatin1String("Hole")) {
            const int h = readInt(reader.attributes(), "i");
            if (!state.reach(k.holes, h)) {
                reader.skipCurrentElement();
                continue;
            }
            while (reader.readNextStartElement()) {
                if (reader.name() == QLatin1String("C"))
                    readCubic(state, k.holes[std::size_t(h)]);
                else
                    reader.skipCurrentElement();
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}

void readSegment(ReadState& state, MorphSegmentState& s) {
    XmlReader& reader = state.reader;
    const XmlAttributes a = reader.attributes();
    s.id = readInt(a, "id");
    s.loc = readPair(a, "loc");
    s.len = readNumber(a, "len");
    s.ang = readNumber(a, "ang");
    s.thick = readNumber(a, "thick");
    s.ratio = readNumber(a, "ratio");
    s.curve = readNumber(a, "curve");
    s.bend = readNumber(a, "bend");
    s.cp1 = readPair(a, "cp1");
    s.cp2 = readPair(a, "cp2");
    readOptionalInt(a, "bhm", s.bhm);
    s.tps = readNumber(a, "tps");
    s.tpm = readNumber(a, "tpm");
    s.tpe = readNumber(a, "tpe");
    s.col = readColor(a, "col");
    s.fill = readColor(a, "fill");
    s.sp = readPair(a, "sp");
    s.ep = readPair(a, "ep");
    if (const QStringList ids = parts(a, "z"); !ids.isEmpty())
        s.z.value = ids;
    readOptionalInt(a, "gf", s.gf);
    readOptionalInt(a, "ii", s.ii);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Grad")) {
            readGradient(state, s.strokeGradient);
        } else if (reader.name() == QLatin1String("K")) {
            MorphStrokeState k;
            readStroke(state, k);
            if (!k.id.isEmpty())
                s.strokes.push_back(std::move(k));
        } else {
            reader.skipCurrentElement();
        }
    }
}

void readFigure(ReadState& state, MorphFigureState& f) {
    XmlReader& reader = state.reader;
    const XmlAttributes a = reader.attributes();
    f.id = readInt(a, "id");
    f.loc = readPair(a, "loc");
    f.scale = readNumber(a, "scale");
    f.rot = readNumber(a, "rot");
    f.thick = readNumber(a, "thick");
    f.wobble = readNumber(a, "wobble");
    f.sw = readNumber(a, "sw");
    f.col = readColor(a, "col");
    f.fill = readColor(a, "fill");
    f.tsc = readColor(a, "tsc");
    f.z.value = readIntList(a, "z");
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Grad")) {
            const XmlString slot = reader.attributes().value(QLatin1String("slot"));
            readGradient(state, slot == QLatin1String("textStroke") ? f.textStrokeGradient
                                : slot == QLatin1String("text")     ? f.textGradient
                                                                    : f.fillGradient);
        } else if (reader.name() == QLatin1String("S")) {
            readSegment(state, f.segments.emplace_back());
        } else {
            reader.skipCurrentElement();
        }
    }
}

void readStop(ReadState& state, MorphStop& stop) {
    XmlReader& reader = state.reader;
    const XmlAttributes a = reader.attributes();
    stop.pos = readNumber(a, "pos");
    stop.changes.z.value = readIntList(a, "z");
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("F"))
            readFigure(state, stop.changes.figures.emplace_back());
        else
            reader.skipCurrentElement();
    }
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
        const MorphDriver& driver = channel.driver;
        if (driver.enabled || driver.fig != -1 || driver.seg != -1) {
            writer.writeEmptyElement(QStringLiteral("Driver"));
            writer.writeAttribute(QStringLiteral("enabled"),
                                  driver.enabled ? QStringLiteral("1") : QStringLiteral("0"));
            writer.writeAttribute(QStringLiteral("fig"), XmlNumber(driver.fig));
            writer.writeAttribute(QStringLiteral("seg"), XmlNumber(driver.seg));
            writer.writeAttribute(QStringLiteral("prop"), XmlNumber(driver.prop));
            writer.writeAttribute(QStringLiteral("inMin"), number(driver.inMin));
            writer.writeAttribute(QStringLiteral("inMax"), number(driver.inMax));
        }
        for (const MorphStop& stop : channel.stops) {
            writer.writeStartElement(QStringLiteral("Stop"));
            writer.writeAttribute(QStringLiteral("pos"), number(stop.pos));
            if (stop.changes.z.value && !stop.changes.z.value->empty())
                writer.writeAttribute(QStringLiteral("z"), intList(*stop.changes.z.value));
            for (const MorphFigureState& figure : stop.changes.figures)
                writeFigure(writer, figure);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

bool MorphReadBudget::take(qsizetype count) {
    qsizetype left = m_left.load(std::memory_order_relaxed);
    do {
        if (count > left)
            return false;
    } while (!m_left.compare_exchange_weak(left, left - count, std::memory_order_relaxed));
    return true;
}

ScopedMorphReadBudget::ScopedMorphReadBudget(MorphReadBudget* budget)
    : m_previous(threadBudget) {
    threadBudget = budget ? budget : m_previous ? m_previous : &m_own;
}

ScopedMorphReadBudget::~ScopedMorphReadBudget() {
    threadBudget = m_previous;
}

MorphReadBudget* ScopedMorphReadBudget::current() {
    return threadBudget;
}

void readMorphs(XmlReader& reader, std::vector<MorphChannel>& channels) {
    const ScopedMorphReadBudget scope;
    ReadState state{reader, *ScopedMorphReadBudget::current()};
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Channel")) {
            reader.skipCurrentElement();
            continue;
        }
        MorphChannel channel;
        const XmlAttributes attributes = reader.attributes();
        channel.name = attributes.value(QLatin1String("name")).toString();
        channel.min = readNumber(attributes, "min", 0.0);
        channel.max = readNumber(attributes, "max", 1.0);
        if (!(channel.min < channel.max))
            channel.max = channel.min + 1.0;
        while (reader.readNextStartElement()) {
            if (reader.name() == QLatin1String("Driver")) {
                const XmlAttributes a = reader.attributes();
                MorphDriver& driver = channel.driver;
                driver.enabled = readInt(a, "enabled") != 0;
                driver.fig = readInt(a, "fig");
                driver.seg = readInt(a, "seg");
                driver.prop = readInt(a, "prop");
                driver.inMin = readNumber(a, "inMin");
                driver.inMax = readNumber(a, "inMax");
                reader.skipCurrentElement();
            } else if (reader.name() == QLatin1String("Stop")) {
                readStop(state, channel.stops.emplace_back());
            } else {
                reader.skipCurrentElement();
            }
        }
        std::stable_sort(channel.stops.begin(), channel.stops.end(),
                         [](const MorphStop& a, const MorphStop& b) { return a.pos < b.pos; });
        if (!channel.name.isEmpty())
            channels.push_back(std::move(channel));
    }
}

void writeMorphWeights(XmlWriter& writer, const MorphWeights& weights) {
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

void readMorphWeights(XmlReader& reader, MorphWeights& weights) {
    while (reader.readNextStartElement()) {
        const XmlAttributes attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        if (reader.name() == QLatin1String("W") && !name.isEmpty())
            weights.insert(name, readNumber(attributes, "v"));
        reader.skipCurrentElement();
    }
}
