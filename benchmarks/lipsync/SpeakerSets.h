#pragma once

#include "tests/lipsync/SpokenSentences.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The lists the lip-sync benchmarks speak (README.md): sentences, one a
// line, and voice sets of speakers and their groups' targets.

struct Speaker {
    QString group;
    Synthesizer synthesizer = Synthesizer::Festival;
    QByteArray name;
    int rate = 100;
    double noiseDb = 0.0;

    QString label() const;
    // Valid while the speaker is.
    Voice voice() const { return {synthesizer, name.constData(), rate}; }
};

// A group's agreement targets, with a script and without.
struct GroupTargets {
    QString group;
    double withScript = 0.0;
    double withoutScript = 0.0;
};

struct VoiceSet {
    QList<Speaker> speakers;
    QList<GroupTargets> targets;
};

// The file's lines, trimmed, without empty ones and "#" comments.
bool readLines(const QString& path, QStringList& lines, QString& error);
// "target <group> <agreement with a script> <without>" and
// "speaker <group> festival|espeak-ng <voice> <rate> [<noise dB>]".
bool readVoiceSet(const QString& path, VoiceSet& set, QString& error);

// What both benchmarks' command lines give: "[-j JOBS] SENTENCES VOICES"
// and the program's own arguments after them; a speaker's own process gets
// "--speaker <index>" as well.
struct SpeakerCommand {
    int jobs = 1;
    int speakerIndex = -1; // -1: every speaker, each in a process of its own
    QStringList sentences;
    VoiceSet set;
    QStringList arguments; // the files named: sentences, voices, then the rest
};
// Reads the command line after the program's name, with `more` arguments
// after the voices. 0 when it can go on; otherwise the exit code, with the
// usage or the problem said on standard error.
int readSpeakerCommand(QStringList arguments, int more, const char* usage, SpeakerCommand& command);

// Runs this program once a speaker of the list, jobs at once, with "--speaker <index>"
// before the arguments, and hands each one's output to read, which tells
// whether it could. Each gets a cache folder of its own (the recognizer
// keeps its script in the per-user cache). False when one fails.
bool runSpeakers(const QStringList& arguments, const QList<Speaker>& speakers, int jobs,
                 const std::function<bool(qsizetype, const QByteArray&)>& read);
