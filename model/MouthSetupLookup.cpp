/*
 * Turns a mouth set-up plus a phoneme, a role or live face values into a drawing index or a morph
 * channel value. Phonemes and roles go through ordered fallback lists, so a set-up that covers few
 * shapes can still answer, and -1 reports that no usable drawing was found. Face values are scored
 * instead: mouthFrameFromFace lets scores compete per drawing, morphValueFromFace lets the
 * channel's stops compete. A set-up keyed by cue letters has to pass through convertCueLetterKeys
 * first, because the phoneme lookups expect lower-case shape keys.
 */
#include "model/MouthSetupLookup.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace {

QString normalizedKey(const QString& key) {
    const QString k = key.trimmed().toLower();
    return k == QLatin1String("etc") ? QStringLiteral("other") : k;
}

struct ShapeRow {
    const char* key;
    const char* label;
    int role;
    std::initializer_list<const char*> tried;
};

// The classic shapes in their listed order, with the role a role-drawing
// set-up shows them by and the keys a phoneme set-up falls back on.
const std::array<ShapeRow, 10>& shapeRows() {
    // The arrays behind the tried lists live as long as this static only because the rows are
    // brace-initialized in place. Rows copied in from temporaries would leave their lists
    // dangling.
    static const std::array<ShapeRow, 10> rows{{
        {"ai",
         QT_TRANSLATE_NOOP("MouthSetup", "A I"),
         OpenMouthRole,
         {"ai", "o", "u", "wq", "e", "rest"}},
        {"e", QT_TRANSLATE_NOOP("MouthSetup", "E"), SmileMouthRole, {"e", "ai", "rest"}},
        {"o", QT_TRANSLATE_NOOP("MouthSetup", "O"), RoundMouthRole, {"o", "u", "wq", "ai"}},
        {"u", QT_TRANSLATE_NOOP("MouthSetup", "U"), RoundMouthRole, {"u", "o", "wq", "ai"}},
        {"fv", QT_TRANSLATE_NOOP("MouthSetup", "F V"), RestMouthRole, {"fv", "e", "ai"}},
        {"l", QT_TRANSLATE_NOOP("MouthSetup", "L"), RestMouthRole, {"l", "ai", "e"}},
        {"mbp", QT_TRANSLATE_NOOP("MouthSetup", "M B P"), ClosedMouthRole, {"mbp", "rest", "e"}},
        {"wq", QT_TRANSLATE_NOOP("MouthSetup", "W Q"), RoundMouthRole, {"wq", "u", "o", "ai"}},
        {"other", QT_TRANSLATE_NOOP("MouthSetup", "Other"), RestMouthRole, {"other", "rest", "e"}},
        {"rest",
         QT_TRANSLATE_NOOP("MouthSetup", "Rest"),
         RestMouthRole,
         {"rest", "e", "mbp", "ai"}},
    }};
    return rows;
}

const ShapeRow* shapeRow(const QString& key) {
    for (const ShapeRow& row : shapeRows())
        if (key == QLatin1String(row.key))
            return &row;
    return nullptr;
}

// Indexed by role code, as mouthFrameFromFace does with labels.at(role), so the order must follow
// the codes.
const char* const roleLabels[] = {
    QT_TRANSLATE_NOOP("MouthSetup", "Unused"), QT_TRANSLATE_NOOP("MouthSetup", "Rest"),
    QT_TRANSLATE_NOOP("MouthSetup", "Smile"),  QT_TRANSLATE_NOOP("MouthSetup", "Open"),
    QT_TRANSLATE_NOOP("MouthSetup", "Round"),  QT_TRANSLATE_NOOP("MouthSetup", "Closed")};

// Runs parallel to channelLabels: morphValueFromFace finds a name's index here and reads the label
// at the same index. A new channel needs an entry in both and a branch in mouthChannelScore, which
// otherwise grades it 0.
const char* const channelNames[] = {"jawOpen",     "mouthSmile", "mouthStretch", "mouthFunnel",
                                    "mouthPucker", "mouthClose", "mouthLower",   "tongueOut"};
