#pragma once

#include <QMap>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// Channel name to value, as clip instances, clip changes and the morph
// session hold them.
using MorphWeights = QMap<QString, double>;

// Morph arithmetic's zero: smaller changes are neither applied nor saved.
constexpr double MorphEpsilon = 1e-9;
// Two channel values this close are the same stop, or at rest.
constexpr double MorphStopTolerance = 1e-4;

// A value set rather than added by a morph, with the amount of the channel
// that set it while several channels are summed (0 when stored).
template <typename T> struct MorphPick {
    std::optional<T> value;
    double amount = 0.0;

    bool has() const { return value.has_value(); }
    // Taken when the change has a value and its amount beats the held one.
    void take(const MorphPick& other, double channelAmount, double threshold) {
        if (other.value && channelAmount > threshold && channelAmount > amount) {
            value = other.value;
            amount = channelAmount;
        }
    }
    friend bool operator==(const MorphPick&, const MorphPick&) = default;
};

// Integer RGBA differences; negative components darken.
struct MorphColorChange {
    int r = 0;
    int g = 0;
    int b = 0;
    int a = 0;

    bool isZero() const { return r == 0 && g == 0 && b == 0 && a == 0; }
    MorphColorChange& operator+=(const MorphColorChange& o) {
        r += o.r;
        g += o.g;
        b += o.b;
        a += o.a;
        return *this;
    }
    friend bool operator==(const MorphColorChange&, const MorphColorChange&) = default;
};

struct MorphGradientStopChange {
    double pos = 0.0;
    MorphColorChange color;

    bool isZero() const;
    friend bool operator==(const MorphGradientStopChange&,
                           const MorphGradientStopChange&) = default;
};

// Per-stop changes of a paint (none means unchanged) and its angle change in
// degrees.
struct MorphGradientChange {
    std::vector<MorphGradientStopChange> stops;
    double angle = 0.0;

    bool isEmpty() const;
    void accumulate(const MorphGradientChange& other, double scale = 1.0);
    friend bool operator==(const MorphGradientChange&, const MorphGradientChange&) = default;
};

// The change of one cubic: points move, handles turn and stretch, offsets
// (from older files only) follow, pressures shift.
struct MorphCubicChange {
    enum Index {
        P0X,
        P0Y,
        P3X,
        P3Y,
        Angle1,
        Length1,
        Angle2,
        Length2,
        Offset1X,
        Offset1Y,
        Offset2X,
        Offset2Y,
        Pressure0,
        PressureCp1,
        PressureCp2,
        Pressure3,
        Count
    };
    std::array<double, Count> v{};

    bool isZero() const;
    friend bool operator==(const MorphCubicChange&, const MorphCubicChange&) = default;
};

using MorphCubicChanges = std::vector<MorphCubicChange>;

// Every entry zero; an empty list is.
bool isZeroCubicChanges(const MorphCubicChanges& changes);
// Adds the other list times scale entry by entry, growing to its length.
void addCubicChanges(MorphCubicChanges& into, const MorphCubicChanges& other, double scale = 1.0);

struct MorphStrokeState {
    QString id;
    int n = 0; // span count when captured; 0 or less is unknown
    MorphCubicChanges cubics;
    std::vector<MorphCubicChanges> holes;
    double thick = 0.0;
    MorphColorChange col;
    MorphGradientChange fillGradient;
    MorphPick<bool> filled;
    MorphPick<bool> closed;
    MorphPick<int> join;
    MorphPick<int> fpm;

    bool isEmpty() const;
    void accumulate(const MorphStrokeState& other, double amount, double scale = 1.0);
    friend bool operator==(const MorphStrokeState&, const MorphStrokeState&) = default;
};

struct MorphSegmentState {
    int id = -1;
    QPointF loc; // on the vector, for segments that keep their children's angle
    double len = 0.0;
    double ang = 0.0;
    double thick = 0.0;
    double ratio = 0.0;
    double curve = 0.0;
    double bend = 0.0;
    QPointF cp1;
    QPointF cp2;
    MorphPick<int> bhm;
    double tps = 0.0;
    double tpm = 0.0;
    double tpe = 0.0;
    MorphColorChange col;
    MorphColorChange fill;
    MorphGradientChange strokeGradient;
    QPointF sp;
    QPointF ep;
    std::vector<MorphStrokeState> strokes;
    MorphPick<QStringList> z;
    MorphPick<int> gf;
    MorphPick<int> ii;

