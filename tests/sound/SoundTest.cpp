/*
 * Tests the sound layer on top of the real kit, with a loopback device, a fake file system and a
 * clock set by hand. Handles index a table of sample records. A record keeps its name and mode
 * when its sample is released or evicted, and loses them when it is freed. Tests call Start after
 * adding settings, load tones by name, play them, and then read the records, the printed messages
 * or the loudness of the mix. SetListener stands for the game's frame and is also where the layer
 * notices which sounds have stopped.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/SoundKit.h"
#include "Platform/SoundStream.h"
#include "Sound/source/Sound.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/FakeTimer.h"
#include "tests/support/ModuleHarness.h"

namespace {

using testing::ContainsRegex;

constexpr int32_t kMegabyte = 1048576;
// Channel count and encoding don't matter to these modes: they say whether a sample has a position
// and whether it repeats.
constexpr uint32_t kOnce2D = ZS_2D | ZS_LOOP_OFF;
constexpr uint32_t kLoop2D = ZS_2D | ZS_LOOP_NORMAL;
constexpr uint32_t kOnce3D = ZS_HW3D | ZS_LOOP_OFF;
constexpr uint32_t kLoop3D = ZS_HW3D | ZS_LOOP_NORMAL;

// Bytes of a mono tone of this length, as the kit holds it.
int32_t ToneBytes(double seconds) { return static_cast<int32_t>(seconds * kMixRate) * 2; }

// The sound layer over the kit on the loopback device, files from a fake file system.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layer is not started here, because a test's settings have to exist before Init.
    SoundKitUseLoopback(true);
    fsys = &files;
    timer = &clock;
  }
  void TearDown() override {
    // The layer goes first, while the kit's device and the global files and timer are still in
    // place. Some tests have shut it down already, so Shutdown must accept a second call.
    layer.Shutdown();
    SoundKitUseLoopback(false);
    timer = nullptr;
    fsys = nullptr;
  }

  void Start(std::vector<std::pair<const char*, int>> settings = {}) {
    for (const auto& [name, value] : settings) vars->CreateInt(name, value, 0);
    layer.Init();
  }
  void AddTone(const std::string& name, double seconds, SoundEncoding encoding = SOUND_WAV_PCM16) {
    files.files[name] = SoundFile(Tone(seconds, kMixRate, 1), 1, kMixRate, encoding);
  }
  const std::string& Printed() const { return harness.output.text; }
  int Count(const std::string& text) const { return harness.output.Count(text); }
  // A record without a sample is normal: the file failed to load, or the sample was released or
  // evicted.
  bool Loaded(int handle) const { return layer.Record(handle).snd != nullptr; }
  bool Plays(int handle) const {
    const SampleRecord& record = layer.Record(handle);
    // The channel may have gone to another sample or run to its end since the record was written,
    // so the kit is asked about both.
    return record.snd != nullptr && ZS_GetCurrentSample(record.channel) == record.snd && ZS_IsPlaying(record.channel);
  }
  // The listener as the game sets it each frame: at the view's origin, the view's up handed
  // in as the forward vector and its forward as the top vector.
  void ViewFrom(Vec3 origin, Vec3 viewForward, Vec3 viewUp) { layer.SetListener(&origin, &viewUp, &viewForward); }

  ModuleHarness harness;
  FakeFileSystem files;
  FakeTimer clock;
  Sound layer;
};

TEST_F(SoundTest, InitStartsTheKitWithItsMessages) {
  Start();
  EXPECT_TRUE(layer.Running());
  EXPECT_EQ(Printed(),
            "ZanSound version : 3.30.\n"
            "ZanSound Warning : No output specified. Trying auto selection\n"
            "ZanSound output : DirecSound\n"
            "ZanSound driver : Loopback\n"
            "ZanSound : Initializing mode : 22khz\n"
            "ZanSound : Done!\n"
            "ZanSound : max channels : 256\n"
            "ZanSound Mixer: MIXER_AUTODETECT\n\n");
  // The channel count when zs_maxchannels is not set.
  EXPECT_EQ(ZS_GetMaxChannels(), 256);
}

// Settings for output and driver, a piece of the text they must print, and whether the layer ends
// up running.
struct OutputCase {
  int output;
  int driver;
  const char* printed;
  bool running;
};

class SoundOutputTest : public SoundTest, public ::testing::WithParamInterface<OutputCase> {};

TEST_P(SoundOutputTest, OutputAndDriverChoices) {
  // Outputs 1 to 3 run and 4 and -1 give silence. With a single driver, numbered 0, both 1 and -1
  // are invalid and fall back to the default without stopping the start.
  const OutputCase& c = GetParam();
  AddTone("a.wav", 0.1);
  Start({{"zs_output", c.output}, {"zs_driver", c.driver}});
  EXPECT_THAT(Printed(), testing::HasSubstr(c.printed));
  EXPECT_EQ(layer.Running(), c.running);
  if (c.running) return;
  EXPECT_THAT(Printed(), testing::EndsWith("ZanSound output : No sound\n"));
  // Silent: the lookups give 0 and nothing else answers.
  const size_t before = Printed().size();
  // 0 is also the first real handle, so Running or the record tells silence from success.
  EXPECT_EQ(layer.LoadSample("a.wav", kOnce2D), 0);
  EXPECT_EQ(layer.FindSample("a.wav"), 0);
  layer.Play(nullptr, 0, 0);
  layer.FreeSample(-1);
  EXPECT_EQ(Printed().size(), before);
  // The 0 returned above did not claim a record.
  EXPECT_FALSE(layer.Record(0).used);
}

// The loopback device is the kit's one driver.
INSTANTIATE_TEST_SUITE_P(Choices, SoundOutputTest,
    ::testing::Values(
        OutputCase{1, 0, "ZanSound output : DirecSound\nZanSound driver : Loopback\n", true},
        OutputCase{2, 0, "ZanSound output : Windows Multimedia Waveout\n", true},
        OutputCase{3, 0, "ZanSound output : Aureal 3D\n", true},
        OutputCase{4, 0, "ZanSound output : No sound\n", false},
        OutputCase{-1, 0, "ZanSound output : No sound\n", false},
        OutputCase{1, 1, "ZanSound : Invalid driver\nZanSound : Using default driver\nZanSound : Initializing", true},
        OutputCase{1, -1, "ZanSound : Invalid driver\nZanSound : Using default driver\n", true}));

TEST_F(SoundTest, WithoutAnAudioDeviceTheLayerStaysSilent) {
  SoundKitUseLoopback(false);
  AddTone("a.wav", 0.1);
  Start({{"zs_output", 1}});
  EXPECT_FALSE(layer.Running());
  EXPECT_THAT(Printed(), testing::EndsWith("ZanSound : Error initializing output device.\n"
                                           "ZanSound output : No sound\n"));
  EXPECT_EQ(layer.LoadSample("a.wav", kOnce2D), 0);
  // The refused load leaves no file open.
  EXPECT_EQ(files.openFiles, 0);
}

TEST_F(SoundTest, TheBudgetIsTheCacheSizeInMegabytesAtLeastTwo) {
  // 2047 is the most whole megabytes that fit a signed 32-bit byte count: 2,146,435,072 fits,
  // while 2048 MB would be one more than the largest value.
  const std::pair<int, int32_t> cases[] = {{0, 2}, {1, 2}, {8, 8}, {-3, 2}, {100000, 2047}};
  for (const auto& [megabytes, budget] : cases) {
    vars->CreateInt("zs_cachesize", megabytes, 0);
    // The budget is taken from the setting at Init, so each value needs a fresh start.
    layer.Init();
    EXPECT_EQ(layer.CacheSize(), budget * kMegabyte) << megabytes;
    layer.Shutdown();
  }
}

TEST_F(SoundTest, ANameKeepsItsHandle) {
  AddTone("a.wav", 0.1);
  AddTone("b.wav", 0.2);
  AddTone("c.wav", 0.3);
  Start();
  const int a = layer.LoadSample("a.wav", kOnce2D);
  const int b = layer.LoadSample("b.wav", kOnce2D);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  // A name already loaded gives back its handle, and the mode asked for the second time is
  // ignored.
  EXPECT_EQ(layer.LoadSample("a.wav", kLoop3D), a);
  EXPECT_EQ(layer.Record(a).mode, kOnce2D);
  EXPECT_EQ(layer.CacheUsed(), ToneBytes(0.1) + ToneBytes(0.2));
  // FindSample does not make a record for an unknown name.
  EXPECT_EQ(layer.FindSample("never.wav"), -1);
  EXPECT_EQ(layer.FindSample("b.wav"), b);

  // A free record before a name does not hide the name.
  layer.FreeSample(a);
  EXPECT_EQ(layer.FindSample("a.wav"), -1);
  EXPECT_EQ(layer.LoadSample("b.wav", kOnce2D), b);
  // The new name takes the first free record, which is the one a left behind.
  EXPECT_EQ(layer.LoadSample("c.wav", kOnce2D), a);
  // 8820 and 13230 bytes, with nothing left of a.
  EXPECT_EQ(layer.CacheUsed(), ToneBytes(0.2) + ToneBytes(0.3));
}

TEST_F(SoundTest, AReleasedSampleKeepsItsNameAndLoadsAgainWithItsMode) {
  AddTone("speaker.wav", 0.5);
  Start();
  const int handle = layer.LoadSample("speaker.wav", kOnce3D);
  ASSERT_TRUE(Loaded(handle));
  // Release drops the sample and its bytes but keeps the record, unlike FreeSample.
  layer.ReleaseSample(handle);
  EXPECT_FALSE(Loaded(handle));
  EXPECT_EQ(layer.Record(handle).name, "speaker.wav");
  EXPECT_EQ(layer.CacheUsed(), 0);
  // Looking the name up is enough to load it again, in the mode the record kept.
  EXPECT_EQ(layer.FindSample("speaker.wav"), handle);
  EXPECT_TRUE(Loaded(handle));
  EXPECT_EQ(layer.Record(handle).mode, kOnce3D);
  EXPECT_EQ(layer.CacheUsed(), ToneBytes(0.5));
}

TEST_F(SoundTest, The257thNameOverloadsTheCache) {
  AddTone("tone.wav", 0.01);
  const std::string& bytes = files.files["tone.wav"];
  // Runs to kMaxSamples inclusive, which makes s0 to s256, one more than there are records. At 440
  // bytes each they stay far below the budget, so the table is what fills up.
  for (int i = 0; i <= Sound::kMaxSamples; ++i) files.files["s" + std::to_string(i) + ".wav"] = bytes;
  Start();
  for (int i = 0; i < Sound::kMaxSamples; ++i) ASSERT_EQ(layer.LoadSample(("s" + std::to_string(i) + ".wav").c_str(), kOnce2D), i);
  EXPECT_EQ(layer.LoadSample("s256.wav", kOnce2D), -1);
  EXPECT_THAT(Printed(), ContainsRegex("\\*\\*\\* Warning Sound/source/Sound/[0-9]+: "
                                       "\\*\\*\\* ZanSound : Sound cache is overloaded!\n\n"));
  // A full table still finds the names it holds.
  EXPECT_EQ(layer.LoadSample("s255.wav", kOnce2D), 255);
}

// Three samples of about 0.7 MB fill the 2 MB budget.
TEST_F(SoundTest, TheLeastRecentlyPlayedSampleGoesFirst) {
  // 16 seconds are 705,600 bytes, so three hold 2,116,800 against a budget of 2,097,152.
  for (const char* name : {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"}) AddTone(name, 16.0);
  Start();
  const int a = layer.LoadSample("a.wav", kOnce2D);
  const int b = layer.LoadSample("b.wav", kOnce2D);
  const int c = layer.LoadSample("c.wav", kOnce2D);
  // a plays at second 1 and is seen stopped at second 2; c still plays; b never played.
  clock.time = 1.0;
  layer.Play(nullptr, 1, a);
  // Takes over channel 1, which stops a.
  layer.Play(nullptr, 1, c);
  clock.time = 2.0;
  // No listener is given; the call is made so that the layer looks at its channels and stamps a
  // with the current second.
  layer.SetListener(nullptr, nullptr, nullptr);
  EXPECT_FALSE(layer.Record(a).playing);
  EXPECT_EQ(layer.Record(a).lastTime, 2);
  EXPECT_TRUE(layer.Record(c).playing);
  clock.time = 3.0;
  layer.SetListener(nullptr, nullptr, nullptr);

  // c is playing and a was last heard at second 2, so b, which never played, makes room.
  const int d = layer.LoadSample("d.wav", kOnce2D);
  EXPECT_FALSE(Loaded(b));
  EXPECT_TRUE(Loaded(a));
  // With c and d both playing, a is the one left to evict when e comes.
  layer.Play(nullptr, 2, d);
  const int e = layer.LoadSample("e.wav", kOnce2D);
  EXPECT_FALSE(Loaded(a));
  EXPECT_TRUE(Loaded(c));
  EXPECT_TRUE(Loaded(d));
  EXPECT_TRUE(Loaded(e));
  // c, d and e remain.
  EXPECT_EQ(layer.CacheUsed(), 3 * ToneBytes(16.0));
}

// None of the three has been played, so their times tie and size decides. They take 661,500,
// 749,700 and 705,600 bytes, over the budget together, and dropping the largest alone leaves room
// for the new one.
TEST_F(SoundTest, OfTwoPlayedAtOnceTheLargerGoesFirst) {
  AddTone("small.wav", 15.0);
  AddTone("large.wav", 17.0);
  AddTone("third.wav", 16.0);
  AddTone("new.wav", 1.0);
  Start();
  const int small = layer.LoadSample("small.wav", kOnce2D);
  const int large = layer.LoadSample("large.wav", kOnce2D);
  layer.LoadSample("third.wav", kOnce2D);
  clock.time = 1.0;
  layer.SetListener(nullptr, nullptr, nullptr);
  layer.LoadSample("new.wav", kOnce2D);
  EXPECT_FALSE(Loaded(large));
  EXPECT_TRUE(Loaded(small));
}

// The two loops are never started, so their mode alone protects them, while the shot is protected
// by playing. With nothing to evict, the new sample is loaded all the same.
TEST_F(SoundTest, PlayingAndLoopingSamplesAreNeverEvicted) {
  for (const char* name : {"loop1.wav", "loop2.wav", "shot.wav", "new.wav"}) AddTone(name, 16.0);
  Start();
  const int loop1 = layer.LoadSample("loop1.wav", kLoop2D);
  const int loop2 = layer.LoadSample("loop2.wav", kLoop3D);
  const int shot = layer.LoadSample("shot.wav", kOnce2D);
  clock.time = 5.0;
  layer.Play(nullptr, 3, shot);
  clock.time = 9.0;
  layer.SetListener(nullptr, nullptr, nullptr);
  const int added = layer.LoadSample("new.wav", kOnce2D);
  for (int handle : {loop1, loop2, shot, added}) EXPECT_TRUE(Loaded(handle)) << handle;
  // 2,822,400 bytes: the budget gives way rather than a sample in use.
  EXPECT_EQ(layer.CacheUsed(), 4 * ToneBytes(16.0));
  EXPECT_GT(layer.CacheUsed(), layer.CacheSize());
}

TEST_F(SoundTest, ReleasedAndEvictedSamplesPlayAgainButMissingOnesAreNotRetried) {
  AddTone("step.wav", 0.2);
  Start();
  const int step = layer.LoadSample("step.wav", kOnce2D);
  // A missing file still gets a record and a handle, and prints its warning once.
  const int missing = layer.LoadSample("missing.wav", kOnce2D);
  EXPECT_EQ(Count("*** ZanSound : File not found : missing.wav\n"), 1);
  layer.ReleaseSample(step);
  // Playing a released sample loads it again first.
  layer.Play(nullptr, 4, step);
  EXPECT_TRUE(Plays(step));
  EXPECT_EQ(layer.CacheUsed(), ToneBytes(0.2));

  layer.Play(nullptr, 4, missing);
  layer.Play(nullptr, 4, missing);
  EXPECT_EQ(Count("*** ZanSound : File not found : missing.wav\n"), 1);
  // Marked as playing although no sound started. The channel 0xFFF is -1 cut to 12 bits and
  // matches no real channel.
  EXPECT_TRUE(layer.Record(missing).playing);
  EXPECT_EQ(layer.Record(missing).channel, 0xFFF);
  // The failed plays on channel 4 did not disturb the sound already there.
  EXPECT_TRUE(Plays(step));
  // FindSample still tries again, as the server's lookups expect.
  AddTone("missing.wav", 0.2);
  EXPECT_EQ(layer.FindSample("missing.wav"), missing);
  EXPECT_TRUE(Loaded(missing));
}

// Sixty seconds from a pack: the stream would hold the whole file, over the 2 MB budget.
TEST_F(SoundTest, ASampleLargerThanTheBudgetIsRefused) {
  // 60 seconds are 2,646,000 bytes, more than the 2,097,152 allowed.
  AddTone("music/long.wav", 60.0);
  AddTone("step.wav", 0.2);
  Start();
  const int step = layer.LoadSample("step.wav", kOnce2D);
  const int music = layer.LoadSample("music/long.wav", kLoop2D);
  EXPECT_EQ(Count("*** ZanSound : Sample larger than the sound cache : music/long.wav\n"), 1);
  EXPECT_FALSE(Loaded(music));
  // The oversized sample is turned away without pushing out the others.
  EXPECT_TRUE(Loaded(step));
  EXPECT_EQ(layer.CacheUsed(), ToneBytes(0.2));
  // Playing the refused sample does not try the file again, so the warning count stays at one.
  layer.Play(nullptr, 0, music);
  EXPECT_EQ(Count("larger than the sound cache"), 1);
  EXPECT_FALSE(ZS_IsPlaying(0));
}

TEST_F(SoundTest, HandlesThatNameNoSampleAreRefused) {
  AddTone("old.wav", 0.2);
  Start();
  const int old = layer.LoadSample("old.wav", kOnce2D);
  layer.FreeSample(old);
  // A freed record, a negative handle and the first number past the table.
  for (int handle : {old, -1, Sound::kMaxSamples}) {
    const int before = Count("*** ZanSound : Invalid sample\n");
    layer.Play(nullptr, -1, handle);
    EXPECT_EQ(Count("*** ZanSound : Invalid sample\n"), before + 1) << handle;
  }
  EXPECT_FALSE(layer.Record(old).playing);
  EXPECT_FALSE(layer.Record(old).used);
  for (int handle : {-1, Sound::kMaxSamples}) {
    const int before = Count("*** ZanSound : Invalid sample\n");
    layer.ReleaseSample(handle);
    layer.FreeSample(handle);
    // Release and free each print the message once.
    EXPECT_EQ(Count("*** ZanSound : Invalid sample\n"), before + 2) << handle;
  }
  // Nothing to compare here: the calls only have to return for a handle out of range and for a
  // freed one.
  layer.SetMinMaxDistance(Sound::kMaxSamples, 1.0f, 2.0f);
  layer.SetMinMaxDistance(old, 1.0f, 2.0f);
}

TEST_F(SoundTest, LoopingSpeakersEachTakeAChannelFromSevenUp) {
  for (const char* name : {"hum1.wav", "hum2.wav", "hum3.wav", "hum4.wav"}) AddTone(name, 0.5);
  // Channels 0 to 9, which leaves 7, 8 and 9 for looping speakers.
  Start({{"zs_maxchannels", 10}});
  const Vec3 places[] = {{100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {50, 50, 0}};
  int handles[4];
  for (int i = 0; i < 4; ++i) handles[i] = layer.LoadSample(("hum" + std::to_string(i + 1) + ".wav").c_str(), kLoop3D);
  for (int i = 0; i < 3; ++i) {
    // Every speaker asks for channel 7, and the layer moves it up to the first one that is free.
    layer.Play(&places[i], 7, handles[i]);
    EXPECT_EQ(layer.Record(handles[i]).channel, 7 + i);
    EXPECT_TRUE(Plays(handles[i]));
  }
  EXPECT_EQ(layer.LoopingSpeakers(), 3);
  // The client starting its speakers again at the next demo finds them where they play.
  layer.Play(&places[0], 7, handles[0]);
  EXPECT_EQ(layer.Record(handles[0]).channel, 7);
  EXPECT_EQ(layer.LoopingSpeakers(), 3);
  // With 7, 8 and 9 busy the fourth speaker is refused and not counted.
  layer.Play(&places[3], 7, handles[3]);
  EXPECT_EQ(Count("*** ZanSound : Out of channels\n"), 1);
  EXPECT_EQ(layer.LoopingSpeakers(), 3);

  // Releasing a speaker gives up its channel, so the fourth one gets 8 and the one on 9 plays on.
  layer.ReleaseSample(handles[1]);
  EXPECT_FALSE(ZS_IsPlaying(8));
  EXPECT_EQ(layer.LoopingSpeakers(), 2);
  layer.Play(&places[3], 7, handles[3]);
  EXPECT_EQ(layer.Record(handles[3]).channel, 8);
  EXPECT_TRUE(ZS_IsPlaying(9));
  layer.FreeAllSamples();
  EXPECT_EQ(layer.LoopingSpeakers(), 0);
  EXPECT_FALSE(ZS_IsPlaying(7));
  EXPECT_EQ(layer.CacheUsed(), 0);
}

TEST_F(SoundTest, ChannelsBeyondTheLastAreRefused) {
  AddTone("hum.wav", 0.5);
  Start({{"zs_maxchannels", 32}});
  const int hum = layer.LoadSample("hum.wav", kLoop2D);
  // Channels run from 0 to 31, so 32 is the first one refused.
  layer.Play(nullptr, 32, hum);
  EXPECT_EQ(Count("*** ZanSound : Out of channels\n"), 1);
  layer.Play(nullptr, 31, hum);
  EXPECT_TRUE(Plays(hum));
  EXPECT_EQ(layer.Record(hum).channel, 31);
  // A negative channel leaves the choice to the layer, which takes free ones from the top. 31 is
  // still busy with the same sample, so it plays on 30 as well, and the record names the newer
  // channel.
  layer.Play(nullptr, -5, hum);
  EXPECT_EQ(layer.Record(hum).channel, 30);
  EXPECT_TRUE(ZS_IsPlaying(31));
}

// A place to play from and the side on which it must be louder, for a listener at the origin.
struct SideCase {
  const char* what;
  Vec3 place;
  bool left;
};

class SoundSideTest : public SoundTest, public ::testing::WithParamInterface<SideCase> {};

// Looking along +x with z up, +y is to the left.
TEST_P(SoundSideTest, ASoundToOneSideIsLouderInThatChannel) {
  const SideCase& c = GetParam();
  AddTone("hum.wav", 1.0);
  Start();
  ViewFrom({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  const int hum = layer.LoadSample("hum.wav", kLoop3D);
  layer.Play(&c.place, 1, hum);
  const Loudness heard = MixLoopback(4096);
  const double near = c.left ? heard.left : heard.right;
  const double far = c.left ? heard.right : heard.left;
  // Twice as loud is asked for, so a slight difference between the channels does not pass as a
  // side.
  EXPECT_GT(near, 2.0 * far) << heard.left << " " << heard.right;
  EXPECT_GT(near, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Sides, SoundSideTest,
    ::testing::Values(SideCase{"Left", {0, 200, 0}, true}, SideCase{"Right", {0, -200, 0}, false},
                      SideCase{"FrontLeft", {1000, 1000, 64}, true}),
    [](const ::testing::TestParamInfo<SideCase>& info) { return std::string(info.param.what); });

TEST_F(SoundTest, ASideSeenFacingAnotherWayKeepsItsChannel) {
  AddTone("hum.wav", 1.0);
  Start();
  // Looking along +y from (1000, 0, 64): (0, 0, 64) is to the left.
  ViewFrom({1000, 0, 64}, {0, 1, 0}, {0, 0, 1});
  const int hum = layer.LoadSample("hum.wav", kLoop3D);
  // 200 units along -x from the listener, which is left when facing +y. Facing +x, as in the side
  // cases, it would be straight behind, so this fails if the view direction is not used.
  const Vec3 place = {800, 0, 64};
  layer.Play(&place, 1, hum);
  const Loudness heard = MixLoopback(4096);
  EXPECT_GT(heard.left, 2.0 * heard.right);
}

TEST_F(SoundTest, AFarSoundIsQuieterThanANearOne) {
  AddTone("hum.wav", 1.0);
  Start();
  ViewFrom({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  const int hum = layer.LoadSample("hum.wav", kLoop3D);
  const Vec3 near = {100, 0, 0};
  const Vec3 far = {1000, 0, 0};
  layer.Play(&near, 1, hum);
  const double nearLoudness = MixLoopback(4096).Total();
  layer.Play(&far, 1, hum);
  const double farLoudness = MixLoopback(4096).Total();
  // Ten times the distance must cost at least a factor of four, yet the far sound stays audible.
  EXPECT_GT(nearLoudness, 4.0 * farLoudness);
  EXPECT_GT(farLoudness, kSilence);
}

TEST_F(SoundTest, TheOriginPlaysWithoutAPosition) {
  AddTone("hum.wav", 1.0);
  Start();
  // The listener stands 5000 units away, so a sound truly placed at the origin would be faint.
  ViewFrom({5000, 0, 0}, {1, 0, 0}, {0, 0, 1});
  const int hum = layer.LoadSample("hum.wav", kLoop3D);
  // A position of exactly zero counts as no position and is heard centred at full strength. Half a
  // unit off, the sound is placed and fades with distance.
  const Vec3 origin = {0, 0, 0};
  const Vec3 nearOrigin = {0.5f, 0, 0};
  layer.Play(&origin, 1, hum);
  const Loudness centred = MixLoopback(4096);
  layer.Play(&nearOrigin, 1, hum);
  const double placed = MixLoopback(4096).Total();
  EXPECT_GT(centred.Total(), 10.0 * placed);
  EXPECT_NEAR(centred.left, centred.right, 0.1 * centred.left);
}

TEST_F(SoundTest, MusicStreamsUntilItIsFreed) {
  AddTone("music/theme.mp3", 30.0, SOUND_MP3);
  Start();
  const int music = layer.LoadSample("music/theme.mp3", kLoop2D);
  ASSERT_TRUE(Loaded(music));
  // The compressed file plus the stream's buffers, not the decoded length.
  EXPECT_EQ(static_cast<size_t>(layer.CacheUsed()), files.files["music/theme.mp3"].size() + SoundStream::HeldBytes(1));
  layer.Play(nullptr, 0, music);
  // 136 quarters are about 34 seconds, past the 30-second end, so the loop's restart is covered
  // too.
  for (int quarter = 0; quarter < 34 * 4; ++quarter) {
    ASSERT_GT(MixLoopback(kMixRate / 4).Total(), 0.1) << "silent at " << quarter / 4.0 << " s";
    // The game's frame call between the quarters.
    ViewFrom({0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  }
  EXPECT_TRUE(layer.Record(music).playing);
  layer.FreeSample(music);
  // The freed channel fades out over this stretch, so silence is measured after it.
  MixLoopback(kFade);
  EXPECT_LT(MixLoopback(4096).Total(), kSilence);
  EXPECT_FALSE(ZS_IsPlaying(0));
}

TEST_F(SoundTest, BadNamesAndFilesGiveARecordWithoutASample) {
  files.files["sound/noise.ogg"] = "OggS";
  // A proper sound that is refused because its ending is in capitals.
  files.files["sound/loud.WAV"] = SoundFile(Tone(0.1, kMixRate, 1), 1, kMixRate, SOUND_WAV_PCM16);
  const char bad[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
  // The text has zero bytes in it, so its length is given and leaves out the closing zero.
  files.files["sound/bad.wav"] = std::string(bad, sizeof(bad) - 1);
  const std::pair<const char*, std::string> cases[] = {
      {"../base/x.wav", "*** ZanSound : Invalid file name : ../base/x.wav\n"},
      {"/etc/x.wav", "*** ZanSound : Invalid file name : /etc/x.wav\n"},
      {"sound/missing.wav", "*** ZanSound : File not found : sound/missing.wav\n"},
      {"sound/noise.ogg", "*** ZanSound : Unknown file format\n"},
      {"sound/loud.WAV", "*** ZanSound : Unknown file format\n"},
      {"sound/bad.wav", "*** ZanSound : Unknown file format\n"},
  };
  Start();
  for (const auto& [name, warning] : cases) {
    const int before = Count(warning);
    const int handle = layer.LoadSample(name, kOnce2D);
    // Even a refused name takes a record, which is how later plays know not to try it again.
    ASSERT_GE(handle, 0) << name;
    EXPECT_EQ(layer.Record(handle).name, name);
    EXPECT_FALSE(Loaded(handle)) << name;
    EXPECT_EQ(Count(warning), before + 1) << name;
  }
  // Files that were opened and then refused have been closed again.
  EXPECT_EQ(files.openFiles, 0);
  EXPECT_EQ(layer.CacheUsed(), 0);
}

TEST_F(SoundTest, ShutdownFreesEverythingAndClosesTheKit) {
  AddTone("a.wav", 0.2);
  Start();
  const int a = layer.LoadSample("a.wav", kLoop2D);
  layer.Play(nullptr, 0, a);
  layer.Shutdown();
  EXPECT_FALSE(layer.Running());
  EXPECT_FALSE(layer.Record(a).used);
  EXPECT_EQ(layer.CacheUsed(), 0);
  // The kit itself is closed, not just the layer's records.
  EXPECT_EQ(ZS_GetMaxChannels(), 0);
  // After Shutdown the layer answers like one that never found a device: 0, and no record taken.
  EXPECT_EQ(layer.LoadSample("a.wav", kLoop2D), 0);
  EXPECT_FALSE(layer.Record(0).used);
}

}  // namespace
