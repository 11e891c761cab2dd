#include "lipsync/recognizer/PhoneSearch.h"

#include "lipsync/recognizer/ClosedLipFrames.h"
#include "lipsync/recognizer/LipClosures.h"
#include "lipsync/recognizer/MouthFrames.h"
#include "lipsync/recognizer/ShownClosures.h"
#include "lipsync/recognizer/SpeechInput.h"
#include "lipsync/recognizer/SpeechSpectrum.h"

#include <QByteArrayList>
#include <QSet>

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <mutex>
#include <thread>

namespace {

constexpr int speechRate = 16000;

QString grammarWord(const QString& phone) {
    return phone == QLatin1String("SIL") ? QStringLiteral("pau") : phone.toLower();
}

struct Decoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;

    // dither: a stop's closure in synthetic speech is exact digital
    // silence, which the front end would hear as a pause between words; a
    // fixed seed hears the same sound alike every time. The front end's
    // dither draws on one generator for the whole process, so decoders that
    // run at once take sound that has a floor of its own instead.
    Decoder(QByteArrayList args, bool dither) {
        args.prepend("vexlora-lipsync");
        args << "-samprate" << QByteArray::number(speechRate) << "-dither"
             << (dither ? "yes" : "no") << "-seed"
             << "1";
        // The library's log is one for the whole process: it is turned off
        // once, never reopened under a decoder already running.
        static std::mutex loading;
        const std::lock_guard<std::mutex> lock(loading);
        err_set_logfp(nullptr);
        std::vector<char*> argv;
        for (QByteArray& arg : args)
            argv.push_back(arg.data());
        config = cmd_ln_parse_r(nullptr, ps_args(), int(argv.size()), argv.data(), TRUE);
        ps = config ? ps_init(config) : nullptr;
    }
    ~Decoder() {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Decodes the whole sound; false when the search reached no end.
    bool decode(SpeechSamples speech, const HeardShare& heardShare,
                std::vector<HeardPhone>& heard) {
        heard.clear();
        if (ps_start_utt(ps) < 0)
            return false;
        // All at once: the cepstral mean then comes from the whole sound,
        // where fed in parts it starts from a guess and the first words suffer.
        ps_process_raw(ps, speech.data, size_t(speech.count), FALSE, TRUE);
        ps_end_utt(ps);
        heardShare(1.0);
        std::int32_t score = 0;
        if (!ps_get_hyp(ps, &score))
            return false;
        for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
            // The grammar's empty steps come back as "(NULL)".
            const char* word = ps_seg_word(seg);
            if (!word || word[0] == '(')
                continue;
            int start = 0;
            int end = 0;
            ps_seg_frames(seg, &start, &end);
            const QString phone = QString::fromLatin1(word).toUpper();
            heard.push_back(
                {phone == QLatin1String("PAU") ? QStringLiteral("SIL") : phone, start, end});
        }
        return true;
    }
};

bool isClosure(const QString& phone) {
    return phone == QLatin1String("M") || phone == QLatin1String("B") ||
           phone == QLatin1String("P");
}

// The model hears a b's or a p's burst, the lips parting, as the start of
// the phone after it: the burst's frame goes back to the closure, so that
// the lips stay closed while it sounds.
void holdBursts(std::vector<HeardPhone>& heard) {
    for (size_t i = 0; i + 1 < heard.size(); ++i) {
        HeardPhone& closure = heard[i];
        HeardPhone& after = heard[i + 1];
        if ((closure.phone == QLatin1String("B") || closure.phone == QLatin1String("P")) &&
            !isClosure(after.phone) && after.endFrame > after.startFrame) {
            ++closure.endFrame;
            ++after.startFrame;
        }
    }
}

// The closure takes its frames from the phones heard there. One heard within
// two frames of a closure already placed is the same closing: if it runs on
// past that one's end, the lips stay closed to its own end (an m into a p, a
// burst heard late); otherwise it adds nothing, and moving the closing
// earlier shows the lips shut on the sound before (by measurement).
void placeClosure(HeardPhone closure, std::vector<HeardPhone>& heard) {
    for (auto near = heard.begin(); near != heard.end(); ++near) {
        if (!isClosure(near->phone) || near->startFrame > closure.endFrame + 2 ||
            closure.startFrame > near->endFrame + 2)
            continue;
        if (closure.startFrame < near->startFrame || closure.endFrame <= near->endFrame)
            return;
        closure = {near->phone, near->startFrame, closure.endFrame};
        heard.erase(near);
        break;
    }
    std::vector<HeardPhone> placed;
    bool closurePlaced = false;
    for (const HeardPhone& phone : heard) {
        if (phone.startFrame < closure.startFrame)
            placed.push_back(
                {phone.phone, phone.startFrame, std::min(phone.endFrame, closure.startFrame - 1)});
        if (phone.endFrame > closure.endFrame) {
            if (!closurePlaced)
                placed.push_back(closure);
            closurePlaced = true;
            placed.push_back(
                {phone.phone, std::max(phone.startFrame, closure.endFrame + 1), phone.endFrame});
        }
    }
    if (!closurePlaced)
        placed.push_back(closure);
    heard = std::move(placed);
}

