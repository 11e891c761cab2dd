/*
 * Shapes the tone and the space of a working-format track: applyToneFilter rewrites the samples in
 * place, while applyEcho and applyReverb read the input and write a longer track from longerBy
 * with room for the tail. All three clamp their settings, and leave the sound untouched when the
 * tone, delay or amount is 0 or workingTrack finds another format. Filter, ring and reverb state
 * is created per call, so nothing carries over from one clip to the next.
 */
#include "audio/SoundClipEffects.h"
#include "audio/TSoundTrack.h"
#include "audio/TSoundTrackT.h"

#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Working = TSoundTrackT<TStereo32Sample>;

const Working* workingTrack(const TSoundTrack& track) {
    const auto* working = dynamic_cast<const Working*>(&track);
    return working && working->sampleRate() >= 1 && working->sampleCount() > 0 ? working : nullptr;
}

// A silent track of the same format, longer by a tail; null when it
// cannot be held.
std::unique_ptr<Working> longerBy(const Working& track, qint64 tail) {
    const qint64 frames = qint64(track.sampleCount()) + tail;
    if (frames > INT_MAX)
        return nullptr;
    auto made = TSoundTrack::create(track.format(), int(frames));
    // The downcast relies on create giving the same sample type for the same format; a null from
    // it passes through as null.
    return std::unique_ptr<Working>(static_cast<Working*>(made.release()));
}

// One shelving stage of the tilt (Audio EQ Cookbook, Q 0.707), run in
// transposed direct form II.
struct Shelf {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;

    // gainA is the square root of the shelf's amplitude gain, which is why applyToneFilter divides
    // decibels by 40 and not 20.
    static Shelf make(bool high, double frequency, double gainA, double rate) {
        const double w0 = 2.0 * std::numbers::pi * frequency / rate;
        const double c = std::cos(w0);
        const double alpha = std::sin(w0) / 1.414;
        const double A = gainA;
        const double k = 2.0 * std::sqrt(A) * alpha;
        const double sign = high ? -1.0 : 1.0;
        // The high shelf is the low shelf with the cosine terms mirrored.
        const double b0 = A * ((A + 1) - sign * (A - 1) * c + k);
        const double b1 = sign * 2 * A * ((A - 1) - sign * (A + 1) * c);
        const double b2 = A * ((A + 1) - sign * (A - 1) * c - k);
        const double a0 = (A + 1) + sign * (A - 1) * c + k;
        const double a1 = -sign * 2 * ((A - 1) + sign * (A + 1) * c);
        const double a2 = (A + 1) + sign * (A - 1) * c - k;
        return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
    }
};

struct ShelfState {
    double z1 = 0, z2 = 0;

    double run(const Shelf& f, double x) {
        const double y = f.b0 * x + z1;
        // z1 must be updated first: it needs the z2 of the previous sample.
        z1 = f.b1 * x - f.a1 * y + z2;
        z2 = f.b2 * x - f.a2 * y;
        return y;
    }
};

// A delay line of floats with a read/write index that wraps.
struct Line {
    std::vector<float> data;
    std::size_t at = 0;

    explicit Line(int length)
        : data(std::size_t(length), 0.0f) {}
    float& current() { return data[at]; }
    void advance() { at = at + 1 == data.size() ? 0 : at + 1; }
};

// Eight lowpass-feedback combs and four allpasses, left and right apart.
class ReverbModel {
public:
    ReverbModel(int rate, int size, int decay) {
        const float scale = float(rate) / 44100.0f * (float(size) / 100.0f);
        const auto length = [scale](int base) {
            // The base lengths are frames at 44100 Hz and size 100; at 48000 Hz 1116 becomes 1215.
            // The floor of 1 matters at very low rates, as a Line without data has no current
            // value.
            return std::max(1, int(std::lround(float(base) * scale)));
        };
        static constexpr std::array<int, 8> combBase = {1116, 1212, 1300, 1450,
                                                        1188, 1277, 1374, 1520};
        static constexpr std::array<int, 4> allpassBase = {556, 441, 590, 475};
        for (int base : combBase)
            m_combs.push_back({Line(length(base))});
        for (int base : allpassBase)
            m_allpasses.push_back(Line(length(base)));
        // Runs from 0.28 at decay 0 to 0.92 at 100. Staying below 1 is what makes the combs die
        // away.
        m_feedback = float(decay) / 100.0f * 0.64f + 0.28f;
    }

    // The wet left and right for one mono input value.
    std::pair<float, float> run(float input) {
        float sums[2] = {0.0f, 0.0f};
        for (std::size_t i = 0; i < m_combs.size(); ++i) {
            Comb& comb = m_combs[i];
            const float out = comb.line.current();
            // A one-pole lowpass inside the loop, so high frequencies fade faster than low ones
            // with each round trip.
            comb.store = comb.store * 0.28f + out * 0.72f;
            comb.line.current() = input + comb.store * m_feedback;
            comb.line.advance();
            // Combs 0 to 3 feed the left side, 4 to 7 the right; their different lengths make a
            // mono input come out as stereo.
            sums[i / 4] += out;
        }
        float left = allpass(1, allpass(0, sums[0] * 0.25f));
        float right = allpass(3, allpass(2, sums[1] * 0.25f));
        return {left, right};
    }

private:
    struct Comb {
        Line line;
        float store = 0.0f;
    };