const char* const channelLabels[] = {
    QT_TRANSLATE_NOOP("MouthSetup", "Open"),      QT_TRANSLATE_NOOP("MouthSetup", "Smile"),
    QT_TRANSLATE_NOOP("MouthSetup", "Wide"),      QT_TRANSLATE_NOOP("MouthSetup", "Funnel"),
    QT_TRANSLATE_NOOP("MouthSetup", "Pucker"),    QT_TRANSLATE_NOOP("MouthSetup", "Closed"),
    QT_TRANSLATE_NOOP("MouthSetup", "Lower lip"), QT_TRANSLATE_NOOP("MouthSetup", "Tongue")};

// The tables hold only marked source text and the lookup happens on each call, so lists fetched
// after a language change come out in the new language. The context must equal the one in the
// QT_TRANSLATE_NOOP marks.
QString translated(const char* text) {
    return QCoreApplication::translate("MouthSetup", text);
}

template <std::size_t N> QStringList translatedList(const char* const (&texts)[N]) {
    QStringList list;
    for (const char* text : texts)
        list << translated(text);
    return list;
}

int lowestDrawingOfRole(const std::vector<int>& roles, int role) {
    const auto found = std::find(roles.begin(), roles.end(), role);
    return found == roles.end() ? -1 : int(found - roles.begin());
}

float clamped(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

} // namespace

// Looks the key up exactly as given, without trimming or lower-casing. An index outside 0 to
// drawingCount - 1 counts as no entry, which lets callers go on to their next fallback.
int frameOfKey(const MouthSetup& setup, const char* key, int drawingCount) {
    if (!key)
        return -1;
    const auto found = setup.phonemes.find(QString::fromLatin1(key));
    if (found == setup.phonemes.end() || found->second < 0 || found->second >= drawingCount)
        return -1;
    return found->second;
}

int firstFrameOfKeys(const MouthSetup& setup, int drawingCount,
                     std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const int frame = frameOfKey(setup, key, drawingCount);
        if (frame >= 0)
            return frame;
    }
    return -1;
}

// Tries the shape's own list first, then any stored drawing. With only "e" on 1 and "o" on 3 of
// five drawings, "U" becomes "u", finds no entry, and takes 3 from "o". An unknown key has no row
// and goes straight to the last resort, which takes the first usable entry in alphabetical key
// order.
int frameForPhoneme(const MouthSetup& setup, const QString& key, int drawingCount) {
    if (drawingCount <= 0)
        return -1;
    const QString k = key.trimmed().toLower();
    int frame = -1;
    if (setup.shapeSet == OpenClosedMouthShapes) {
        frame = isClosedMouthKey(k) ? firstFrameOfKeys(setup, drawingCount, {"closed", "open"})
                                    : firstFrameOfKeys(setup, drawingCount, {"open", "closed"});
    } else if (const ShapeRow* row = shapeRow(normalizedKey(k))) {
        frame = firstFrameOfKeys(setup, drawingCount, row->tried);
    }
    if (frame >= 0)
        return frame;
    // Any set-up drawing is better than none.
    for (const auto& [stored, index] : setup.phonemes)
        if (index >= 0 && index < drawingCount)
            return index;
    return -1;
}

int frameForRole(const MouthSetup& setup, int role, int drawingCount) {
    // Row r - 1 serves role r and starts with r itself. Each row lists all five roles, so a failed
    // search means that no drawing in range has a role from 1 to 5. With roles {1, 3}, role 4
    // finds no 4, then takes the 3 at index 1.
    static const std::array<std::array<int, 5>, 5> fallbacks{
        {{1, 5, 2, 3, 4}, {2, 3, 1, 4, 5}, {3, 4, 2, 1, 5}, {4, 3, 2, 1, 5}, {5, 1, 2, 3, 4}}};
    if (drawingCount <= 0 || role < 1 || role > 5)
        return -1;
    for (const int tried : fallbacks[std::size_t(role - 1)]) {
        // Testing the lowest index is enough: if that one is past drawingCount, so is every other
        // drawing of the role.
        const int index = lowestDrawingOfRole(setup.roles, tried);
        if (index >= 0 && index < drawingCount)
            return index;
    }
    return -1;
}