// The phone search hears the hum of lips closed on an m or a b, when a
// pause comes before it, as the end of the pause. Where the sound at a
// pause's end stays within 15 dB of the speech's loud frames for at least
// two frames (up to a tenth of a second), the lips may close there.
std::vector<HeardPhone> hummedPauseEnds(const std::vector<double>& loudness,
                                        const std::vector<HeardPhone>& heard) {
    constexpr double humBelowSpeech = 15.0;
    constexpr int minHumFrames = 2;
    constexpr int maxHumFrames = 10;
    std::vector<double> sorted = loudness;
    // The loud frames: the speech's vowels, whatever the share of pauses.
    std::nth_element(sorted.begin(), sorted.begin() + qsizetype((sorted.size() - 1) * 9 / 10),
                     sorted.end());
    const double hum = sorted[(sorted.size() - 1) * 9 / 10] - humBelowSpeech;
    const int last = int(loudness.size()) - 1;
    std::vector<HeardPhone> closures;
    for (size_t i = 0; i + 1 < heard.size(); ++i) {
        const HeardPhone& pause = heard[i];
        if (pause.phone != QLatin1String("SIL") || isClosure(heard[i + 1].phone) ||
            pause.endFrame > last)
            continue;
        const int earliest = std::max(pause.startFrame, pause.endFrame - maxHumFrames);
        int from = pause.endFrame + 1;
        while (from > earliest && loudness[size_t(from - 1)] >= hum)
            --from;
        if (pause.endFrame - from + 1 >= minHumFrames)
            closures.push_back({QStringLiteral("M"), from, pause.endFrame});
    }
    return closures;
}

// Where the hum lies at a pause's end, the lips close: over the pause's
// end, or all of it. A pause the closures placed since have moved is left.
void closeHummedPauseEnd(const HeardPhone& closure, std::vector<HeardPhone>& heard) {
    const auto pause = std::find_if(heard.begin(), heard.end(), [&](const HeardPhone& phone) {
        return phone.phone == QLatin1String("SIL") && phone.endFrame == closure.endFrame;
    });
    if (pause == heard.end())
        return;
    if (closure.startFrame <= pause->startFrame) {
        *pause = closure;
    } else {
        pause->endFrame = closure.startFrame - 1;
        heard.insert(pause + 1, closure);
    }
}

// The search hears no phone shorter than 30 ms, and most of those it hears
// that short are a neighbour's sound heard a second way: a phone heard for
// less than 40 ms, other than a closure or a pause, joins the longer of its
// neighbours that is not a closure, so that its mouth does not flicker. A
// rounded one needs 50 ms, its rounding heard over more than a cue frame:
// rounding heard for less is mostly the sound beside it (by measurement;
// at 60 ms the w and the oo start to go).
void joinShortPhones(std::vector<HeardPhone>& heard) {
    constexpr int minFrames = 4;
    constexpr int minRoundedFrames = 5;
    const auto length = [](const HeardPhone& phone) { return phone.endFrame - phone.startFrame; };
    for (size_t i = 1; i + 1 < heard.size();) {
        const HeardPhone& phone = heard[i];
        HeardPhone& before = heard[i - 1];
        HeardPhone& after = heard[i + 1];
        const int least = isRoundedShape(shapeForPhone(phone.phone)) ? minRoundedFrames : minFrames;
        if (length(phone) + 1 >= least || isClosure(phone.phone) ||
            phone.phone == QLatin1String("SIL") ||
            (isClosure(before.phone) && isClosure(after.phone))) {
            ++i;
            continue;
        }
        if (isClosure(after.phone) || (!isClosure(before.phone) && length(before) >= length(after)))
            before.endFrame = phone.endFrame;
        else
            after.startFrame = phone.startFrame;
        heard.erase(heard.begin() + qsizetype(i));
    }
}

// A phone with a mouth; pauses and noise have none.
bool isSpeechPhone(const QString& phone) {
    return shapeForPhone(phone) != QLatin1String("rest");
}

// The phones a grammar over the heard ones names: those, a pause and the
// stops that may come between them.
QSet<QString> spokenPhonesOf(const std::vector<HeardPhone>& heard) {
    QSet<QString> phones{QStringLiteral("SIL"), QStringLiteral("M"), QStringLiteral("B"),
                         QStringLiteral("P"),   QStringLiteral("T"), QStringLiteral("D"),
                         QStringLiteral("K"),   QStringLiteral("G")};
    for (const HeardPhone& phone : heard)
        if (isSpeechPhone(phone.phone))
            phones.insert(phone.phone);
    return phones;
}

// What phone by phone the model hears for a p or a b: a stop at the back
// of the mouth (espeak-ng's p before an l sounds like a k) or a fricative
// at the lips or teeth.
bool mistakenForClosure(const QString& phone) {
    static const QSet<QString> phones{QStringLiteral("K"),  QStringLiteral("G"),
                                      QStringLiteral("TH"), QStringLiteral("DH"),
                                      QStringLiteral("F"),  QStringLiteral("V")};
    return phones.contains(phone);
}

// Lips closed on a stop or a hum are quieter than the sounds either side:
// a closure heard where the sound does not fall by that much is a guess.
bool quietBetweenLouder(const std::vector<double>& loudness, const HeardPhone& closure) {
    constexpr double dipBelowNeighbours = 12.0;
    constexpr int reach = 8;
    const int last = int(loudness.size()) - 1;
    double quietest = std::numeric_limits<double>::max();
    for (int f = std::max(closure.startFrame, 0); f <= std::min(closure.endFrame + 1, last); ++f)
        quietest = std::min(quietest, loudness[size_t(f)]);
    double before = std::numeric_limits<double>::lowest();
    for (int f = std::max(closure.startFrame - reach, 0); f < closure.startFrame && f <= last; ++f)
        before = std::max(before, loudness[size_t(f)]);
    double after = std::numeric_limits<double>::lowest();
    for (int f = closure.endFrame + 1; f <= std::min(closure.endFrame + reach, last); ++f)
        after = std::max(after, loudness[size_t(f)]);
    return std::min(before, after) - quietest >= dipBelowNeighbours;
}

// The heard phones in order, pauses optional, with an optional stop before,
// between and after them; a phone the model often hears for a p or a b may
// be a closure instead. The stops behind the lips are offered too, so that
// the quiet of a t or a k is heard as one rather than as lips closing.
QString closureGrammar(const std::vector<HeardPhone>& heard) {
    QString rule = QStringLiteral("[ pau ] [ m | b | p ]");
    for (const HeardPhone& phone : heard)
        rule += (!isSpeechPhone(phone.phone) ? QStringLiteral(" [ pau ]")
                 : mistakenForClosure(phone.phone)
                     ? QStringLiteral(" ( /1/ %1 | /100/ m | /100/ b | /100/ p )")
                           .arg(grammarWord(phone.phone))
                     : QLatin1Char(' ') + grammarWord(phone.phone)) +
                QStringLiteral(" [ m | b | p | t | d | k | g ]");
    return QStringLiteral("#JSGF V1.0;\ngrammar closures;\npublic <closures> = %1 ;\n").arg(rule);
}

