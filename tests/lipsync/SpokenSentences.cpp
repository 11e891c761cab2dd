/*
 * Has espeak-ng or festival speak a sentence into a WAV file, and scores mouth cues against the
 * phones the synthesizer reports. speakSentence picks one of two paths; both gather start times,
 * set the sound's length and hand them to appendPhonemes, which turns them into spans. compareCues
 * then samples those spans and the cues frame by frame. addPinkNoise rewrites the WAV in place
 * without moving any phone, so it belongs between speaking a sentence and reading it with
 * spokenSamples.
 */
#include "SpokenSentences.h"

#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackReaderWav.h"
#include "audio/TSoundTrackWriterWav.h"
#include "lipsync/PhoneCues.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// espeak-ng's phoneme mnemonics as US English phones.
QString phoneOfEspeakPhoneme(const QString& name) {
    static const QHash<QString, QString> table = {
        {"@", "AH"},   {"@2", "AH"},  {"@5", "AH"}, {"@L", "L"},   {"3", "ER"},  {"3:", "ER"},
        {"a", "AE"},   {"a#", "AH"},  {"A:", "AA"}, {"A@", "AA"},  {"aI", "AY"}, {"aI@", "AY"},
        {"aU", "AW"},  {"e", "EH"},   {"E", "EH"},  {"e@", "EH"},  {"eI", "EY"}, {"i", "IY"},
        {"i:", "IY"},  {"I", "IH"},   {"I2", "IH"}, {"I#", "IH"},  {"i@", "IY"}, {"0", "AA"},
        {"O", "AO"},   {"O:", "AO"},  {"O@", "AO"}, {"o@", "AO"},  {"oU", "OW"}, {"OI", "OY"},
        {"u:", "UW"},  {"U", "UH"},   {"U@", "UH"}, {"V", "AH"},   {"p", "P"},   {"b", "B"},
        {"t", "T"},    {"d", "D"},    {"k", "K"},   {"g", "G"},    {"f", "F"},   {"v", "V"},
        {"T", "TH"},   {"D", "DH"},   {"s", "S"},   {"z", "Z"},    {"S", "SH"},  {"Z", "ZH"},
        {"tS", "CH"},  {"dZ", "JH"},  {"m", "M"},   {"n", "N"},    {"N", "NG"},  {"l", "L"},
        {"r", "R"},    {"r-", "R"},   {"w", "W"},   {"j", "Y"},    {";", "Y"},   {"h", "HH"},
        {"t#", "T"},   {"d#", "D"},   {"n-", "N"},  {"l-", "L"},   {"?", "T"},   {"_", "SIL"},
        {"_:", "SIL"}, {"_!", "SIL"}, {"aa", "AA"}, {"aI2", "AY"}, {"O2", "AO"}, {"i@3", "IY"},
        {"VR", "ER"},  {"w#", "W"},   {"t2", "T"},  {"t[", "T"}};
    // A mnemonic the table lacks gives an empty string; compareCues then lists the phone under the
    // synthesizer's own name.
    return table.value(name);
}

// festival's US English phone set is ARPAbet in lower case, with a few
// phones of its own.
QString phoneOfFestivalPhone(const QString& name) {
    static const QHash<QString, QString> extra = {
        {"ax", "AH"}, {"axr", "ER"}, {"dx", "D"},    {"el", "L"},   {"em", "M"},    {"en", "N"},
        {"nx", "N"},  {"hv", "HH"},  {"pau", "SIL"}, {"h#", "SIL"}, {"brth", "SIL"}};
    // The table goes first because upper-casing alone would turn "ax" into "AX" rather than "AH".
    if (const auto own = extra.find(name); own != extra.end())
        return *own;
    const QString phone = name.toUpper();
    // A phone that shapeForPhone puts at "rest" counts as unknown and comes back empty. Pauses
    // must therefore stand in the table above, as "pau" does, to come back as "SIL".
    return shapeForPhone(phone) != QLatin1String("rest") ? phone : QString();
}

QString mouthOf(const SpokenPhoneme& phoneme) {
    return shapeForPhone(phoneme.phone);
}

