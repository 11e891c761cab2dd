// Speaks one sentence through libespeak-ng into a 16-bit mono WAV file and
// prints the phonemes it reports, one "<milliseconds> <phoneme>" line each,
// after a "samples <count> rate <rate>" line.
//
// A process of its own for every sentence: espeak-ng keeps state from one
// sentence to the next (its voice's pitch and phase run on), so a sentence
// spoken in a long-lived process sounds a little different depending on what
// that process spoke before, and cannot be started afresh once ended.
//
//   lipsync-speak-sentence <voice> <words per minute> <text> <wav path>
#include <QByteArray>
#include <QSaveFile>
#include <QString>
#include <QtEndian>

#include <espeak-ng/speak_lib.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

struct Synthesis {
    std::vector<short> samples;
    std::vector<std::pair<int, QByteArray>> events; // milliseconds, phoneme
};

int collect(short* wav, int count, espeak_EVENT* events) {
    auto* synthesis = static_cast<Synthesis*>(events->user_data);
    if (wav && count > 0)
        synthesis->samples.insert(synthesis->samples.end(), wav, wav + count);
    for (espeak_EVENT* event = events; event->type != espeakEVENT_LIST_TERMINATED; ++event)
        if (event->type == espeakEVENT_PHONEME)
            synthesis->events.emplace_back(
                event->audio_position,
                QByteArray(event->id.string, int(qstrnlen(event->id.string, 8))));
    return 0;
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

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <voice> <words per minute> <text> <wav path>\n", argv[0]);
        return 2;
    }
    const int rate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_PHONEME_EVENTS);
    if (rate <= 0 || espeak_SetVoiceByName(argv[1]) != EE_OK) {
        std::fprintf(stderr, "espeak-ng has no voice %s\n", argv[1]);
        return 1;
    }
    espeak_SetSynthCallback(collect);
    espeak_SetParameter(espeakRATE, std::atoi(argv[2]), 0);
    Synthesis synthesis;
    const QByteArray text(argv[3]);
    if (espeak_Synth(text.constData(), size_t(text.size() + 1), 0, POS_CHARACTER, 0,
                     espeakCHARS_UTF8, nullptr, &synthesis) != EE_OK ||
        espeak_Synchronize() != EE_OK) {
        std::fprintf(stderr, "espeak-ng could not speak the text\n");
        return 1;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[4]));
    if (!file.open(QIODevice::WriteOnly) || file.write(wavBytes(synthesis.samples, rate)) <= 0 ||
        !file.commit()) {
        std::fprintf(stderr, "could not write %s\n", argv[4]);
        return 1;
    }
    std::printf("samples %zu rate %d\n", synthesis.samples.size(), rate);
    for (const auto& [milliseconds, phoneme] : synthesis.events)
        std::printf("%d %s\n", milliseconds, phoneme.constData());
    return 0;
}
