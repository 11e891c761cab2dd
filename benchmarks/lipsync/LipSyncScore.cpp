// Scores the program's own lip-sync recognizer on a list of sentences spoken
// by a set of voices, with a script and without, by what a viewer sees: the
// rows of the lip-sync targets for every voice at its rate and for every
// group of voices (benchmarks/lipsync/README.md).
//
//   lipsync-score [-j JOBS] SENTENCES VOICES
//
// Each voice is heard by a process of its own (the recognizer's script lies
// in the per-user cache, so each gets a cache folder of its own), JOBS at
// once.
#include "LipSyncScorePaths.h"
#include "SpeakerSets.h"
#include "tests/lipsync/HeardSentences.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// One program plays two roles, chosen in main by the command's speaker index. With an index it
// hears that speaker's sentences in both modes and prints plain text lines; without one it has the
// speakers run, parses their lines into a SpeakerResult each, and prints the rows for each speaker
// and then each group. Raw counts and seconds cross between the processes rather than ratios, so
// that a group can be summed first and divided last. The line format is shared by hearSpeaker and
// parseResult alone, so a change to one needs the same change in the other.
constexpr int fps = 24;

// What one speaker's sentences gave in one mode.
struct Heard {
    CueAgreement agreement;
    double runSeconds = 0.0;
    double soundSeconds = 0.0;

    // Seconds are summed before any ratio is taken, so longer speech weighs more: runs of 1 s over
    // 10 s of sound and 1 s over 30 s give 2 / 40 = 0.05, not the mean of 0.1 and 0.033.
    Heard& operator+=(const Heard& other) {
        agreement += other.agreement;
        runSeconds += other.runSeconds;
        soundSeconds += other.soundSeconds;
        return *this;
    }
    // 0 when there is no sound to divide by.
    double runShare() const { return soundSeconds > 0.0 ? runSeconds / soundSeconds : 0.0; }
};

// These words are also the mode field of the printed lines: parseResult compares with them
// literally and skips a line whose second field is neither.
const char* modeName(bool withScript) {
    return withScript ? "with" : "without";
}

// One speaker's sentences in both modes, as lines for the parent to add up:
//   heard <mode> <frames> <within> <exact> <closures> <shown> <stray>
//         <shown changes> <spoken changes> <run seconds> <sound seconds>
//   mouth <mode> <mouth> <frames> <agreed>
//   stray <mode> <phone> <frames>
//   note <text>
int hearSpeaker(const Speaker& speaker, const QStringList& sentences) {
    // One folder serves all the speaker's sentences in both modes; it is removed when the function
    // returns.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "could not make a temporary folder\n");
        return 1;
    }
    const Voice voice = speaker.voice();
    for (const bool withScript : {true, false}) {
        Heard total;
        for (const QString& sentence : sentences) {
            HeardSentence heard;
            QString error;
            // A sentence that fails ends the whole speaker with exit code 1 before this mode's
            // "heard" line is printed, so a partial total never passes for a result.
            if (!hearSentence(QStringLiteral(VEXLORA_RECOGNIZER), sentence, voice, speaker.noiseDb,
                              withScript, dir.path(), fps, heard, error)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(speaker.label()), qPrintable(error));
                return 1;
            }
            // This runs in both modes, so the same note can be printed twice; parseResult keeps it
            // once.
            for (const SpokenPhoneme& phoneme : heard.spoken.phonemes)
                if (phoneme.phone.isEmpty())
                    std::printf("note phone without a mouth: %s in \"%s\"\n",
                                qPrintable(phoneme.name), qPrintable(sentence));
            if (withScript && !scriptAligned(sentence, heard.notes))
                std::printf("note script not aligned: \"%s\"\n", qPrintable(sentence));
            // The braces fill Heard by position, so their order must follow its fields: agreement,
            // run seconds, sound seconds.
            total += {heard.agreement, heard.runSeconds, heard.spoken.seconds};
        }
        const CueAgreement& a = total.agreement;
        // Twelve fields with one space between them: the word, the mode, eight counts and two
        // times. parseResult takes the line only at exactly that size.
        std::printf("heard %s %d %d %d %d %d %d %d %d %.6f %.6f\n", modeName(withScript), a.frames,
                    a.withinFrame, a.exact, a.closures, a.closuresShown, a.strayClosures,
                    a.shownChanges, a.spokenChanges, total.runSeconds, total.soundSeconds);
        // A mouth with no agreed frames has no entry to find, and value() then gives 0.
        for (auto it = a.spokenFrames.begin(); it != a.spokenFrames.end(); ++it)
            std::printf("mouth %s %s %d %d\n", modeName(withScript), qPrintable(it.key()),
                        it.value(), a.agreedFrames.value(it.key()));
        for (auto it = a.strayOnPhones.begin(); it != a.strayOnPhones.end(); ++it)
            std::printf("stray %s %s %d\n", modeName(withScript), qPrintable(it.key()), it.value());
    }
    return 0;
}