// Every closure the ways of hearing propose, each named by the way that
// heard it.
std::vector<LipClosures::Proposed> proposedClosures(const std::vector<HeardPhone>& phoneByPhone,
                                                    const std::vector<HeardPhone>& eager,
                                                    const std::vector<HeardPhone>& rehearing,
                                                    const std::vector<double>& loudness) {
    using Proposal = LipClosures::Proposal;
    std::vector<LipClosures::Proposed> proposed;
    for (const HeardPhone& phone : phoneByPhone)
        if (isClosure(phone.phone))
            proposed.push_back({phone, Proposal::HeardPhoneByPhone});
        else if (mistakenForClosure(phone.phone))
            proposed.push_back({phone, Proposal::MistakenStop});
        else if (phone.phone == QLatin1String("N"))
            proposed.push_back({phone, Proposal::Nasal});
    for (const HeardPhone& closure : eager)
        if (isClosure(closure.phone))
            proposed.push_back({closure, Proposal::EagerSearch});
    for (const HeardPhone& closure : rehearing)
        if (isClosure(closure.phone))
            proposed.push_back({closure, quietBetweenLouder(loudness, closure)
                                             ? Proposal::Rehearing
                                             : Proposal::RehearingFlat});
    for (const HeardPhone& closure : hummedPauseEnds(loudness, phoneByPhone))
        proposed.push_back({closure, Proposal::PauseEnd});
    return proposed;
}

// A closure the steadier search heard that does not sound like lips: the
// pause beside it, or the tongue's stop or hum it most likely is.
void openClosure(const HeardPhone& closure, std::vector<HeardPhone>& heard) {
    for (size_t i = 0; i < heard.size(); ++i) {
        HeardPhone& phone = heard[i];
        if (phone.startFrame != closure.startFrame || phone.phone != closure.phone)
            continue;
        const bool byPause = (i > 0 && heard[i - 1].phone == QLatin1String("SIL")) ||
                             (i + 1 < heard.size() && heard[i + 1].phone == QLatin1String("SIL"));
        phone.phone = byPause                             ? QStringLiteral("SIL")
                      : phone.phone == QLatin1String("M") ? QStringLiteral("N")
                      : phone.phone == QLatin1String("B") ? QStringLiteral("D")
                                                          : QStringLiteral("T");
        return;
    }
}

// The frames' judge of closed lips: below these odds it hears a frame
// plainly open, from these on closed. Both were chosen on the tuning
// sentences without a script, and hold with one.
constexpr double openLipsBelow = -2.0;
constexpr double closedLipsFrom = -1.0;
// Without a script a closure's edge gives a frame back only with the next
// frame inside it also sounding open, with one at once; chosen on the
// tuning sentences.
constexpr int unscriptedOpenBehind = 1;
constexpr int scriptedOpenBehind = 0;

// A frame's odds of closed lips; none beyond the sound.
double oddsAt(const std::vector<double>& frameOdds, int frame) {
    return frame >= 0 && frame < int(frameOdds.size()) ? frameOdds[size_t(frame)]
                                                       : -std::numeric_limits<double>::infinity();
}

// A closure the model placed where every frame sounds open lies off the
// lips' closing, most often by a vowel or a pause before it: it moves to the
// nearest frames beside it that do not sound plainly open, within its two
// neighbours (each keeping a frame), and the neighbours take the frames it
// leaves. Frames that run on into another closure are that one's; a pause
// after a closure is its own release. False when it stays.
bool moveOpenClosure(const std::vector<double>& frameOdds, std::vector<HeardPhone>& heard,
                     size_t at) {
    constexpr int mostAway = 20;
    HeardPhone& before = heard[at - 1];
    HeardPhone& closure = heard[at];
    HeardPhone& after = heard[at + 1];
    const auto odds = [&](int frame) { return oddsAt(frameOdds, frame); };
    const auto otherClosureNear = [&](int from, int to) {
        for (size_t i = 0; i < heard.size(); ++i)
            if (i != at && isClosure(heard[i].phone) && heard[i].startFrame <= to + 1 &&
                heard[i].endFrame >= from - 1)
                return true;
        return false;
    };
    // The nearest run of frames from `from` on, a step at a time, up to `bound`.
    const auto closedRun = [&](int from, int step, int bound) {
        for (int f = from; step * (bound - f) >= 0 && std::abs(f - from) < mostAway; f += step) {
            if (odds(f) < openLipsBelow)
                continue;
            int low = f;
            int high = f;
            while (odds(low - 1) >= openLipsBelow)
                --low;
            while (odds(high + 1) >= openLipsBelow)
                ++high;
            if (otherClosureNear(low, high))
                break;
            return std::pair{std::max(low, before.startFrame + 1),
                             std::min(high, after.endFrame - 1)};
        }
        return std::pair{-1, -1};
    };
    const auto earlier = closedRun(closure.startFrame - 1, -1, before.startFrame + 1);
    const auto later = after.phone == QLatin1String("SIL")
                           ? std::pair{-1, -1}
                           : closedRun(closure.endFrame + 1, 1, after.endFrame - 1);
    const auto peak = [&](std::pair<int, int> run) {
        double best = -std::numeric_limits<double>::infinity();
        for (int f = run.first; f <= run.second; ++f)
            best = std::max(best, odds(f));
        return best;
    };
    const bool useEarlier = earlier.first >= 0 && (later.first < 0 || peak(earlier) >= peak(later));
    const auto run = useEarlier ? earlier : later;
    if (run.first < 0)
        return false;
    before.endFrame = run.first - 1;
    after.startFrame = run.second + 1;
    closure.startFrame = run.first;
    closure.endFrame = run.second;
    return true;
}

