#pragma once

#include <complex>
#include <cstdint>
#include <vector>

// The discrete Fourier transform in place; the size is a power of two.
void fourier(std::vector<std::complex<double>>& values);

// The recognizer hears 16 kHz speech in frames 10 ms apart, each through
// a Hamming window 410 samples long.
constexpr int frameSamples = 160;
constexpr int frameWindow = 410;
constexpr int fftSize = 512;
// The power of each frequency of frame f, fftSize / 2 of them 31.25 Hz
// apart; the constant left out (0).
using FramePower = std::vector<double>;
FramePower framePower(const std::int16_t* samples, int count, int frame);

// Whether a steady noise fills the sound: its quietest 10 ms stays within
// 40 dB of its mean power. Synthetic and studio speech falls far lower
// between words (to exact zeros in espeak-ng's stops).
bool hasSteadyNoise(const std::int16_t* samples, int count);
enum class Noise { None, Steady };

// The loudness of each frame in dB, over the window the recognizer hears it
// through.
std::vector<double> frameLoudness(const std::int16_t* samples, int count);

// The samples with a steady noise taken out, when it fills them, or as
// they are: a Wiener gain per frequency over 16 ms windows, against the
// noise spectrum of the quietest tenth of them, never below leastPowerGain.
std::vector<std::int16_t> withoutSteadyNoise(const std::int16_t* samples, int count,
                                             double leastPowerGain);

// The sound the judges of closed lips hear without a script: a steady noise
// taken out all but entirely, which the vowels need but the closures do not.
// Their fitters' corpora hold it so.
std::vector<std::int16_t> lipJudgedSpeech(const std::int16_t* samples, int count);
