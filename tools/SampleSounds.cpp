/*
 * Synthesises a set of game sounds and returns them as encoded files keyed by name. Generators
 * fill mono waves of doubles, Mix adds two of them, and Add turns the result into 16-bit samples
 * for EncodeSound. SampleSoundFiles drives this, first the mono effects as WAV, then the stereo
 * music as MP3.
 */
#include "tools/SampleSounds.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Platform/SoundEncoder.h"

const char kSampleMusicName[] = "music/theme.mp3";
const char kSampleSpeakerLoopName[] = "sound/world/hum.wav";

namespace {

constexpr int kRate = 22050;
constexpr double kTwoPi = 6.283185307179586;

// A sound being made: samples from -1 to 1 at kRate.
using Wave = std::vector<double>;

// The same noise on every run.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state(seed * 2654435761u + 1) {}
  double Next() {
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits are used, as the low bits of such a generator repeat quickly. They span 0
    // to 16777215, so the result runs from -1 to just under 1.
    return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
  }

 private:
  uint32_t state;
};

Wave Silence(double seconds) { return Wave(static_cast<size_t>(seconds * kRate), 0.0); }

double Time(size_t i) { return static_cast<double>(i) / kRate; }

// Noise through a one-pole low-pass (cutoff in hertz) under a 3 ms attack and an exponential
// decay.
Wave Burst(double seconds, uint32_t seed, double cutoff, double decay, double gain) {
  Wave wave = Silence(seconds);
  Noise noise(seed);
  // The share of the gap to the new noise value that each sample closes: about 0.19 for a 750 Hz
  // cutoff. A positive cutoff keeps it between 0 and 1.
  const double a = 1.0 - std::exp(-kTwoPi * cutoff / kRate);
  double low = 0.0;
  for (size_t i = 0; i < wave.size(); ++i) {
    low += a * (noise.Next() - low);
    // The attack is 0 at the first sample, which avoids a click. decay is the time to fall to
    // about 37 percent, not the length. Peaks beyond full scale are clamped later, in Samples.
    wave[i] = gain * low * std::min(1.0, Time(i) / 0.003) * std::exp(-Time(i) / decay);
  }
  return wave;
}

// Inharmonic partials under a decay: struck metal.
Wave Ring(double seconds, const std::vector<double>& partials, double decay, double gain) {
  Wave wave = Silence(seconds);
  for (size_t i = 0; i < wave.size(); ++i) {
    double sum = 0.0;
    for (size_t p = 0; p < partials.size(); ++p) sum += std::sin(kTwoPi * partials[p] * Time(i)) / (p + 1.0);
    wave[i] = gain * sum * std::exp(-Time(i) / decay);
  }
  return wave;
}

// A tone sliding from one pitch to another, with a short attack and a fade to its end.
Wave Glide(double seconds, double from, double to, double gain) {
  Wave wave = Silence(seconds);
  double phase = 0.0;
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = Time(i) / seconds;
    // Phase is summed sample by sample because the pitch moves. The sine of pitch times time would
    // slide twice as far: 220 to 520 Hz would end near 820.
    phase += kTwoPi * (from + (to - from) * t) / kRate;
    const double envelope = std::min(1.0, Time(i) / 0.01) * (1.0 - t);
    wave[i] = gain * envelope * std::sin(phase);
  }
  return wave;
}

// a is a copy, so it can grow to the longer length: a 0.1 s burst with a 0.35 s ring lasts 0.35 s.
Wave Mix(Wave a, const Wave& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0.0);
  for (size_t i = 0; i < b.size(); ++i) a[i] += b[i];
  return a;
}

// A hum of whole periods over two seconds, so that its end meets its start.
Wave Hum() {
  Wave wave = Silence(2.0);
  for (size_t i = 0; i < wave.size(); ++i) {
    const double t = Time(i);
    // One beat in two seconds, against 220, 440 and 660 periods of the tones. A new length or
    // pitch must keep these counts whole, or the loop clicks.
    const double beat = 0.8 + 0.2 * std::sin(kTwoPi * 0.5 * t);
    wave[i] = beat * (0.3 * std::sin(kTwoPi * 110.0 * t) + 0.15 * std::sin(kTwoPi * 220.0 * t) +
                      0.08 * std::sin(kTwoPi * 330.0 * t));
  }
  return wave;
}