// Whether the phones were heard with their script's words.
enum class Script { Given, None };

// A closure's edges lie where the model's timing puts them: each moves to
// where the frames' judge hears the lips close and part, by up to four
// frames. A frame it hears plainly open leaves the closure, one it hears
// closed beside it joins; each neighbour keeps a frame. A frame leaves only
// when the next `openBehind` frames inside sound plainly open too: without a
// script the phone that takes it is a guess as well, and beside a frame that
// sounds closed the lips are still parting (by measurement, one frame).
// A script's closures lie where its words put them, so one it hears open at
// every frame is off the lips' closing rather than not there.
void fitClosuresToClosedFrames(const std::vector<double>& frameOdds, std::vector<HeardPhone>& heard,
                               Script script) {
    const int openBehind = script == Script::Given ? scriptedOpenBehind : unscriptedOpenBehind;
    constexpr int mostMoved = 4;
    const auto odds = [&](int frame) { return oddsAt(frameOdds, frame); };
    for (size_t first = 0; first < heard.size(); ++first) {
        if (!isClosure(heard[first].phone))
            continue;
        size_t last = first;
        while (last + 1 < heard.size() && isClosure(heard[last + 1].phone))
            ++last;
        const bool soundsOpen =
            script == Script::Given &&
            std::all_of(heard.begin() + qsizetype(first), heard.begin() + qsizetype(last) + 1,
                        [&](const HeardPhone& closure) {
                            for (int f = closure.startFrame; f <= closure.endFrame; ++f)
                                if (odds(f) >= openLipsBelow)
                                    return false;
                            return true;
                        });
        // One the judge hears open at every frame moves where it hears the
        // lips shut, or stays as the model placed it.
        if (soundsOpen && (first != last || first == 0 || last + 1 == heard.size() ||
                           !moveOpenClosure(frameOdds, heard, first))) {
            first = last;
            continue;
        }
        const int heardStart = heard[first].startFrame;
        const int heardEnd = heard[last].endFrame;
        int start = heardStart;
        int end = heardEnd;
        const auto openFrom = [&](int frame, int inward) {
            for (int k = 0; k <= openBehind; ++k)
                if (odds(frame + k * inward) >= openLipsBelow)
                    return false;
            return true;
        };
        while (start < heard[first].endFrame && start - heardStart < mostMoved &&
               openFrom(start, 1))
            ++start;
        // A script's b or p is sure, and its release sounds open while the
        // lips still part: its end gives up one frame at most.
        const int mostTrimmed =
            script == Script::Given && heard[last].phone != QLatin1String("M") ? 1 : mostMoved;
        // A closure every frame of which sounds open keeps the frame its
        // start reached: it is there to be shown, and a phone ending before
        // it starts would hand its frames to both neighbours.
        while (end > std::max(start, heard[last].startFrame) && heardEnd - end < mostTrimmed &&
               openFrom(end, -1))
            --end;
        if (first > 0) {
            HeardPhone& before = heard[first - 1];
            while (start - 1 > before.startFrame && heardStart - (start - 1) <= mostMoved &&
                   odds(start - 1) >= closedLipsFrom)
                --start;
            before.endFrame = start - 1;
        }
        if (last + 1 < heard.size()) {
            HeardPhone& after = heard[last + 1];
            while (end + 1 < after.endFrame && end + 1 - heardEnd <= mostMoved &&
                   odds(end + 1) >= closedLipsFrom)
                ++end;
            after.startFrame = end + 1;
        }
        heard[first].startFrame = start;
        heard[last].endFrame = end;
        first = last;
    }
}

// The frames' own judge has the last word on the closures: one where no
// frame near it sounds closed opens, and a run of frames that sound closed
// where none was heard closes the lips. Each bound was chosen on the tuning
// sentences: the closures shown held while the lips closed where nothing
// closes them fell.
void followClosedFrames(const std::vector<double>& frameOdds, std::vector<HeardPhone>& heard) {
    constexpr int leastClosedFrames = 3;
    // Where speech starts after a pause the lips closed in the quiet, and
    // only a p's or a b's release tells: there one frame the judge is sure
    // of closes them.
    constexpr int leastClosedAfterPause = 1;
    constexpr double sureClosedFrom = 1.0;
    // A closure's frames may lie up to two frames off the ones heard.
    constexpr int offBy = 2;
    const int last = int(frameOdds.size()) - 1;
    // Over three frames, so that no single frame decides.
    const auto smoothOdds = [&](int frame) {
        double sum = 0.0;
        int n = 0;
        for (int f = std::max(frame - 1, 0); f <= std::min(frame + 1, last); ++f, ++n)
            sum += frameOdds[size_t(f)];
        return n ? sum / n : -std::numeric_limits<double>::infinity();
    };
    const std::vector<HeardPhone> judged = heard;
    for (const HeardPhone& phone : judged) {
        // At the sound's very start or end the judge hears one side of it.
        if (!isClosure(phone.phone) || phone.startFrame <= 0 || phone.endFrame >= last)
            continue;
        double best = -std::numeric_limits<double>::infinity();
        for (int f = phone.startFrame - offBy; f <= phone.endFrame + offBy; ++f)
            best = std::max(best, smoothOdds(f));
        if (best < openLipsBelow)
            openClosure(phone, heard);
    }
    for (int from = 0; from <= last;) {
        if (frameOdds[size_t(from)] < closedLipsFrom) {
            ++from;
            continue;
        }
        int to = from;
        while (to < last && frameOdds[size_t(to + 1)] >= closedLipsFrom)
            ++to;
        const bool heardThere = std::any_of(heard.begin(), heard.end(), [&](const HeardPhone& p) {
            return isClosure(p.phone) && p.startFrame <= to + offBy && p.endFrame >= from - offBy;
        });
        const bool afterPause = std::any_of(heard.begin(), heard.end(), [&](const HeardPhone& p) {
            return p.phone == QLatin1String("SIL") && p.endFrame >= from - offBy &&
                   p.endFrame <= to + 1;
        });
        const double surest =
            *std::max_element(frameOdds.begin() + from, frameOdds.begin() + to + 1);
        const int least =
            afterPause && surest >= sureClosedFrom ? leastClosedAfterPause : leastClosedFrames;
        if (!heardThere && to - from + 1 >= least)
            placeClosure({QStringLiteral("B"), from, to}, heard);
        from = to + 1;
    }
}