// False when the program does not start, runs longer than 60 seconds, crashes or exits with a code
// other than 0. The exit code means something only after a normal exit, so that is asked first.
bool runToEnd(QProcess& process, const QString& program, const QStringList& arguments) {
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// Each phone lasts from its start to the next one's.
void appendPhonemes(const QList<QPair<double, QString>>& starts, const Voice& voice,
                    SpokenSentence& spoken) {
    for (qsizetype i = 0; i < starts.size(); ++i) {
        const double start = starts.at(i).first;
        // The last phone has no successor and ends with the sound, so spoken.seconds must be set
        // before this is called. Starts of 0.00 and 0.12 in a sound of 0.30 s give 0.00 to 0.12
        // and 0.12 to 0.30. A last start past the sound's end gives a phone of no length, not a
        // negative one.
        const double end = i + 1 < starts.size() ? starts.at(i + 1).first : spoken.seconds;
        const QString& name = starts.at(i).second;
        spoken.phonemes.append({name,
                                voice.synthesizer == Synthesizer::EspeakNg
                                    ? phoneOfEspeakPhoneme(name)
                                    : phoneOfFestivalPhone(name),
                                start, std::max(start, end)});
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
    // The helper prints its head line first: "samples 44100 rate 22050" gives 44100 / 22050 = 2
    // seconds. With fields absent, value() yields an empty one and the rate reads as 0, which the
    // check below turns down before the division.
    const QList<QByteArray> lines = speaker.readAllStandardOutput().split('\n');
    const QList<QByteArray> head = lines.value(0).split(' ');
    const int rate = head.value(3).toInt();
    if (head.size() != 4 || head.at(0) != "samples" || rate <= 0)
        return false;
    spoken.seconds = head.at(1).toDouble() / rate;
    QList<QPair<double, QString>> starts;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // "120 p" becomes the phone p at 0.12 s, and the empty piece after the last line break is
        // skipped. A line with nothing after its space is kept under an empty name, so it still
        // ends the phone before it.
        const qsizetype space = lines.at(i).indexOf(' ');
        if (space > 0)
            starts.append({lines.at(i).left(space).toInt() / 1000.0,
                           QString::fromUtf8(lines.at(i).mid(space + 1))});
    }
    appendPhonemes(starts, voice, spoken);
    return true;
}

QString schemeString(QString text) {
    // Backslashes are doubled before the quotes are escaped; the other way round, the backslashes
    // put before quotes would be doubled too and the string would end early.
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), "\\\"");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool speakWithFestival(const QString& text, const Voice& voice, const QString& wavPath,
                       SpokenSentence& spoken) {
    // Holds the segment file and is deleted with it on return, so the segments are read before
    // then.
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString segments = dir.filePath(QStringLiteral("segments"));
    // A rate of 125 is a speed of 1.25: HTS voices get 1.25 itself, diphone voices its inverse, a
    // stretch of 0.8.
    const double speed = voice.rate / 100.0;
    // The diphone voices stretch their durations; the HTS voices' engine
    // takes a speed.
    const QString pace =
        QLatin1String(voice.name).endsWith(QLatin1String("_hts"))
            ? QStringLiteral("(set! hts_engine_params (append hts_engine_params (list (list "
                             "\"-r\" %1))))")
                  .arg(speed)
            : QStringLiteral("(Parameter.set 'Duration_Stretch %1)").arg(1.0 / speed);
    QProcess festival;
    // festival evaluates these in order. The pace follows the voice, whose selection sets
    // parameters of its own, and both saves need the utt made before them.
    if (!runToEnd(
            festival, QStringLiteral("festival"),
            {QStringLiteral("-b"), QStringLiteral("(voice_%1)").arg(voice.name), pace,
             QStringLiteral("(set! utt (utt.synth (Utterance Text %1)))").arg(schemeString(text)),
             QStringLiteral("(utt.save.wave utt %1 'riff)").arg(schemeString(wavPath)),
             QStringLiteral("(utt.save.segs utt %1)").arg(schemeString(segments))}))
        return false;
    const std::unique_ptr<TSoundTrack> sound = TSoundTrackReaderWav(wavPath).load();
    QFile file(segments);
    if (!sound || !file.open(QIODevice::ReadOnly))
        return false;
    spoken.seconds = sound->duration();
    // "<end seconds> <colour> <phone>" per segment after a "#" line.
    QList<QPair<double, QString>> starts;
    // A segment line holds only its end, so each phone starts where the one before it ended: "0.22
    // 100 pau" and "0.30 100 h" put pau at 0.0 and h at 0.22. The last end is not used, as that
    // phone runs to the end of the sound.
    double start = 0.0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        bool ok = false;
        const double end = fields.value(0).toDouble(&ok);
        // Passes over the "#" line and blank lines, whose first field is no number.
        if (!ok || fields.size() != 3)
            continue;
        starts.append({start, QString::fromUtf8(fields.at(2))});
        start = end;
    }
    appendPhonemes(starts, voice, spoken);
    return !spoken.phonemes.isEmpty();
}

} // namespace