// Twenty-four seconds of plucked notes over a drone, left and right a little apart.
std::vector<Wave> Music() {
  const double notes[] = {220.0, 261.63, 293.66, 329.63, 392.0, 329.63, 293.66, 261.63};
  const double seconds = 24.0;
  std::vector<Wave> sides = {Silence(seconds), Silence(seconds)};
  const double step = 0.375;
  for (int n = 0; n < static_cast<int>(seconds / step); ++n) {
    // Every second group of sixteen notes is raised by half: note 17 is 261.63 * 1.5, about 392.4
    // Hz.
    const double pitch = notes[n % 8] * ((n / 16) % 2 == 0 ? 1.0 : 1.5);
    const size_t start = static_cast<size_t>(n * step * kRate);
    // A note rings for 1.2 s but the next starts after 0.375 s, so notes overlap and must be
    // added, not assigned. The second bound cuts the last notes at the buffer's end.
    for (size_t i = 0; i < static_cast<size_t>(1.2 * kRate) && start + i < sides[0].size(); ++i) {
      const double t = Time(i);
      const double value = 0.25 * std::exp(-t / 0.35) * (std::sin(kTwoPi * pitch * t) + 0.3 * std::sin(kTwoPi * 2 * pitch * t));
      sides[0][start + i] += value * (n % 2 == 0 ? 1.0 : 0.6);
      sides[1][start + i] += value * (n % 2 == 0 ? 0.6 : 1.0);
    }
  }
  for (size_t i = 0; i < sides[0].size(); ++i) {
    const double drone = 0.12 * std::sin(kTwoPi * 110.0 * Time(i));
    sides[0][i] += drone;
    sides[1][i] += drone;
  }
  return sides;
}

// Interleaves the channels: frame 5 of a stereo sound lands at 10 and 11. There must be at least
// one channel, and none shorter than the first.
std::vector<int16_t> Samples(const std::vector<Wave>& channels) {
  const size_t frames = channels[0].size();
  std::vector<int16_t> pcm(frames * channels.size());
  for (size_t f = 0; f < frames; ++f) {
    for (size_t c = 0; c < channels.size(); ++c) {
      const double v = std::max(-1.0, std::min(1.0, channels[c][f]));
      pcm[f * channels.size() + c] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
  }
  return pcm;
}

bool Add(std::map<std::string, std::string>& files, const std::string& name, const std::vector<Wave>& channels,
         SoundEncoding encoding) {
  const std::vector<int16_t> pcm = Samples(channels);
  std::vector<uint8_t> bytes;
  if (!EncodeSound(pcm.data(), channels[0].size(), static_cast<int>(channels.size()), kRate, encoding, bytes)) {
    return false;
  }
  files[name] = std::string(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

std::map<std::string, std::string> SampleSoundFiles() {
  std::map<std::string, std::string> made;
  std::map<std::string, Wave> waves;
  // Each burst has a seed of its own (1 to 4, 11 to 14, 21 to 24, then 31 to 38), so no two share
  // the same noise.
  for (int n = 1; n <= 4; ++n) {
    const std::string index = std::to_string(n);
    waves["sound/player/step/step" + index + ".wav"] = Burst(0.18, n, 600.0 + 150.0 * n, 0.03, 1.6);
    waves["sound/player/step/clank" + index + ".wav"] =
        Mix(Burst(0.1, 10 + n, 2000.0, 0.01, 0.8), Ring(0.35, {900.0 + 40 * n, 1430.0 + 55 * n, 2270.0}, 0.08, 0.35));
    waves["sound/player/step/splash" + index + ".wav"] = Burst(0.35, 20 + n, 3000.0 + 400.0 * n, 0.09, 0.7);
  }
  waves["sound/player/misc/land1.wav"] = Burst(0.25, 31, 350.0, 0.05, 2.2);
  waves["sound/player/misc/fall1.wav"] = Mix(Burst(0.4, 32, 300.0, 0.08, 2.4), Glide(0.35, 180.0, 90.0, 0.4));
  waves["sound/player/misc/falling1.wav"] = Mix(Burst(1.0, 33, 1200.0, 0.5, 0.5), Glide(1.0, 500.0, 150.0, 0.3));
  waves["sound/player/misc/jump1.wav"] = Mix(Glide(0.25, 220.0, 520.0, 0.45), Burst(0.1, 34, 900.0, 0.02, 0.8));
  waves["sound/player/misc/gasp1.wav"] = Burst(0.5, 35, 2500.0, 0.18, 0.5);
  waves["sound/player/misc/watr_in.wav"] = Burst(0.6, 36, 2500.0, 0.15, 0.9);
  waves["sound/player/misc/watr_out.wav"] = Burst(0.45, 37, 1800.0, 0.12, 0.8);
  waves["sound/player/misc/watr_un.wav"] = Mix(Burst(0.8, 38, 250.0, 0.4, 1.2), Glide(0.8, 120.0, 80.0, 0.2));
  waves["sound/world/jumppad.wav"] = Glide(0.45, 160.0, 640.0, 0.6);
  waves["sound/world/telein.wav"] = Mix(Glide(0.7, 900.0, 300.0, 0.4), Ring(0.7, {1200.0, 1810.0}, 0.3, 0.2));
  waves[kSampleSpeakerLoopName] = Hum();
  for (const auto& [name, wave] : waves) {
    // One failure discards the files made so far, so the caller gets the full set or an empty map.
    if (!Add(made, name, {wave}, SOUND_WAV_PCM16)) return {};
  }
  if (!Add(made, kSampleMusicName, Music(), SOUND_MP3)) return {};
  return made;
}
