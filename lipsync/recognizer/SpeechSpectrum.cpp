/*
 * Turns 16-bit speech samples into spectra, loudness and a denoised copy, with fourier beneath
 * both the spectra and the noise removal. The noise removal asks hasSteadyNoise first and returns
 * a sound with quiet gaps as it came. Otherwise it goes over the windows twice: once for their
 * energies, to learn the noise from the quietest, then in time order to scale each frequency and
 * overlap-add the result. That second pass cannot be reordered, since each gain rests on the
 * window before.
 */
#include "lipsync/recognizer/SpeechSpectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

void fourier(std::vector<std::complex<double>>& values) {
    const size_t n = values.size();
    // Puts the values in bit-reversed order: j counts up with its bits mirrored, so for 8 values
    // index 1 trades with 4 and 3 with 6. Swapping only when i < j keeps a pair from being swapped
    // back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2.0 * std::numbers::pi / double(length);
        const std::complex<double> turn(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w(1.0);
            for (size_t j = 0; j < length / 2; ++j) {
                const std::complex<double> u = values[i + j];
                const std::complex<double> v = values[i + j + length / 2] * w;
                values[i + j] = u + v;
                values[i + j + length / 2] = u - v;
                w *= turn;
            }
        }
    }
}

FramePower framePower(const std::int16_t* samples, int count, int frame) {
    std::vector<std::complex<double>> spectrum(fftSize);
    // Frame 2 starts at sample 320 and reads to 729. Past its 410 samples the spectrum stays zero
    // up to 512, the power of two fourier needs.
    const int from = frame * frameSamples;
    for (int i = 0; i < frameWindow; ++i) {
        const int at = from + i;
        const double sample = at >= 0 && at < count ? samples[at] : 0.0;
        spectrum[size_t(i)] =
            sample * (0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * i / (frameWindow - 1)));
    }
    fourier(spectrum);
    FramePower power(fftSize / 2, 0.0);
    for (size_t k = 1; k < power.size(); ++k)
        power[k] = std::norm(spectrum[k]);
    return power;
}

bool hasSteadyNoise(const std::int16_t* samples, int count) {
    constexpr int block = 160;
    constexpr double noisyWithinDb = 40.0;
    if (count < block)
        return false;
    double total = 0.0;
    double quietest = std::numeric_limits<double>::max();
    for (int from = 0; from + block <= count; from += block) {
        double power = 0.0;
        for (int i = from; i < from + block; ++i)
            power += double(samples[i]) * samples[i];
        total += power;
        quietest = std::min(quietest, power / block);
    }
    const double mean = total / (count / block * block);
    // The added 1 keeps a block of zeros from dividing by zero: a mean of 1,000,000 against a
    // silent block gives 60 dB, so false; against a block of power 999 it gives 30 dB, so true.
    return 10.0 * std::log10((mean + 1.0) / (quietest + 1.0)) < noisyWithinDb;
}

