#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/SoundEncoder.h"

// Rate of the kit's mix in these tests, as the sound layer starts it.
constexpr int kMixRate = 22050;

// A sine tone lasting seconds, the same in every channel.
std::vector<int16_t> Tone(double seconds, int rate, int channels, double hz = 440.0, double amplitude = 0.5);

// The bytes of a sound file of the samples, as the fake file system holds them.
std::string SoundFile(const std::vector<int16_t>& pcm, int channels, int rate, SoundEncoding encoding);

// Root mean square of each channel of a stretch of the loopback device's stereo mix, 0 to 1.
struct Loudness {
  double left;
  double right;
  double Total() const { return left + right; }
};
Loudness MixLoopback(int frames);

// Frames over which the mix fades out a channel that stops.
constexpr int kFade = 2048;

// A sound below this is silence.
constexpr double kSilence = 1e-4;
