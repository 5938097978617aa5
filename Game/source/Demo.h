#pragma once

#include "Common/PlayerState.h"
#include "Game/source/DemoFile.h"

class DemoHost;
struct LocalPlayer;

// Demo recording and playback, and the demo list. A demo is the local player's packed state
// for each server tick of one map, held whole in memory: recording fills the frames and
// writes the file when it stops; playback reads a file into them first, loads its map without
// a server and hands the client one recorded state after another, either at the recorded
// pace or, with g_timedemo set, one a rendered frame, reporting the rate it reached. What it
// needs of the game comes with the calls that need it.
class Demo {
 public:
  enum {
    VERSION = DemoFile::VERSION,
    MAX_FRAMES = DemoFile::MAX_FRAMES,
    MAX_LIST = 256,
    LIST_NAME_SIZE = 256,
    PATH_SIZE = 64,
    FRAME_MS = 50,
  };

  Demo();

  bool IsPlaying() const { return playing; }
  bool IsRecording() const { return recording; }
  int CurrentFrame() const { return currentFrame; }
  int FrameCount() const { return header.frameCount; }

  // Starts recording on the running map into base/demos: under the name, or without one as
  // the next free "demo<N>.dem".
  void StartRecord(DemoHost& game, const char* name);
  // Stores one frame of the local player after a server tick.
  void RecordFrame(DemoHost& game, LocalPlayer& player);
  // Stops recording and writes the file; nothing when not recording.
  void StopRecord();
  // Writes the demo in memory to path, replacing the file only once all of it is written.
  void WriteFile(const char* path);
  // Reads "demos/<name>[.dem]" into memory. A file that is missing or not a sound demo is
  // refused with a message and leaves the frames in memory as they were.
  void LoadFile(const char* name);
  // Plays the demo in memory, on its own map without a server. While a demo plays it says it is
  // busy and starts the demo in memory over: on the running map when it was recorded there,
  // else on its own map.
  void StartPlayback(DemoHost& game);
  // Points the player at the next recorded state; once per client frame while playing.
  void PlaybackFrame(DemoHost& game, LocalPlayer& player);
  // Stops playback and queues "end", which unloads the map at the end of the frame.
  void StopPlayback(DemoHost& game);

  // Reads "demo.cmd": false when there is no such file.
  bool ReadList();
  int ListCount() const { return listCount; }
  const char* ListName(int index) const { return list[index]; }

  // The frame table, MAX_FRAMES long; one table for the whole program.
  DemoFrame* Frames() const { return frames; }

  DemoHeader header;
  char path[PATH_SIZE];
  float startTime;
  bool loaded;
  bool playing;
  bool recording;
  bool numbered;  // path is a "demo<N>" name of the recorder's choosing, which never replaces a file
  int recordedBytes;
  int currentFrame;
  int accumulatedMs;
  int playbackTime;
  PlayerState demoPlayerState;
  char list[MAX_LIST][LIST_NAME_SIZE];
  int listCount;
  int demoIndex;

 private:
  bool NamedPath(const char* name, char (&out)[PATH_SIZE]) const;
  bool NumberedPath(int first, char (&out)[PATH_SIZE]) const;
  int NextDemoNumber() const;
  void PlayNextOfList(DemoHost& game);
  void ReportRate();

  DemoFrame* frames;
};

extern Demo demo;
