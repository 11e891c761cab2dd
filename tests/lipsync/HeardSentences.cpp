/*
 * Speaks a sentence into voice.wav, runs the recognizer on it to get cues.dat, then scores those
 * cues against the spoken phones. Each step needs the output of the one before, so the first
 * failure returns false.
 */
#include "HeardSentences.h"

#include "lipsync/MouthCues.h"
#include "lipsync/RecognizerRun.h"

#include <QDir>
#include <QElapsedTimer>

bool hearSentence(const QString& recognizer, const QString& sentence, const Voice& voice,
                  double noiseDb, bool withScript, const QString& folder, int fps,
                  HeardSentence& heard, QString& error) {
    constexpr unsigned noiseSeed = 138;
    // Reset first, so a failed call can't leave an earlier sentence's scores behind.
    heard = {};
    const QDir dir(folder);
    const QString wav = dir.filePath(QStringLiteral("voice.wav"));
    if (!speakSentence(sentence, voice, wav, heard.spoken) ||
        (noiseDb > 0.0 && !addPinkNoise(wav, noiseDb, noiseSeed))) {
        error = QStringLiteral("%1 could not speak %2").arg(QLatin1String(voice.name), sentence);
        return false;
    }
    RecognizerRun run;
    const QString cuePath = dir.filePath(QStringLiteral("cues.dat"));
    QElapsedTimer clock;
    clock.start();
    if (!run.run({recognizer, wav, cuePath, fps, withScript ? sentence : QString(), false}, &error))
        return false;
    heard.runSeconds = clock.nsecsElapsed() / 1e9;
    heard.notes = run.notes();
    QList<MouthCue> cues;
    if (!readMouthCues(cuePath, cues, &error))
        return false;
    heard.agreement = compareCues(heard.spoken, cues, fps);
    return true;
}

bool scriptAligned(const QString& sentence, const QStringList& notes) {
    // The list must hold this exact entry. The count comes from splitting at single spaces, so "a
    // b c" asks for 3 words and a doubled space would count as one more.
    return notes.contains(
        QStringLiteral("Info: Script aligned: %1 words").arg(sentence.split(' ').size()));
}