// What the frames' judges hear at every frame: closed lips, and the mouths.
struct FrameJudges {
    std::vector<double> closedLipOdds;
    std::vector<std::array<double, MouthFrames::vowels.size()>> vowelLogs;
    std::vector<std::array<double, MouthFrames::mouths.size()>> mouthLogs;

    explicit FrameJudges(const std::vector<ClosedLipFrames::Bands>& bands)
        : closedLipOdds(ClosedLipFrames::lipOdds(bands))
        , vowelLogs(MouthFrames::mouthLogs(bands, MouthFrames::vowelWeights))
        , mouthLogs(MouthFrames::mouthLogs(bands, MouthFrames::mouthWeights)) {}
};

// The judge's mouth over the heard phone's frames, where its mean log
// probability leads the one of the phone's own mouth (one of the judge's) by
// more than that phone's lead; empty where none does.
template <size_t Mouths>
QString judgedMouth(const std::vector<std::array<double, Mouths>>& logs,
                    const std::array<const char*, Mouths>& mouths, const HeardPhone& phone,
                    const QString& heardMouth, double lead) {
    const auto own = std::find_if(mouths.begin(), mouths.end(),
                                  [&](const char* m) { return heardMouth == QLatin1String(m); });
    const int from = std::max(phone.startFrame, 0);
    const int to = std::min(phone.endFrame, int(logs.size()) - 1);
    if (own == mouths.end() || from > to)
        return {};
    std::array<double, Mouths> mean{};
    for (int f = from; f <= to; ++f)
        for (size_t m = 0; m < Mouths; ++m)
            mean[m] += logs[size_t(f)][m] / (to - from + 1);
    mean[size_t(own - mouths.begin())] += lead;
    const size_t best = size_t(std::max_element(mean.begin(), mean.end()) - mean.begin());
    return mouths.begin() + best == own ? QString() : QString::fromLatin1(mouths[best]);
}

// Phone by phone the search names a phone by the few frames that sound most
// like one, often its neighbour's (an eh for an a, a d for an l, an l for an
// o): the mouths' judges, hearing the spectrum over every frame of it, show
// the mouth they find likelier than the heard phone's by a lead in mean log
// probability. A heard vowel takes another vowel's mouth from the vowels'
// judge, which tells them apart better than the judge of every mouth; a
// heard rounding needs a longer lead to go, the judge having learnt from far
// more open vowels than rounded ones. Any other phone with a mouth of its own
// takes any mouth from the judge of every mouth; under a steady noise, whose
// removal takes much of a consonant's weak sound with it, by a longer lead.
// The open vowels' and the other phones' leads in clear sound were chosen on
// the tuning sentences, the rounded vowels' and the noisy sound's as low as
// the accuracy tests' rounded vowels and noisy sentences allow.
void judgeMouths(const FrameJudges& judges, Noise noise, std::vector<HeardPhone>& heard) {
    constexpr double openVowelLead = 0.25;
    constexpr double roundedVowelLead = 2.0;
    const double otherMouthLead = noise == Noise::Steady ? 3.0 : 2.0;
    const auto& vowelLogs = judges.vowelLogs;
    const auto& mouthLogs = judges.mouthLogs;
    for (HeardPhone& phone : heard) {
        const QString heardMouth = shapeForHeardPhone(phone.phone);
        const bool vowel =
            std::any_of(MouthFrames::vowels.begin(), MouthFrames::vowels.end(),
                        [&](const char* m) { return heardMouth == QLatin1String(m); });
        phone.mouth =
            vowel ? judgedMouth(vowelLogs, MouthFrames::vowels, phone, heardMouth,
                                isRoundedShape(heardMouth) ? roundedVowelLead : openVowelLead)
                  : judgedMouth(mouthLogs, MouthFrames::mouths, phone, heardMouth, otherMouthLead);
    }
}

// A closure shown that the judge of shown closures finds unlikely to be the
// lips opens. The odds it must reach were chosen on the tuning sentences,
// with steady noise and without: lower shows more of the closures spoken and
// more where none is (at -1.5 festival's closures shown fell below 95 %).
void openUnlikelyClosures(const ShownClosures& shown, Noise noise, std::vector<HeardPhone>& heard) {
    constexpr double leastOdds = -2.0;
    const std::vector<HeardPhone> judged = heard;
    for (size_t i = 0; i < judged.size(); ++i)
        if (isClosure(judged[i].phone) &&
            ShownClosures::lipOdds(shown.measuresOf(judged, i), noise) < leastOdds)
            openClosure(judged[i], heard);
}

// Heard without a script: the frames' judge opens and adds closures, the
// short phones join their neighbours, and then the closures' edges are
// fitted to the judge, so that a frame a closure gives back goes to a phone
// that stays; the judge of shown closures, when there is one, opens the
// unlikely ones, and last the mouths' judges give the phones their mouths.
void followFramesJudge(const FrameJudges& judges, const ShownClosures* shown, Noise noise,
                       std::vector<HeardPhone>& heard) {
    followClosedFrames(judges.closedLipOdds, heard);
    joinShortPhones(heard);
    fitClosuresToClosedFrames(judges.closedLipOdds, heard, Script::None);
    if (shown)
        openUnlikelyClosures(*shown, noise, heard);
    judgeMouths(judges, noise, heard);
}

