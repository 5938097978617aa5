// The sound file readers under libFuzzer: the same bytes are decoded as a WAV and as an MP3
// file, in stereo and mixed down to one channel, whole as samples are and then again a piece
// at a time from the start as streams are.
#include <cstdlib>
#include <vector>

#include "Platform/SoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A block of exactly the input's size, so a read past its end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  for (SoundFileKind kind : {SOUND_FILE_WAV, SOUND_FILE_MPEG}) {
    for (bool mono : {false, true}) {
      SoundDecoder decoder;
      if (decoder.OpenMemory(bytes.data(), bytes.size(), kind, mono) != ZS_ERR_NONE) continue;
      const size_t channels = static_cast<size_t>(decoder.Channels());
      if (channels < 1 || channels > 2 || (mono && channels != 1) || decoder.Rate() < 1) abort();
      std::vector<int16_t> pcm;
      const int error = DecodeWholeSound(decoder, 1u << 22, pcm);
      if ((error == ZS_ERR_NONE) == pcm.empty() || pcm.size() % channels != 0) abort();
      if (!decoder.Rewind()) continue;
      std::vector<int16_t> piece(1000 * channels);
      for (int i = 0; i < 64 && decoder.Read(piece.data(), 1000) > 0; ++i) {
      }
    }
  }
  return 0;
}