bool speakSentence(const QString& text, const Voice& voice, const QString& wavPath,
                   SpokenSentence& spoken) {
    // Phones are appended further down, so a reused sentence would otherwise keep those of the one
    // before.
    spoken = {};
    return voice.synthesizer == Synthesizer::EspeakNg
               ? speakWithEspeakNg(text, voice, wavPath, spoken)
               : speakWithFestival(text, voice, wavPath, spoken);
}

bool addPinkNoise(const QString& wavPath, double signalToNoiseDb, unsigned seed) {
    const std::unique_ptr<TSoundTrack> read = TSoundTrackReaderWav(wavPath).load();
    // Converted to 16 bits and one channel at its own rate, so that the buffer below can be taken
    // as one int16 per sample.
    const std::unique_ptr<TSoundTrack> sound =
        read ? convertSoundTrack(*read, {read->sampleRate(), 16, 1, true, 1}) : nullptr;
    if (!sound)
        return false;
    auto* samples = reinterpret_cast<std::int16_t*>(sound->buffer());
    const int count = sound->sampleCount();
    // White noise through Paul Kellet's filter, -3 dB an octave.
    std::mt19937 random(seed);
    // The noise is kept until the whole sound has been seen, since its gain depends on the total
    // power of both.
    std::vector<double> noise(static_cast<size_t>(count));
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0;
    double signalPower = 0.0;
    double noisePower = 0.0;
    for (int i = 0; i < count; ++i) {
        // The generator's raw numbers are scaled to -1 .. 1 by hand: the standard fixes mt19937's
        // sequence but not that of its distributions, which can differ between libraries.
        const double white = double(random()) / random.max() * 2.0 - 1.0;
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        noise[size_t(i)] = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        // Set only after the sum above, so b6 adds the white value of the sample before. b0 to b5
        // carry over from sample to sample as well.
        b6 = white * 0.115926;
        signalPower += double(samples[i]) * samples[i];
        noisePower += noise[size_t(i)] * noise[size_t(i)];
    }
    // A sound without samples ends here, before the division by the noise's power.
    if (noisePower <= 0.0)
        return false;
    // Both powers are sums over the same samples, so their ratio is that of the means. With sums
    // of 1000000 and 1 at 20 dB the gain is sqrt(1000000 / 100) = 100, which lifts the noise to
    // 10000, a hundredth of the signal. Silence gives a gain of 0 and stays silent.
    const double gain = std::sqrt(signalPower / noisePower / std::pow(10.0, signalToNoiseDb / 10));
    // Clamped because a sum such as 40000 would wrap to a negative sample; it becomes 32767.
    for (int i = 0; i < count; ++i)
        samples[i] = std::int16_t(
            std::clamp(std::lround(samples[i] + gain * noise[size_t(i)]), -32768L, 32767L));
    return TSoundTrackWriterWav(wavPath).save(*sound);
}

CueAgreement& CueAgreement::operator+=(const CueAgreement& other) {
    // Counts are added, not shares, so a long sentence weighs more than a short one: 10 of 10
    // frames and 45 of 90 make 55 of 100, not the 75 per cent their shares average to.
    frames += other.frames;
    withinFrame += other.withinFrame;
    exact += other.exact;
    closures += other.closures;
    closuresShown += other.closuresShown;
    strayClosures += other.strayClosures;
    shownChanges += other.shownChanges;
    spokenChanges += other.spokenChanges;
    for (auto it = other.spokenFrames.begin(); it != other.spokenFrames.end(); ++it)
        spokenFrames[it.key()] += it.value();
    for (auto it = other.agreedFrames.begin(); it != other.agreedFrames.end(); ++it)
        agreedFrames[it.key()] += it.value();
    for (auto it = other.strayOnPhones.begin(); it != other.strayOnPhones.end(); ++it)
        strayOnPhones[it.key()] += it.value();
    return *this;
}

