/*
 * Encodes 16-bit samples into a complete sound file held in a byte vector, using libsndfile. The
 * library writes through callbacks on a Sink, which makes the vector behave like a seekable file.
 * EncodeSound checks the format, opens, writes and closes in that order, and gives back bytes only
 * if each step succeeded.
 */
#include "Platform/SoundEncoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// The file being written: the bytes so far and the writing position.
struct Sink {
  std::vector<uint8_t>* bytes;
  sf_count_t position;
};

Sink& SinkOf(void* user) { return *static_cast<Sink*>(user); }

sf_count_t SinkLength(void* user) { return static_cast<sf_count_t>(SinkOf(user).bytes->size()); }

sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
  Sink& s = SinkOf(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = s.position;
  if (whence == SEEK_END) base = static_cast<sf_count_t>(s.bytes->size());
  // Only positions before the start are refused; one past the end is kept, and the vector grows at
  // the next write.
  if (base + offset < 0) return -1;
  s.position = base + offset;
  return s.position;
}

sf_count_t SinkRead(void* out, sf_count_t count, void* user) {
  Sink& s = SinkOf(user);
  const sf_count_t size = static_cast<sf_count_t>(s.bytes->size());
  if (count <= 0 || s.position >= size) return 0;
  const sf_count_t taken = std::min(count, size - s.position);
  memcpy(out, s.bytes->data() + s.position, static_cast<size_t>(taken));
  s.position += taken;
  return taken;
}

sf_count_t SinkWrite(const void* data, sf_count_t count, void* user) {
  Sink& s = SinkOf(user);
  if (count <= 0) return 0;
  const size_t end = static_cast<size_t>(s.position + count);
  // Growing only when needed lets the library go back and rewrite a header without cutting off the
  // data after it. With 100 bytes held, writing 4 at position 40 leaves the size at 100.
  if (s.bytes->size() < end) s.bytes->resize(end);
  memcpy(s.bytes->data() + s.position, data, static_cast<size_t>(count));
  s.position += count;
  return count;
}

sf_count_t SinkTell(void* user) { return SinkOf(user).position; }

int FormatOf(SoundEncoding encoding) {
  switch (encoding) {
    case SOUND_WAV_PCM16:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SOUND_WAV_PCM8:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case SOUND_MP3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

}  // namespace

bool EncodeSound(const int16_t* pcm, size_t frames, int channels, int rate, SoundEncoding encoding,
                 std::vector<uint8_t>& bytes) {
  bytes.clear();
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = FormatOf(encoding);
  // Refuses combinations the library cannot write, such as a channel count the encoding does not
  // support, before anything is opened.
  if (!sf_format_check(&info)) return false;
  Sink sink{&bytes, 0};
  SF_VIRTUAL_IO io = {SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  if (file == nullptr) return false;
  const sf_count_t written = sf_writef_short(file, pcm, static_cast<sf_count_t>(frames));
  // Closing can still write buffered data and the final header through the sink, so the bytes are
  // complete only after it and its result counts.
  const bool closed = sf_close(file) == 0;
  if (written != static_cast<sf_count_t>(frames) || !closed) {
    bytes.clear();
    return false;
  }
  return true;
}
