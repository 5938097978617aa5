#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/SoundDecoder.h"

// Plays a long sound on one of the kit's sources a few pieces at a time, so that only those
// pieces are ever decoded and held: Start queues the first pieces, and Update (once a frame)
// refills the pieces the source has played, from the start again for a looping sound. A
// source that ran dry between two updates is started again.
class SoundStream {
 public:
  static constexpr int kBuffers = 4;
  static constexpr size_t kBufferFrames = 16384;

  // Bytes of decoded samples one stream of this many channels holds.
  static size_t HeldBytes(int channels) {
    return static_cast<size_t>(kBuffers) * kBufferFrames * static_cast<size_t>(channels) * sizeof(int16_t);
  }

  SoundStream(unsigned source, std::unique_ptr<SoundDecoder> decoder, bool loop);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // Queues the first pieces and plays; false when the sound gave nothing to play.
  bool Start();
  void Update();
  // True until the last piece of a sound that does not loop has been played.
  bool Active() const;

 private:
  // Decodes the next piece into buffer and queues it; false at the end of a sound that does
  // not loop.
  bool Queue(unsigned buffer);

  unsigned source;
  std::unique_ptr<SoundDecoder> decoder;
  bool loop;
  bool drained;  // the decoder has given its last piece
  bool made;     // the buffers exist
  unsigned buffers[kBuffers];
  std::vector<int16_t> piece;
};
