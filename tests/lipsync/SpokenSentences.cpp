#include "SpokenSentences.h"

#include "lipsync/PhoneCues.h"

#include <QCoreApplication>
#include <QHash>
#include <QProcess>

#include <cmath>

namespace {

// espeak-ng's phoneme mnemonics as US English phones.
QString phoneOfEspeakPhoneme(const QString& name) {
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

QString mouthOf(const SpokenPhoneme& phoneme) {
    return shapeForPhone(phoneme.phone);
}

bool runToEnd(QProcess& process, const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Each phone lasts from its start to the next one's.
void appendPhonemes(const QList<QPair<double, QString>>& starts, SpokenSentence& spoken) {
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const double start = starts.at(i).first;
        const double end = i + 1 < starts.size() ? starts.at(i + 1).first : spoken.seconds;
        const QString& name = starts.at(i).second;
        spoken.phonemes.append({name, phoneOfEspeakPhoneme(name), start, std::max(start, end)});
    }
}

bool speakWithEspeakNg(const QString& text, const Voice& voice, const QString& wavPath,
                       SpokenSentence& spoken) {
    QProcess speaker;
    if (!runToEnd(speaker,
                  QCoreApplication::applicationDirPath() +
                      QStringLiteral("/lipsync-speak-sentence"),
                  {voice.name, QString::number(voice.rate), text, wavPath}))
        return false;
    const QList<QByteArray> lines = speaker.readAllStandardOutput().split('\n');
    const QList<QByteArray> head = lines.value(0).split(' ');
    const int rate = head.value(3).toInt();
    if (head.size() != 4 || head.at(0) != "samples" || rate <= 0)
        return false;
    spoken.seconds = head.at(1).toDouble() / rate;
    QList<QPair<double, QString>> starts;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype space = lines.at(i).indexOf(' ');
        if (space > 0)
            starts.append({lines.at(i).left(space).toInt() / 1000.0,
                           QString::fromUtf8(lines.at(i).mid(space + 1))});
    }
    appendPhonemes(starts, spoken);
    return true;
}

} // namespace

bool speakSentence(const QString& text, const Voice& voice, const QString& wavPath,
                   SpokenSentence& spoken) {
    spoken = {};
    return speakWithEspeakNg(text, voice, wavPath, spoken);
}

CueAgreement& CueAgreement::operator+=(const CueAgreement& other) {
    frames += other.frames;
    withinFrame += other.withinFrame;
    exact += other.exact;
    closures += other.closures;
    closuresShown += other.closuresShown;
    shownChanges += other.shownChanges;
    spokenChanges += other.spokenChanges;
    return *this;
}

CueAgreement compareCues(const SpokenSentence& spoken, const QList<MouthCue>& cues, int fps) {
    CueAgreement agreement;
    agreement.frames = std::max(int(std::lround(spoken.seconds * fps)), 1);
    // Frames 0 .. frames + 1 (1-based; 0 and past the end rest), shown and
    // spoken at each frame's middle.
    QStringList shown(agreement.frames + 2, QStringLiteral("rest"));
    QStringList said(agreement.frames + 2, QStringLiteral("rest"));
    for (int frame = 1; frame <= agreement.frames; ++frame) {
        for (const MouthCue& cue : cues)
            if (cue.frame <= frame)
                shown[frame] = cue.shape;
        const double middle = (frame - 0.5) / fps;
        for (const SpokenPhoneme& phoneme : spoken.phonemes)
            if (phoneme.start <= middle && middle < phoneme.end)
                said[frame] = mouthOf(phoneme);
    }
    for (int frame = 1; frame <= agreement.frames; ++frame) {
        const QString& mouth = shown.at(frame);
        agreement.exact += mouth == said.at(frame);
        agreement.withinFrame +=
            mouth == said.at(frame - 1) || mouth == said.at(frame) || mouth == said.at(frame + 1);
        agreement.shownChanges += frame > 1 && mouth != shown.at(frame - 1);
        agreement.spokenChanges += frame > 1 && said.at(frame) != said.at(frame - 1);
    }
    for (const SpokenPhoneme& phoneme : spoken.phonemes) {
        if (mouthOf(phoneme) != QLatin1String("mbp"))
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
