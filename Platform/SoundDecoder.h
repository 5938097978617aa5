#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// The sound kit's error codes, the values ZS_GetError returns.
enum SoundKitError {
  ZS_ERR_NONE = 0,
  ZS_ERR_INITIALIZED = 1,
  ZS_ERR_UNINITIALIZED = 2,
  ZS_ERR_INIT = 3,
  ZS_ERR_PLAY = 5,
  ZS_ERR_FILE_NOTFOUND = 9,
  ZS_ERR_FILE_FORMAT = 10,
  ZS_ERR_FILE_BAD = 11,
  ZS_ERR_MEMORY = 12,
  ZS_ERR_INVALID_PARAM = 15,
  ZS_ERR_CHANNEL_ALLOC = 18,
};

// The kinds of sound file the kit reads and writes.
enum SoundFileKind { SOUND_FILE_WAV, SOUND_FILE_MPEG };

// Decodes one WAV or MP3 file to interleaved 16-bit samples at the file's own rate, from
// memory or from an open file, a piece at a time. A file with more than two channels, and
// any file when one channel is asked for, comes out as one channel: the average of its own.
// Anything that is not a file of the kind asked for, or whose header is out of range, is
// refused. Open returns one of the kit's error codes.
class SoundDecoder {
 public:
  SoundDecoder();
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  // The bytes stay the caller's and must outlive the decoder.
  int OpenMemory(const void* data, size_t size, SoundFileKind kind, bool mono);
  // Takes the file, which is closed with the decoder, also when opening fails.
  int OpenFile(FILE* file, SoundFileKind kind, bool mono);
  void Close();

  int Channels() const { return channels; }
  int Rate() const { return rate; }
  // The length the file states; for MP3 it may be an estimate.
  int64_t Frames() const { return frames; }

  // Reads up to count frames of Channels() samples each; fewer at the end of the file, 0
  // after it (or on a decoding error).
  size_t Read(int16_t* out, size_t count);
  bool Rewind();

  // The reading position in the source, for the virtual file the library reads.
  struct Source {
    const uint8_t* data;
    size_t size;
    FILE* file;
    int64_t position;
  };

 private:
  int Open(SoundFileKind kind, bool mono);

  Source source;
  void* handle;  // the library's open file
  int fileChannels;
  int channels;
  int rate;
  int64_t frames;
  std::vector<int16_t> scratch;  // one piece in the file's channels, before mixing down
};

// Decodes the rest of the file into pcm. More than maxBytes of samples fail with
// ZS_ERR_MEMORY and an empty file with ZS_ERR_FILE_BAD; pcm is then emptied.
int DecodeWholeSound(SoundDecoder& decoder, size_t maxBytes, std::vector<int16_t>& pcm);