    float allpass(int index, float in) {
        Line& line = m_allpasses[std::size_t(index)];
        const float b = line.current();
        line.current() = in + b * 0.5f;
        line.advance();
        return b - in;
    }

    std::vector<Comb> m_combs;
    std::vector<Line> m_allpasses;
    float m_feedback = 0.28f;
};

} // namespace

void applyToneFilter(TSoundTrack& track, int tone) {
    const int t = std::clamp(tone, -12, 12);
    const Working* working = workingTrack(track);
    if (t == 0 || !working)
        return;
    const double rate = working->sampleRate();
    // For tone 12, gainA is 0.501 for the low shelf and 1.995 for the high one: -12 dB and +12 dB
    // at the ends of the spectrum.
    const Shelf low = Shelf::make(false, 250.0, std::pow(10.0, -t / 40.0), rate);
    const Shelf high = Shelf::make(true, 4000.0, std::pow(10.0, t / 40.0), rate);
    auto* s = static_cast<Working&>(track).samples();
    for (int c = 0; c < 2; ++c) {
        ShelfState first, second;
        for (int i = 0; i < working->sampleCount(); ++i) {
            const float x = sampleToFloat(s[i].channel[c]);
            const float y1 = float(first.run(low, x));
            s[i].channel[c] = floatToSample(float(second.run(high, y1)));
        }
    }
}

std::unique_ptr<TSoundTrack> applyEcho(std::unique_ptr<TSoundTrack> track, int delayMs,
                                       int feedbackPercent, int mixPercent) {
    const int delay = std::clamp(delayMs, 0, 1500);
    // working points into track, which this function owns until it returns, so the input stays
    // readable while out is filled.
    const Working* working = track ? workingTrack(*track) : nullptr;
    if (delay <= 0 || !working)
        return track;
    const float g = float(std::clamp(feedbackPercent, 0, 90)) / 100.0f;
    const float w = float(std::clamp(mixPercent, 0, 100)) / 100.0f;
    const int rate = working->sampleRate();
    const int n = working->sampleCount();
    const int d = std::max(1, int(qint64(delay) * rate / 1000));
    // Echoes until they fall by 60 dB, at most 5 s.
    qint64 tail = 0;
    if (g > 0.0f) {
        // g lies between 0.01 and 0.9, so its logarithm is negative and not zero. At 48000 Hz with
        // a delay of 250 ms and g 0.5, d is 12000 and echoes 10, a tail of 120000 frames or 2.5 s.
        const double echoes = std::ceil(std::log(0.001) / std::log(double(g)));
        tail = std::min<qint64>(qint64(5) * rate, qint64(d) * qint64(echoes));
    }
    auto out = longerBy(*working, tail);
    if (!out)
        return nullptr;
    const int total = out->sampleCount();
    const TStereo32Sample* in = working->samples();
    TStereo32Sample* o = out->samples();
    // y[i - d] for each channel, a ring of d frames.
    std::vector<float> ring(std::size_t(d) * 2, 0.0f);
    for (int i = 0; i < total; ++i) {
        // Slot i % d was last written d frames ago, so it holds the earlier y until the new one
        // replaces it; the first d frames read zeros.
        float* past = ring.data() + std::size_t(i % d) * 2;
        for (int c = 0; c < 2; ++c) {
            const float x = i < n ? sampleToFloat(in[i].channel[c]) : 0.0f;
            const float y = x + g * past[c];
            past[c] = y;
            o[i].channel[c] = floatToSample(w * y + (1.0f - w) * x);
        }
    }
    return out;
}

std::unique_ptr<TSoundTrack> applyReverb(std::unique_ptr<TSoundTrack> track, int amount, int decay,
                                         int size) {
    amount = std::clamp(amount, 0, 100);
    const Working* working = track ? workingTrack(*track) : nullptr;
    if (amount <= 0 || !working)
        return track;
    decay = std::clamp(decay, 0, 100);
    size = std::clamp(size, 50, 150);
    const int rate = working->sampleRate();
    const int n = working->sampleCount();
    // From 0.4 s at decay 0 to 4 s at 100; decay 50 at 48000 Hz gives 2.2 s, 105600 frames.
    const qint64 tail =
        std::min<qint64>(qint64(6) * rate, std::llround(rate * (decay / 100.0 * 3.6 + 0.4)));
    auto out = longerBy(*working, tail);
    if (!out)
        return nullptr;
    const int total = out->sampleCount();
    ReverbModel model(rate, size, decay);
    const float wet = float(amount) / 100.0f;
    const TStereo32Sample* in = working->samples();
    TStereo32Sample* o = out->samples();
    for (int i = 0; i < total; ++i) {
        const float left = i < n ? sampleToFloat(in[i].channel[0]) : 0.0f;
        const float right = i < n ? sampleToFloat(in[i].channel[1]) : 0.0f;
        const auto [wetLeft, wetRight] = model.run((left + right) * 0.5f);
        // The dry sound stays at full level and the reverb is added on top, unlike the echo's
        // blend; floatToSample clips a sum beyond full scale.
        o[i].channel[0] = floatToSample(wetLeft * wet + left);
        o[i].channel[1] = floatToSample(wetRight * wet + right);
    }
    return out;
}
