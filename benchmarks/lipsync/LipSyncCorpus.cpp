// Speaks a list of sentences with a set of voices (the lists lipsync-score
// reads) into a corpus for fitting the recognizer's learnt judges
// (benchmarks/lipsync/README.md):
//
//   lipsync-corpus [-j JOBS] SENTENCES VOICES FOLDER
//
// FOLDER gets each spoken sentence's samples as the recognizer hears them
// (16 kHz, 16 bits, mono, no header; the fitters take a steady noise out as
// the recognizer's judges do) and list.txt, the list the fitters read, one
// line a sentence and a speaker:
//
//   <samples> <sentence> <voice> <closed lips> <mouths>
//
// <sentence> counts the list's sentences from 0; <voice> counts the
// voices (a synthesizer's voice at any rate and noise is one); <closed lips>
// has a letter a 10 ms frame: 1 where an m, a b or a p is spoken at the
// middle of the frame's window, 0 where none is, x where one starts or ends
// within half a frame of it; <mouths> the mouth spoken there, a frame at a
// time, between commas. Each voice speaks in a process of its own, JOBS at
// once, and each sentence in one of its own.
#include "SpeakerSets.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"
#include "lipsync/PhoneCues.h"
#include "lipsync/recognizer/SpeechInput.h"
#include "lipsync/recognizer/SpeechSpectrum.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

constexpr int speechRate = 16000;

// The mouth spoken at that time, "rest" outside every phone.
QString mouthAt(const SpokenSentence& spoken, double seconds) {
    for (const SpokenPhoneme& phoneme : spoken.phonemes)
        if (phoneme.start <= seconds && seconds < phoneme.end)
            return shapeForPhone(phoneme.phone);
    return QStringLiteral("rest");
}

// The closed-lip letters and the mouths of the sentence's frames, as
// ClosedLipFrames frames the sound.
void labelFrames(const SpokenSentence& spoken, int sampleCount, QByteArray& closed,
                 QStringList& mouths) {
    constexpr double frameSeconds = double(frameSamples) / speechRate;
    const auto closedAt = [&](double seconds) {
        return mouthAt(spoken, seconds) == QLatin1String("mbp");
    };
    const int frames = std::max(sampleCount / frameSamples, 1);
    for (int f = 0; f < frames; ++f) {
        const double middle = (f * frameSamples + frameWindow / 2.0) / speechRate;
        const bool here = closedAt(middle);
        const bool edge = closedAt(middle - frameSeconds / 2) != here ||
                          closedAt(middle + frameSeconds / 2) != here;
        closed.append(edge ? 'x' : here ? '1' : '0');
        mouths.append(mouthAt(spoken, middle));
    }
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The samples as the recognizer hears them; false when the file cannot be
// read or converted.
bool heardSamples(const QString& wav, std::vector<std::int16_t>& samples) {
    const std::unique_ptr<TSoundTrack> sound = TSoundTrackReaderWav(wav).load();
    return sound && speechSamplesOf(*sound, samples) && !samples.empty();
}

// One speaker's sentences, each printed as its line of the list.
int speakSpeaker(const Speaker& speaker, qsizetype index, int voiceNumber,
                 const QStringList& sentences, const QDir& folder) {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "could not make a temporary folder\n");
        return 1;
    }
    const QString wav = dir.filePath(QStringLiteral("voice.wav"));
    for (qsizetype number = 0; number < sentences.size(); ++number) {
        const QString& sentence = sentences.at(number);
        SpokenSentence spoken;
        std::vector<std::int16_t> samples;
        // Noise of its own for every sentence and speaker.
        const unsigned seed = unsigned(1 + index * 10000 + number);
        if (!speakSentence(sentence, speaker.voice(), wav, spoken) ||
            (speaker.noiseDb > 0.0 && !addPinkNoise(wav, speaker.noiseDb, seed)) ||
            !heardSamples(wav, samples)) {
            std::fprintf(stderr, "%s could not speak \"%s\"\n", qPrintable(speaker.label()),
                         qPrintable(sentence));
            return 1;
        }
        const QString path = folder.absoluteFilePath(
            QStringLiteral("speaker%1-sentence%2.raw").arg(index).arg(number));
        if (!writeFile(path, QByteArray(reinterpret_cast<const char*>(samples.data()),
                                        qsizetype(samples.size() * sizeof(std::int16_t))))) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            return 1;
        }
        QByteArray closed;
        QStringList mouths;
        labelFrames(spoken, int(samples.size()), closed, mouths);
        std::printf("%s %lld %d %s %s\n", qPrintable(path), qlonglong(number), voiceNumber,
                    closed.constData(), qPrintable(mouths.join(QLatin1Char(','))));
    }
    return 0;
}

// Each speaker's voice number: one a synthesizer's voice, in the order
// the set first names them.
std::vector<int> voiceNumbers(const QList<Speaker>& speakers) {
    QStringList voices;
    std::vector<int> numbers;
    for (const Speaker& speaker : speakers) {
        const QString voice =
            QString::number(int(speaker.synthesizer)) + QLatin1Char(' ') + speaker.name;
        if (!voices.contains(voice))
            voices.append(voice);
        numbers.push_back(int(voices.indexOf(voice)));
    }
    return numbers;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SpeakerCommand command;
    if (const int exitCode = readSpeakerCommand(
            app.arguments().mid(1), 1, "lipsync-corpus [-j JOBS] SENTENCES VOICES FOLDER", command))
        return exitCode;
    const QStringList& arguments = command.arguments;
    const QStringList& sentences = command.sentences;
    const VoiceSet& set = command.set;
    const int jobs = command.jobs;
    const int speakerIndex = command.speakerIndex;
    const QDir folder(arguments.at(2));
    const std::vector<int> voices = voiceNumbers(set.speakers);
    if (speakerIndex >= 0)
        return speakSpeaker(set.speakers.at(speakerIndex), speakerIndex,
                            voices[size_t(speakerIndex)], sentences, folder);

    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(folder.path()));
        return 1;
    }
    std::vector<QByteArray> lines(size_t(set.speakers.size()));
    if (!runSpeakers(arguments, set.speakers, jobs, [&](qsizetype index, const QByteArray& output) {
            lines[size_t(index)] = output;
            return output.count('\n') == sentences.size();
        }))
        return 1;
    QByteArray list;
    for (const QByteArray& speaker : lines)
        list += speaker;
    const QString listPath = folder.filePath(QStringLiteral("list.txt"));
    if (!writeFile(listPath, list)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(listPath));
        return 1;
    }
    std::fprintf(stderr, "%lld sentences spoken by %lld speakers, listed in %s\n",
                 qlonglong(sentences.size()), qlonglong(set.speakers.size()), qPrintable(listPath));
    return 0;
}
