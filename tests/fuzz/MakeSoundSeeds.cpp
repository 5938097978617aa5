// Writes the seed corpus of the sound fuzzer: short WAV files of 8 and 16 bits in one and two
// channels, and MP3 files in one and two channels.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/SoundEncoder.h"

namespace {

std::vector<int16_t> Tone(size_t frames, int channels) {
  std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(12000.0 * std::sin(0.07 * static_cast<double>(i)));
  return pcm;
}

bool Write(const std::string& path, int channels, int rate, size_t frames, SoundEncoding encoding) {
  std::vector<uint8_t> bytes;
  if (!EncodeSound(Tone(frames, channels).data(), frames, channels, rate, encoding, bytes)) return false;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::string dir = argv[1];
  std::filesystem::create_directories(dir);
  bool written = Write(dir + "/mono16.wav", 1, 22050, 300, SOUND_WAV_PCM16);
  written &= Write(dir + "/stereo16.wav", 2, 44100, 200, SOUND_WAV_PCM16);
  written &= Write(dir + "/mono8.wav", 1, 11025, 300, SOUND_WAV_PCM8);
  written &= Write(dir + "/mono.mp3", 1, 22050, 2000, SOUND_MP3);
  written &= Write(dir + "/stereo.mp3", 2, 44100, 2000, SOUND_MP3);
  return written ? 0 : 1;
}