// An unknown phoneme is treated as the rest role, so it still gets a drawing where the set-up has
// one.
int frameForPhonemeByRole(const MouthSetup& setup, const QString& key, int drawingCount) {
    return frameForRole(setup, roleForPhoneme(normalizedKey(key)), drawingCount);
}

// The role list may be shorter than the drawing list; drawings past its end read as having no
// role.
int roleAt(const MouthSetup& setup, int drawingIndex) {
    if (drawingIndex < 0 || std::size_t(drawingIndex) >= setup.roles.size())
        return NoMouthRole;
    return setup.roles[std::size_t(drawingIndex)];
}

void setRole(MouthSetup& setup, int drawingIndex, int role) {
    // A file asking for a huge index must not make the list huge.
    if (drawingIndex < 0 || drawingIndex > maxMouthDrawingIndex)
        return;
    // Grows just far enough and fills the gap with NoMouthRole: index 4 on an empty list makes
    // five entries, the first four without a role.
    if (setup.roles.size() <= std::size_t(drawingIndex))
        setup.roles.resize(std::size_t(drawingIndex) + 1, NoMouthRole);
    setup.roles[std::size_t(drawingIndex)] = role;
}

bool hasMorphStops(const MouthSetup& setup) {
    return std::any_of(setup.morphStops.begin(), setup.morphStops.end(),
                       [](const MouthMorphStop& stop) { return !stop.key.isEmpty(); });
}

// The first matching stop in list order wins, and *pos is left untouched when the result is false.
bool morphStopPosition(const MouthSetup& setup, const QString& key, double* pos) {
    const QString k = normalizedKey(key);
    if (k.isEmpty() || !pos)
        return false;
    for (const MouthMorphStop& stop : setup.morphStops) {
        if (!stop.key.isEmpty() && stop.key.compare(k, Qt::CaseInsensitive) == 0) {
            *pos = stop.pos;
            return true;
        }
    }
    return false;
}

// Must run once only, on a set-up that really uses cue letters: the letter "e" becomes shape "o",
// so a second run would turn a converted "e" into "o" as well.
void convertCueLetterKeys(MouthSetup& setup) {
    std::map<QString, int> converted;
    std::optional<int> cDrawing;
    std::optional<int> dDrawing;
    for (const auto& [key, index] : setup.phonemes) {
        const QString t = key.trimmed().toLower();
        bool exact = true;
        const QString shape = cueLetterToPhonemeKey(t, &exact);
        if (shape.isEmpty()) {
            // A key that is no cue letter is kept, but gives way to an entry already made for the
            // same shape.
            converted.try_emplace(t, index);
            continue;
        }
        if (t == QLatin1String("c"))
            cDrawing = index;
        else if (t == QLatin1String("d"))
            dDrawing = index;
        const auto [entry, inserted] = converted.try_emplace(shape, index);
        // An exact letter replaces what is there, while the inexact "c" only fills a free place.
        // With C on 2 and D on 5, "ai" is first 2, then 5, and the step after the loop puts 2 on
        // "e".
        if (!inserted && exact)
            entry->second = index;
    }
    // A file that used both C and D keeps D on "ai" and gives C to "e".
    const auto ai = converted.find(QStringLiteral("ai"));
    if (cDrawing && dDrawing && ai != converted.end() && ai->second == *dDrawing &&
        !converted.contains(QStringLiteral("e")))
        converted[QStringLiteral("e")] = *cDrawing;
    setup.phonemes = std::move(converted);

    bool aiSeen = false;
    // Among the stops list order decides: the first one that ends up as "ai" keeps the key, and
    // each later one becomes "e".
    for (MouthMorphStop& stop : setup.morphStops) {
        const QString shape = cueLetterToPhonemeKey(stop.key.trimmed().toLower(), nullptr);
        if (!shape.isEmpty())
            stop.key = shape;
        if (stop.key == QLatin1String("ai")) {
            if (aiSeen)
                stop.key = QStringLiteral("e");
            aiSeen = true;
        }
    }
    setup.shapeSet = ClassicMouthShapes;
}

