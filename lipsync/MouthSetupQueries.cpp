/*
 * Turns a shape name or a tracked mouth into a drawing index or a morph position. The two tracking
 * functions score shapes with the same helper and keep the strongest one above a shared threshold;
 * the one for drawings then goes through the lookup by name. That lookup reads the phoneme map for
 * phoneme drawings and the list of roles for other kinds. Nothing is kept between calls.
 */
#include "lipsync/MouthSetupQueries.h"

#include "motion/MouthMapping.h"

#include <algorithm>
#include <array>

namespace {

// Drawing roles: 1 rest, 2 smile, 3 open, 4 round, 5 closed.
int roleOfShape(const QString& shape) {
    // The place in this list plus one is the role number, so the order is fixed by the numbers a
    // set-up holds: "open" at index 2 gives role 3.
    static const std::array<const char*, 5> roles{"rest", "smile", "open", "round", "closed"};
    for (std::size_t i = 0; i < roles.size(); ++i)
        if (shape == QLatin1String(roles[i]))
            return int(i) + 1;
    // No role. Callers must stop on it, since an unassigned drawing also carries 0 in the roles
    // list and would match.
    return 0;
}

QString shapeKey(const QString& shape) {
    return shape.trimmed().toLower();
}

// How strongly the tracked mouth shows a shape or a blendshape key.
double shapeScore(const QString& shape, const MouthValues& m) {
    if (shape == QLatin1String("open") || shape == QLatin1String("jawopen"))
        return m.jaw;
    if (shape == QLatin1String("smile") || shape == QLatin1String("mouthsmile"))
        return m.smile;
    // Either value rounds the lips, so the stronger one counts and the two are not added up.
    if (shape == QLatin1String("round") || shape == QLatin1String("mouthpucker") ||
        shape == QLatin1String("mouthfunnel"))
        return std::max(m.pucker, m.funnel);
    if (shape == QLatin1String("mouthstretch"))
        return m.stretch;
    if (shape == QLatin1String("mouthlower"))
        return m.lower;
    if (shape == QLatin1String("tongueout"))
        return m.tongue;
    // Keys such as "closed" and "rest" have no score of their own: they stay at 0 and never pass
    // the threshold.
    return 0.0;
}

// Below this no shape counts as shown: the mouth is shut.
constexpr double shownScore = 0.25;

} // namespace

int mouthSetupFrameForShape(const MouthSetup& setup, const QString& shape, int drawingCount) {
    if (drawingCount <= 0)
        return -1;
    const QString key = shapeKey(shape);
    if (setup.kind == MouthSetup::PhonemeDrawings) {
        // The map may name a drawing beyond those there are now; such an entry counts as not set.
        const auto found = setup.phonemes.find(key);
        return found != setup.phonemes.end() && found->second >= 0 && found->second < drawingCount
                   ? found->second
                   : -1;
    }
    const int role = roleOfShape(key);
    if (role == 0)
        return -1;
    // The list of roles can be longer or shorter than the drawings, so the search stays inside
    // both. The first drawing with the role wins: roles 1, 3, 3 give index 1 for "open", or -1
    // when there is only one drawing.
    const int count = std::min(drawingCount, int(setup.roles.size()));
    for (int index = 0; index < count; ++index)
        if (setup.roles[std::size_t(index)] == role)
            return index;
    return -1;
}

int mouthSetupShapeFromTracking(const MouthSetup& setup, const MouthValues& values,
                                int drawingCount, QString& name) {
    QString best = QStringLiteral("closed");
    double bestScore = shownScore;
    for (const char* shape : {"open", "smile", "round"}) {
        const double score = shapeScore(QLatin1String(shape), values);
        // A shape without a drawing cannot win, so a weaker one that has a drawing is shown: with
        // open 0.6, smile 0.4 and no open drawing, the smile is taken. On equal scores the earlier
        // shape in the list stays.
        if (score > bestScore &&
            mouthSetupFrameForShape(setup, QLatin1String(shape), drawingCount) >= 0) {
            best = QLatin1String(shape);
            bestScore = score;
        }
    }
    int index = mouthSetupFrameForShape(setup, best, drawingCount);
    // A shut mouth without a "closed" drawing falls back to "rest". When that is not set either,
    // the index stays -1 and the name is empty.
    if (index < 0) {
        best = QStringLiteral("rest");
        index = mouthSetupFrameForShape(setup, best, drawingCount);
    }
    name = index >= 0 ? best.left(1).toUpper() + best.mid(1) : QString();
    return index;
}

bool mouthSetupHasKeyedStops(const MouthSetup& setup) {
    return std::any_of(setup.morphStops.begin(), setup.morphStops.end(),
                       [](const MouthMorphStop& stop) { return !stop.key.isEmpty(); });
}

bool mouthSetupPositionOfShape(const MouthSetup& setup, const QString& shape, double& position) {
    const QString key = shapeKey(shape);
    for (const MouthMorphStop& stop : setup.morphStops) {
        // Without the test for an empty key, a blank shape name would match a stop that has no
        // key.
        if (!stop.key.isEmpty() && shapeKey(stop.key) == key) {
            position = stop.pos;
            return true;
        }
    }
    return false;
}

double mouthSetupMorphFromTracking(const MouthSetup& setup, const MouthValues& values,
                                   double restValue, bool shapeStops, QString& key) {
    Q_UNUSED(shapeStops);
    double position = restValue;
    double bestScore = shownScore;
    key = QStringLiteral("mouthClose");
    for (const MouthMorphStop& stop : setup.morphStops) {
        if (stop.key.isEmpty())
            continue;
        const double score = shapeScore(shapeKey(stop.key), values);
        // Starting from the threshold, a stop must score above 0.25 to replace the rest value, and
        // the first of equal stops stays. The key is handed back as stored, not in lower case.
        if (score > bestScore) {
            bestScore = score;
            position = stop.pos;
            key = stop.key;
        }
    }
    return position;
}
