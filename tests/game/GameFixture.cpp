/*
 * Builds the world a game test runs in: fakes turn calls from the game into text entries of one
 * shared log, and the fixture points the game's global pointers at those fakes. SetUp wires the
 * pointers before it creates the game; a test then normally calls Start and StartMap, and FrameAt
 * sets the clock and runs one frame. Tests read the outcome back through Entries, Logged and Has,
 * which search that same log. TearDown takes the game down before the command and variable systems
 * it uses.
 */
#include "tests/game/GameFixture.h"

#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Common/TesIRender.h"
#include "Common/Vec3.h"
#include "Common/ViewSetup.h"
#include "Game/source/Demo.h"
#include "Game/source/LocalPlayer.h"

std::vector<std::string> gameLog;

namespace {

std::string Format(const char* format, va_list args) {
  va_list copy;
  // The first vsnprintf only measures and uses up the list it is given, so it works on a copy and
  // leaves args intact for the second pass.
  va_copy(copy, args);
  const int length = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // An empty text and a format error both end here; the callers still push the empty string as an
  // entry.
  if (length <= 0) return std::string();
  // One byte more than the text, for the terminator vsnprintf writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  vsnprintf(&text[0], text.size(), format, args);
  text.resize(static_cast<size_t>(length));
  return text;
}

// Puts a backslash before each character with a meaning in a regular expression, so "a.b" becomes
// "a\.b" and matches only itself.
std::string Escaped(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (std::string(".[]()*+?{}|^$\\").find(c) != std::string::npos) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace

void Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  gameLog.push_back(Format(format, args));
  va_end(args);
}

void LogOutput::Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  gameLog.push_back(Format(format, args));
  va_end(args);
}

bool FakeEngine::LoadMap(const char* name) {
  Log("engine.LoadMap %s", name);
  // A refused load is already in the log, and the entities of the map before it stay as they were.
  if (!loads) return false;
  entities.Clear();
  if (!entityText.empty()) entities.Parse(entityText.c_str(), static_cast<int>(entityText.size()));
  return true;
}

void FakeEngine::SetView(const ViewSetup* view) {
  Log("engine.SetView %g %g %g %g", view->x, view->y, view->width, view->height);
}

void FakeEngine::DrawPic(int shader, float x1, float y1, float x2, float y2, float s1, float t1, float s2,
                         float t2) {
  Log("engine.DrawPic %d %g %g %g %g %g %g %g %g", shader, x1, y1, x2, y2, s1, t1, s2, t2);
}

void FakeEngine::DrawString(const char* text, int font, float x, float y, float scale, int colour) {
  Log("engine.DrawString \"%s\" %d %g %g %g %d", text, font, x, y, scale, colour);
}

void FakeEngine::SetColor(float r, float g, float b, float a) { Log("engine.SetColor %g %g %g %.4f", r, g, b, a); }

int FakeEngine::LoadShader(const char* name, int surfaceFlags, int type) {
  Log("engine.LoadShader %s %d %d", name, surfaceFlags, type);
  // Handles count up from 1 in load order, so the numbers in later entries tell which shader was
  // meant.
  return ++shaders;
}

void FakeEngine::GetStats(FrameStats* out) {
  *out = FrameStats{{0, 0, 0}, 4, 100, 200, 300};
}

void FakeEngine::SetEntityText(const std::string& text) { entityText = text; }

int FakeSound::LoadSample(const char* name, uint32_t mode) {
  Log("sound.LoadSample %s 0x%x", name, mode);
  return 5;
}

void FakeSound::Play(const Vec3* position, int channel, int handle) {
  Log("sound.Play %s %d %d", position == nullptr ? "(null)" : "position", channel, handle);
}

namespace {

// To three places, with no "-0.000".
double Tidy(float value) { return std::round(value * 1000.0) / 1000.0 + 0.0; }

}  // namespace

void FakeSound::SetListener(const Vec3* position, const Vec3* forward, const Vec3* top) {
  Log("sound.SetListener %g %g %g / %.3f %.3f %.3f / %.3f %.3f %.3f", position->x, position->y, position->z,
      Tidy(forward->x), Tidy(forward->y), Tidy(forward->z), Tidy(top->x), Tidy(top->y), Tidy(top->z));
}

const GameLibraries testLibraries = {"game_test_ui", "game_test_server", "game_test_client"};

