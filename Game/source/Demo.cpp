#include "Game/source/Demo.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "Common/MathUtil.h"
#include "Common/Report.h"
#include "Common/TesIEngine.h"
#include "Common/TesIFileSystem.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"
#include "Common/Tokenizer.h"
#include "Game/source/DemoHost.h"
#include "Game/source/LocalPlayer.h"
#include "Kernel/include/Modules.h"
#include "Platform/SafePath.h"

Demo demo;

namespace {

// The one frame table: some 30 MB, so it is never on the stack nor copied with the Demo.
DemoFrame demoFrames[Demo::MAX_FRAMES];

const char kRecordFolder[] = "base/demos/";
const char kReadFolder[] = "demos/";
// No more numbered names are tried than this, past the highest one listed.
const int kNumberTries = 1000;
const long kHighestNumber = 1000000000L;

bool Busy(const Demo& d) {
  if (!d.playing && !d.recording) return false;
  ReportError("Demo Playback/Recorder is busy!\n");
  return true;
}

const char* Extension(const char* name) { return strchr(name, '.') != nullptr ? "" : ".dem"; }

bool FileExists(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr) return false;
  fclose(file);
  return true;
}

// A recording goes first to "<path>.tmp", which takes the place of the demo once it is whole.
void TempPath(const char* path, char (&out)[Demo::PATH_SIZE + 8]) { snprintf(out, sizeof out, "%s.tmp", path); }

