/*
 * Writes morph channels and morph weights as XML and reads them back. Writing goes down from
 * channel to stop, figure, segment, stroke and cubic and mostly leaves out changes that are zero,
 * so the readers take a missing attribute as no change. Both directions share the field lists of
 * strokes, segments and figures and pass in a writing or a reading visitor. Lists addressed by an
 * index in the file grow through ReadState::reach(), which draws on the budget that is current on
 * the thread. The element readers start on an element's start tag and leave the XML reader at its
 * end.
 */
#include "morphs/MorphXml.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <algorithm>
#include <cmath>

namespace {

// Borrowed, not owned: it points to the budget of the innermost ScopedMorphReadBudget on this
// thread and is null outside such a scope.
thread_local MorphReadBudget* threadBudget = nullptr;

// Takes the whole count or nothing. When the pool changes between the load and the exchange, the
// exchange fails and puts the fresh value into left, and the test is made again. With 10 in the
// pool, two threads asking for 6 each cannot both succeed: the second sees 4 and is refused.
bool takeFromPool(std::atomic<qsizetype>& pool, qsizetype count) {
    qsizetype left = pool.load(std::memory_order_relaxed);
    do {
        if (count > left)
            return false;
    } while (!pool.compare_exchange_weak(left, left - count, std::memory_order_relaxed));
    return true;
}

// Every list entry a file makes costs one unit; a read stops growing lists
// once the budget is spent, whatever the indices say.
struct ReadState {
    XmlReader& reader;
    MorphReadBudget& budget;