// The judged closures the other ways of hearing proposed, added to those
// the steadier search heard: the likely ones close the lips in the order
// the searches' own judges placed them, a pause's end over the pause.
void addJudgedClosures(const std::vector<LipClosures::Proposed>& proposed,
                       const std::vector<bool>& likely, std::vector<HeardPhone>& heard) {
    using Proposal = LipClosures::Proposal;
    for (const Proposal kind : {Proposal::EagerSearch, Proposal::MistakenStop, Proposal::Nasal,
                                Proposal::Rehearing, Proposal::RehearingFlat})
        for (size_t i = 0; i < proposed.size(); ++i) {
            const HeardPhone& phone = proposed[i].phone;
            if (proposed[i].proposal == kind && likely[i])
                placeClosure({kind == Proposal::MistakenStop ? QStringLiteral("P")
                              : isClosure(phone.phone)       ? phone.phone
                                                             : QStringLiteral("M"),
                              phone.startFrame, phone.endFrame},
                             heard);
        }
    for (size_t i = 0; i < proposed.size(); ++i)
        if (proposed[i].proposal == Proposal::PauseEnd && likely[i])
            closeHummedPauseEnd(proposed[i].phone, heard);
}

} // namespace

QString scriptPhoneGrammar(const ScriptSpelling& spelling) {
    QString rule = QStringLiteral("[ pau ]");
    for (const SpelledWord& word : spelling.words) {
        QStringList ways;
        for (const QStringList& phones : word.pronunciations) {
            QStringList names;
            for (const QString& phone : phones)
                names.append(grammarWord(phone));
            ways.append(names.join(QLatin1Char(' ')));
        }
        rule += QStringLiteral(" ( %1 ) [ pau ]").arg(ways.join(QStringLiteral(" | ")));
    }
    return QStringLiteral("#JSGF V1.0;\ngrammar script;\npublic <script> = %1 ;\n").arg(rule);
}

// What the phones heard without a script are judged by: the sound with any
// steady noise taken out, its loudness and what the frames' judges hear. It
// depends on the sound alone, so it is made while the searches run.
struct PhoneSearch::JudgedSound {
    std::vector<std::int16_t> samples;
    std::vector<double> loudness;
    FrameJudges judges;

    explicit JudgedSound(SpeechSamples speech)
        : samples(lipJudgedSpeech(speech.data, speech.count))
        , loudness(frameLoudness(samples.data(), int(samples.size())))
        , judges(ClosedLipFrames::bandsOf(samples.data(), int(samples.size()))) {}
    SpeechSamples speech() const { return {samples.data(), int(samples.size())}; }
};

// The script takes the model's own insertion, and its grammar holds few
// paths: a wide beam costs little and keeps the path alive where the voice
// runs ahead of the model's timing.
const PhoneSearch::GrammarHearing PhoneSearch::scriptHearing{"0.65", "1e-250"};
// The heard phones' second hearing makes a stop slipped between two heard
// phones likelier, as much as the tuning sentences' right mouths allow. Its
// grammar allows a stop between any two phones, where a beam as narrow as
// this hears what the widest does in four fifths of the time (chosen on
// the tuning sentences).
const PhoneSearch::GrammarHearing PhoneSearch::closureHearing{"10", "1e-60"};

PhoneSearch::PhoneSearch(const QString& modelDir, ShownClosureJudge shownClosureJudge)
    : m_modelDir(modelDir)
    , m_shownClosureJudge(shownClosureJudge) {}

void PhoneSearch::followJudges(const JudgedSound& judged, Noise noise,
                               std::vector<HeardPhone>& heard) const {
    const ShownClosures shown(judged.speech(), judged.loudness, judged.judges.closedLipOdds);
    followFramesJudge(judged.judges,
                      m_shownClosureJudge == ShownClosureJudge::Used ? &shown : nullptr, noise,
                      heard);
}

bool PhoneSearch::align(const ScriptSpelling& spelling, SpeechSamples speech,
                        const HeardShare& heardShare, std::vector<HeardPhone>& heard) const {
    if (spelling.words.isEmpty())
        return false;
    QSet<QString> phones{QStringLiteral("SIL")};
    for (const SpelledWord& word : spelling.words)
        for (const QStringList& pronunciation : word.pronunciations)
            for (const QString& phone : pronunciation)
                phones.insert(phone);
    // Synthetic and gated speech is still between sounds, quieter than any
    // room: the search takes a stop's closure for a pause between words and
    // squeezes the phones beside it. A floor 30 dB below the speech, as a
    // quiet recording has, keeps the closures within their words.
    const std::vector<std::int16_t> floored = withNoiseFloor(speech.data, speech.count, 30.0);
    std::future<std::vector<double>> closedLipOdds = std::async(std::launch::async, [speech] {
        return ClosedLipFrames::lipOdds(speech.data, speech.count);
    });
    if (!followGrammar(scriptPhoneGrammar(spelling), phones, {floored.data(), speech.count},
                       scriptHearing, true, heardShare, heard))
        return false;
    holdBursts(heard);
    fitClosuresToClosedFrames(closedLipOdds.get(), heard, Script::Given);
    return true;
}

bool PhoneSearch::followGrammar(const QString& grammar, const QSet<QString>& phones,
                                SpeechSamples speech, const GrammarHearing& hearing, bool dither,
                                const HeardShare& heardShare,
                                std::vector<HeardPhone>& heard) const {
    Decoder decoder({"-hmm", (m_modelDir + QStringLiteral("/en-us")).toLocal8Bit(), "-beam",
                     hearing.beam, "-pbeam", hearing.beam, "-wbeam", hearing.beam, "-fsgusefiller",
                     "no", "-wip", hearing.wordInsertion},
                    dither);
    if (!decoder.ps)
        return false;
    for (const QString& phone : phones)
        if (ps_add_word(decoder.ps, grammarWord(phone).toLatin1().constData(),
                        phone.toLatin1().constData(), FALSE) < 0)
            return false;
    if (ps_set_jsgf_string(decoder.ps, "grammar", grammar.toLatin1().constData()) < 0 ||
        ps_set_search(decoder.ps, "grammar") < 0)
        return false;
    return decoder.decode(speech, heardShare, heard) && !heard.empty();
}

