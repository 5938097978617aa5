#include "Game/source/Demo.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/TesIEngine.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Common/Tokenizer.h"
#include "Game/source/Game.h"
#include "Game/source/LocalPlayer.h"

Demo demo;

namespace {

const char kNoFiles[] = "*** Demo files cannot be read or written yet\n";

bool Busy(const Demo& d) {
  if (!d.playing && !d.recording) return false;
  ReportError("Demo Playback/Recorder is busy!\n");
  return true;
}

}  // namespace

Demo::Demo()
    : header(),
      path(),
      startTime(0.0f),
      loaded(false),
      playing(false),
      recording(false),
      recordedBytes(0),
      currentFrame(0),
      accumulatedMs(0),
      playbackTime(0),
      demoPlayerState(),
      list(),
      listCount(0),
      demoIndex(0) {}

void Demo::StartRecord(const char*) {
  if (Busy(*this)) return;
  ReportError(kNoFiles);
}

void Demo::RecordFrame(LocalPlayer&) {
  header.frameCount += 1;
  recordedBytes += 4 + 118;
  if (header.frameCount >= MAX_FRAMES) StopRecord();
  char text[160];
  snprintf(text, sizeof text, "Recording demo to : %s (%d kb)", path, recordedBytes / 1024);
  const int font = GameInstance() != nullptr ? GameInstance()->Font() : -1;
  engine->DrawString(text, font, 200.0f, 100.0f, 0.75f, 7);
  engine->DrawString(text, font, 201.0f, 101.0f, 0.75f, 0);
}

void Demo::StopRecord() {
  if (!recording) return;
  recording = false;
  vars->SetInt("g_syncronousClients", 0, 0);
  loaded = true;
  WriteFile(path);
}

void Demo::WriteFile(const char*) {}

void Demo::LoadFile(const char*) {
  if (recording) return;
  ReportError(kNoFiles);
}

void Demo::StartPlayback() {
  currentFrame = 0;
  accumulatedMs = FRAME_MS;
  // A demo without frames would never reach its end.
  if (!loaded || header.frameCount < 1) return;
  if (Busy(*this)) return;
  Game* game = GameInstance();
  header.mapName[sizeof header.mapName - 1] = '\0';
  if (strcmp(header.mapName, game->MapName()) != 0) {
    if (game->IsMapRunning()) game->UnloadMap();
    if (!engine->LoadMap(header.mapName)) return;
    engine->LoadShadersAndTextures();
    engine->InitWorld();
    game->LoadMap(true, header.mapName);
  } else {
    game->RestartClient();
  }
  playing = true;
}

void Demo::PlaybackFrame(LocalPlayer& local) {
  if (currentFrame == 0) playbackTime = 0;
  if (currentFrame == 1) startTime = static_cast<float>(timer->GetTime());
  local.ps = &demoPlayerState;
  if (accumulatedMs >= FRAME_MS || vars->GetInt("g_timedemo") != 0) {
    playbackTime += accumulatedMs;
    demoPlayerState.commandTime = playbackTime;
    accumulatedMs = 0;
    currentFrame += 1;
  }
  accumulatedMs += FloatToInt(static_cast<float>(timer->GetFrameTime() * 1000.0));
  if (currentFrame != header.frameCount) return;
  if (vars->GetInt("g_dev") != 0) {
    StopPlayback();
    return;
  }
  ReportRate();
  currentFrame = 0;
  accumulatedMs = 0;
  GameInstance()->RestartClient();
  if (listCount == 0) return;
  demoIndex = (demoIndex + 1) % listCount;
  LoadFile(list[demoIndex]);
}

void Demo::StopPlayback() {
  if (!playing) return;
  ReportRate();
  playing = false;
  currentFrame = 0;
  GameInstance()->QueueCommand("end", nullptr);
}

// With g_timedemo set: how fast the frames were shown.
void Demo::ReportRate() {
  if (vars->GetInt("g_timedemo") == 0) return;
  const float elapsed = static_cast<float>(timer->GetTime()) - startTime;
  const float fps = elapsed > 0.0f ? static_cast<float>(currentFrame - 1) / elapsed : 0.0f;
  ReportError("Played %d frames in %.2f seconds : %.2f fps\n", currentFrame, elapsed, fps);
}

bool Demo::ReadList() {
  FileData* file = fsys->OpenFile("demo.cmd", true);
  if (file == nullptr) return false;
  listCount = 0;
  demoIndex = 0;
  Tokenizer tokens;
  // The file's last byte ends the text.
  const int length = file->size > INT_MAX ? INT_MAX : static_cast<int>(file->size);
  tokens.SetBuffer(reinterpret_cast<const char*>(file->data), length - 1);
  while (listCount < MAX_LIST && tokens.GetToken(true)) {
    if (strlen(tokens.token) >= LIST_NAME_SIZE) {
      ReportError("*** demo.cmd: a name of more than %d characters is left out\n", LIST_NAME_SIZE - 1);
      continue;
    }
    strcpy(list[listCount++], tokens.token);
  }
  fsys->CloseFile(file);
  return true;
}
