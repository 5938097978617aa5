/*
 * Implements the ZS_ sound interface on OpenAL, with one process-wide Kit holding the device, the
 * channels and the loaded samples. ZS_Init opens the device and makes one OpenAL source per
 * channel; loading then decodes a sound into an OpenAL buffer or keeps what is needed to stream
 * it. ZS_3D_PlaySound picks a channel, stops it, places its source and starts the sample there,
 * while ZS_3D_Update services the streams. Failing calls mostly record a code for ZS_GetError. The
 * shared state has no lock in this code, and closing the kit frees every sample still loaded.
 */
#include "Platform/SoundKit.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/CaselessPath.h"
#include "Platform/SoundDecoder.h"
#include "Platform/SoundStream.h"

// A loaded sample: a whole decoded buffer, or what a stream needs to start again on each
// play (the file's path, or a copy of its bytes).
struct ZS_SAMPLE {
  // Stays 0 for a streamed sample, which has no buffer of its own.
  ALuint buffer = 0;
  unsigned mode = 0;
  SoundFileKind kind = SOUND_FILE_WAV;
  float minDistance = 64.0f;
  float maxDistance = 8192.0f;
  bool streamed = false;
  // Empty for a sample loaded from memory; OpenStream uses that to choose between the path and the
  // encoded bytes.
  std::string path;
  // Filled only for a sample streamed from memory. Decoders read these bytes in place, so they
  // must stay unchanged while a channel plays the sample.
  std::vector<uint8_t> encoded;
};