// Whether the recorder can write beside path, tried before anything is recorded. The demo
// folder is made when it is missing.
bool CanCreate(const char* path) {
  std::error_code error;
  std::filesystem::create_directories("base/demos", error);
  char temp[Demo::PATH_SIZE + 8];
  TempPath(path, temp);
  FILE* file = fopen(temp, "wb");
  if (file == nullptr) return false;
  fclose(file);
  remove(temp);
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
      numbered(false),
      recordedBytes(0),
      currentFrame(0),
      accumulatedMs(0),
      playbackTime(0),
      demoPlayerState(),
      list(),
      listCount(0),
      demoIndex(0),
      frames(demoFrames) {}

// "base/demos/" + name, with ".dem" when it has no extension; a name that already starts with
// "base/demos/" is the path itself. Names outside the game folder and paths past 63
// characters are refused.
bool Demo::NamedPath(const char* name, char (&out)[PATH_SIZE]) const {
  if (!IsSafeRelativePath(name)) {
    ReportError("*** record %s: the name leaves the game folder\n", name);
    return false;
  }
  const bool inFolder = strncmp(name, kRecordFolder, sizeof kRecordFolder - 1) == 0;
  const int length = snprintf(out, sizeof out, "%s%s%s", inFolder ? "" : kRecordFolder, name, Extension(name));
  if (length < 0 || length >= PATH_SIZE) {
    ReportError("*** record %s: the demo's path would be longer than %d characters\n", name, PATH_SIZE - 1);
    return false;
  }
  return true;
}

// One more than the highest number of the "demos/demo<N>.dem" files there are, or 0.
int Demo::NextDemoNumber() const {
  FileSearch* search = fsys->FindFirst("demos/*.dem", true);
  if (search == nullptr) return 0;
  long highest = -1;
  for (const char* found = search->First(); found != nullptr; found = search->Next()) {
    long number = 0;
    if (strlen(found) >= 10) number = strtol(found + 10, nullptr, 10);
    if (number < 0) number = 0;
    if (number > kHighestNumber) number = kHighestNumber;
    if (number > highest) highest = number;
  }
  fsys->CloseSearch(search);
  return static_cast<int>(highest + 1);
}

// "base/demos/demo<N>.dem" for the first N from first on whose file does not exist.
bool Demo::NumberedPath(int first, char (&out)[PATH_SIZE]) const {
  for (int n = first; n < first + kNumberTries; ++n) {
    snprintf(out, sizeof out, "%sdemo%d.dem", kRecordFolder, n);
    if (!FileExists(out)) return true;
  }
  ReportError("*** record: no free demo number from %d on\n", first);
  return false;
}

void Demo::StartRecord(DemoHost& game, const char* name) {
  if (Busy(*this)) return;
  char chosen[PATH_SIZE];
  if (name != nullptr ? !NamedPath(name, chosen) : !NumberedPath(NextDemoNumber(), chosen)) return;
  if (!CanCreate(chosen)) {
    ReportError("Can't create file.\n");
    ReportError("*** record: nothing can be written to %s; nothing is recorded\n", chosen);
    return;
  }
  vars->SetInt("g_syncronousClients", 1, 0);
  header = DemoHeader();
  header.version = VERSION;
  // Taken now: the map's name is gone when its unloading stops the recording.
  snprintf(header.mapName, sizeof header.mapName, "%s", game.MapName());
  recordedBytes = DemoFile::HEADER_SIZE;
  memcpy(path, chosen, sizeof path);
  numbered = name == nullptr;
  recording = true;
}

void Demo::RecordFrame(DemoHost& game, LocalPlayer& local) {
  if (!recording || header.frameCount >= MAX_FRAMES) return;
  DemoFrame& frame = frames[header.frameCount];
  frame.entityCount = 0;
  frame.state.Pack(local.ps != nullptr ? *local.ps : PlayerState());
  header.frameCount += 1;
  if (header.frameCount == MAX_FRAMES) StopRecord();
  recordedBytes += DemoFile::FRAME_SIZE;
  char text[160];
  snprintf(text, sizeof text, "Recording demo to : %s (%d kb)", path, recordedBytes / 1024);
  engine->DrawString(text, game.Font(), 200.0f, 100.0f, 0.75f, 7);
  engine->DrawString(text, game.Font(), 201.0f, 101.0f, 0.75f, 0);
}

void Demo::StopRecord() {
  if (!recording) return;
  recording = false;
  vars->SetInt("g_syncronousClients", 0, 0);
  loaded = true;
  // A numbered demo never takes the place of a file that has appeared since it started.
  if (numbered && FileExists(path)) {
    char moved[PATH_SIZE];
    if (!NumberedPath(NextDemoNumber(), moved)) return;
    ReportError("*** %s exists now; the demo goes to %s\n", path, moved);
    memcpy(path, moved, sizeof path);
  }
  WriteFile(path);
}

void Demo::WriteFile(const char* target) {
  if (!loaded) return;
  char temp[PATH_SIZE + 8];
  TempPath(target, temp);
  FILE* file = IsSafeRelativePath(target) ? fopen(temp, "wb") : nullptr;
  if (file == nullptr) {
    ReportError("Can't create file.\n");
    return;
  }
  bool written = DemoFile::Write(file, header, frames);
  written = fclose(file) == 0 && written;
  if (!written || rename(temp, target) != 0) {
    ReportError("*** Demo %s could not be written (%s); it is not saved\n", target, strerror(errno));
    remove(temp);
  }
}

void Demo::LoadFile(const char* name) {
  if (recording) return;
  loaded = false;
  char file[PATH_SIZE];
  const char* folder = strstr(name, kReadFolder) != nullptr ? "" : kReadFolder;
  const int length = snprintf(file, sizeof file, "%s%s%s", folder, name, Extension(name));
  if (!IsSafeRelativePath(name)) {
    ReportError("*** Demo %s: the name leaves the game folder\n", name);
    return;
  }
  if (length < 0 || length >= PATH_SIZE) {
    ReportError("*** Demo %s: the demo's path would be longer than %d characters\n", name, PATH_SIZE - 1);
    return;
  }
  FileData* data = fsys->OpenFile(file, true);
  if (data == nullptr) {
    ReportError("Can't found file : %s\n.", file);
    return;
  }
  char problem[256];
  const bool read = DemoFile::Read(file, data->data, data->size, header, frames, problem, sizeof problem);
  fsys->CloseFile(data);
  if (!read) {
    ReportError("%s", problem);
    return;
  }
  if (currentFrame >= header.frameCount) currentFrame = 0;
  loaded = true;
}

void Demo::StartPlayback(DemoHost& game) {
  currentFrame = 0;
  accumulatedMs = FRAME_MS;
  if (!loaded) return;
  header.mapName[sizeof header.mapName - 1] = '\0';
  const bool sameMap = strcmp(header.mapName, game.MapName()) == 0;
  // Asked while playing, the demo just read starts over on the running map, or, when it was
  // recorded on another map, plays there as the demo list's next demo does.
  if (Busy(*this) && (recording || sameMap)) return;
  // A demo without frames would never reach its end.
  if (header.frameCount < 1) return;
  // Not playing while the maps change: ending the running map must not stop this demo.
  playing = false;
  playing = game.StartDemoMap(header.mapName);
}

void Demo::PlaybackFrame(DemoHost& game, LocalPlayer& local) {
  if (currentFrame >= header.frameCount) currentFrame = 0;
  if (currentFrame <= 1) startTime = static_cast<float>(timer->GetTime());
  if (currentFrame == 0) playbackTime = 0;
  local.ps = &demoPlayerState;
  frames[currentFrame].state.Unpack(demoPlayerState);
  if (accumulatedMs >= FRAME_MS || vars->GetInt("g_timedemo") != 0) {
    playbackTime += accumulatedMs;
    demoPlayerState.commandTime = playbackTime;
    accumulatedMs = 0;
    currentFrame += 1;
  }
  accumulatedMs += FloatToInt(static_cast<float>(timer->GetFrameTime() * 1000.0));
  if (currentFrame < header.frameCount) return;
  if (vars->GetInt("g_dev") != 0) {
    StopPlayback(game);
    return;
  }
  ReportRate();
  currentFrame = 0;
  accumulatedMs = 0;
  game.RestartClient();
  if (listCount == 0) return;
  demoIndex = (demoIndex + 1) % listCount;
  PlayNextOfList(game);
}

// The next demo of the list goes on from here on the running map; one recorded on another map
// is played there instead, from the end of this frame, which is when the map can change.
void Demo::PlayNextOfList(DemoHost& game) {
  const char* name = list[demoIndex];
  LoadFile(name);
  if (!loaded || strcmp(header.mapName, game.MapName()) == 0) return;
  playing = false;
  char args[LIST_NAME_SIZE + 2];
  snprintf(args, sizeof args, strchr(name, '"') == nullptr ? "\"%s\"" : "%s", name);
  game.QueueCommand("play", args);
}

void Demo::StopPlayback(DemoHost& game) {
  if (!playing) return;
  ReportRate();
  playing = false;
  currentFrame = 0;
  game.QueueCommand("end", nullptr);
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