bool PhoneSearch::recognize(SpeechSamples speech, const HeardShare& heardShare,
                            std::vector<HeardPhone>& heard) const {
    // The floor that keeps a closure from sounding like a pause, lower
    // than the script's: heard phone by phone, a floor as loud sounds like
    // breath between words.
    const std::vector<std::int16_t> floored = withNoiseFloor(speech.data, speech.count, 40.0);
    // Under a steady noise (a room, a fan, a cheap microphone) closed lips
    // are filled with it: the searches hear a p or a b as an f, a v or a th,
    // and the sound hardly falls there. The phone-by-phone searches hear the
    // noise taken down a little (taken out, the vowels lose what tells them
    // apart), the closures are judged on the sound with it taken out, and
    // the hearing through the phones found hears it as it is (it finds fewer
    // closures in the quieter sound). Sound without such noise is heard as it
    // is. Both gains' floors were chosen on the tuning sentences.
    const bool noisy = hasSteadyNoise(speech.data, speech.count);
    std::future<JudgedSound> judging =
        std::async(std::launch::async, [speech] { return JudgedSound(speech); });
    const std::vector<std::int16_t> quieter = withNoiseFloor(
        withoutSteadyNoise(speech.data, speech.count, 0.3).data(), speech.count, 40.0);
    const SpeechSamples heardSpeech{quieter.data(), speech.count};
    // Chosen on spoken sentences: the English phone language model lowers
    // the share of right mouths at every weight tried (and English phone
    // contexts lower it too, at thirty times the time). A phone insertion
    // probability of 0.5 gives more right mouths than 1, changing a little
    // less often than the speech's (at 3 they change a fifth more often);
    // one of 30 hears half as many closures again, but inserts so many
    // other phones that the mouth flickers. The closures heard that way
    // join the steadier phones. Without the front end's noise subtraction,
    // which can take the quiet of closed lips for noise, that search hears
    // more of them; so does the steadier one where the noise is already
    // taken down.
    // Without such noise the judge below, weighing every proposal against
    // the others, shows more of espeak-ng's closures but loses some of
    // festival's; there each search's own closures are judged alone, and
    // that judge adds only the closures it is sure of.
    if (!noisy) {
        if (!closeLipsInClearSpeech({floored.data(), speech.count}, heardSpeech, judging, heard))
            return false;
        heardShare(1.0);
        return true;
    }
    // The eager search runs beside the steadier one and the hearing through
    // its phones.
    std::vector<HeardPhone> withClosures;
    bool eagerHeard = false;
    std::thread eager(
        [&] { eagerHeard = hearPhones(heardSpeech, "30", false, false, withClosures); });
    const bool steadyHeard = hearPhones(heardSpeech, "0.5", false, false, heard);
    std::vector<HeardPhone> rehearing;
    if (steadyHeard &&
        !followGrammar(
            closureGrammar(heard), spokenPhonesOf(heard), {floored.data(), speech.count},
            closureHearing, false, [](double) {}, rehearing))
        rehearing.clear();
    eager.join();
    const JudgedSound judged = judging.get();
    if (!steadyHeard || !eagerHeard)
        return false;
    const std::vector<HeardPhone> phoneByPhone = heard;
    // Under noise every way of hearing proposes closures of its own, and each errs in
    // its own way: phone by phone the model hears espeak-ng's p before an l
    // or a vowel as a k or a th and an m after an n or a d as an n, and loses
    // a p or a b beside another consonant, which hearing the sound again
    // through the phones found (with the model's phone contexts and a stop
    // allowed between any two) finds. Each proposal is judged by its sound
    // and by the others heard there.
    using Proposal = LipClosures::Proposal;
    const std::vector<LipClosures::Proposed> proposed =
        proposedClosures(phoneByPhone, withClosures, rehearing, judged.loudness);

    // The odds a closure must reach, chosen on the tuning sentences: lower
    // shows more of the closures spoken and more where none is, higher the
    // reverse. An n needs more: under noise most heard as lips closing
    // are an n.
    constexpr double leastOdds = -1.0;
    constexpr double leastNasalOdds = 0.0;
    const std::vector<double> odds =
        LipClosures(judged.speech(), judged.loudness).lipOdds(proposed);
    std::vector<bool> likely(proposed.size());
    for (size_t i = 0; i < proposed.size(); ++i)
        likely[i] =
            odds[i] >= (proposed[i].proposal == Proposal::Nasal ? leastNasalOdds : leastOdds);
    for (size_t i = 0; i < proposed.size(); ++i)
        if (proposed[i].proposal == Proposal::HeardPhoneByPhone && !likely[i])
            openClosure(proposed[i].phone, heard);
    for (size_t i = 0; i < proposed.size(); ++i)
        if (proposed[i].proposal != Proposal::HeardPhoneByPhone && likely[i])
            placeClosure({proposed[i].proposal == Proposal::MistakenStop ? QStringLiteral("P")
                          : isClosure(proposed[i].phone.phone)           ? proposed[i].phone.phone
                                                                         : QStringLiteral("M"),
                          proposed[i].phone.startFrame, proposed[i].phone.endFrame},
                         heard);
    followJudges(judged, Noise::Steady, heard);
    heardShare(1.0);
    return true;
}