namespace {

constexpr float kVersion = 3.3f;
constexpr int kMaxKitChannels = 4095;
// Samples whose decoded form would be larger than this are streamed.
constexpr size_t kStreamBytes = 1u << 20;
// A whole-decoded sample larger than this fails as out of memory.
constexpr size_t kMaxSampleBytes = 64u << 20;

// One playing slot. The source lives as long as the device, while sample and stream change with
// each play. A sample pointer may remain after its sound has ended, so ChannelActive decides
// whether the slot is busy.
struct Channel {
  ALuint source = 0;
  ZS_SAMPLE* sample = nullptr;
  std::unique_ptr<SoundStream> stream;
};

struct Kit {
  bool initialised = false;
  bool loopback = false;        // the next ZS_Init opens the loopback device
  bool onLoopback = false;      // the open device is the loopback device
  int error = ZS_ERR_NONE;
  int output = ZS_OUTPUT_DSOUND;
  int driver = 0;
  int mixer = ZS_MIXER_AUTODETECT;
  float distanceFactor = 1.0f;
  // Number of the latest play, from 1 to 0x7FFFF, used in the value ZS_3D_PlaySound returns.
  unsigned serial = 0;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::vector<Channel> channels;
  std::vector<ZS_SAMPLE*> samples;  // every sample loaded and not yet freed
  std::vector<std::string> drivers;
};

Kit& TheKit() {
  static Kit kit;
  return kit;
}

// Records the error and returns false, so that a caller can fail in one statement; the two
// variants below do the same for their own result types.
bool Fail(int error) {
  TheKit().error = error;
  return false;
}

ZS_SAMPLE* FailSample(int error) {
  TheKit().error = error;
  return nullptr;
}

int FailPlay(int error) {
  TheKit().error = error;
  return -1;
}

// Driver 0 is the output library's default device; the others follow in its order.
void ListDrivers(Kit& kit) {
  kit.drivers.clear();
  if (kit.loopback) {
    kit.drivers.push_back("Loopback");
    return;
  }
  const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE;
  // With the wider enumeration extension the names cover all outputs; the default name and the
  // list must come from the same set to be comparable.
  const char* fallback = alcGetString(nullptr, all ? ALC_DEFAULT_ALL_DEVICES_SPECIFIER : ALC_DEFAULT_DEVICE_SPECIFIER);
  const std::string chosen = fallback != nullptr ? fallback : "";
  kit.drivers.push_back(chosen.empty() ? std::string("Default") : chosen);
  const char* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
  // The list is a run of zero-terminated names closed by an empty one, so each step skips a name
  // and its terminator. The default is already entry 0 and is left out here.
  for (const char* name = list; name != nullptr && *name != '\0'; name += strlen(name) + 1) {
    if (chosen != name) kit.drivers.push_back(name);
  }
}

// Looks the pointer up by address without reading through it, so it can be asked about null or a
// sample already freed.
bool IsLive(const Kit& kit, const ZS_SAMPLE* sample) {
  return sample != nullptr && std::find(kit.samples.begin(), kit.samples.end(), sample) != kit.samples.end();
}

bool ChannelActive(const Channel& channel) {
  if (channel.sample == nullptr) return false;
  if (channel.stream) return channel.stream->Active();
  // A buffer that has played to its end leaves its source in the stopped state, which makes the
  // channel free again without any call from the program.
  ALint state = AL_STOPPED;
  alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

// The stream is destroyed while its source still exists. The source is then stopped before its
// buffer is detached, since OpenAL refuses to change the buffer of a playing source.
void StopChannel(Channel& channel) {
  channel.stream.reset();
  alSourceStop(channel.source);
  alSourcei(channel.source, AL_BUFFER, 0);
  channel.sample = nullptr;
}

bool InRange(const Kit& kit, int channel) {
  return channel >= 0 && channel < static_cast<int>(kit.channels.size());
}

void FreeSampleData(ZS_SAMPLE* sample) {
  if (sample->buffer != 0) alDeleteBuffers(1, &sample->buffer);
  delete sample;
}

// Tears down in order of dependence: sources before the buffers attached to them, both while the
// context is current, then the context, then the device. It also serves a ZS_Init that failed
// halfway, when some of these are still missing.
void CloseDevice(Kit& kit) {
  for (Channel& channel : kit.channels) {
    StopChannel(channel);
    alDeleteSources(1, &channel.source);
  }
  kit.channels.clear();
  // Every sample pointer the program still holds becomes invalid here.
  for (ZS_SAMPLE* sample : kit.samples) FreeSampleData(sample);
  kit.samples.clear();
  alcMakeContextCurrent(nullptr);
  if (kit.context != nullptr) alcDestroyContext(kit.context);
  if (kit.device != nullptr) alcCloseDevice(kit.device);
  kit.context = nullptr;
  kit.device = nullptr;
  kit.initialised = false;
}

ALCdevice* OpenDevice(Kit& kit) {
  if (kit.onLoopback) return alcLoopbackOpenDeviceSOFT(nullptr);
  if (kit.drivers.empty()) ListDrivers(kit);
  // Driver 0, and any number outside the list, means the default device. ZS_SetDriver stores its
  // number unchecked, so the range is tested here.
  if (kit.driver <= 0 || kit.driver >= static_cast<int>(kit.drivers.size())) return alcOpenDevice(nullptr);
  return alcOpenDevice(kit.drivers[static_cast<size_t>(kit.driver)].c_str());
}

// A path is taken as it stands up to its first name, and found from there without regard to
// case.
FILE* OpenSoundFile(const char* path) { return OpenRegularFile(path, path[0] == '/' ? 1 : 0); }

// Bytes of decoded samples, saturating for lengths that no file has.
uint64_t DecodedBytes(int64_t frames, size_t frameBytes) {
  // An unknown or empty length counts as 0 bytes, which leads KeepSample to decode the sound whole
  // and let the data decide.
  if (frames <= 0) return 0;
  if (static_cast<uint64_t>(frames) > UINT64_MAX / frameBytes) return UINT64_MAX;
  return static_cast<uint64_t>(frames) * frameBytes;
}

// Keeps the sample whose decoder is open: whole in one buffer, or as a stream.
ZS_SAMPLE* KeepSample(Kit& kit, SoundDecoder& decoder, SoundFileKind kind, unsigned mode, const char* path,
                      const void* data, size_t length, int* size) {
  // Owns the sample until it is registered, so the early returns below release it. It does not own
  // the OpenAL buffer, which has to be deleted by hand on failure.
  auto sample = std::make_unique<ZS_SAMPLE>();
  sample->mode = mode;
  sample->kind = kind;
  const size_t frameBytes = static_cast<size_t>(decoder.Channels()) * sizeof(int16_t);
  size_t held = 0;
  const uint64_t decoded = DecodedBytes(decoder.Frames(), frameBytes);
  // From memory the stream keeps the file, which must be smaller than the sound it holds.
  const bool smaller = path != nullptr || length + SoundStream::HeldBytes(decoder.Channels()) < decoded;
  // A stereo frame takes 4 bytes, so 262144 frames are exactly 1 MiB and are still decoded whole;
  // one frame more is streamed when it comes from a path.
  if (decoded > kStreamBytes && smaller) {
    // Decoding one frame, of two channels at most, shows that there is sound behind the header.
    // The frame is not lost, because each play opens a new decoder at the start.
    int16_t probe[2];
    if (decoder.Read(probe, 1) == 0) return FailSample(ZS_ERR_FILE_BAD);
    sample->streamed = true;
    if (path != nullptr) {
      sample->path = path;
    } else {
      const uint8_t* bytes = static_cast<const uint8_t*>(data);
      sample->encoded.assign(bytes, bytes + length);
    }
    // The size reported for a streamed sample is the memory it holds, not its decoded length.
    held = sample->encoded.size() + SoundStream::HeldBytes(decoder.Channels());
  } else {
    std::vector<int16_t> pcm;
    const int error = DecodeWholeSound(decoder, kMaxSampleBytes, pcm);
    if (error != ZS_ERR_NONE) return FailSample(error);
    held = pcm.size() * sizeof(int16_t);
    // Clears any earlier error, so that the check below speaks only for these calls.
    alGetError();
    alGenBuffers(1, &sample->buffer);
    const ALenum format = decoder.Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(sample->buffer, format, pcm.data(), static_cast<ALsizei>(held), decoder.Rate());
    if (alGetError() != AL_NO_ERROR) {
      if (sample->buffer != 0) alDeleteBuffers(1, &sample->buffer);
      return FailSample(ZS_ERR_MEMORY);
    }
  }
  // The size is reported as an int, so larger values are cut to the greatest one it can hold.
  if (size != nullptr) *size = static_cast<int>(std::min(held, static_cast<size_t>(INT32_MAX)));
  // The list takes the pointer before the unique_ptr lets go, so the sample still has an owner if
  // the list fails to grow.
  kit.samples.push_back(sample.get());
  kit.error = ZS_ERR_NONE;
  return sample.release();
}

ZS_SAMPLE* LoadFromPath(SoundFileKind kind, const char* path, unsigned mode, int* size) {
  Kit& kit = TheKit();
  if (!kit.initialised) return FailSample(ZS_ERR_UNINITIALIZED);
  if (path == nullptr) return FailSample(ZS_ERR_INVALID_PARAM);
  FILE* file = OpenSoundFile(path);
  if (file == nullptr) return FailSample(ZS_ERR_FILE_NOTFOUND);
  SoundDecoder decoder;
  // The decoder now owns the file and closes it on return, whatever the result. Samples for 3D are
  // mixed to one channel because OpenAL positions only mono sounds.
  const int error = decoder.OpenFile(file, kind, (mode & ZS_HW3D) != 0);
  if (error != ZS_ERR_NONE) return FailSample(error);
  return KeepSample(kit, decoder, kind, mode, path, nullptr, 0, size);
}

ZS_SAMPLE* LoadFromMemory(SoundFileKind kind, const void* data, unsigned mode, int length, int* size) {
  Kit& kit = TheKit();
  if (!kit.initialised) return FailSample(ZS_ERR_UNINITIALIZED);
  if (data == nullptr || length <= 0) return FailSample(ZS_ERR_INVALID_PARAM);
  SoundDecoder decoder;
  const int error = decoder.OpenMemory(data, static_cast<size_t>(length), kind, (mode & ZS_HW3D) != 0);
  if (error != ZS_ERR_NONE) return FailSample(error);
  return KeepSample(kit, decoder, kind, mode, nullptr, data, static_cast<size_t>(length), size);
}

// A new decoder at the start of a streamed sample.
std::unique_ptr<SoundDecoder> OpenStream(const ZS_SAMPLE& sample) {
  // Each play gets its own decoder, so several channels can stream one sample at different
  // positions. A file that can no longer be opened gives a null result.
  auto decoder = std::make_unique<SoundDecoder>();
  const bool mono = (sample.mode & ZS_HW3D) != 0;
  const int error = sample.path.empty()
                        ? decoder->OpenMemory(sample.encoded.data(), sample.encoded.size(), sample.kind, mono)
                        : decoder->OpenFile(OpenSoundFile(sample.path.c_str()), sample.kind, mono);
  if (error != ZS_ERR_NONE) return nullptr;
  return decoder;
}

// Searches from the highest channel down, so low numbers are taken last. Returns -1 when all are
// busy; no playing sound is cut off to make room.
int FreeChannel(const Kit& kit) {
  for (int c = static_cast<int>(kit.channels.size()) - 1; c >= 0; --c) {
    if (!ChannelActive(kit.channels[static_cast<size_t>(c)])) return c;
  }
  return -1;
}

// Sets every property it covers on each play, because a source keeps the values of its previous
// sound. This also undoes an earlier ZS_SetVolume.
void PlaceSource(ALuint source, const ZS_SAMPLE& sample, const float* position) {
  const bool placed = (sample.mode & ZS_HW3D) != 0 && position != nullptr;
  const ALfloat centre[3] = {0.0f, 0.0f, 0.0f};
  // Without a position, or for a sample not meant for 3D, the source sits at the origin relative
  // to the listener and so follows it.
  alSourcei(source, AL_SOURCE_RELATIVE, placed ? AL_FALSE : AL_TRUE);
  alSourcefv(source, AL_POSITION, placed ? position : centre);
  alSourcef(source, AL_REFERENCE_DISTANCE, sample.minDistance);
  alSourcef(source, AL_MAX_DISTANCE, sample.maxDistance);
  alSourcef(source, AL_GAIN, 1.0f);
}

// Expects a channel that StopChannel has just cleared. The sample is recorded only after a
// successful start, so a stream that fails leaves the channel idle.
bool StartChannel(Channel& channel, ZS_SAMPLE* sample) {
  if (sample->streamed) {
    std::unique_ptr<SoundDecoder> decoder = OpenStream(*sample);
    if (!decoder) return Fail(ZS_ERR_FILE_BAD);
    channel.stream = std::make_unique<SoundStream>(channel.source, std::move(decoder), (sample->mode & ZS_LOOP_NORMAL) != 0);
    if (!channel.stream->Start()) {
      channel.stream.reset();
      return Fail(ZS_ERR_PLAY);
    }
  } else {
    alSourcei(channel.source, AL_BUFFER, static_cast<ALint>(sample->buffer));
    alSourcei(channel.source, AL_LOOPING, (sample->mode & ZS_LOOP_NORMAL) != 0 ? AL_TRUE : AL_FALSE);
    alSourcePlay(channel.source);
  }
  channel.sample = sample;
  return true;
}

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

ZS_EXPORT float ZS_GetVersion(void) { return kVersion; }

ZS_EXPORT bool ZS_SetOutput(int outputType) {
  Kit& kit = TheKit();
  if (kit.initialised) return Fail(ZS_ERR_INITIALIZED);
  kit.output = outputType;
  return true;
}

// Lists the devices afresh each time, which invalidates names returned earlier by
// ZS_GetDriverName.
ZS_EXPORT int ZS_GetNumDrivers(void) {
  Kit& kit = TheKit();
  ListDrivers(kit);
  return static_cast<int>(kit.drivers.size());
}

// The text belongs to the cached list and lasts until that list is rebuilt or cleared.
ZS_EXPORT const char* ZS_GetDriverName(int driver) {
  Kit& kit = TheKit();
  if (kit.drivers.empty()) ListDrivers(kit);
  if (driver < 0 || driver >= static_cast<int>(kit.drivers.size())) return nullptr;
  return kit.drivers[static_cast<size_t>(driver)].c_str();
}

ZS_EXPORT bool ZS_SetDriver(int driver) {
  Kit& kit = TheKit();
  if (kit.initialised) return Fail(ZS_ERR_INITIALIZED);
  kit.driver = driver;
  return true;
}

ZS_EXPORT bool ZS_SetMinHardwareChannels(int count) {
  if (TheKit().initialised) return Fail(ZS_ERR_INITIALIZED);
  return true;
}

ZS_EXPORT bool ZS_SetMixer(int mixer) {
  Kit& kit = TheKit();
  if (kit.initialised) return Fail(ZS_ERR_INITIALIZED);
  kit.mixer = mixer;
  return true;
}

ZS_EXPORT bool ZS_Init(int mixRate, int maxChannels, unsigned flags) {
  Kit& kit = TheKit();
  if (kit.initialised) return Fail(ZS_ERR_INITIALIZED);
  if (mixRate < 4000 || mixRate > 192000 || maxChannels < 1) return Fail(ZS_ERR_INVALID_PARAM);
  // With at most 4095 channels the highest number is 4094, which fits the 12 low bits of the value
  // ZS_3D_PlaySound returns.
  const int wanted = std::min(maxChannels, kMaxKitChannels);
  // The choice is copied for the life of this device, so a later SoundKitUseLoopback affects only
  // the next ZS_Init.
  kit.onLoopback = kit.loopback;
  kit.device = OpenDevice(kit);
  if (kit.device == nullptr) return Fail(ZS_ERR_INIT);
  // OpenAL reads this as pairs of name and value, ended by the 0 appended below. The source counts
  // are requests, not guarantees.
  std::vector<ALCint> attributes = {ALC_FREQUENCY, mixRate, ALC_MONO_SOURCES, wanted, ALC_STEREO_SOURCES, 1};
  if (kit.onLoopback) {
    // A loopback device has no output format of its own, so the layout that SoundKitRenderLoopback
    // delivers is stated here.
    attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT});
  }
  attributes.push_back(0);
  kit.context = alcCreateContext(kit.device, attributes.data());
  if (kit.context == nullptr || alcMakeContextCurrent(kit.context) != ALC_TRUE) {
    CloseDevice(kit);
    return Fail(ZS_ERR_INIT);
  }
  alGetError();
  kit.channels.resize(static_cast<size_t>(wanted));
  size_t made = 0;
  // Stops at the first source that cannot be made and keeps the ones before it. If index 255
  // fails, channels 0 to 254 remain and ZS_GetMaxChannels gives 255.
  for (; made < kit.channels.size(); ++made) {
    alGenSources(1, &kit.channels[made].source);
    if (alGetError() != AL_NO_ERROR) break;
  }
  kit.channels.resize(made);
  if (made == 0) {
    CloseDevice(kit);
    return Fail(ZS_ERR_INIT);
  }
  // Volume falls with the inverse of distance, starting at a sample's minimum distance and falling
  // no further beyond its maximum.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  kit.initialised = true;
  kit.error = ZS_ERR_NONE;
  return true;
}