struct SpeakerResult {
    Heard withScript;
    Heard withoutScript;
    QStringList notes;

    Heard& of(bool script) { return script ? withScript : withoutScript; }
};

// Fills the result from one speaker's output. True only when exactly two "heard" lines were read,
// one being printed for each mode, so output that stops early is refused.
bool parseResult(const QByteArray& output, SpeakerResult& result) {
    int heardLines = 0;
    for (const QByteArray& line : output.split('\n')) {
        // Splitting an empty line still gives one empty field, so first() is valid on the empty
        // piece after the last line break; the size test below then skips it.
        const QList<QByteArray> f = line.split(' ');
        if (f.first() == "note") {
            // A note's text has spaces of its own, so it is cut from the whole line after the five
            // characters of "note " rather than taken from the fields.
            const QString note = QString::fromUtf8(line.mid(5));
            if (!result.notes.contains(note))
                result.notes.append(note);
            continue;
        }
        if (f.size() < 2 || (f.at(1) != "with" && f.at(1) != "without"))
            continue;
        CueAgreement& a = result.of(f.at(1) == "with").agreement;
        if (f.first() == "heard" && f.size() == 12) {
            // The order must match the counts in hearSpeaker's printf. Entry i reads field 2 + i,
            // so closures, entry 3, comes from field 5, and the two times follow in fields 10 and
            // 11.
            int* counts[] = {&a.frames,        &a.withinFrame,   &a.exact,        &a.closures,
                             &a.closuresShown, &a.strayClosures, &a.shownChanges, &a.spokenChanges};
            for (int i = 0; i < 8; ++i)
                *counts[i] = f.at(2 + i).toInt();
            result.of(f.at(1) == "with").runSeconds = f.at(10).toDouble();
            result.of(f.at(1) == "with").soundSeconds = f.at(11).toDouble();
            ++heardLines;
        } else if (f.first() == "mouth" && f.size() == 5) {
            a.spokenFrames[QString::fromUtf8(f.at(2))] = f.at(3).toInt();
            a.agreedFrames[QString::fromUtf8(f.at(2))] = f.at(4).toInt();
        } else if (f.first() == "stray" && f.size() == 4) {
            a.strayOnPhones[QString::fromUtf8(f.at(2))] = f.at(3).toInt();
        }
    }
    return heardLines == 2;
}

// 19 of 20 gives "19 of 20 (95.0 %)"; a whole of 0 divides by 1 instead and gives 0.0 %. The text
// holds a bare percent sign, so hand it to printf as an argument, never as the format.
QString share(int part, int whole) {
    return QStringLiteral("%1 of %2 (%3 %)")
        .arg(part)
        .arg(whole)
        .arg(100.0 * part / std::max(whole, 1), 0, 'f', 1);
}

void printSpeaker(const QString& label, const Heard& with, const Heard& without) {
    std::printf("%s\n", qPrintable(label));
    for (const bool script : {true, false}) {
        const Heard& h = script ? with : without;
        const CueAgreement& a = h.agreement;
        std::printf(
            "  %-7s script: agreement %.3f (exact %.3f), closures %s, stray closed %.1f %%, "
            "changes %.2f, run %.3f\n",
            modeName(script), a.withinShare(), a.exactShare(),
            qPrintable(share(a.closuresShown, a.closures)), 100.0 * a.strayClosureShare(),
            a.changeRatio(), h.runShare());
    }
}

// Without agreed, each key is printed with its plain count; with it, the agreeing share comes
// first, so 30 agreed of 40 reads "0.75 of 40". Keys come out in the map's sorted order.
void printDetails(const char* what, const QMap<QString, int>& counts,
                  const QMap<QString, int>* agreed) {
    std::printf("  %s:", what);
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (agreed)
            std::printf(" %s %.2f of %d", qPrintable(it.key()),
                        double(agreed->value(it.key())) / std::max(it.value(), 1), it.value());
        else
            std::printf(" %s %d", qPrintable(it.key()), it.value());
    }
    std::printf("\n");
}