// Finds the stop whose channel the face shows most strongly, then moves from the rest value
// towards it by the channel's grade, or jumps to it when stepped. A face on which no stop scores
// above 0.35 gives the rest position.
double morphValueFromFace(const MouthSetup& setup, const MouthValues& values, double restValue,
                          bool stepped, QString* label) {
    constexpr double near = 0.0001;
    std::vector<MouthMorphStop> candidates = setup.morphStops;
    const bool hasRestStop = std::any_of(
        setup.morphStops.begin(), setup.morphStops.end(), [&](const MouthMorphStop& stop) {
            return !stop.key.isEmpty() && std::abs(stop.pos - restValue) <= near;
        });
    // Without a stop at rest, a closed face still reaches the rest value.
    if (!hasRestStop)
        candidates.push_back({restValue, QStringLiteral("mouthClose")});
    float best = 0.35f;
    // Points into candidates, so the list must not grow once the loop has begun; the extra rest
    // entry is added before it for that reason.
    const MouthMorphStop* winner = nullptr;
    float weight = 0.0f;
    for (const MouthMorphStop& candidate : candidates) {
        if (candidate.key.isEmpty())
            continue;
        const float grade = mouthChannelScore(values, candidate.key);
        float score = grade;
        // A clear expression gets a bonus over the jaw and the closed mouth, for ranking only. A
        // smile graded 0.5 counts as 0.7 and beats a jaw at 0.6, yet weight stays 0.5, so with
        // rest 0 and the stop at 0.8 the result is 0.4.
        if (candidate.key != QLatin1String("jawOpen") &&
            candidate.key != QLatin1String("mouthClose") && score >= 0.45f)
            score = std::min(score + 0.2f, 1.2f);
        if (score > best) {
            winner = &candidate;
            best = score;
            weight = grade;
        }
    }
    const QString key = winner ? winner->key : QStringLiteral("mouthClose");
    const double position = winner ? winner->pos : restValue;
    if (label) {
        const int at = mouthChannelNames().indexOf(key);
        *label = at >= 0 ? mouthChannelLabels().at(at) : key;
    }
    // Stepped results ignore the weight. One at rest comes back 0.001 above it, ten times the
    // tolerance, so it does not compare as being at rest.
    if (stepped)
        return std::abs(position - restValue) <= near ? restValue + 0.001 : position;
    return restValue + (position - restValue) * double(weight);
}

bool isClosedMouthKey(const QString& key) {
    const QString k = key.trimmed().toLower();
    return k == QLatin1String("rest") || k == QLatin1String("mbp") || k == QLatin1String("closed");
}

int roleForPhoneme(const QString& key) {
    const ShapeRow* row = shapeRow(key.trimmed().toLower());
    return row ? row->role : RestMouthRole;
}

// Sets *exact only to clear it, for "c", which shares "ai" with "d"; the caller must start it at
// true. An empty result means the text is no cue letter.
QString cueLetterToPhonemeKey(const QString& letter, bool* exact) {
    const QString t = letter.trimmed().toLower();
    if (t == QLatin1String("c")) {
        if (exact)
            *exact = false;
        return QStringLiteral("ai");
    }
    static const std::map<QString, QString> keys = {{QStringLiteral("a"), QStringLiteral("mbp")},
                                                    {QStringLiteral("b"), QStringLiteral("other")},
                                                    {QStringLiteral("d"), QStringLiteral("ai")},
                                                    {QStringLiteral("e"), QStringLiteral("o")},
                                                    {QStringLiteral("f"), QStringLiteral("u")},
                                                    {QStringLiteral("g"), QStringLiteral("fv")},
                                                    {QStringLiteral("h"), QStringLiteral("l")},
                                                    {QStringLiteral("x"), QStringLiteral("rest")}};
    const auto found = keys.find(t);
    return found == keys.end() ? QString() : found->second;
}

QStringList phonemeKeys() {
    QStringList keys;
    for (const ShapeRow& row : shapeRows())
        keys << QString::fromLatin1(row.key);
    return keys;
}

