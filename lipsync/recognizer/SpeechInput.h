#pragma once

#include <cstdint>
#include <vector>

class TSoundTrack;

// The sound as the speech model hears it: 16 kHz mono, 16 bits. False when
// it cannot be converted.
bool speechSamplesOf(const TSoundTrack& sound, std::vector<std::int16_t>& samples);

// The samples with white noise added at that many decibels below their own
// power, the same noise every time.
std::vector<std::int16_t> withNoiseFloor(const std::int16_t* samples, int count,
                                         double decibelsBelow);