    // Grows the list so that index i exists, when the index and the budget
    // allow; false leaves it alone.
    template <typename List> bool reach(List& list, int i) {
        // The index comes from the file, so it is bounded before it sizes anything. The cost is
        // the number of entries added: index 9 in a list of 4 costs 6 units. Gaps in the file's
        // indices are paid for too, and their entries stay at their defaults.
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

// A pick that holds 0 is written, unlike a plain number that is 0: the attribute's presence is
// what says that a value is picked.
void writeOptionalInt(XmlWriter& w, const char* name, const MorphPick<int>& pick) {
    if (pick.value)
        w.writeAttribute(QLatin1String(name), XmlNumber(*pick.value));
}

void writeOptionalFlag(XmlWriter& w, const char* name, const MorphPick<bool>& pick) {
    if (pick.value)
        w.writeAttribute(QLatin1String(name),
                         *pick.value ? QStringLiteral("1") : QStringLiteral("0"));
}

// The attributes of a stroke, segment and figure change, in the order they
// are written and read: one list serves both.
template <typename Stroke, typename Visit> void strokeAttributes(Stroke& k, Visit&& at) {
    // The names are part of the file format, and a field's type selects the visitor's overload and
    // with it the text form. Stroke is deduced as const when writing and as non-const when
    // reading. A field added here is both written and read, provided that the two visitors have an
    // overload for its type.
    at("thick", k.thick);
    at("col", k.col);
    at("filled", k.filled);
    at("closed", k.closed);
    at("join", k.join);
    at("fpm", k.fpm);
}

template <typename Segment, typename Visit> void segmentAttributes(Segment& s, Visit&& at) {
    at("loc", s.loc);
    at("len", s.len);
    at("ang", s.ang);
    at("thick", s.thick);
    at("ratio", s.ratio);
    at("curve", s.curve);
    at("bend", s.bend);
    at("cp1", s.cp1);
    at("cp2", s.cp2);
    at("bhm", s.bhm);
    at("tps", s.tps);
    at("tpm", s.tpm);
    at("tpe", s.tpe);
    at("col", s.col);
    at("fill", s.fill);
    at("sp", s.sp);
    at("ep", s.ep);
    at("z", s.z);
    at("gf", s.gf);
    at("ii", s.ii);
}

template <typename Figure, typename Visit> void figureAttributes(Figure& f, Visit&& at) {
    at("loc", f.loc);
    at("scale", f.scale);
    at("rot", f.rot);
    at("thick", f.thick);
    at("wobble", f.wobble);
    at("sw", f.sw);
    at("col", f.col);
    at("fill", f.fill);
    at("tsc", f.tsc);
    at("z", f.z);
}

// Writes an attribute only when it changes something.
struct AttributeWriter {
    XmlWriter& w;
    void operator()(const char* name, double value) const { writeNumber(w, name, value); }
    void operator()(const char* name, const QPointF& value) const { writePair(w, name, value); }
    void operator()(const char* name, const MorphColorChange& value) const {
        writeColor(w, name, value);
    }
    void operator()(const char* name, const MorphPick<int>& pick) const {
        writeOptionalInt(w, name, pick);
    }
    void operator()(const char* name, const MorphPick<bool>& pick) const {
        writeOptionalFlag(w, name, pick);
    }
    // An empty list is left out and so comes back as no pick. The ids may hold no spaces, since
    // parts() splits the text there.
    void operator()(const char* name, const MorphPick<QStringList>& pick) const {
        if (pick.value && !pick.value->isEmpty())
            w.writeAttribute(QLatin1String(name), pick.value->join(QLatin1Char(' ')));
    }
    void operator()(const char* name, const MorphPick<std::vector<int>>& pick) const {
        if (pick.value && !pick.value->empty())
            w.writeAttribute(QLatin1String(name), intList(*pick.value));
    }
};

void writeGradient(XmlWriter& w, const char* slot, const MorphGradientChange& change) {
    if (change.isEmpty())
        return;
    w.writeStartElement(QStringLiteral("Grad"));
    w.writeAttribute(QStringLiteral("slot"), QLatin1String(slot));
    writeNumber(w, "angle", change.angle);
    // Zero stops are skipped but the others keep their index. A change to stop 1 alone is written
    // as a single GS with i=1, and readGradient() grows the list to two entries with the first at
    // its default.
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
    // The order of the twelve numbers is the file format and has to agree with readCubic(): the
    // eight entries of its Order table, then the four pressures. The numbers are told apart by
    // position, so an unchanged one is written as 0 and not left out.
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
    strokeAttributes(k, AttributeWriter{w});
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
    segmentAttributes(s, AttributeWriter{w});
    writeGradient(w, "stroke", s.strokeGradient);
    for (const MorphStrokeState& k : s.strokes)
        writeStroke(w, k);
    w.writeEndElement();
}

void writeFigure(XmlWriter& w, const MorphFigureState& f) {
    w.writeStartElement(QStringLiteral("F"));
    w.writeAttribute(QStringLiteral("id"), XmlNumber(f.id));
    figureAttributes(f, AttributeWriter{w});
    // The slot names tell the three gradients apart, since they share one element name. On
    // reading, a name other than textStroke and text means the fill.
    writeGradient(w, "fill", f.fillGradient);
    writeGradient(w, "textStroke", f.textStrokeGradient);
    writeGradient(w, "text", f.textGradient);
    for (const MorphSegmentState& s : f.segments)
        writeSegment(w, s);
    w.writeEndElement();
}

// ---- Reading ----------------------------------------------------------------------------------

double readNumber(const XmlAttributes& a, const char* name, double fallback = 0.0) {
    // The fallback stands for a missing attribute alone. One that is present but unreadable or not
    // finite gives 0, so a max of "abc" reads as 0 and not as 1; readMorphs() then repairs the
    // range if needed.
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

// Anything but two parts gives (0, 0). With two, a bad part costs only itself: "3 x" gives (3, 0).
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

// An integer other than 0 means true. A word such as "true" is no integer, so it reads as a picked
// false.
void readOptionalFlag(const XmlAttributes& a, const char* name, MorphPick<bool>& pick) {
    if (a.hasAttribute(QLatin1String(name)))
        pick.value = readInt(a, name) != 0;
}

// No parts at all gives no value, which the callers store as no pick. A part that is no integer
// becomes 0 and keeps its place, so the entries after it do not shift.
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

// Reads what an attribute list names; an absent attribute changes nothing.
struct AttributeReader {
    const XmlAttributes& a;
    // The number, pair and colour overloads assign in any case, so a missing attribute sets the
    // field to zero. The int, bool and id list picks are touched only when the file names them.
    void operator()(const char* name, double& value) const { value = readNumber(a, name); }
    void operator()(const char* name, QPointF& value) const { value = readPair(a, name); }
    void operator()(const char* name, MorphColorChange& value) const { value = readColor(a, name); }
    void operator()(const char* name, MorphPick<int>& pick) const {
        readOptionalInt(a, name, pick);
    }
    void operator()(const char* name, MorphPick<bool>& pick) const {
        readOptionalFlag(a, name, pick);
    }
    void operator()(const char* name, MorphPick<QStringList>& pick) const {
        if (const QStringList ids = parts(a, name); !ids.isEmpty())
            pick.value = ids;
    }
    void operator()(const char* name, MorphPick<std::vector<int>>& pick) const {
        pick.value = readIntList(a, name);
    }
};

// The angle is taken before the loop, because readNextStartElement() moves the reader on to the
// children. Skipping a GS after use brings the reader to its end, so that the loop goes on with
// the next sibling. A stop whose index is refused is dropped without ending the read.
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
    // Fetched before readElementText(), which moves the reader to the end of the element; for that
    // reason the callers do not skip a C afterwards.
    const XmlAttributes a = reader.attributes();
    const int i = readInt(a, "i");
    const bool handles = a.value(QLatin1String("h")) == QLatin1String("p");
    const QStringList p = reader.readElementText(XmlReader::SkipChildElements)
                              .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The count is tested first, so an element with the wrong number of values draws nothing from
    // the budget.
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
        // Control point 1 is taken relative to P0 and control point 2 relative to P3. If P0 moves
        // by 2 in x and control point 1 by 5, the offset is 5 - 2 = 3; a control point that moves
        // along with its end point has offset 0.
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
    strokeAttributes(k, AttributeReader{a});
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Grad")) {
            readGradient(state, k.fillGradient);
        } else if (reader.name() == QLatin1String("C")) {
            readCubic(state, k.cubics);
        } else if (reader.name() == QLatin1String("Hole")) {
            const int h = readInt(reader.attributes(), "i");
            // A refused hole is skipped whole, with its cubics. A second Hole with the same index
            // goes on filling the same list.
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
    segmentAttributes(s, AttributeReader{a});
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
    figureAttributes(f, AttributeReader{a});
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Grad")) {
            const XmlString slot = reader.attributes().value(QLatin1String("slot"));
            readGradient(state, slot == QLatin1String("textStroke") ? f.textStrokeGradient
                                : slot == QLatin1String("text")     ? f.textGradient
                                                                    : f.fillGradient);
        } else if (reader.name() == QLatin1String("S")) {
            // The reference stays valid during the call, since readSegment() does not touch the
            // list of segments it lives in.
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
        // A driver that is off but still points at a figure or segment is kept, so that its
        // settings survive. One that is off with fig and seg at -1 is left out together with its
        // prop and input range.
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

// All or nothing: a refusal takes no units but is remembered in m_refused. The budget's own
// allowance is tested first, so a request it cannot meet does not reach the shared pool. With 10
// left and no pool, take(12) fails, and a following take(4) still succeeds and leaves 6.
bool MorphReadBudget::take(qsizetype count) {
    if (count > m_left || (m_pool && !takeFromPool(*m_pool, count))) {
        m_refused = true;
        return false;
    }
    m_left -= count;
    return true;
}

// Charges this budget with what another one has used: if drawn has 60 units fewer than kEntries,
// 60 are taken here. A budget that has refused a request is not accepted, because the read it
// served left entries out. The pool is not charged here, and a failure does not set m_refused.
bool MorphReadBudget::takeAll(const MorphReadBudget& drawn) {
    const qsizetype count = kEntries - drawn.m_left;
    if (drawn.m_refused || count > m_left)
        return false;
    m_left -= count;
    return true;
}

// Picks the budget given, else that of the enclosing scope, else its own. A nested scope without a
// budget thus draws on the same units as the one around it. The destructor puts the previous
// pointer back, so scopes on a thread must end in reverse order of their creation.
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
    // Makes sure that current() is not null in the next line. Inside a caller's scope the channels
    // share that scope's budget.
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
        // A range must have a positive width. With min 2 and max 2 the maximum becomes 3; the
        // negated test catches equal and reversed ends alike.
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
        // Puts the stops in ascending order whatever order the file has; being stable, the sort
        // keeps stops at equal positions in file order.
        std::stable_sort(channel.stops.begin(), channel.stops.end(),
                         [](const MorphStop& a, const MorphStop& b) { return a.pos < b.pos; });
        // A channel without a name is dropped only now, when its children have been read and the
        // reader stands at its end.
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
        // Weights of 0 are written too, so that their names are not lost.
        writer.writeAttribute(QStringLiteral("v"), number(it.value()));
    }
    writer.writeEndElement();
}

void readMorphWeights(XmlReader& reader, MorphWeights& weights) {
    while (reader.readNextStartElement()) {
        const XmlAttributes attributes = reader.attributes();
        const QString name = attributes.value(QLatin1String("name")).toString();
        // An unreadable weight counts as 0. The skip after this applies to W as well, so that the
        // loop goes on with the next sibling and not with a child.
        if (reader.name() == QLatin1String("W") && !name.isEmpty())
            weights.insert(name, readNumber(attributes, "v"));
        reader.skipCurrentElement();
    }
}
