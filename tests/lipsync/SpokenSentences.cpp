#include "SpokenSentences.h"

#include "lipsync/PhoneCues.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

#include <algorithm>
#include <cmath>

namespace {

QString mouthOf(const QString& phoneme) {
    return shapeForPhone(arpabetOfSpokenPhoneme(phoneme));
}

} // namespace

bool speakSentence(const QString& text, const QString& voice, int wordsPerMinute,
                   const QString& wavPath, SpokenSentence& spoken) {
    QProcess speaker;
    speaker.start(QCoreApplication::applicationDirPath() +
                      QStringLiteral("/lipsync-speak-sentence"),
                  {voice, QString::number(wordsPerMinute), text, wavPath});
    if (!speaker.waitForFinished(60000) || speaker.exitStatus() != QProcess::NormalExit ||
        speaker.exitCode() != 0)
        return false;
    const QList<QByteArray> lines = speaker.readAllStandardOutput().split('\n');
    const QList<QByteArray> head = lines.value(0).split(' ');
    const int rate = head.value(3).toInt();
    if (head.size() != 4 || head.at(0) != "samples" || rate <= 0)
        return false;
    spoken = {};
    spoken.seconds = head.at(1).toDouble() / rate;
    QList<QPair<double, QString>> events;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype space = lines.at(i).indexOf(' ');
        if (space > 0)
            events.append({lines.at(i).left(space).toInt() / 1000.0,
                           QString::fromUtf8(lines.at(i).mid(space + 1))});
    }
    for (qsizetype i = 0; i < events.size(); ++i) {
        const double start = events.at(i).first;
        const double end = i + 1 < events.size() ? events.at(i + 1).first : spoken.seconds;
        spoken.phonemes.append({events.at(i).second, start, std::max(start, end)});
    }
    return true;
}

QString arpabetOfSpokenPhoneme(const QString& name) {
    static const QHash<QString, QString> table = {
        {"@", "AH"},   {"@2", "AH"}, {"@5", "AH"}, {"@L", "L"},  {"3", "ER"},  {"3:", "ER"},
        {"a", "AE"},   {"a#", "AH"}, {"A:", "AA"}, {"A@", "AA"}, {"aI", "AY"}, {"aI@", "AY"},
        {"aU", "AW"},  {"e", "EH"},  {"E", "EH"},  {"e@", "EH"}, {"eI", "EY"}, {"i", "IY"},
        {"i:", "IY"},  {"I", "IH"},  {"I2", "IH"}, {"I#", "IH"}, {"i@", "IY"}, {"0", "AA"},
        {"O", "AO"},   {"O:", "AO"}, {"O@", "AO"}, {"o@", "AO"}, {"oU", "OW"}, {"OI", "OY"},
        {"u:", "UW"},  {"U", "UH"},  {"U@", "UH"}, {"V", "AH"},  {"p", "P"},   {"b", "B"},
        {"t", "T"},    {"d", "D"},   {"k", "K"},   {"g", "G"},   {"f", "F"},   {"v", "V"},
        {"T", "TH"},   {"D", "DH"},  {"s", "S"},   {"z", "Z"},   {"S", "SH"},  {"Z", "ZH"},
        {"tS", "CH"},  {"dZ", "JH"}, {"m", "M"},   {"n", "N"},   {"N", "NG"},  {"l", "L"},
        {"r", "R"},    {"r-", "R"},  {"w", "W"},   {"j", "Y"},   {";", "Y"},   {"h", "HH"},
        {"t#", "T"},   {"d#", "D"},  {"n-", "N"},  {"l-", "L"},  {"?", "T"},   {"_", "SIL"},
        {"_:", "SIL"}, {"_!", "SIL"}};
    return table.value(name);
}

CueAgreement compareCues(const SpokenSentence& spoken, const QList<MouthCue>& cues, int fps) {
    CueAgreement agreement;
    agreement.frames = std::max(int(std::lround(spoken.seconds * fps)), 1);
    // The shown mouth of frames 0 .. frames + 1 (1-based; 0 and past the end rest).
    QStringList shown(agreement.frames + 2, QStringLiteral("rest"));
    for (int frame = 1; frame <= agreement.frames; ++frame)
        for (const MouthCue& cue : cues)
            if (cue.frame <= frame)
                shown[frame] = cue.shape;
    const auto spokenAt = [&spoken](double seconds) {
        for (const SpokenPhoneme& phoneme : spoken.phonemes)
            if (phoneme.start <= seconds && seconds < phoneme.end)
                return mouthOf(phoneme.name);
        return QStringLiteral("rest");
    };
    for (int frame = 1; frame <= agreement.frames; ++frame) {
        const QString mouth = spokenAt((frame - 0.5) / fps);
        if (shown.at(frame - 1) == mouth || shown.at(frame) == mouth ||
            shown.at(frame + 1) == mouth)
            ++agreement.agreeing;
    }
    for (const SpokenPhoneme& phoneme : spoken.phonemes) {
        if (mouthOf(phoneme.name) != QLatin1String("mbp"))
            continue;
        ++agreement.closures;
        const int first = std::max(int(phoneme.start * fps), 1);
        const int last = std::min(int(phoneme.end * fps) + 2, agreement.frames + 1);
        for (int frame = first; frame <= last; ++frame)
            if (shown.at(frame) == QLatin1String("mbp")) {
                ++agreement.closuresShown;
                break;
            }
    }
    return agreement;
}
