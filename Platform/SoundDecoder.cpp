/*
 * Decodes a sound through libsndfile, which reads by way of callbacks serving either a block of
 * memory or an open FILE. Both public open methods close what was open, record the source and
 * share Open, which checks the header and fixes the output format. Read then delivers frames,
 * straight from the library when the channel counts match and otherwise averaged down to one
 * channel. DecodeWholeSound repeats Read until the data ends or a size limit is passed. The
 * library keeps a pointer to the source member until Close, so that member must be filled in
 * before opening and must not move.
 */
#include "Platform/SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>

namespace {

constexpr int kMaxChannels = 16;
constexpr int kMaxRate = 384000;
constexpr size_t kPieceFrames = 4096;

using Source = SoundDecoder::Source;

Source& SourceOf(void* user) { return *static_cast<Source*>(user); }

// A file is measured by seeking to its end, then put back where it was so that the next read
// continues from the same place.
sf_count_t SourceLength(void* user) {
  Source& s = SourceOf(user);
  if (s.file == nullptr) return static_cast<sf_count_t>(s.size);
  const off_t here = ftello(s.file);
  if (here < 0 || fseeko(s.file, 0, SEEK_END) != 0) return -1;
  const off_t end = ftello(s.file);
  fseeko(s.file, here, SEEK_SET);
  return end;
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
  Source& s = SourceOf(user);
  if (s.file != nullptr) {
    if (fseeko(s.file, offset, whence) != 0) return -1;
    return ftello(s.file);
  }
  // The base stays 0 for SEEK_SET. In a block of 100 bytes, SEEK_END with offset -10 gives
  // position 90.
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = s.position;
  if (whence == SEEK_END) base = static_cast<sf_count_t>(s.size);
  // Positions past the end are allowed, as on a file; reads there give nothing.
  if (offset < -base || offset > INT64_MAX - base) return -1;
  s.position = base + offset;
  return s.position;
}

sf_count_t SourceRead(void* out, sf_count_t count, void* user) {
  Source& s = SourceOf(user);
  if (count <= 0) return 0;
  if (s.file != nullptr) return static_cast<sf_count_t>(fread(out, 1, static_cast<size_t>(count), s.file));
  // A seek may have left the position past the end; testing that first keeps the unsigned
  // subtraction below from wrapping.
  if (s.position >= static_cast<int64_t>(s.size)) return 0;
  const size_t left = s.size - static_cast<size_t>(s.position);
  const size_t taken = std::min(left, static_cast<size_t>(count));
  std::copy(s.data + s.position, s.data + s.position + taken, static_cast<uint8_t*>(out));
  s.position += static_cast<int64_t>(taken);
  return static_cast<sf_count_t>(taken);
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t SourceTell(void* user) {
  Source& s = SourceOf(user);
  if (s.file != nullptr) return ftello(s.file);
  return s.position;
}

bool IsKind(int format, SoundFileKind kind) {
  const int type = format & SF_FORMAT_TYPEMASK;
  // WAV files with the extensible header are reported as a separate type, so both types count as
  // WAV.
  if (kind == SOUND_FILE_WAV) return type == SF_FORMAT_WAV || type == SF_FORMAT_WAVEX;
  return type == SF_FORMAT_MPEG;
}

SNDFILE* FileOf(void* handle) { return static_cast<SNDFILE*>(handle); }

}  // namespace

SoundDecoder::SoundDecoder()
    : source{nullptr, 0, nullptr, 0}, handle(nullptr), fileChannels(0), channels(0), rate(0), frames(0) {}

SoundDecoder::~SoundDecoder() { Close(); }

int SoundDecoder::OpenMemory(const void* data, size_t size, SoundFileKind kind, bool mono) {
  Close();
  if (data == nullptr || size == 0) return ZS_ERR_FILE_BAD;
  source = Source{static_cast<const uint8_t*>(data), size, nullptr, 0};
  return Open(kind, mono);
}

int SoundDecoder::OpenFile(FILE* file, SoundFileKind kind, bool mono) {
  Close();
  if (file == nullptr) return ZS_ERR_FILE_NOTFOUND;
  source = Source{nullptr, 0, file, 0};
  return Open(kind, mono);
}

int SoundDecoder::Open(SoundFileKind kind, bool mono) {
  SF_VIRTUAL_IO io = {SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};
  SF_INFO info = {};
  handle = sf_open_virtual(&io, SFM_READ, &info, &source);
  if (handle == nullptr) {
    Close();
    return ZS_ERR_FILE_FORMAT;
  }
  // The library opens many formats, so success alone does not mean the kind asked for. The limits
  // also guarantee a nonzero channel count for the division in Read.
  if (!IsKind(info.format, kind) || info.channels < 1 || info.channels > kMaxChannels ||
      info.samplerate < 1 || info.samplerate > kMaxRate || info.frames < 0) {
    Close();
    return ZS_ERR_FILE_FORMAT;
  }
  fileChannels = info.channels;
  channels = (mono || fileChannels > 2) ? 1 : fileChannels;
  rate = info.samplerate;
  frames = info.frames;
  return ZS_ERR_NONE;
}

void SoundDecoder::Close() {
  // The library's handle goes first because its callbacks still point at source and its FILE.
  if (handle != nullptr) sf_close(FileOf(handle));
  handle = nullptr;
  if (source.file != nullptr) fclose(source.file);
  source = Source{nullptr, 0, nullptr, 0};
  fileChannels = channels = rate = 0;
  frames = 0;
}

size_t SoundDecoder::Read(int16_t* out, size_t count) {
  if (handle == nullptr) return 0;
  if (channels == fileChannels) {
    const sf_count_t got = sf_readf_short(FileOf(handle), out, static_cast<sf_count_t>(count));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }
  size_t done = 0;
  while (done < count) {
    // Large requests are split to bound the scratch buffer: 10000 frames are read as 4096, 4096
    // and 1808.
    const size_t piece = std::min(kPieceFrames, count - done);
    scratch.resize(piece * static_cast<size_t>(fileChannels));
    const sf_count_t got = sf_readf_short(FileOf(handle), scratch.data(), static_cast<sf_count_t>(piece));
    if (got <= 0) break;
    for (sf_count_t f = 0; f < got; ++f) {
      // Sixteen channels at full scale sum to about 524288, which an int holds easily. The
      // division drops the fraction toward zero, so 100 and -301 give -100.
      int sum = 0;
      for (int c = 0; c < fileChannels; ++c) sum += scratch[static_cast<size_t>(f * fileChannels + c)];
      out[done + static_cast<size_t>(f)] = static_cast<int16_t>(sum / fileChannels);
    }
    done += static_cast<size_t>(got);
    if (static_cast<size_t>(got) < piece) break;
  }
  return done;
}

bool SoundDecoder::Rewind() {
  if (handle == nullptr) return false;
  return sf_seek(FileOf(handle), 0, SEEK_SET) == 0;
}

int DecodeWholeSound(SoundDecoder& decoder, size_t maxBytes, std::vector<int16_t>& pcm) {
  pcm.clear();
  const size_t channels = static_cast<size_t>(decoder.Channels());
  // A decoder that is closed or failed to open has 0 channels, which would otherwise be a divisor
  // below.
  if (channels == 0) return ZS_ERR_FILE_BAD;
  const size_t maxSamples = maxBytes / sizeof(int16_t);
  // The stated length only guides the first allocation; the data decides the end.
  const int64_t stated = decoder.Frames();
  // The reservation is capped at the limit, so a header that states a huge length cannot force a
  // huge allocation.
  if (stated > 0) pcm.reserve(std::min(static_cast<uint64_t>(stated), static_cast<uint64_t>(maxSamples / channels)) * channels);
  for (;;) {
    const size_t at = pcm.size();
    // Room for a full piece is added, then trimmed to what was really decoded. The buffer can thus
    // pass the limit by up to one piece before the check below rejects it.
    pcm.resize(at + kPieceFrames * channels);
    const size_t got = decoder.Read(pcm.data() + at, kPieceFrames);
    pcm.resize(at + got * channels);
    if (pcm.size() > maxSamples) {
      pcm.clear();
      pcm.shrink_to_fit();
      return ZS_ERR_MEMORY;
    }
    // Read fills the whole request unless the data has ended or failed, so a short piece is the
    // last one.
    if (got < kPieceFrames) break;
  }
  if (pcm.empty()) return ZS_ERR_FILE_BAD;
  return ZS_ERR_NONE;
}