    bool isEmpty() const;
    void accumulate(const MorphSegmentState& other, double amount, double scale = 1.0);
    friend bool operator==(const MorphSegmentState&, const MorphSegmentState&) = default;
};

struct MorphFigureState {
    int id = -1;
    QPointF loc;
    double scale = 0.0;
    double rot = 0.0;
    double thick = 0.0;
    double wobble = 0.0;
    MorphColorChange col;
    MorphColorChange fill;
    MorphGradientChange fillGradient;
    MorphColorChange tsc;
    MorphGradientChange textStrokeGradient;
    MorphGradientChange textGradient;
    double sw = 0.0;
    std::vector<MorphSegmentState> segments;
    MorphPick<std::vector<int>> z;

    bool isEmpty() const;
    friend bool operator==(const MorphFigureState&, const MorphFigureState&) = default;
};

// The changes of one stop, or the blend of several channels.
struct MorphChangeSet {
    std::vector<MorphFigureState> figures;
    MorphPick<std::vector<int>> z;

    bool isEmpty() const { return figures.empty() && !z.has(); }
    // Adds other as the interpolation from the rest to it at `scale` would
    // give it, 1 adding it whole.
    void accumulate(const MorphChangeSet& other, double amount, double scale = 1.0);
    friend bool operator==(const MorphChangeSet&, const MorphChangeSet&) = default;
};

// One extra shape of a channel, reached in full at channel value `pos`.
struct MorphStop {
    double pos = 0.0;
    MorphChangeSet changes;

    friend bool operator==(const MorphStop&, const MorphStop&) = default;
};

// What drives a channel's value from a segment property instead of a slider;
// kept and saved, not evaluated.
struct MorphDriver {
    bool enabled = false;
    int fig = -1;
    int seg = -1;
    int prop = 0;
    double inMin = 0.0; // input mapped to the channel's `min`
    double inMax = 1.0; // input mapped to the channel's `max`

    friend bool operator==(const MorphDriver&, const MorphDriver&) = default;
};

// A named slider of a drawing whose value bends it towards extra shapes.
struct MorphChannel {
    QString name;
    double min = 0.0;
    double max = 1.0;
    std::vector<MorphStop> stops; // ascending by position
    MorphDriver driver;

    // The value in the range nearest 0: the drawing as stored.
    double rest() const;
    // The stop at the value clamped into the range, made when none is near.
    MorphStop& stopAt(double value);
    void removeStopAt(double value);
    // The stops interpolated at the value; the rest is an empty stop.
    MorphChangeSet changesAt(double value) const;
    // Adds changesAt(value) to the sum without building it where the value
    // lies on a stop or between the rest and the stop above it.
    void addChangesAt(double value, MorphChangeSet& sum, double amount) const;

    friend bool operator==(const MorphChannel&, const MorphChannel&) = default;
};

// How far the value lies from the channel's rest, 0 to 1.
double morphBlendAmount(const MorphChannel& channel, double value);

MorphChangeSet lerpMorphChangeSets(const MorphChangeSet& a, const MorphChangeSet& b, double t);
MorphFigureState lerpMorphFigureState(const MorphFigureState& a, const MorphFigureState& b,
                                      double t);
MorphSegmentState lerpMorphSegmentState(const MorphSegmentState& a, const MorphSegmentState& b,
                                        double t);
MorphStrokeState lerpMorphStrokeState(const MorphStrokeState& a, const MorphStrokeState& b,
                                      double t);
MorphGradientChange lerpGradientChange(const MorphGradientChange& a, const MorphGradientChange& b,
                                       double t);
MorphCubicChanges lerpCubicChangeList(const MorphCubicChanges& a, const MorphCubicChanges& b,
                                      double t);
MorphCubicChange lerpCubicChange(const MorphCubicChange& a, const MorphCubicChange& b, double t);
MorphColorChange lerpColorChange(const MorphColorChange& a, const MorphColorChange& b, double t);

// A cache key of the weights, in thousandths, over every entry not at 0; 0
// for none.
std::uint64_t morphWeightsHash(const MorphWeights& weights);
