/*
 * Plays sound samples through the ZS_ kit. Samples live in a fixed table whose index is the
 * handle: LoadSample claims a record, Play starts it on a channel, and SetListener, meant to be
 * called again and again, notices which samples have ended and updates the 3D state. Loaded data
 * counts against a cache limit, and LoadFile evicts idle samples when that limit is reached.
 * Looping speakers get channels of their own, tracked in the speakers array. If Init cannot start
 * the kit, soundInited stays false and the calls that would reach the kit return at once.
 */
#include "Sound/source/Sound.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/StrUtil.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Kernel/include/ModuleRow.h"
#include "Platform/SafePath.h"
#include "Platform/SoundDecoder.h"
#include "Platform/SoundKit.h"

namespace {

const char* const kSourcePath = "Sound/source/Sound";

// Compared for exact equality in StartKit, so any other kit version leaves the sound off.
constexpr float kKitVersion = 3.3f;
constexpr int kMixRate = 22050;
constexpr int32_t kMegabyte = 1048576;
constexpr int32_t kMinCacheSize = 2 * kMegabyte;
constexpr int kDefaultChannels = 256;
// Bounds the evictions for one load, so a load can go ahead with the cache still full.
constexpr int kMaxEvictions = 5;

void Warn(int line, const std::string& text) {
  ReportError("*** Warning %s/%d: %s\n", kSourcePath, line, text.c_str());
}

const char* MixerName(int mixer) {
  static const char* const names[] = {
      "MIXER_DEFAULT\n",     "MIXER_BLENDMODE\n",     "MIXER_MMXP5\n",        "MIXER_MMXP6\n",
      "MIXER_AUTODETECT\n",  "MIXER_QUALITY_FPU\n",   "MIXER_QUALITY_MMXP5\n", "MIXER_QUALITY_MMXP6\n",
  };
  if (mixer < 0 || mixer >= static_cast<int>(sizeof(names) / sizeof(names[0]))) return "MIXER_UNKNWON\n";
  return names[mixer];
}

// A sound at exactly 0, 0, 0 counts as having no place.
bool IsOrigin(const Vec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Exact comparison is enough, since a speaker that repeats its call passes the same coordinates.
bool SamePlace(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

enum FileType { FILE_OTHER, FILE_WAV, FILE_MP3 };

FileType TypeOf(const std::string& name) {
  const char* ext = GetExtension(name.c_str());
  if (strcmp(ext, ".wav") == 0) return FILE_WAV;
  if (strcmp(ext, ".mp3") == 0) return FILE_MP3;
  return FILE_OTHER;
}

}  // namespace

// The error code is the index, so the order of the texts has to follow the kit's codes. A code
// outside the table gives a fixed text.
const char* SoundErrorText(int error) {
  static const char* const texts[] = {
      "No errors",
      "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
      "This command failed because FSOUND_Init was not called",
      "Error initializing output device.",
      "The output device is already in use and cannot be reused.",
      "Playing the sound failed.",
      "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
      "Error setting cooperative level for hardware.",
      "Error creating hardware sound buffer.",
      "File not found",
      "Unknown file format",
      "Error loading file",
      "Not enough memory ",
      "The version number of this file format is not supported",
      "Incorrect mixer selected",
      "An invalid parameter was passed to this function",
      "Tried to use an EAX command on a non EAX enabled channel or output.",
      "Tried to use an advanced EAX2 command on a non EAX2 enabled channel or output.",
      "Failed to allocate a new channel",
      "Recording not supported on this device",
  };
  if (error < 0 || error >= static_cast<int>(sizeof(texts) / sizeof(texts[0]))) return "Unknown error";
  return texts[error];
}

// Returns null when the memory cannot be had, instead of throwing.
TesISound* CreateSound() { return new (std::nothrow) Sound(); }

// The interfaces have no virtual destructor: the object goes as what it was made.
void DeleteSound(TesISound* sound) { delete static_cast<Sound*>(sound); }

const ModuleRow soundModuleRow = {
    TES_MODULE_SOUND,
    {TES_MODULE_TIMER, TES_MODULE_OUTPUTDEV, TES_MODULE_VARSYSTEM},
    CreateVersion1<sound, CreateSound>,
    "Invalid Sound version.",
    {},
    DeleteVersion1<DeleteSound>,
};

Sound::Sound()
    : soundInited(false), maxChannels(0), currentTime(0), cacheUsed(0), cacheSize(0), loopingSpeakers(0) {
  for (SampleRecord& record : samples) ClearRecord(record);
}

Sound::~Sound() = default;

int Sound::Init() {
  currentTime = 0;
  cacheUsed = 0;
  // The upper bound is 2147483647 / 1048576 = 2047 megabytes, the most whose byte count still fits
  // in 32 bits. A setting of 8 gives 8388608 bytes, while 0 or 1 is raised to the minimum of 2
  // megabytes.
  const int64_t megabytes = std::clamp<int64_t>(vars->GetInt("zs_cachesize"), 0, INT32_MAX / kMegabyte);
  cacheSize = std::max(static_cast<int32_t>(megabytes) * kMegabyte, kMinCacheSize);
  soundInited = StartKit();
  // Reports success even when the kit did not start; soundInited alone holds that result, and the
  // program runs on without sound.
  return 1;
}

// The kit from the zs_ variables, with the messages of each step; false leaves the layer
// silent.
bool Sound::StartKit() {
  if (ZS_GetVersion() != kKitVersion) {
    out->Print("*** Wrong ZanSound version!  Expecting version %.2f.\n", static_cast<double>(kKitVersion));
    return false;
  }
  out->Print("ZanSound version : %.2f.\n", static_cast<double>(kKitVersion));

  int output = vars->GetInt("zs_output");
  // An unset output is treated as 1; values other than 1 to 3 turn the sound off before the kit is
  // initialised.
  if (output == 0) {
    out->Print("ZanSound Warning : No output specified. Trying auto selection\n");
    output = 1;
  }
  switch (output) {
    case 1:
      ZS_SetOutput(ZS_OUTPUT_DSOUND);
      out->Print("ZanSound output : DirecSound\n");
      break;
    case 2:
      ZS_SetOutput(ZS_OUTPUT_WINMM);
      out->Print("ZanSound output : Windows Multimedia Waveout\n");
      break;
    case 3:
      ZS_SetOutput(ZS_OUTPUT_A3D);
      out->Print("ZanSound output : Aureal 3D\n");
      break;
    default:
      out->Print("ZanSound output : No sound\n");
      return false;
  }

  int driver = vars->GetInt("zs_driver");
  if (driver < 0 || driver >= ZS_GetNumDrivers()) {
    out->Print("ZanSound : Invalid driver\n");
    out->Print("ZanSound : Using default driver\n");
    driver = 0;
  } else {
    const char* name = ZS_GetDriverName(driver);
    out->Print("ZanSound driver : %s\n", name != nullptr ? name : "");
  }
  ZS_SetDriver(driver);
  out->Print("ZanSound : Initializing mode : 22khz\n");

  // A refusal is only reported, and the start goes on.
  if (!ZS_SetMinHardwareChannels(vars->GetInt("zs_minchannels"))) {
    out->Print("ZanSound : %s\n", SoundErrorText(ZS_GetError()));
  }
  ZS_SetMixer(ZS_MIXER_AUTODETECT);
  maxChannels = vars->GetInt("zs_maxchannels");
  if (maxChannels < 1) maxChannels = kDefaultChannels;
  // Output, driver, hardware channels and mixer are chosen before this call, because they decide
  // how the kit opens the device.
  if (!ZS_Init(kMixRate, maxChannels, 0)) {
    out->Print("ZanSound : %s\n", SoundErrorText(ZS_GetError()));
    out->Print("ZanSound output : No sound\n");
    return false;
  }
  out->Print("ZanSound : Done!\n");
  out->Print("ZanSound : max channels : %d\n", ZS_GetMaxChannels());
  out->Print("ZanSound Mixer: %s\n", MixerName(ZS_GetMixer()));
  ZS_3D_Listener_SetDistanceFactor(static_cast<float>(vars->GetInt("zs_distancefactor")));

  // The kit may grant fewer channels than were asked for, so the smaller number counts. Those from
  // kSpeakerChannel up are kept for speakers; if none remain, the array is empty and
  // SpeakerChannel finds no channel.
  const int speakerChannels = std::min(maxChannels, ZS_GetMaxChannels()) - kSpeakerChannel;
  speakers.assign(static_cast<size_t>(std::max(speakerChannels, 0)), Speaker{-1, {0.0f, 0.0f, 0.0f}});
  loopingSpeakers = 0;
  return true;
}

int Sound::Shutdown() {
  if (!soundInited) return 1;
  // Must come before the other two steps: it returns early once soundInited is false, and it frees
  // samples through the kit, which has to be open still.
  FreeAllSamples();
  ZS_Close();
  soundInited = false;
  return 1;
}

void Sound::SetMinMaxDistance(int handle, float minDistance, float maxDistance) {
  if (!soundInited || handle < 0 || handle >= kMaxSamples || samples[handle].snd == nullptr) return;
  ZS_Sample_SetMinMaxDistance(samples[handle].snd, minDistance, maxDistance);
}

void Sound::SetVolume(int channel, int volume) {
  if (!soundInited) return;
  ZS_SetVolume(channel, volume);
}

// Returns -1 for a name that is not held and 0 while the sound is off. A record whose data was
// released or evicted is loaded again here, and its handle is returned whether or not that works.
int Sound::FindSample(const char* name) {
  if (!soundInited) return 0;
  if (name == nullptr) return -1;
  for (int handle = 0; handle < kMaxSamples; ++handle) {
    SampleRecord& record = samples[handle];
    if (!record.used || record.name != name) continue;
    if (record.snd == nullptr) LoadFile(record);
    return handle;
  }
  return -1;
}

int Sound::LoadSample(const char* name, uint32_t mode) {
  if (!soundInited) return 0;
  if (name == nullptr) name = "";
  // A name already held keeps its handle, wherever it is; a new one takes the lowest free.
  int free = -1;
  for (int handle = 0; handle < kMaxSamples; ++handle) {
    const SampleRecord& record = samples[handle];
    // The existing record keeps the mode it was first loaded with; the mode passed now is not
    // used.
    if (record.used && record.name == name) return handle;
    if (!record.used && free < 0) free = handle;
  }
  if (free < 0) {
    Warn(__LINE__, "*** ZanSound : Sound cache is overloaded!\n");
    return -1;
  }
  SampleRecord& record = samples[free];
  record.used = true;
  record.name = name;
  record.mode = mode;
  // The handle is returned even if the load fails. The record then stays claimed with failed set,
  // so the same name does not take a second slot.
  LoadFile(record);
  return free;
}

void Sound::LoadFile(SampleRecord& record) {
  uint32_t mode = record.mode;
  // Only the local copy gets the 2D bit; record.mode keeps what the caller asked for.
  if ((mode & ZS_HW3D) == 0) mode |= ZS_2D;
  // Evicts only once the limit is reached, without counting the new sample: with 7 of 8 megabytes
  // used, a sample of 2 loads at once and brings the total to 9, and the next load evicts first.
  for (int i = 0; i < kMaxEvictions && cacheUsed >= cacheSize; ++i) EvictOne();

  record.snd = nullptr;
  record.size = 0;
  // Assumed until the end, so that each early return below leaves the record marked as failed and
  // Play does not try the file again.
  record.failed = true;
  const char* name = record.name.c_str();
  if (!IsSafeRelativePath(name)) {
    Warn(__LINE__, "*** ZanSound : Invalid file name : " + record.name + "\n");
    return;
  }
  int size = 0;
  ZS_SAMPLE* snd = nullptr;
  const FileType type = TypeOf(record.name);
  // The kit tries to open the file itself first; the file system and its packs are asked only when
  // that gives nothing.
  if (type == FILE_WAV) snd = ZS_Sample_LoadWav(ZS_UNMANAGED, name, mode, &size);
  if (type == FILE_MP3) snd = ZS_Sample_LoadMpeg(ZS_UNMANAGED, name, mode, &size);
  if (snd == nullptr) snd = LoadFromFileSystem(record.name, mode, size);
  if (snd == nullptr) return;
  // A sample larger than the whole cache is refused, since no eviction could make room for it.
  if (size > cacheSize) {
    ZS_Sample_Free(snd);
    Warn(__LINE__, "*** ZanSound : Sample larger than the sound cache : " + record.name + "\n");
    return;
  }
  record.snd = snd;
  record.size = size;
  record.failed = false;
  cacheUsed += size;
}

// The file through the file system and its packs, decoded from memory; null, with a
// warning, when it is not found or does not decode.
ZS_SAMPLE* Sound::LoadFromFileSystem(const std::string& name, uint32_t mode, int& size) {
  FileData* file = fsys->OpenFile(name.c_str(), true);
  if (file == nullptr) {
    Warn(__LINE__, "*** ZanSound : File not found : " + name + "\n");
    return nullptr;
  }
  const FileType type = TypeOf(name);
  // A size that does not fit the kit's int length is passed as 0 and not as a negative number.
  const int length = file->size > static_cast<uint32_t>(INT_MAX) ? 0 : static_cast<int>(file->size);
  ZS_SAMPLE* snd = nullptr;
  if (type == FILE_WAV) snd = ZS_Sample_LoadWavMemory(ZS_UNMANAGED, file->data, mode, length, &size);
  if (type == FILE_MP3) snd = ZS_Sample_LoadMpegMemory(ZS_UNMANAGED, file->data, mode, length, &size);
  fsys->CloseFile(file);
  if (snd == nullptr) {
    // For another file type no decoder was called, so the kit's last error would belong to some
    // earlier call.
    const int error = type == FILE_OTHER ? ZS_ERR_FILE_FORMAT : ZS_GetError();
    Warn(__LINE__, std::string("*** ZanSound : ") + SoundErrorText(error) + "\n");
  }
  return snd;
}

// The least recently played loaded sample that is neither playing nor looping, the larger of
// two played at the same time.
void Sound::EvictOne() {
  SampleRecord* oldest = nullptr;
  for (SampleRecord& record : samples) {
    // Looping samples are kept even when stopped, and playing ones because the kit is still using
    // their data.
    if (!record.used || record.snd == nullptr || record.playing || (record.mode & ZS_LOOP_NORMAL) != 0) continue;
    if (record.lastTime > currentTime || (record.lastTime == currentTime && record.size <= 0)) continue;
    // Of samples last played at 100, 100 and 200 with sizes 10, 50 and 90, the second goes: it
    // shares the oldest time and frees more.
    if (oldest == nullptr || record.lastTime < oldest->lastTime ||
        (record.lastTime == oldest->lastTime && record.size > oldest->size)) {
      oldest = &record;
    }
  }
  if (oldest != nullptr) Unload(*oldest);
}

// Drops the data but keeps name, mode and the used mark, so the handle stays valid and Play can
// load the file again.
void Sound::Unload(SampleRecord& record) {
  if (record.snd != nullptr) {
    // Has to use the size before it is cleared below, or the cache total would drift.
    cacheUsed -= record.size;
    ZS_Sample_Free(record.snd);
    record.snd = nullptr;
  }
  record.size = 0;
  record.playing = false;
  const int handle = static_cast<int>(&record - samples);
  for (Speaker& speaker : speakers) {
    // Frees the speaker channels of this sample, so that no entry refers to a sample without data.
    if (speaker.handle == handle) speaker.handle = -1;
  }
  CountSpeakers();
}

// Does not free the kit's sample, so a loaded record has to go through Unload first or its data is
// lost.
void Sound::ClearRecord(SampleRecord& record) {
  record.playing = false;
  record.used = false;
  record.snd = nullptr;
  record.name.clear();
  record.name.shrink_to_fit();
  record.channel = 0;
  record.lastTime = 0;
  record.size = 0;
  record.mode = 0;
  record.failed = false;
}

void Sound::ReleaseSample(int handle) {
  if (!soundInited) return;
  if (handle < 0 || handle >= kMaxSamples) {
    Warn(__LINE__, "*** ZanSound : Invalid sample\n");
    return;
  }
  Unload(samples[handle]);
}

// Unlike ReleaseSample, this gives up the slot as well: the handle is then invalid and may later
// be given to another name.
void Sound::FreeSample(int handle) {
  if (!soundInited) return;
  if (handle < 0 || handle >= kMaxSamples) {
    Warn(__LINE__, "*** ZanSound : Invalid sample\n");
    return;
  }
  Unload(samples[handle]);
  ClearRecord(samples[handle]);
}

void Sound::FreeAllSamples() {
  if (!soundInited) return;
  for (SampleRecord& record : samples) {
    if (!record.used) continue;
    Unload(record);
    ClearRecord(record);
  }
}

// Returns the channel where this sample already loops at this place, so a repeated call does not
// stack a second loop. Otherwise it gives the lowest free speaker channel, or -1 when all are
// busy.
int Sound::SpeakerChannel(int handle, const Vec3* position) {
  const Vec3 place = position != nullptr ? *position : Vec3{0.0f, 0.0f, 0.0f};
  int free = -1;
  for (size_t i = 0; i < speakers.size(); ++i) {
    Speaker& speaker = speakers[i];
    const int channel = kSpeakerChannel + static_cast<int>(i);
    // A channel that something else took over, or whose loop was stopped, is free again.
    if (speaker.handle >= 0) {
      ZS_SAMPLE* snd = samples[speaker.handle].snd;
      if (snd == nullptr || ZS_GetCurrentSample(channel) != snd || !ZS_IsPlaying(channel)) speaker.handle = -1;
    }
    if (speaker.handle == handle && SamePlace(speaker.position, place)) return channel;
    if (speaker.handle < 0 && free < 0) free = channel;
  }
  return free;
}

void Sound::CountSpeakers() {
  // Counted afresh from the array at each change, so the number cannot drift from the entries.
  loopingSpeakers = static_cast<int32_t>(
      std::count_if(speakers.begin(), speakers.end(), [](const Speaker& s) { return s.handle >= 0; }));
}

void Sound::RefreshTime() { currentTime = FloatToInt(static_cast<float>(timer->GetTime())); }

void Sound::Play(const Vec3* position, int channel, int handle) {
  if (!soundInited) return;
  // A handle kept from another session (a demo's) may name a record freed since.
  if (handle < 0 || handle >= kMaxSamples || !samples[handle].used) {
    Warn(__LINE__, "*** ZanSound : Invalid sample\n");
    return;
  }
  SampleRecord& record = samples[handle];
  // Released and evicted samples play again, but a file that failed is not tried each time.
  if (record.snd == nullptr && !record.failed) LoadFile(record);

  // Only a looping sample asked for on exactly kSpeakerChannel is a speaker; a loop on another
  // channel number plays there directly.
  const bool speaker = (record.mode & ZS_LOOP_NORMAL) != 0 && channel == kSpeakerChannel;
  if (speaker) {
    channel = SpeakerChannel(handle, position);
    // A -1 would pass the test below and reach the kit as a channel number, so it is turned into a
    // value that test rejects.
    if (channel < 0) channel = maxChannels;
  }
  if (channel < -1) channel = -1;
  if (channel >= maxChannels) {
    Warn(__LINE__, "*** ZanSound : Out of channels\n");
    return;
  }
  RefreshTime();
  // Stamped at the start as well as at the end, so that a sample just started does not look old to
  // EvictOne.
  record.lastTime = currentTime;

  const bool placed = position != nullptr && !IsOrigin(*position);
  const int started = ZS_3D_PlaySound(channel, record.snd, placed ? &position->x : nullptr, nullptr);
  // The low 12 bits of the kit's result are kept as the channel number: 0x1005 gives 5.
  record.channel = started & 0xFFF;
  // Protects the sample from eviction until SetListener finds that it has stopped.
  record.playing = true;
  if (speaker && started >= 0) {
    // The place is stored as 0, 0, 0 when there is none, the same value SpeakerChannel uses for a
    // null position, so the next call matches.
    speakers[static_cast<size_t>(channel - kSpeakerChannel)] = Speaker{handle, placed ? *position : Vec3{0, 0, 0}};
    CountSpeakers();
  }
}

void Sound::SetListener(const Vec3* position, const Vec3* forward, const Vec3* top) {
  if (!soundInited) return;
  RefreshTime();
  for (SampleRecord& record : samples) {
    if (record.snd == nullptr || !record.playing) continue;
    // The channel may be playing something else by now, so both the sample on it and its activity
    // are checked.
    if (ZS_GetCurrentSample(record.channel) != record.snd || !ZS_IsPlaying(record.channel)) {
      record.playing = false;
      // The age for eviction runs from the moment the end is noticed, so a long sample is not the
      // first to go right after it finishes.
      record.lastTime = currentTime;
    }
  }
  // A missing direction becomes a zero vector because the kit takes those as plain numbers, while
  // a missing position is passed on as null.
  const Vec3 none = {0.0f, 0.0f, 0.0f};
  const Vec3& f = forward != nullptr ? *forward : none;
  const Vec3& t = top != nullptr ? *top : none;
  ZS_3D_Listener_SetAttributes(position != nullptr ? &position->x : nullptr, nullptr, f.x, f.y, f.z, t.x, t.y, t.z);
  ZS_3D_Update();
}
