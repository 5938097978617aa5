#pragma once

#include <cstdint>

#include "Common/PlayerState.h"

struct LocalPlayer;

// A demo file's header.
struct DemoHeader {
  int32_t version;
  int32_t frameCount;
  char mapName[128];
};

// Demo recording and playback, and the demo list: the recorder's and the player's state, the
// map changes playback makes, and the frames it steps through. Demo files are not read or
// written yet: LoadFile and StartRecord say so and start nothing, so nothing plays or records
// unless a test puts a demo in memory.
class Demo {
 public:
  enum {
    VERSION = 2,
    MAX_FRAMES = 4096,
    MAX_LIST = 256,
    LIST_NAME_SIZE = 256,
    FRAME_MS = 50,
  };

  Demo();

  bool IsPlaying() const { return playing; }
  bool IsRecording() const { return recording; }
  int CurrentFrame() const { return currentFrame; }
  int FrameCount() const { return header.frameCount; }

  void StartRecord(const char* name);
  // Stores one frame of the local player after a server tick.
  void RecordFrame(LocalPlayer& player);
  // Stops recording and writes the file; nothing when not recording.
  void StopRecord();
  void WriteFile(const char* path);
  void LoadFile(const char* name);
  // Plays the demo in memory, on its own map without a server.
  void StartPlayback();
  // Points the player at the next recorded state; once per client frame while playing.
  void PlaybackFrame(LocalPlayer& player);
  // Stops playback and queues "end", which unloads the map at the end of the frame.
  void StopPlayback();

  // Reads "demo.cmd": false when there is no such file.
  bool ReadList();
  int ListCount() const { return listCount; }
  const char* ListName(int index) const { return list[index]; }

  DemoHeader header;
  char path[64];
  float startTime;
  bool loaded;
  bool playing;
  bool recording;
  int recordedBytes;
  int currentFrame;
  int accumulatedMs;
  int playbackTime;
  PlayerState demoPlayerState;
  char list[MAX_LIST][LIST_NAME_SIZE];
  int listCount;
  int demoIndex;

 private:
  void ReportRate();
};

extern Demo demo;