ZS_EXPORT void ZS_Close(void) {
  Kit& kit = TheKit();
  // Does nothing when no device is open, so a repeated call has no effect.
  if (kit.device != nullptr) CloseDevice(kit);
}

ZS_EXPORT int ZS_GetError(void) { return TheKit().error; }

ZS_EXPORT int ZS_GetMaxChannels(void) { return static_cast<int>(TheKit().channels.size()); }

ZS_EXPORT int ZS_GetMixer(void) { return TheKit().mixer; }

ZS_EXPORT void ZS_3D_Listener_SetDistanceFactor(float unitsPerMetre) {
  // Zero, negative and NaN factors all fail the comparison and become 1.
  TheKit().distanceFactor = unitsPerMetre > 0.0f ? unitsPerMetre : 1.0f;
}

ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadWav(int index, const char* path, unsigned mode, int* size) {
  return LoadFromPath(SOUND_FILE_WAV, path, mode, size);
}

ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadMpeg(int index, const char* path, unsigned mode, int* size) {
  return LoadFromPath(SOUND_FILE_MPEG, path, mode, size);
}

ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadWavMemory(int index, const void* data, unsigned mode, int length, int* size) {
  return LoadFromMemory(SOUND_FILE_WAV, data, mode, length, size);
}

ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadMpegMemory(int index, const void* data, unsigned mode, int length, int* size) {
  return LoadFromMemory(SOUND_FILE_MPEG, data, mode, length, size);
}