std::vector<std::int16_t> withoutSteadyNoise(const std::int16_t* samples, int count,
                                             double leastPowerGain) {
    std::vector<std::int16_t> cleaned(samples, samples + count);
    if (!hasSteadyNoise(samples, count))
        return cleaned;
    constexpr int size = 256;
    constexpr int hop = size / 4;
    constexpr int bins = size / 2 + 1;
    constexpr double quietShare = 0.1;
    // How much of the last window's clean power the next one's is taken
    // to be: smoothed so, the gain does not leave tones of noise behind.
    constexpr double carried = 0.98;
    std::vector<double> window(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i)
        window[size_t(i)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / size);
    // Windows start a window before the sound, so that each sample is
    // covered by as many as any other. Each window's spectrum is made when
    // it is needed: kept for a long recording, they would take 64 bytes for
    // every sample.
    const int windows = (count + size) / hop + 1;
    std::vector<std::complex<double>> spectrum(static_cast<size_t>(size));
    const auto spectrumAt = [&](int w) {
        const int from = w * hop - size;
        for (int i = 0; i < size; ++i) {
            const int at = from + i;
            spectrum[size_t(i)] = at >= 0 && at < count ? samples[at] * window[size_t(i)] : 0.0;
        }
        fourier(spectrum);
    };

    // The power of a window's frequencies up to half the rate, from its
    // samples: the whole spectrum's is the window's length times theirs, and
    // the frequencies above half mirror those below but the constant and the
    // half rate's own.
    const auto energyAt = [&](int w) {
        const int from = w * hop - size;
        double squares = 0.0;
        double constant = 0.0;
        double halfRate = 0.0;
        for (int i = 0; i < size; ++i) {
            const int at = from + i;
            const double value = at >= 0 && at < count ? samples[at] * window[size_t(i)] : 0.0;
            squares += value * value;
            constant += value;
            halfRate += i % 2 ? -value : value;
        }
        return (size * squares + constant * constant + halfRate * halfRate) / 2.0;
    };
    std::vector<double> energy(static_cast<size_t>(windows), 0.0);
    std::vector<int> inside;
    for (int w = 0; w < windows; ++w) {
        energy[size_t(w)] = energyAt(w);
        // Only windows wholly within the sound may tell the noise: those over its ends hold zeros
        // and would pass for the quietest. Under 256 samples there is none, and the sound is
        // returned as it came.
        if (w * hop - size >= 0 && w * hop <= count)
            inside.push_back(w);
    }
    if (inside.empty())
        return cleaned;
    std::sort(inside.begin(), inside.end(),
              [&](int a, int b) { return energy[size_t(a)] < energy[size_t(b)]; });
    const size_t quiet = std::max<size_t>(1, size_t(double(inside.size()) * quietShare));
    // The tiny start keeps the divisions by noise finite when the quietest windows are all zeros.
    std::vector<double> noise(size_t(bins), 1e-9);
    for (size_t q = 0; q < quiet; ++q) {
        spectrumAt(inside[q]);
        for (int k = 0; k < bins; ++k)
            noise[size_t(k)] += std::norm(spectrum[size_t(k)]) / double(quiet);
    }

    // The decision-directed estimate of each bin's speech-to-noise ratio.
    // The windows overlap-add into a ring a window long: a sample is done
    // once the next window starts past it.
    const double leastGain = std::sqrt(leastPowerGain);
    std::vector<double> cleanBefore(size_t(bins), 0.0);
    std::vector<double> sum(size_t(size), 0.0);
    std::vector<double> weight(size_t(size), 0.0);
    // Writes out one sample, divided by the summed squares of the window because it was applied
    // twice, before and after the gain. Clearing the slot readies it for the sample 256 later.
    const auto finish = [&](int at) {
        if (at < 0 || at >= count)
            return;
        double& summed = sum[size_t(at % size)];
        double& weighed = weight[size_t(at % size)];
        const double value = weighed > 0.0 ? summed / weighed : 0.0;
        cleaned[size_t(at)] = std::int16_t(std::clamp(std::lround(value), -32768L, 32767L));
        summed = 0.0;
        weighed = 0.0;
    };
    for (int w = 0; w < windows; ++w) {
        const int from = w * hop - size;
        // These samples must be finished before this window is added: at w = 5, samples 0 to 63
        // leave the slots that 256 to 319 are about to take.
        for (int at = from - hop; at < from; ++at)
            finish(at);
        spectrumAt(w);
        for (int k = 0; k < bins; ++k) {
            const double heard = std::norm(spectrum[size_t(k)]);
            // With noise 100, heard 1100 and nothing clean before, the ratio is 0.02 * 10 = 0.2
            // and the gain 0.2 / 1.2, about 0.17. The same heard again raises the ratio to about
            // 0.5 and the gain to 0.33.
            const double ratio = carried * cleanBefore[size_t(k)] / noise[size_t(k)] +
                                 (1.0 - carried) * std::max(heard / noise[size_t(k)] - 1.0, 0.0);
            const double gain = std::max(ratio / (1.0 + ratio), leastGain);
            cleanBefore[size_t(k)] = gain * gain * heard;
            spectrum[size_t(k)] *= gain;
            // The upper half must stay the conjugate mirror of the lower for the samples to come
            // back real.
            if (k > 0 && k < size / 2)
                spectrum[size_t(size - k)] = std::conj(spectrum[size_t(k)]);
        }
        // The inverse through the forward transform of the conjugate.
        for (std::complex<double>& value : spectrum)
            value = std::conj(value);
        fourier(spectrum);
        for (int i = 0; i < size; ++i) {
            const int at = from + i;
            if (at >= 0 && at < count) {
                sum[size_t(at % size)] += spectrum[size_t(i)].real() / size * window[size_t(i)];
                weight[size_t(at % size)] += window[size_t(i)] * window[size_t(i)];
            }
        }
    }
    // No window follows the last to push out its samples, so the rest are finished here.
    for (int at = (windows - 1) * hop - size; at < count; ++at)
        finish(at);
    return cleaned;
}

// A least power gain of 0.001 lets a frequency fall by at most 30 dB, an amplitude factor of about
// 0.032.
std::vector<std::int16_t> lipJudgedSpeech(const std::int16_t* samples, int count) {
    return withoutSteadyNoise(samples, count, 0.001);
}

std::vector<double> frameLoudness(const std::int16_t* samples, int count) {
    std::vector<double> loudness(size_t(std::max(count / frameSamples, 1)));
    for (size_t f = 0; f < loudness.size(); ++f) {
        const int from = std::min(int(f) * frameSamples, count);
        const int to = std::min(int(f) * frameSamples + frameWindow, count);
        // Starting at 1 keeps the logarithm finite: an empty sound gets one frame of 0 dB. Windows
        // are cut at the sound's end, so of 1000 samples the last of 6 frames averages 200.
        double power = 1.0;
        for (int i = from; i < to; ++i)
            power += double(samples[i]) * samples[i];
        loudness[f] = 10.0 * std::log10(power / std::max(to - from, 1));
    }
    return loudness;
}
