#include "SpokenSentences.h"

#include "lipsync/PhoneCues.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QtEndian>

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Synthesis {
    std::vector<short> samples;
    QList<QPair<int, QString>> events; // milliseconds, phoneme
};

int collect(short* wav, int count, espeak_EVENT* events) {
    auto* synthesis = static_cast<Synthesis*>(events->user_data);
    if (wav && count > 0)
        synthesis->samples.insert(synthesis->samples.end(), wav, wav + count);
    for (espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event)
        if (event->type == espeakEVENT_PHONEME)
            synthesis->events.append(
                {event->audio_position,
                 QString::fromUtf8(event->id.string, int(qstrnlen(event->id.string, 8)))});
    return 0;
}

// Once per process: espeak-ng does not start again after it ends. How it
// speaks a sentence then hangs a little on what it spoke before.
int sampleRate() {
    static const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
    return rate;
}

QByteArray wavBytes(const std::vector<short>& samples, int rate) {
    QByteArray bytes;
    const auto u32 = [&bytes](quint32 v) {
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&v), 4);
    };
    const auto u16 = [&bytes](quint16 v) {
        v = qToLittleEndian(v);
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    };
    const auto data = quint32(samples.size() * 2);
    bytes += "RIFF";
    u32(36 + data);
    bytes += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(quint32(rate));
    u32(quint32(rate) * 2);
    u16(2);
    u16(16);
    bytes += "data";
    u32(data);
    for (short sample : samples)
        u16(quint16(sample));
    return bytes;
}

QString mouthOf(const QString& phoneme) {
    return shapeForPhone(arpabetOfSpokenPhoneme(phoneme));
}

} // namespace

bool speakSentence(const QString& text, const QString& voice, int wordsPerMinute,
                   const QString& wavPath, SpokenSentence& spoken) {
    const int rate = sampleRate();
    if (rate <= 0 || espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK)
        return false;
    espeak_SetSynthCallback(collect);
    espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
    Synthesis synthesis;
    const QByteArray utf8 = text.toUtf8();
    if (espeak_Synth(utf8.constData(), size_t(utf8.size() + 1), 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, &synthesis) != EE_OK ||
        espeak_Synchronize() != EE_OK)
        return false;
    spoken = {};
    spoken.seconds = double(synthesis.samples.size()) / rate;
    for (qsizetype i = 0; i < synthesis.events.size(); ++i) {
        const double start = synthesis.events.at(i).first / 1000.0;
        const double end = i + 1 < synthesis.events.size()
                               ? synthesis.events.at(i + 1).first / 1000.0
                               : spoken.seconds;
        spoken.phonemes.append({synthesis.events.at(i).second, start, std::max(start, end)});
    }
    QSaveFile file(wavPath);
    return file.open(QIODevice::WriteOnly) && file.write(wavBytes(synthesis.samples, rate)) > 0 &&
           file.commit();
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