ZS_EXPORT void ZS_Sample_Free(ZS_SAMPLE* sample) {
  Kit& kit = TheKit();
  if (!IsLive(kit, sample)) return;
  // Channels let go of the sample before it is deleted: OpenAL will not delete a buffer still
  // attached to a source, and a stream may be reading the encoded bytes.
  for (Channel& channel : kit.channels) {
    if (channel.sample == sample) StopChannel(channel);
  }
  kit.samples.erase(std::find(kit.samples.begin(), kit.samples.end(), sample));
  FreeSampleData(sample);
}

ZS_EXPORT bool ZS_Sample_SetMinMaxDistance(ZS_SAMPLE* sample, float minDistance, float maxDistance) {
  Kit& kit = TheKit();
  // The negated comparisons also reject NaN, which would slip through tests written the other way
  // round.
  if (!IsLive(kit, sample) || !(minDistance > 0.0f) || !(maxDistance >= minDistance)) {
    return Fail(ZS_ERR_INVALID_PARAM);
  }
  sample->minDistance = minDistance;
  sample->maxDistance = maxDistance;
  // Channels already holding the sample change at once; later plays take the new distances from
  // PlaceSource.
  for (Channel& channel : kit.channels) {
    if (channel.sample != sample) continue;
    alSourcef(channel.source, AL_REFERENCE_DISTANCE, minDistance);
    alSourcef(channel.source, AL_MAX_DISTANCE, maxDistance);
  }
  return true;
}

