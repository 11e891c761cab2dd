// The program's own lip-sync recognizer: takes the lip-sync tool's arguments,
// hears the US English phones of a WAV file with PocketSphinx (placing a
// dialog script's phones on the sound when one is given) and writes the
// mouth cues they show as a cue file. Progress, notes and failure go to
// standard error in the tool's machine-readable notation.

#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"
#include "lipsync/PhoneCues.h"
#include "lipsync/recognizer/PhoneSearch.h"
#include "lipsync/recognizer/ScriptSpelling.h"
#include "lipsync/recognizer/SpeechInput.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// A script is a few lines of dialog; the dictionary about 4 MB.
constexpr qint64 maxScriptBytes = 1024 * 1024;
constexpr qint64 maxDictionaryBytes = 64 * 1024 * 1024;

// Compact JSON holds no line breaks, so each message is exactly one line and a reader can split
// the stream by lines. The flush lets it see progress as it happens.
void report(const QJsonObject& message) {
    std::fprintf(stderr, "%s\n", QJsonDocument(message).toJson(QJsonDocument::Compact).constData());
    std::fflush(stderr);
}

// Returns the exit code, so that main can report and leave in one statement.
int fail(const QString& reason) {
    report(
        {{QStringLiteral("type"), QStringLiteral("failure")}, {QStringLiteral("reason"), reason}});
    return 1;
}

void note(const QString& level, const QString& message) {
    report({{QStringLiteral("type"), QStringLiteral("log")},
            {QStringLiteral("level"), level},
            {QStringLiteral("message"), message}});
}

// Takes a share from 0 to 1 and rounds it to hundredths: 0.4567 is sent as 0.46.
void progress(double value) {
    report({{QStringLiteral("type"), QStringLiteral("progress")},
            {QStringLiteral("value"), std::round(value * 100.0) / 100.0}});
}

struct Options {
    QString output;
    QString wav;
    QString script;
    bool phonetic = false;
    int fps = 24;
};

// The tool's arguments; those that do not change our output (format,
// shape names, machine-readable messages) are accepted and passed over.
bool parseOptions(const QStringList& args, Options& options, QString& problem) {
    // Starts at 1 to pass over the program's name. An option's value is taken as it stands, even
    // with a leading dash.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // An option that lacks its value because it comes last matches none of the value branches
        // and ends up reported as unknown.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("-o") && hasValue) {
            options.output = args.at(++i);
        } else if (arg == QLatin1String("--datFrameRate") && hasValue) {
            bool ok = false;
            options.fps = args.at(++i).toInt(&ok);
            // `ok` is false for anything but a whole number, so 24.5 is refused like 0 or 1001.
            if (!ok || options.fps < 1 || options.fps > 1000) {
                problem = QStringLiteral("Invalid frame rate: %1").arg(args.at(i));
                return false;
            }
        } else if (arg == QLatin1String("-d") && hasValue) {
            options.script = args.at(++i);
        } else if (arg == QLatin1String("-r") && hasValue) {
            const QString name = args.at(++i);
            if (name != QLatin1String("phonetic") && name != QLatin1String("pocketSphinx")) {
                problem = QStringLiteral("Unknown recognizer: %1").arg(name);
                return false;
            }
            options.phonetic = name == QLatin1String("phonetic");
        } else if (arg == QLatin1String("-f") && hasValue) {
            // The value must be stepped over as well, or the next round would take it for the WAV
            // file.
            ++i;
        } else if (arg == QLatin1String("--datUseTovarin") ||
                   arg == QLatin1String("--datUsePrestonBlair") ||
                   arg == QLatin1String("--machineReadable")) {
        } else if (arg.startsWith(QLatin1Char('-'))) {
            problem = QStringLiteral("Unknown option: %1").arg(arg);
            return false;
        } else {
            // Any argument without a dash is the WAV file, and the last one wins: a.wav b.wav
            // leaves b.wav.
            options.wav = arg;
        }
    }
    if (options.output.isEmpty() || options.wav.isEmpty()) {
        problem = QStringLiteral("Usage: vexlora-lipsync -o <cue file> [options] <wav file>");
        return false;
    }
    return true;
}

// The size is checked before reading, so a wrong path to a huge file costs no memory. A file of
// exactly `limit` bytes still passes; on failure `bytes` stays untouched.
bool readSmallFile(const QString& path, qint64 limit, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return false;
    bytes = file.read(limit);
    return true;
}