void GameTest::SetUp() {
  gameLog.clear();
  out = &output;
  vars = &varSystem;
  varSystem.Init();
  varSystem.CreateInt("v_width", 640, 0);
  varSystem.CreateInt("v_height", 480, 0);
  fsys = &files;
  cmds = &cmdSystem;
  cmdSystem.Init();
  timer = &clock;
  input = &keys;
  engine = &world;
  sound = &speaker;
  // The demo and the player are globals too, so what an earlier test left in them is replaced
  // here.
  demo = Demo();
  memset(static_cast<void*>(demo.Frames()), 0, sizeof(DemoFrame) * Demo::MAX_FRAMES);
  // The game's variables are objects of the program: a value a test set stays in them.
  g_timedemo.SetInt(0);
  player = LocalPlayer();
  if (makeGame) {
    made = static_cast<Game*>(CreateGame());
    made->libraries = testLibraries;
    game = made;
  }
  // Drops whatever making the game logged, so each test begins with an empty log.
  gameLog.clear();
}

void GameTest::TearDown() {
  // The flag must be true exactly while the game is initialised: a test that calls Init itself
  // sets it, and one that calls Shutdown clears it, or the game would be shut down twice.
  if (started) made->Shutdown();
  if (makeGame) DeleteGame(made);
  game = nullptr;
  cmdSystem.Shutdown();
  cmds = nullptr;
  varSystem.Shutdown();
  vars = nullptr;
  out = nullptr;
  fsys = nullptr;
  timer = nullptr;
  input = nullptr;
  engine = nullptr;
  sound = nullptr;
}

void GameTest::Start() {
  made->Init();
  started = true;
  gameLog.clear();
}

void GameTest::StartMap(const char* name) {
  cmdSystem.ExecString((std::string("map ") + name).c_str());
  gameLog.clear();
}

// The clock counts in seconds, so 50 becomes 0.05; its frameTime is left to the test.
int GameTest::FrameAt(int ms) {
  clock.time = ms / 1000.0;
  return made->Frame();
}

std::vector<std::string> GameTest::Entries(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& entry : gameLog) {
    if (entry.compare(0, prefix.size(), prefix) == 0) found.push_back(entry);
  }
  return found;
}

// Walks the log once and moves on to the next wanted entry at each match. With a log of A, C, B
// the list A, B holds and B, A does not; an empty list holds on any log.
bool GameTest::Logged(const std::vector<std::string>& entries) const {
  size_t next = 0;
  for (const std::string& entry : gameLog) {
    if (next < entries.size() && entry == entries[next]) ++next;
  }
  return next == entries.size();
}

bool GameTest::Has(const std::string& entry) const { return Logged({entry}); }

TempFolder::TempFolder() {
  char buffer[4096];
  if (getcwd(buffer, sizeof buffer) != nullptr) previous = buffer;
  // Must be a writable array, since mkdtemp puts the real name in place of the X's.
  char pattern[] = "/tmp/tes-game-XXXXXX";
  if (mkdtemp(pattern) == nullptr) ADD_FAILURE() << "no temporary folder";
  root = std::string(pattern) + "/";
  if (chdir(root.c_str()) != 0) ADD_FAILURE() << "cannot enter " << root;
}

TempFolder::~TempFolder() {
  if (chdir(previous.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << previous;
  std::filesystem::remove_all(root);
}

void TempFolder::Make(const std::string& relative) const { std::filesystem::create_directories(root + relative); }

void TempFolder::Put(const std::string& relative, const std::string& bytes) const {
  // The stream is a temporary, so the file is closed when the statement ends. It makes no folders:
  // Make has to come first for a nested path.
  std::ofstream(root + relative, std::ios::binary) << bytes;
}

std::string TempFolder::Read(const std::string& relative) const {
  std::ifstream file(root + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

bool TempFolder::Exists(const std::string& relative) const { return std::filesystem::exists(root + relative); }

// The source file's name and the line number stay open in the pattern, so moving code about in the
// game's sources does not break a death test.
testing::Matcher<const std::string&> GameFatal(const std::string& message) {
  return testing::ContainsRegex("\\*\\*\\* Error Game/source/[A-Za-z]+\\.cpp/[0-9]+: " + Escaped(message));
}

testing::Matcher<const std::string&> GameAssertion(const std::string& expression) {
  return testing::ContainsRegex("\\*\\*\\* Assertion failed: " + Escaped(expression) +
                                " / Game/source/[A-Za-z]+\\.cpp / [0-9]+");
}