bool PhoneSearch::closeLipsInClearSpeech(SpeechSamples flooredSpeech, SpeechSamples heardSpeech,
                                         std::future<JudgedSound>& judging,
                                         std::vector<HeardPhone>& heard) const {
    // The eager search runs beside the steadier one, without the front
    // end's dither: that draws on one generator for the whole process.
    std::vector<HeardPhone> withClosures;
    bool eagerHeard = false;
    std::thread eager(
        [&] { eagerHeard = hearPhones(heardSpeech, "30", false, false, withClosures); });
    const bool steadyHeard = hearPhones(heardSpeech, "0.5", true, true, heard);
    eager.join();
    const JudgedSound judged = judging.get();
    if (!steadyHeard || !eagerHeard)
        return false;
    const std::vector<HeardPhone> phoneByPhone = heard;
    const std::vector<double>& loudness = judged.loudness;
    const LipClosures lips(judged.speech(), loudness);
    // Each closure either search hears is judged by its sound, so that the
    // quiet of a t or a k is not shown as lips closing. The odds each must
    // reach were chosen on the tuning sentences: the more eager search's
    // own phones give the closures it hears better odds from the start.
    constexpr double phoneByPhoneOdds = 2.5;
    const auto eagerCloses = [&](const HeardPhone& closure) {
        return lips.heardLipOdds(closure, true) >= phoneByPhoneOdds;
    };
    // Phone by phone the model hears espeak-ng's p before an l or a vowel
    // as a k or a th, and neither search names it a closure. One that
    // sounds much like lips closing and whose burst is low, not high as a
    // t's or a k's, closes the lips over its frames. Both bounds were
    // chosen on the tuning sentences.
    constexpr double releasedLipsOdds = 3.5;
    constexpr double lowBurstDb = 12.0;
    const auto stopCloses = [&](const HeardPhone& stop) {
        return lips.heardLipOdds(stop, true) >= releasedLipsOdds &&
               lips.measuresOf(stop)[LipClosures::burstLowOverHigh] >= lowBurstDb;
    };
    // Phone by phone the model loses a p or a b beside another consonant
    // (before an l, after a d). Heard again through the phones found, with
    // the model's phone contexts and a stop allowed between any two, it
    // finds most of them; the closures where the sound falls as lips
    // closing, and that sound like lips, join.
    constexpr double rehearingOdds = 1.0;
    const auto rehearingCloses = [&](const HeardPhone& closure) {
        return quietBetweenLouder(loudness, closure) &&
               lips.heardLipOdds(closure, false) >= rehearingOdds;
    };
    std::vector<HeardPhone> placed = phoneByPhone;
    for (const HeardPhone& closure : withClosures)
        if (isClosure(closure.phone) && eagerCloses(closure))
            placeClosure(closure, placed);
    for (const HeardPhone& stop : phoneByPhone)
        if (mistakenForClosure(stop.phone) && stopCloses(stop))
            placeClosure({QStringLiteral("P"), stop.startFrame, stop.endFrame}, placed);
    std::vector<HeardPhone> rehearing;
    if (!followGrammar(
            closureGrammar(placed), spokenPhonesOf(placed), flooredSpeech, closureHearing, true,
            [](double) {}, rehearing))
        rehearing.clear();
    // The judge weighing every proposal against the others has the last
    // word on what the other ways of hearing add: a closure a search's own
    // judge found likely needs fair odds from it, one passed over needs
    // long odds, a pause's end some. The closures the steadier search heard
    // stay: opening those it finds unlikely, even at long odds, loses some
    // of festival's and of espeak-ng's closures. Every bound was chosen on
    // the tuning sentences, the closures shown held while the lips closed
    // where nothing closes them fell (most at pauses and t's).
    using Proposal = LipClosures::Proposal;
    struct Bounds {
        double judgedLikely; // the odds needed when the search's own judge found it likely
        double alone;        // the odds needed otherwise
    };
    constexpr double never = std::numeric_limits<double>::infinity();
    constexpr std::array<Bounds, LipClosures::proposalCount> bounds{{
        {-never, -never}, // heard phone by phone: each kept
        {-2.0, never},    // the eager search
        {-never, 0.5},    // a mistaken stop
        {0.5, 0.5},       // an n
        {-3.0, never},    // heard again, the sound dipping
        {1.0, 1.0},       // heard again, hardly dipping
        {-1.5, -1.5},     // a pause's end
    }};
    const std::vector<LipClosures::Proposed> proposed =
        proposedClosures(phoneByPhone, withClosures, rehearing, loudness);
    const std::vector<double> odds = lips.lipOdds(proposed);
    std::vector<bool> likely(proposed.size());
    for (size_t i = 0; i < proposed.size(); ++i) {
        const Proposal kind = proposed[i].proposal;
        const HeardPhone& phone = proposed[i].phone;
        const bool judgedLikely = kind == Proposal::EagerSearch    ? eagerCloses(phone)
                                  : kind == Proposal::MistakenStop ? stopCloses(phone)
                                  : kind == Proposal::Rehearing    ? rehearingCloses(phone)
                                                                   : false;
        const Bounds& bound = bounds[size_t(kind)];
        likely[i] = odds[i] >= (judgedLikely ? bound.judgedLikely : bound.alone);
    }
    addJudgedClosures(proposed, likely, heard);
    followJudges(judged, Noise::None, heard);
    return true;
}

bool PhoneSearch::hearPhones(SpeechSamples speech, const char* insertionProbability,
                             bool removeNoise, bool dither, std::vector<HeardPhone>& heard) const {
    // Each frame scored against 16 of a phone's Gaussians, not the default
    // 4: by measurement a few more right mouths and closures.
    Decoder decoder({"-hmm", (m_modelDir + QStringLiteral("/en-us")).toLocal8Bit(), "-allphone_ci",
                     "yes", "-backtrace", "yes", "-beam", "1e-20", "-pbeam", "1e-20", "-pip",
                     insertionProbability, "-topn", "16", "-remove_noise",
                     removeNoise ? "yes" : "no"},
                    dither);
    if (!decoder.ps || ps_set_allphone(decoder.ps, "phones", nullptr) < 0 ||
        ps_set_search(decoder.ps, "phones") < 0)
        return false;
    decoder.decode(
        speech, [](double) {}, heard);
    return true;
}