ZS_EXPORT int ZS_3D_PlaySound(int channel, ZS_SAMPLE* sample, const float* position, const float* velocity) {
  Kit& kit = TheKit();
  if (!kit.initialised) return FailPlay(ZS_ERR_UNINITIALIZED);
  if (!IsLive(kit, sample)) return FailPlay(ZS_ERR_INVALID_PARAM);
  if (channel == ZS_FREE) {
    channel = FreeChannel(kit);
    if (channel < 0) return FailPlay(ZS_ERR_CHANNEL_ALLOC);
  } else if (!InRange(kit, channel)) {
    return FailPlay(ZS_ERR_INVALID_PARAM);
  }
  Channel& chosen = kit.channels[static_cast<size_t>(channel)];
  // The old sound ends before the new one is tried, so a failed start leaves the channel silent.
  StopChannel(chosen);
  PlaceSource(chosen.source, *sample, position);
  if (!StartChannel(chosen, sample)) return -1;
  // Counts from 1 to 0x7FFFF and then returns to 1, since 0x7FFFF % 0x7FFFF + 1 is 1. The shifted
  // value therefore stays positive in an int and cannot be mistaken for the -1 of a failure.
  kit.serial = kit.serial % 0x7FFFF + 1;
  kit.error = ZS_ERR_NONE;
  // The serial sits above the 12 channel bits: serial 1 on channel 5 gives 4096 | 5 = 4101.
  return static_cast<int>(kit.serial << 12) | channel;
}

