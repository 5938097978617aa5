#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// How EncodeSound writes a file.
enum SoundEncoding {
  SOUND_WAV_PCM16,  // RIFF WAVE, signed 16-bit samples
  SOUND_WAV_PCM8,   // RIFF WAVE, unsigned 8-bit samples
  SOUND_MP3,        // MPEG-1/2 layer III
};

// Writes frames interleaved frames of channels 16-bit samples at rate as a whole file in
// memory; false (bytes empty) when the library cannot write that encoding or those values.
bool EncodeSound(const int16_t* pcm, size_t frames, int channels, int rate, SoundEncoding encoding,
                 std::vector<uint8_t>& bytes);