// The script's words spelled in phones, with a note for each word the
// dictionary lacks.
bool spellScriptFile(const QString& scriptPath, const QString& dictionaryPath,
                     ScriptSpelling& spelling, QString& problem) {
    // Fails just when one of the two files cannot be read. Words the dictionary lacks and words
    // left out give warnings, and the result is still true. A script that yields no words leaves
    // spelling.words empty, which main treats like having no script.
    QByteArray script;
    if (!readSmallFile(scriptPath, maxScriptBytes, script)) {
        problem = QStringLiteral("Could not read the dialog script %1.").arg(scriptPath);
        return false;
    }
    QByteArray dictionary;
    if (!readSmallFile(dictionaryPath, maxDictionaryBytes, dictionary)) {
        problem = QStringLiteral("Could not read the pronouncing dictionary %1 (Debian package "
                                 "pocketsphinx-en-us).")
                      .arg(dictionaryPath);
        return false;
    }
    spelling = spellScript(scriptWords(QString::fromUtf8(script)), dictionary);
    // Shows the first pronunciation; value(0) gives an empty list, not a crash, should a word have
    // none.
    for (const SpelledWord& word : spelling.words)
        if (word.fromLetters)
            note(QStringLiteral("Warn"),
                 QStringLiteral("\"%1\" is not in the dictionary: said from its letters (%2)")
                     .arg(word.word, word.pronunciations.value(0).join(QLatin1Char(' '))));
    for (const QString& word : spelling.skipped)
        note(QStringLiteral("Warn"),
             QStringLiteral("\"%1\" has no letter to say: left out of the script").arg(word));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Options options;
    QString problem;
    if (!parseOptions(app.arguments(), options, problem))
        return fail(problem);

    const QString modelDir = QStringLiteral(VEXLORA_SPEECH_MODEL_DIR);
    // The model and the script are checked before the sound is loaded, so that a missing file is
    // told at once and by name.
    if (!QFileInfo(modelDir + QStringLiteral("/en-us/mdef")).isFile() ||
        !QFileInfo(modelDir + QStringLiteral("/cmudict-en-us.dict")).isFile())
        return fail(QStringLiteral("The US English speech model is missing from %1 (Debian "
                                   "package pocketsphinx-en-us).")
                        .arg(modelDir));
    ScriptSpelling spelling;
    if (!options.script.isEmpty() &&
        !spellScriptFile(options.script, modelDir + QStringLiteral("/cmudict-en-us.dict"), spelling,
                         problem))
        return fail(problem);

    const std::unique_ptr<TSoundTrack> sound = TSoundTrackReaderWav(options.wav).load();
    if (!sound)
        return fail(QStringLiteral("Could not read the WAV file %1.").arg(options.wav));
    std::vector<std::int16_t> samples;
    if (!speechSamplesOf(*sound, samples))
        return fail(QStringLiteral("Could not convert the sound to 16 kHz."));
    // The length comes from the loaded sound, not from the converted samples; the cues are laid
    // out over it.
    const double duration = sound->duration();
    progress(0.05);

    // `speech` is a bare pointer and a count, so `samples` must outlive the search and must not
    // grow from here on.
    const SpeechSamples speech{samples.data(), int(samples.size())};
    const PhoneSearch search(modelDir);
    // Maps a search's own progress from 0 to 1 onto a stretch of the whole: share(0.5, 0.95) turns
    // 0.2 into 0.5 + 0.45 * 0.2 = 0.59.
    const auto share = [](double from, double to) {
        return [from, to](double heard) { progress(from + (to - from) * heard); };
    };
    // By measurement the English recognizer hears best without English
    // phone statistics, so both choices run the same phone search.
    note(QStringLiteral("Info"),
         options.phonetic
             ? QStringLiteral("Recognizer: phonetic (phones of any language)")
             : QStringLiteral("Recognizer: PocketSphinx US English (script words through its "
                              "dictionary, phones without one)"));
    std::vector<HeardPhone> heard;
    // Stays false without a script and when the alignment fails; it decides both whether the plain
    // search runs and which shapes the phones get.
    bool aligned = false;
    if (!spelling.words.isEmpty()) {
        // Alignment takes the first half of the progress. If it fails, recognition goes on from
        // 0.5, so the value never falls back; without a script, recognition has the whole stretch
        // from 0.05.
        aligned = search.align(spelling, speech, share(0.05, 0.5), heard);
        note(QStringLiteral("Info"),
             aligned ? QStringLiteral("Script aligned: %1 words").arg(spelling.words.size())
                     : QStringLiteral("Script not aligned: the speech strays too far from it; "
                                      "recognized without it"));
    } else {
        note(QStringLiteral("Info"), QStringLiteral("Script: none"));
    }
    // A failed alignment is recovered from here, but a failed recognition ends the program, as
    // there are then no phones to make cues of.
    if (!aligned &&
        !search.recognize(speech, share(spelling.words.isEmpty() ? 0.05 : 0.5, 0.95), heard))
        return fail(QStringLiteral("The speech recognizer could not load its model."));
    // Frames are hundredths of a second and the end frame is included: frames 10 to 12 are told as
    // 0.10-0.13 s.
    for (const HeardPhone& phone : heard)
        note(QStringLiteral("Info"), QStringLiteral("Phone %1 %2-%3 s")
                                         .arg(phone.phone)
                                         .arg(phone.startFrame / 100.0, 0, 'f', 2)
                                         .arg((phone.endFrame + 1) / 100.0, 0, 'f', 2));
    // QSaveFile writes beside the target and replaces it at commit, so a failure on the way leaves
    // an earlier cue file whole. Phones placed from a script and phones merely heard are turned
    // into mouth shapes by different functions.
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(cueFileBytes(cuesFromPhones(
            heard, duration, options.fps, aligned ? shapeForPhone : shapeForHeardPhone))) < 0 ||
        !file.commit())
        return fail(QStringLiteral("Could not write the cue file %1.").arg(options.output));
    // Sent after the commit, so a reader that sees 1 can open the cue file.
    progress(1.0);
    return 0;
}
