/*
 * Converts a track to another sample rate by weighting nearby source frames with a filter kernel.
 * processTyped reduces the two rates to a ratio, has phaseFilters build one set of weights per
 * output phase, then applies to each output frame the set of its phase. phaseFilters takes the
 * kernel's reach from resampleFilterRadius and its values from resampleFilterValue, so a new type
 * number needs both. Nothing is kept between calls.
 */
#include "audio/TSoundTrackResample.h"

#include "audio/TSoundTrackT.h"

#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

namespace {

double sinc(double x) {
    const double px = std::numbers::pi * x;
    return px == 0.0 ? 1.0 : std::sin(px) / px;
}

// weights[t] belongs to source frame firstOffset + t, counted from the start of the phase's block;
// firstOffset can be negative.
struct PhaseFilter {
    int firstOffset = 0;
    std::vector<double> weights;
};

// One filter per phase p of the L output frames that span M source frames.
std::vector<PhaseFilter> phaseFilters(int filterType, double s, double d, int phases) {
    const double radius = resampleFilterRadius(filterType);
    const bool down = d < s;
    // Going down, the kernel is stretched by s / d so that it also damps frequencies the lower
    // rate cannot hold: from 48000 to 24000 a radius of 3 reaches 6 source frames.
    const double halfWidth = down ? radius * s / d : radius;
    const double scale = down ? d / s : 1.0;
    std::vector<PhaseFilter> filters(static_cast<std::size_t>(phases));
    for (int p = 0; p < phases; ++p) {
        PhaseFilter& filter = filters[std::size_t(p)];
        const double u = p * s / d;
        // When the rate rises, phase 0 falls exactly on a source frame, which passes through
        // unfiltered.
        if (p == 0 && d > s) {
            filter.weights = {1.0};
            continue;
        }
        // Both bounds leave out frames at exactly halfWidth, where the kernel is 0. From 44100 to
        // 48000 with radius 3, phase 1 has u = 0.91875 and takes frames -2 to 3.
        const int first = int(std::floor(u - halfWidth)) + 1;
        const int last = int(std::ceil(u + halfWidth)) - 1;
        filter.firstOffset = first;
        double sum = 0.0;
        for (int j = first; j <= last; ++j) {
            const double w = resampleFilterValue(filterType, (j - u) * scale);
            filter.weights.push_back(w);
            sum += w;
        }
        // Dividing by the sum keeps a constant signal at its level. An unknown type has radius 0
        // and so no taps, which leaves the sum at 0.
        if (sum != 0.0) {
            for (double& w : filter.weights)
                w /= sum;
        }
    }
    return filters;
}

} // namespace

double resampleFilterValue(int filterType, double x) {
    const double a = std::abs(x);
    const int radius = resampleFilterRadius(filterType);
    if (a >= radius)
        return 0.0;
    const double a2 = a * a;
    const double a3 = a2 * a;
    const double pi = std::numbers::pi;
    switch (filterType) {
    case 1:
        return 1.0 - a;
    case 2:
        return a < 1.0 ? 7.0 / 6.0 * a3 - 2.0 * a2 + 8.0 / 9.0
                       : -7.0 / 18.0 * a3 + 2.0 * a2 - 10.0 / 3.0 * a + 16.0 / 9.0;
    case 3:
        return a < 1.0 ? 2.5 * a3 - 3.5 * a2 + 1.0 : 0.5 * a3 - 2.5 * a2 + 4.0 * a - 2.0;
    case 4:
        return a < 1.0 ? 2.75 * a3 - 3.75 * a2 + 1.0 : 0.75 * a3 - 3.75 * a2 + 6.0 * a - 3.0;
    case 5:
        return a < 1.0 ? 3.0 * a3 - 4.0 * a2 + 1.0 : a3 - 5.0 * a2 + 8.0 * a - 4.0;
    case 6:
        return (0.5 + 0.5 * std::cos(pi * x / 2.0)) * sinc(x);
    case 7:
        return (0.5 + 0.5 * std::cos(pi * x / 3.0)) * sinc(x);
    case 8:
        return (0.54 + 0.46 * std::cos(pi * x / 2.0)) * sinc(x);
    case 9:
        return (0.54 + 0.46 * std::cos(pi * x / 3.0)) * sinc(x);
    case 10:
        return sinc(x / 2.0) * sinc(x);
    case 11:
        return sinc(x / 3.0) * sinc(x);
    case 12:
        return std::exp(-pi * a2);
    default:
        return 0.0;
    }
}

int resampleFilterRadius(int filterType) {
    switch (filterType) {
    case 1:
        return 1;
    case 7:
    case 9:
    case 11:
        return 3;
    default:
        return filterType >= 2 && filterType <= 12 ? 2 : 0;
    }
}

template <class S>
std::unique_ptr<TSoundTrack> TSoundTrackResample::processTyped(const TSoundTrackT<S>& source) {
    if (m_sampleRate < 1 || source.sampleRate() < 1)
        return nullptr;
    const double s = source.sampleRate();
    const double d = m_sampleRate;
    const int m = source.sampleCount();
    const double frames = TSoundTrack::framesAtRate(source.sampleRate(), m, m_sampleRate);
    // Checked while still a double, since converting a value beyond int's range is undefined.
    if (frames > double(std::numeric_limits<int>::max()))
        return nullptr;
    const int n = int(frames);
    auto result = std::make_unique<TSoundTrackT<S>>(m_sampleRate, n, source.sampleType());
    if (n > 0 && !result->buffer())
        return nullptr;
    if (n == 0 || m == 0)
        return result;

    // 44100 to 48000 gives g = 300, so 160 phases repeat every 147 source frames; output frame 161
    // uses phase 1 with v = 147 + firstOffset.
    const int g = std::gcd(m_sampleRate, source.sampleRate());
    const int phases = m_sampleRate / g;
    const qint64 advance = source.sampleRate() / g;
    const std::vector<PhaseFilter> filters = phaseFilters(m_filterType, s, d, phases);

    const S* in = source.samples();
    S* out = result->samples();
    for (int i = 0; i < n; ++i) {
        const PhaseFilter& filter = filters[std::size_t(i % phases)];
        const qint64 v = qint64(i / phases) * advance + filter.firstOffset;
        const qint64 taps = qint64(filter.weights.size());
        // Taps before the track's first frame are skipped: v = -2 starts at tap 2.
        const qint64 firstTap = std::max<qint64>(0, -v);
        const qint64 endTap = std::min<qint64>(taps, m - std::max<qint64>(v, 0));
        double sums[S::channels] = {};
        for (qint64 t = firstTap; t < endTap; ++t) {
            const S& frame = in[v + t];
            const double w = filter.weights[std::size_t(t)];
            for (int c = 0; c < S::channels; ++c)
                sums[c] += (S::number(frame.channel[c]) - S::centre) * w;
        }
        // Unsigned data is filtered around its centre, so missing taps at the
        // ends fade towards silence rather than towards byte 0.
        for (int c = 0; c < S::channels; ++c)
            out[i].channel[c] = S::fromRounded(sums[c] + S::centre);
    }
    return result;
}

// The template's body is not in the header, so each sample type is instantiated here for the calls
// from TSoundTransformForAll to link.
#define T_SOUND_INSTANTIATE(S)                                                                     \
    template std::unique_ptr<TSoundTrack> TSoundTrackResample::processTyped(const TSoundTrackT<S>&);
T_SOUND_SAMPLE_TYPES(T_SOUND_INSTANTIATE)
#undef T_SOUND_INSTANTIATE