QStringList phonemeLabels() {
    QStringList labels;
    for (const ShapeRow& row : shapeRows())
        labels << translated(row.label);
    return labels;
}

QStringList mouthRoleLabels() {
    return translatedList(roleLabels);
}

QStringList mouthChannelNames() {
    QStringList names;
    for (const char* name : channelNames)
        names << QString::fromLatin1(name);
    return names;
}

QStringList mouthChannelLabels() {
    return translatedList(channelLabels);
}

// "closed" and "open" belong to the two-shape set and have no row, so they are handled first. A
// key without a row is its own label.
QString mouthShapeLabel(const char* key) {
    const QString k = QString::fromLatin1(key);
    if (k == QLatin1String("closed"))
        return translated(QT_TRANSLATE_NOOP("MouthSetup", "Closed"));
    if (k == QLatin1String("open"))
        return translated(QT_TRANSLATE_NOOP("MouthSetup", "Open"));
    const ShapeRow* row = shapeRow(k);
    return row ? translated(row->label) : k;
}

// Grades a channel from 0 to 1 along a ramp that ignores small readings: jawOpen gives 0 up to
// 0.08, 0.5 at 0.29 and 1 from 0.5 on. Names are matched case-sensitively, and an unknown one
// grades 0, so a stop keyed by it cannot win.
float mouthChannelScore(const MouthValues& v, const QString& channel) {
    if (channel == QLatin1String("jawOpen"))
        return clamped((v.jawOpen - 0.08f) / 0.42f);
    if (channel == QLatin1String("mouthSmile"))
        return clamped((v.mouthSmile - 0.08f) / 0.4f);
    if (channel == QLatin1String("mouthStretch"))
        return clamped((v.mouthStretch - 0.05f) / 0.18f);
    if (channel == QLatin1String("mouthFunnel"))
        return clamped((v.mouthFunnel - 0.06f) / 0.35f);
    if (channel == QLatin1String("mouthPucker"))
        return clamped((v.mouthPucker - 0.06f) / 0.35f);
    // A jaw open past 0.22 overrules the closed reading: mouthClosed 0.45 grades 1 with the jaw
    // shut but about 0.07 with it open.
    if (channel == QLatin1String("mouthClose"))
        return v.jawOpen > 0.22f ? v.mouthClosed * 0.15f : clamped(v.mouthClosed / 0.45f);
    if (channel == QLatin1String("mouthLower"))
        return clamped((v.mouthLower - 0.08f) / 0.4f);
    if (channel == QLatin1String("tongueOut"))
        return clamped((v.tongueOut - 0.08f) / 0.4f);
    return 0.0f;
}

namespace {

// Per drawing the best score offered and its label, by drawing index.
class ShapeScoreboard {
public:
    explicit ShapeScoreboard(int drawingCount)
        : m_drawingCount(drawingCount) {}

    // Keeps the highest offer, not a sum, so a drawing standing in for several shapes gains
    // nothing from their number. On a tie the earlier label stays.
    void offer(int drawing, float score, const QString& label) {
        if (drawing < 0 || drawing >= m_drawingCount || score <= 0.001f)
            return;
        auto [entry, inserted] = m_scores.try_emplace(drawing, score, label);
        if (!inserted && score > entry->second.first)
            entry->second = {score, label};
    }

    int winner(QString* label) const {
        float best = 0.0f;
        int won = -1;
        // Drawings are visited by ascending index and must beat the best so far, so a tie goes to
        // the lower one. The label is rewritten at each new best and ends as the winner's; without
        // offers it is not touched.
        for (const auto& [drawing, scored] : m_scores) {
            if (scored.first > best) {
                best = scored.first;
                won = drawing;
                if (label)
                    *label = scored.second;
            }
        }
        return won;
    }

private:
    int m_drawingCount;
    std::map<int, std::pair<float, QString>> m_scores;
};

} // namespace

