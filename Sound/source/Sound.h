#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Common/TesISound.h"
#include "Common/Vec3.h"

struct ModuleRow;
struct ZS_SAMPLE;

// One entry of the sample cache; its index is the sample's handle. A used record names a
// file; while it has no sample (released, evicted, or never loaded) Play and FindSample load
// it again, Play only when its last load did not fail.
struct SampleRecord {
  bool playing;     // started, and not yet seen stopped by SetListener
  bool used;
  ZS_SAMPLE* snd;   // null while not loaded
  std::string name;
  int32_t channel;  // the channel it last started on
  int32_t lastTime; // seconds, when it last started or was last seen stopped
  int32_t size;     // bytes the kit holds for it
  uint32_t mode;
  bool failed;      // its last load gave no sample
};

// The sound layer: up to 256 samples by handle within a byte budget (zs_cachesize
// megabytes, at least 2), the least recently played evicted first, in front of the sound
// kit. While the kit is not running every operation does nothing, and the lookups return 0.
//
// Looping samples started on channel 7 are speakers: each gets its own channel from 7 up,
// the one where the same sample already loops at the same place when it is started again.
// Freeing or releasing a sample stops it wherever it plays.
class Sound final : public TesISound {
 public:
  static constexpr int kMaxSamples = 256;
  static constexpr int kSpeakerChannel = 7;

  Sound();
  ~Sound();

  int GetVersion() override { return 1; }
  int Init() override;
  int Shutdown() override;
  void SetMinMaxDistance(int handle, float minDistance, float maxDistance) override;
  void SetVolume(int channel, int volume) override;
  int FindSample(const char* name) override;
  int LoadSample(const char* name, uint32_t mode) override;
  void FreeSample(int handle) override;
  void ReleaseSample(int handle) override;
  void Play(const Vec3* position, int channel, int handle) override;
  void SetListener(const Vec3* position, const Vec3* forward, const Vec3* top) override;
  void FreeAllSamples() override;

  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  bool Running() const { return soundInited; }
  int32_t CacheSize() const { return cacheSize; }
  int32_t CacheUsed() const { return cacheUsed; }
  int32_t LoopingSpeakers() const { return loopingSpeakers; }
  const SampleRecord& Record(int handle) const { return samples[handle]; }

 private:
  // A looping sample started on channel 7.
  struct Speaker {
    int handle;  // -1: the channel holds no speaker
    Vec3 position;
  };

  bool StartKit();
  void LoadFile(SampleRecord& record);
  ZS_SAMPLE* LoadFromFileSystem(const std::string& name, uint32_t mode, int& size);
  void EvictOne();
  // Frees the record's sample and the speaker channels it held; the name stays.
  void Unload(SampleRecord& record);
  void ClearRecord(SampleRecord& record);
  // The channel for a speaker of this sample at this place; -1 when none is left.
  int SpeakerChannel(int handle, const Vec3* position);
  void CountSpeakers();
  void RefreshTime();

  SampleRecord samples[kMaxSamples];
  bool soundInited;
  int32_t maxChannels;
  int32_t currentTime;
  int32_t cacheUsed;
  int32_t cacheSize;
  int32_t loopingSpeakers;
  std::vector<Speaker> speakers;  // by channel from 7 up
};

// The kit's text for one of its error codes.
const char* SoundErrorText(int error);

// The kernel's factory pair: null when the object cannot be made; DeleteSound accepts null.
TesISound* CreateSound();
void DeleteSound(TesISound* sound);

// The sound layer's row for the kernel (type 8, version 1), which the program shell hands to
// Kernel::AddModule.
extern const ModuleRow soundModuleRow;
