#pragma once

#include <cstdint>

// The sound kit: output, sample loading from files or memory (WAV and MP3), channels with or
// without a 3-D position, and the listener, as a C interface that the program exports to the
// libraries it loads. Mixing runs on the output library's own thread; these functions are
// called from the main thread only. Every call that fails leaves its reason for ZS_GetError.
//
// Coordinates are the caller's world units. The listener's frame is left-handed: its right
// is top x forward (see ZS_3D_Listener_SetAttributes). 2-D samples play as they are, at full volume and centred;
// 3-D samples are mixed to one channel when loaded and are heard from where they play.

#define ZS_EXPORT extern "C" __attribute__((visibility("default")))

struct ZS_SAMPLE;

// Sample modes; a sample plays once unless it loops.
enum ZS_Mode : unsigned {
  ZS_LOOP_OFF = 0x1,
  ZS_LOOP_NORMAL = 0x2,
  ZS_HW3D = 0x1000,
  ZS_2D = 0x2000,
};

enum ZS_Output { ZS_OUTPUT_WINMM = 1, ZS_OUTPUT_DSOUND = 2, ZS_OUTPUT_A3D = 3 };
enum ZS_Mixer { ZS_MIXER_AUTODETECT = 4 };

// Channel and slot numbers with a meaning of their own.
enum ZS_Special {
  ZS_FREE = -1,       // ZS_3D_PlaySound: a channel that is not playing
  ZS_UNMANAGED = -2,  // sample loaders: a sample the caller frees
  ZS_ALL = -3,        // ZS_SetVolume: every channel
};

ZS_EXPORT float ZS_GetVersion(void);  // 3.3

// Output choices, before ZS_Init; false after it. There is one output, so the output type
// and the mixer are only kept.
ZS_EXPORT bool ZS_SetOutput(int outputType);
ZS_EXPORT int ZS_GetNumDrivers(void);                // at least 1; driver 0 is the default
ZS_EXPORT const char* ZS_GetDriverName(int driver);  // null outside 0 .. count-1
ZS_EXPORT bool ZS_SetDriver(int driver);
ZS_EXPORT bool ZS_SetMinHardwareChannels(int count);
ZS_EXPORT bool ZS_SetMixer(int mixer);

// Opens the chosen driver's device mixing at mixRate with maxChannels channels (at most
// 4095); false (ZS_ERR_INIT) without a device.
ZS_EXPORT bool ZS_Init(int mixRate, int maxChannels, unsigned flags);
// Stops every channel, frees every sample still loaded (their pointers die) and closes the
// device.
ZS_EXPORT void ZS_Close(void);
ZS_EXPORT int ZS_GetError(void);
ZS_EXPORT int ZS_GetMaxChannels(void);  // the channels ZS_Init made; 0 before it
ZS_EXPORT int ZS_GetMixer(void);

// World units per metre, for Doppler shifts; none are made, since no velocities are given.
ZS_EXPORT void ZS_3D_Listener_SetDistanceFactor(float unitsPerMetre);

// Sample loaders: index ZS_UNMANAGED, the file by path or its bytes in memory (kept by the
// caller), the mode, and where to write the bytes the sample holds. A WAV loader reads RIFF
// WAVE files only and an MPEG loader MPEG audio only. Long sounds (music) are streamed when
// played, holding a few pieces decoded at a time; a stream from memory holds a copy of the
// file. Null on failure.
ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadWav(int index, const char* path, unsigned mode, int* size);
ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadMpeg(int index, const char* path, unsigned mode, int* size);
ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadWavMemory(int index, const void* data, unsigned mode, int length, int* size);
ZS_EXPORT ZS_SAMPLE* ZS_Sample_LoadMpegMemory(int index, const void* data, unsigned mode, int length, int* size);
// Stops the channels that play it, then frees it; null and freed samples are ignored.
ZS_EXPORT void ZS_Sample_Free(ZS_SAMPLE* sample);
// The distances of a 3-D sample: full volume up to min, falling as min / distance beyond
// it, no further beyond max. New samples have 64 and 8192.
ZS_EXPORT bool ZS_Sample_SetMinMaxDistance(ZS_SAMPLE* sample, float minDistance, float maxDistance);

// Starts the sample on channel (ZS_FREE: a channel that is not playing, from the highest
// down), stopping what played there. A 3-D sample plays at position, or centred on the
// listener without one. The velocity is not used. Returns the channel's handle, whose low 12
// bits are the channel, or -1.
ZS_EXPORT int ZS_3D_PlaySound(int channel, ZS_SAMPLE* sample, const float* position, const float* velocity);
// volume 0 .. 255 (clamped); each play starts at 255.
ZS_EXPORT bool ZS_SetVolume(int channel, int volume);
// The sample last started on the channel, until it is stopped or freed; null for channels
// out of range.
ZS_EXPORT ZS_SAMPLE* ZS_GetCurrentSample(int channel);
ZS_EXPORT bool ZS_IsPlaying(int channel);

// The listener at position (kept when null; the velocity is not used) with its forward and
// top vectors, read as a left-handed frame: its right is top x forward. A zero or a parallel
// pair keeps the frame it had.
ZS_EXPORT void ZS_3D_Listener_SetAttributes(const float* position, const float* velocity, float forwardX,
                                            float forwardY, float forwardZ, float topX, float topY,
                                            float topZ);
// Commits the 3-D changes and refills the streams; once a frame.
ZS_EXPORT void ZS_3D_Update(void);

// For tests: from the next ZS_Init on, the kit mixes into memory on OpenAL Soft's loopback
// device (stereo, 16-bit, at the mix rate) instead of a driver's device, and lists that one
// driver. The program never calls these.
void SoundKitUseLoopback(bool loopback);
// Mixes frames stereo frames into out; false unless the kit runs on the loopback device.
bool SoundKitRenderLoopback(int16_t* out, int frames);