// Weighs the raw face values into one score per expression and offers each to the first drawing in
// its fallback list. The label is cleared up front, so it stays empty whenever -1 is returned.
int mouthFrameFromFace(const MouthSetup& setup, const MouthValues& v, int drawingCount,
                       QString* label) {
    if (label)
        label->clear();
    if (!setup.present || drawingCount <= 0 || setup.kind == MouthSetup::MorphChannelStops)
        return -1;
    const float pursing = std::max(v.mouthFunnel, v.mouthPucker);
    float smile = v.mouthSmile;
    // An open jaw weakens the smile, down to 0.35 of it from jaw 0.44 on. At jaw 0.38 the factor
    // is 0.5, so a smile of 0.6 scores 0.3 and loses to the jaw's 0.437.
    if (v.jawOpen > 0.18f)
        smile = std::max(1.0f - (v.jawOpen - 0.18f) * 2.5f, 0.35f) * v.mouthSmile;
    if (v.mouthStretch > 0.22f && v.mouthStretch > v.mouthSmile)
        smile *= 0.5f;
    const float jaw = v.jawOpen * 1.15f;
    const float close = v.jawOpen < 0.2f ? v.mouthClosed : v.mouthClosed * 0.2f;
    // Resting adds a fixed offer of 0.2. Within these limits the jaw, stretch, pursing, lower lip
    // and tongue stay below that, so only a smile or a closed mouth above 0.2 can outscore it.
    const bool resting = v.jawOpen < 0.14f && v.mouthStretch < 0.18f && pursing < 0.16f &&
                         v.mouthSmile < 0.28f && v.mouthLower < 0.2f && v.tongueOut < 0.2f;

    ShapeScoreboard board(drawingCount);
    if (setup.kind == MouthSetup::PhonemeDrawings) {
        // Only the first key with a usable drawing receives the score. If just "o" is set up, the
        // stretch offer for "ai" goes to that drawing under the label of "o".
        const auto offerKeys = [&](std::initializer_list<const char*> keys, float score) {
            for (const char* key : keys) {
                const int drawing = frameOfKey(setup, key, drawingCount);
                if (drawing >= 0) {
                    board.offer(drawing, score, mouthShapeLabel(key));
                    return;
                }
            }
        };
        if (setup.shapeSet == OpenClosedMouthShapes) {
            offerKeys({"open", "closed"}, std::max({pursing, smile, v.mouthStretch, jaw}));
            offerKeys({"closed", "open"}, close);
            if (resting)
                offerKeys({"closed", "open"}, 0.2f);
        } else {
            offerKeys({"ai", "o", "e"}, v.mouthStretch);
            offerKeys({"ai", "o", "e"}, jaw);
            offerKeys({"e", "ai"}, smile);
            offerKeys({"o", "u", "wq", "ai"}, v.mouthFunnel);
            offerKeys({"u", "wq", "o", "ai"}, v.mouthPucker);
            offerKeys({"mbp", "rest"}, close);
            offerKeys({"fv", "e", "ai"}, v.mouthLower);
            offerKeys({"l", "ai"}, v.tongueOut);
            if (resting)
                offerKeys({"rest", "e", "ai", "o"}, 0.2f);
        }
    } else {
        const QStringList labels = mouthRoleLabels();
        const auto offerRoles = [&](std::initializer_list<int> roles, float score) {
            for (const int role : roles) {
                const int drawing = lowestDrawingOfRole(setup.roles, role);
                if (drawing >= 0 && drawing < drawingCount) {
                    board.offer(drawing, score, labels.at(role));
                    return;
                }
            }
        };
        offerRoles({OpenMouthRole, RoundMouthRole, SmileMouthRole}, v.mouthStretch);
        offerRoles({OpenMouthRole, RoundMouthRole, SmileMouthRole}, jaw);
        offerRoles({SmileMouthRole, OpenMouthRole}, smile);
        // The roles have one round mouth, so funnel and pucker compete as their maximum here,
        // whereas the classic phoneme shapes take them separately.
        offerRoles({RoundMouthRole, OpenMouthRole, SmileMouthRole}, pursing);
        offerRoles({ClosedMouthRole, RestMouthRole}, close);
        if (resting)
            offerRoles(
                {RestMouthRole, ClosedMouthRole, SmileMouthRole, OpenMouthRole, RoundMouthRole},
                0.2f);
    }
    return board.winner(label);
}