ZS_EXPORT bool ZS_SetVolume(int channel, int volume) {
  Kit& kit = TheKit();
  // Maps 0 to 255 onto a gain of 0 to 1 after clamping, so 300 gives full volume and 51 gives 0.2.
  // It lasts until the next play on the channel, which sets the gain back to 1.
  const float gain = static_cast<float>(std::clamp(volume, 0, 255)) / 255.0f;
  if (channel == ZS_ALL) {
    for (Channel& each : kit.channels) alSourcef(each.source, AL_GAIN, gain);
    return true;
  }
  if (!InRange(kit, channel)) return Fail(ZS_ERR_INVALID_PARAM);
  alSourcef(kit.channels[static_cast<size_t>(channel)].source, AL_GAIN, gain);
  return true;
}

ZS_EXPORT ZS_SAMPLE* ZS_GetCurrentSample(int channel) {
  Kit& kit = TheKit();
  if (!InRange(kit, channel)) return nullptr;
  // May still name a sample whose sound has finished; ZS_IsPlaying tells the two cases apart.
  return kit.channels[static_cast<size_t>(channel)].sample;
}

ZS_EXPORT bool ZS_IsPlaying(int channel) {
  Kit& kit = TheKit();
  return InRange(kit, channel) && ChannelActive(kit.channels[static_cast<size_t>(channel)]);
}