CueAgreement compareCues(const SpokenSentence& spoken, const QList<MouthCue>& cues, int fps) {
    CueAgreement agreement;
    agreement.frames = std::max(int(std::lround(spoken.seconds * fps)), 1);
    // Frames 0 .. frames + 1 (1-based; 0 and past the end rest), shown and
    // spoken at each frame's middle.
    QStringList shown(agreement.frames + 2, QStringLiteral("rest"));
    // The extra frame at either end lets the loops below look at frame - 1 and frame + 1 without a
    // bounds check.
    QStringList said(agreement.frames + 2, QStringLiteral("rest"));
    QStringList saidPhone(agreement.frames + 2, QStringLiteral("SIL"));
    for (int frame = 1; frame <= agreement.frames; ++frame) {
        // The last cue in the list that has begun wins, so the cues must come in order of frame.
        // Frames before the first cue stay at rest.
        for (const MouthCue& cue : cues)
            if (cue.frame <= frame)
                shown[frame] = cue.shape;
        // At 25 fps frame 1 is judged at 0.02 s. A phone holds its start but not its end, so two
        // that touch never claim the same frame, and one that falls between two middles claims
        // none.
        const double middle = (frame - 0.5) / fps;
        for (const SpokenPhoneme& phoneme : spoken.phonemes)
            if (phoneme.start <= middle && middle < phoneme.end) {
                said[frame] = mouthOf(phoneme);
                saidPhone[frame] = phoneme.phone.isEmpty() ? phoneme.name : phoneme.phone;
            }
    }
    const QLatin1String closed("mbp");
    for (int frame = 1; frame <= agreement.frames; ++frame) {
        const QString& mouth = shown.at(frame);
        agreement.exact += mouth == said.at(frame);
        const bool agreed =
            mouth == said.at(frame - 1) || mouth == said.at(frame) || mouth == said.at(frame + 1);
        agreement.withinFrame += agreed;
        ++agreement.spokenFrames[said.at(frame)];
        // Adds 0 when the frame disagrees, which still makes the entry, so both maps hold the same
        // mouths. The frame counts under its own spoken mouth even when a neighbour's matched.
        agreement.agreedFrames[said.at(frame)] += agreed;
        if (mouth == closed && said.at(frame - 1) != closed && said.at(frame) != closed &&
            said.at(frame + 1) != closed) {
            ++agreement.strayClosures;
            ++agreement.strayOnPhones[saidPhone.at(frame)];
        }
        // Frame 1 is left out, or a mouth already open there would count as a change from the
        // resting frame 0.
        agreement.shownChanges += frame > 1 && mouth != shown.at(frame - 1);
        agreement.spokenChanges += frame > 1 && said.at(frame) != said.at(frame - 1);
    }
    // Closures are counted by phone and not by frame, so one too short to reach any frame's middle
    // still has to be shown. A single closed frame can serve two neighbouring phones.
    for (const SpokenPhoneme& phoneme : spoken.phonemes) {
        if (mouthOf(phoneme) != closed)
            continue;
        ++agreement.closures;
        // Frame f (from 1) spans [f - 1, f) / fps: the frames the phone
        // spans, and the two after it.
        const int first = std::max(int(std::floor(phoneme.start * fps)) + 1, 1);
        // At 25 fps a phone from 0.10 to 0.14 s spans frames 3 to 4 and may be shown up to frame
        // 6. One of no length still gets its first frame.
        const int spanEnd = std::max(int(std::ceil(phoneme.end * fps)), first);
        // frames + 1 is the last index shown has.
        const int last = std::min(spanEnd + 2, agreement.frames + 1);
        for (int frame = first; frame <= last; ++frame)
            if (shown.at(frame) == closed) {
                ++agreement.closuresShown;
                break;
            }
    }
    return agreement;
}

std::vector<std::int16_t> spokenSamples(const QString& wavPath) {
    const std::unique_ptr<TSoundTrack> read = TSoundTrackReaderWav(wavPath).load();
    const std::unique_ptr<TSoundTrack> sound =
        read ? convertSoundTrack(*read, TSoundFormat{16000, 16, 1, true, 1}) : nullptr;
    if (!sound)
        return {};
    const auto* samples = reinterpret_cast<const std::int16_t*>(sound->buffer());
    // Copied out, because the buffer goes with the sound on return.
    return {samples, samples + sound->sampleCount()};
}
