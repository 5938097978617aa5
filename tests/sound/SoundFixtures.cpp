#include "tests/sound/SoundFixtures.h"

#include <cmath>
#include <cstdlib>

#include "Platform/SoundKit.h"

namespace {

// The tests never reach a sound card: with no output backend the kit's own devices fail to
// open, as on a machine without audio, and only the loopback device mixes.
[[maybe_unused]] const int kNoSoundCard = setenv("ALSOFT_DRIVERS", "none", 1);

}  // namespace

std::vector<int16_t> Tone(double seconds, int rate, int channels, double hz, double amplitude) {
  const size_t frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  for (size_t f = 0; f < frames; ++f) {
    const double value = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(f) / rate);
    for (int c = 0; c < channels; ++c) pcm[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(value);
  }
  return pcm;
}

std::string SoundFile(const std::vector<int16_t>& pcm, int channels, int rate, SoundEncoding encoding) {
  std::vector<uint8_t> bytes;
  EncodeSound(pcm.data(), pcm.size() / static_cast<size_t>(channels), channels, rate, encoding, bytes);
  return std::string(bytes.begin(), bytes.end());
}

Loudness MixLoopback(int frames) {
  std::vector<int16_t> mix(static_cast<size_t>(frames) * 2);
  if (!SoundKitRenderLoopback(mix.data(), frames)) return Loudness{-1.0, -1.0};
  double left = 0.0;
  double right = 0.0;
  for (int f = 0; f < frames; ++f) {
    const double l = mix[static_cast<size_t>(f) * 2] / 32768.0;
    const double r = mix[static_cast<size_t>(f) * 2 + 1] / 32768.0;
    left += l * l;
    right += r * r;
  }
  return Loudness{std::sqrt(left / frames), std::sqrt(right / frames)};
}