ZS_EXPORT void ZS_3D_Listener_SetAttributes(const float* position, const float* velocity, float forwardX,
                                            float forwardY, float forwardZ, float topX, float topY,
                                            float topZ) {
  if (!TheKit().initialised) return;
  if (position != nullptr) alListenerfv(AL_POSITION, position);
  // The output library's frame is right-handed (right = at x up): the same right comes from
  // looking along forward with the top turned over.
  const float at[3] = {forwardX, forwardY, forwardZ};
  const float up[3] = {-topX, -topY, -topZ};
  // Forward (0, 0, 1) with top (0, 1, 0) gives up (0, -1, 0) and side (1, 0, 0), so right is along
  // positive x.
  const float side[3] = {at[1] * up[2] - at[2] * up[1], at[2] * up[0] - at[0] * up[2], at[0] * up[1] - at[1] * up[0]};
  const float lengths = Length(at) * Length(up);
  // The length of side over the product of lengths is the sine of the angle between the vectors.
  // Zero, NaN or nearly parallel vectors define no orientation, so the previous one stays, though
  // the position above has already been applied.
  if (!(lengths > 0.0f) || !(Length(side) > 1e-4f * lengths)) return;
  const ALfloat orientation[6] = {at[0], at[1], at[2], up[0], up[1], up[2]};
  alListenerfv(AL_ORIENTATION, orientation);
}

// Streams depend on this being called while they play; samples held whole in a buffer play on
// without it.
ZS_EXPORT void ZS_3D_Update(void) {
  for (Channel& channel : TheKit().channels) {
    if (channel.stream) channel.stream->Update();
  }
}

void SoundKitUseLoopback(bool loopback) {
  Kit& kit = TheKit();
  kit.loopback = loopback;
  // The cached names belong to the other kind of device, so they are dropped and listed again when
  // next needed.
  kit.drivers.clear();
}

bool SoundKitRenderLoopback(int16_t* out, int frames) {
  Kit& kit = TheKit();
  // Only the loopback device can be rendered on demand. The output is stereo, so out needs room
  // for two samples per frame: 512 frames fill 1024.
  if (!kit.initialised || !kit.onLoopback || out == nullptr || frames < 0) return false;
  alcRenderSamplesSOFT(kit.device, out, frames);
  return true;
}