// The group's rows as the targets' table lays them out.
void printGroup(const QString& group, const GroupTargets* targets, const Heard& with,
                const Heard& without, int speakers, int sentences) {
    const CueAgreement& w = with.agreement;
    const CueAgreement& o = without.agreement;
    std::printf("\n## %s: %d speakers (a voice at a rate), %d sentences each\n\n",
                qPrintable(group), speakers, sentences);
    std::printf("| | with a script | without a script | targets |\n|---|---|---|---|\n");
    // Only this row's targets come from the voice set; those in the rows below are fixed text. The
    // temporary string behind qPrintable lives until the printf call ends, so it must stay inside
    // the call.
    std::printf(
        "| agreement | %.3f | %.3f | %s |\n", w.withinShare(), o.withinShare(),
        targets
            ? qPrintable(
                  QStringLiteral("≥ %1, ≥ %2").arg(targets->withScript).arg(targets->withoutScript))
            : "none given");
    std::printf("| closures shown | %s | %s | every one, ≥ 95 %% |\n",
                qPrintable(share(w.closuresShown, w.closures)),
                qPrintable(share(o.closuresShown, o.closures)));
    std::printf("| frames shown closed where no m, b or p is spoken at or beside them | %.1f %% "
                "(%d) | %.1f %% (%d) | ≤ 1 %%, ≤ 3 %% |\n",
                100.0 * w.strayClosureShare(), w.strayClosures, 100.0 * o.strayClosureShare(),
                o.strayClosures);
    std::printf("| cue changes ÷ spoken mouth changes | %.2f | %.2f | ≤ 1.2, ≤ 1.2 |\n",
                w.changeRatio(), o.changeRatio());
    std::printf("| run time ÷ the sound's length | %.3f | %.3f | ≤ 0.05, ≤ 0.10 |\n\n",
                with.runShare(), without.runShare());
    std::printf("Without a script:\n");
    printDetails("mouths agreeing within a frame", o.spokenFrames, &o.agreedFrames);
    printDetails("stray closed frames on the phone spoken", o.strayOnPhones, nullptr);
    std::printf("With a script:\n");
    printDetails("stray closed frames on the phone spoken", w.strayOnPhones, nullptr);
}

// The run times depend on what else the machine runs.
QString loadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    // The first field is the load average over the last minute.
    return QString::fromLatin1(file.read(128)).section(' ', 0, 0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SpeakerCommand command;
    if (const int exitCode = readSpeakerCommand(
            app.arguments().mid(1), 0, "lipsync-score [-j JOBS] SENTENCES VOICES", command))
        return exitCode;
    const QStringList& arguments = command.arguments;
    const QStringList& sentences = command.sentences;
    const VoiceSet& set = command.set;
    const int jobs = command.jobs;
    const int speakerIndex = command.speakerIndex;
    // This role prints no heading or table, as its output is for parseResult.
    if (speakerIndex >= 0)
        return hearSpeaker(set.speakers.at(speakerIndex), sentences);

    // Read before any speaker starts, since the scoring itself raises the load.
    const QString startLoad = loadAverage();
    QElapsedTimer clock;
    clock.start();
    // Sized up front so that each speaker's output goes to its own slot, and the report keeps the
    // set's order whichever speaker ends first.
    std::vector<SpeakerResult> results(size_t(set.speakers.size()));
    if (!runSpeakers(arguments, set.speakers, jobs, [&](qsizetype index, const QByteArray& output) {
            return parseResult(output, results[size_t(index)]);
        }))
        return 1;
    std::printf("# %s, spoken by %s (%lld speakers), %d frames a second\n\n",
                qPrintable(QDir::current().relativeFilePath(arguments.at(0))),
                qPrintable(QDir::current().relativeFilePath(arguments.at(1))),
                qlonglong(set.speakers.size()), fps);
    // Groups are reported in the order the speakers first name them.
    QStringList groups;
    for (qsizetype i = 0; i < set.speakers.size(); ++i) {
        printSpeaker(set.speakers.at(i).label(), results[size_t(i)].withScript,
                     results[size_t(i)].withoutScript);
        for (const QString& note : results[size_t(i)].notes)
            std::printf("  note: %s\n", qPrintable(note));
        if (!groups.contains(set.speakers.at(i).group))
            groups.append(set.speakers.at(i).group);
    }
    for (const QString& group : groups) {
        Heard with;
        Heard without;
        int speakers = 0;
        for (qsizetype i = 0; i < set.speakers.size(); ++i)
            if (set.speakers.at(i).group == group) {
                with += results[size_t(i)].withScript;
                without += results[size_t(i)].withoutScript;
                ++speakers;
            }
        // A group without targets is still printed: the null pointer makes its agreement row say
        // "none given".
        const auto targets = std::find_if(set.targets.cbegin(), set.targets.cend(),
                                          [&](const GroupTargets& t) { return t.group == group; });
        printGroup(group, targets != set.targets.cend() ? &*targets : nullptr, with, without,
                   speakers, int(sentences.size()));
    }
    std::printf("\nThe whole scoring took %.0f s at -j %d; load average %s at the start, %s at "
                "the end.\n",
                clock.elapsed() / 1000.0, jobs, qPrintable(startLoad), qPrintable(loadAverage()));
    return 0;
}
