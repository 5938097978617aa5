/*
 * Exercises the sound kit through its public calls, with tones encoded in memory and the result
 * measured in the loopback mix. Time moves on only as MixLoopback renders frames, so a test mixes
 * a second of sound to let a second pass. The cases cover decoding, refused input, channel choice,
 * fading, and streaming from memory and from a file. The fixture starts the kit for each test and
 * closes it afterwards, while the device test at the end runs without the fixture.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "Platform/SoundKit.h"
#include "Platform/SoundStream.h"
#include "tests/sound/SoundFixtures.h"

namespace {

// Valid channels are 0 to 31.
constexpr int kChannels = 32;

// The kit running on the loopback device.
class SoundKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The device is picked when the kit starts, so this comes before ZS_Init, and TearDown closes
    // the kit before switching back.
    SoundKitUseLoopback(true);
    ASSERT_TRUE(ZS_Init(kMixRate, kChannels, 0));
  }
  void TearDown() override {
    ZS_Close();
    SoundKitUseLoopback(false);
  }

  // Loads through the kit's WAV or MPEG entry point according to kind, which need not match the
  // contents. Callers that don't need the held size leave size out, and it goes to a local.
  static ZS_SAMPLE* Load(const std::string& file, SoundFileKind kind, unsigned mode, int* size = nullptr) {
    int ignored = 0;
    int* into = size != nullptr ? size : &ignored;
    const int length = static_cast<int>(file.size());
    return kind == SOUND_FILE_WAV ? ZS_Sample_LoadWavMemory(ZS_UNMANAGED, file.data(), mode, length, into)
                                  : ZS_Sample_LoadMpegMemory(ZS_UNMANAGED, file.data(), mode, length, into);
  }
  static ZS_SAMPLE* LoadTone(double seconds, unsigned mode) {
    // The file's bytes are a temporary that is gone when this returns, so the sample has to play
    // without them.
    return Load(SoundFile(Tone(seconds, kMixRate, 1), 1, kMixRate, SOUND_WAV_PCM16), SOUND_FILE_WAV, mode);
  }
};

// One encoding and mode to load. channels describes the file and heldChannels the sample made of
// it, which differ when a stereo file is loaded for 3D.
struct DecodeCase {
  const char* what;
  SoundEncoding encoding;
  SoundFileKind kind;
  int channels;
  unsigned mode;
  int heldChannels;  // channels of the decoded sample
};

class SoundKitDecodeTest : public SoundKitTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(SoundKitDecodeTest, DecodesTheFileAndPlaysIt) {
  const DecodeCase& c = GetParam();
  const int frames = kMixRate / 2;
  const std::string file = SoundFile(Tone(0.5, kMixRate, c.channels), c.channels, kMixRate, c.encoding);
  ASSERT_FALSE(file.empty());
  int size = 0;
  ZS_SAMPLE* sample = Load(file, c.kind, c.mode, &size);
  ASSERT_NE(sample, nullptr) << ZS_GetError();
  // Held as 16-bit samples whatever the file's encoding: 11025 frames take 22050 bytes in mono and
  // 44100 in stereo. The 8-bit file also gives 22050, and so does the stereo file loaded as 3D,
  // being mixed down to one channel.
  const int expected = frames * c.heldChannels * 2;
  if (c.kind == SOUND_FILE_WAV) {
    EXPECT_EQ(size, expected);
  } else {
    // The encoder pads to whole frames.
    EXPECT_GE(size, expected);
    // The slack is 4608 frames, so the mono MP3 may hold from 22050 up to but not including 31266
    // bytes.
    EXPECT_LT(size, expected + 4 * 1152 * c.heldChannels * 2);
  }
  EXPECT_GE(ZS_3D_PlaySound(0, sample, nullptr, nullptr) & 0xFFF, 0);
  // A failed render gives -1 in both channels, so it fails this check as well.
  EXPECT_GT(MixLoopback(4096).Total(), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Files, SoundKitDecodeTest,
    ::testing::Values(
        DecodeCase{"Wav16Mono", SOUND_WAV_PCM16, SOUND_FILE_WAV, 1, ZS_2D | ZS_LOOP_OFF, 1},
        DecodeCase{"Wav16Stereo", SOUND_WAV_PCM16, SOUND_FILE_WAV, 2, ZS_2D | ZS_LOOP_OFF, 2},
        DecodeCase{"Wav8Mono", SOUND_WAV_PCM8, SOUND_FILE_WAV, 1, ZS_2D | ZS_LOOP_OFF, 1},
        DecodeCase{"Wav16StereoAs3D", SOUND_WAV_PCM16, SOUND_FILE_WAV, 2, ZS_HW3D | ZS_LOOP_OFF, 1},
        DecodeCase{"Mp3Mono", SOUND_MP3, SOUND_FILE_MPEG, 1, ZS_2D | ZS_LOOP_OFF, 1},
        DecodeCase{"Mp3Stereo", SOUND_MP3, SOUND_FILE_MPEG, 2, ZS_2D | ZS_LOOP_OFF, 2}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.what); });

TEST_F(SoundKitTest, RefusesWhatIsNotASoundOfItsKind) {
  const std::string wav = SoundFile(Tone(0.1, kMixRate, 1), 1, kMixRate, SOUND_WAV_PCM16);
  const std::string mp3 = SoundFile(Tone(0.1, kMixRate, 1), 1, kMixRate, SOUND_MP3);
  // A well-formed file with no samples in it, which gets a different error from a file that is not
  // a WAV.
  const std::string silentWav = SoundFile({}, 1, kMixRate, SOUND_WAV_PCM16);
  struct Case {
    const char* what;
    std::string file;
    SoundFileKind kind;
    int error;
  } cases[] = {
      {"an MP3 given as WAV", mp3, SOUND_FILE_WAV, ZS_ERR_FILE_FORMAT},
      {"a WAV given as MP3", wav, SOUND_FILE_MPEG, ZS_ERR_FILE_FORMAT},
      {"text", "RIFF but not a sound file at all", SOUND_FILE_WAV, ZS_ERR_FILE_FORMAT},
      {"a cut header", wav.substr(0, 20), SOUND_FILE_WAV, ZS_ERR_FILE_FORMAT},
      {"a WAV without samples", silentWav, SOUND_FILE_WAV, ZS_ERR_FILE_BAD},
      {"nothing", "", SOUND_FILE_WAV, ZS_ERR_INVALID_PARAM},
  };
  for (const Case& c : cases) {
    // A value no load would report, so that a refused load which writes to size is noticed.
    int size = -7;
    EXPECT_EQ(Load(c.file, c.kind, ZS_2D, &size), nullptr) << c.what;
    EXPECT_EQ(ZS_GetError(), c.error) << c.what;
    EXPECT_EQ(size, -7) << c.what;
  }
  // The size pointer may be null when loading from a file.
  EXPECT_EQ(ZS_Sample_LoadWav(ZS_UNMANAGED, "no/such/file.wav", ZS_2D, nullptr), nullptr);
  EXPECT_EQ(ZS_GetError(), ZS_ERR_FILE_NOTFOUND);
}

TEST_F(SoundKitTest, ALoopingSoundKeepsPlayingAndAOnceSoundEnds) {
  ZS_SAMPLE* loop = LoadTone(0.1, ZS_2D | ZS_LOOP_NORMAL);
  ZS_SAMPLE* once = LoadTone(0.1, ZS_2D | ZS_LOOP_OFF);
  ASSERT_NE(ZS_3D_PlaySound(1, loop, nullptr, nullptr), -1);
  ASSERT_NE(ZS_3D_PlaySound(2, once, nullptr, nullptr), -1);
  // One second passes: the 2205-frame loop goes round ten times and the other tone ends long
  // before.
  MixLoopback(kMixRate);
  EXPECT_TRUE(ZS_IsPlaying(1));
  EXPECT_FALSE(ZS_IsPlaying(2));
  // A sample that ran to its end stays the channel's current sample, so ZS_IsPlaying is needed to
  // tell the two apart.
  EXPECT_EQ(ZS_GetCurrentSample(2), once);
  EXPECT_GT(MixLoopback(kMixRate / 10).Total(), 0.1);
  // Freeing a playing sample stops its channel and clears the channel's current sample.
  ZS_Sample_Free(loop);
  EXPECT_FALSE(ZS_IsPlaying(1));
  EXPECT_EQ(ZS_GetCurrentSample(1), nullptr);
}

TEST_F(SoundKitTest, AStoppedChannelIsSilent) {
  ZS_SAMPLE* first = LoadTone(1.0, ZS_2D | ZS_LOOP_NORMAL);
  ZS_SAMPLE* second = LoadTone(1.0, ZS_2D | ZS_LOOP_NORMAL);
  ASSERT_NE(ZS_3D_PlaySound(3, first, nullptr, nullptr), -1);
  EXPECT_GT(MixLoopback(2048).Total(), 0.1);
  // A channel named again plays only its new sample.
  ASSERT_NE(ZS_3D_PlaySound(3, second, nullptr, nullptr), -1);
  EXPECT_EQ(ZS_GetCurrentSample(3), second);
  ZS_Sample_Free(second);
  // With the second sample freed nothing is left on the channel, which shows that the first did
  // not carry on underneath.
  EXPECT_FALSE(ZS_IsPlaying(3));
  // The mix fades what stops within a moment.
  MixLoopback(kFade);
  EXPECT_LT(MixLoopback(2048).Total(), kSilence);
  ASSERT_NE(ZS_3D_PlaySound(3, first, nullptr, nullptr), -1);
  // Volume 0 silences a channel that is still playing, after the same fade.
  ZS_SetVolume(3, 0);
  MixLoopback(kFade);
  EXPECT_LT(MixLoopback(2048).Total(), kSilence);
}

TEST_F(SoundKitTest, ChannelsAreCheckedAndFreeOnesTakenFromTheTop) {
  ZS_SAMPLE* loop = LoadTone(0.2, ZS_2D | ZS_LOOP_NORMAL);
  // The channel number is in the low 12 bits of the returned value, so it is masked out before
  // comparing.
  EXPECT_EQ(ZS_3D_PlaySound(ZS_FREE, loop, nullptr, nullptr) & 0xFFF, kChannels - 1);
  EXPECT_EQ(ZS_3D_PlaySound(ZS_FREE, loop, nullptr, nullptr) & 0xFFF, kChannels - 2);
  // Fills channels 0 to 29. With 31 and 30 taken above, all 32 are busy and the next request for a
  // free one must fail.
  for (int c = 0; c < kChannels - 2; ++c) ASSERT_NE(ZS_3D_PlaySound(c, loop, nullptr, nullptr), -1);
  EXPECT_EQ(ZS_3D_PlaySound(ZS_FREE, loop, nullptr, nullptr), -1);
  EXPECT_EQ(ZS_GetError(), ZS_ERR_CHANNEL_ALLOC);
  // The first number past the end, the value -1 has in 12 bits, and a negative number.
  for (int channel : {kChannels, 4095, -2}) {
    EXPECT_EQ(ZS_3D_PlaySound(channel, loop, nullptr, nullptr), -1) << channel;
    EXPECT_EQ(ZS_GetError(), ZS_ERR_INVALID_PARAM);
    EXPECT_EQ(ZS_GetCurrentSample(channel), nullptr) << channel;
    EXPECT_FALSE(ZS_IsPlaying(channel)) << channel;
    EXPECT_FALSE(ZS_SetVolume(channel, 100)) << channel;
  }
  EXPECT_EQ(ZS_3D_PlaySound(0, nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(ZS_GetError(), ZS_ERR_INVALID_PARAM);
  ZS_Sample_Free(loop);
  // A second free of the same handle is accepted without effect, and playing it afterwards gives
  // -1.
  ZS_Sample_Free(loop);
  EXPECT_EQ(ZS_3D_PlaySound(0, loop, nullptr, nullptr), -1);
}

// Plays channel 0 (looping) and channel 1 (once, muted) for the given time, a quarter of a
// second at a time with an update between: channel 0 is heard throughout.
void ExpectHeardThroughout(double seconds) {
  // 5512 frames a piece, so 35 seconds are 140 pieces.
  const int piece = kMixRate / 4;
  for (int i = 0; i < static_cast<int>(seconds * 4); ++i) {
    // A failed assertion leaves only this helper, and the calling test goes on to its own checks.
    ASSERT_GT(MixLoopback(piece).Total(), 0.1) << "silent at " << i * 0.25 << " s";
    ZS_3D_Update();
  }
}

// Thirty seconds of a tone decode to more than a sample is held whole; from memory the
// stream keeps the compressed file.
TEST_F(SoundKitTest, LongCompressedSoundsStreamHoldingAFewPieces) {
  const double seconds = 30.0;
  const std::string file = SoundFile(Tone(seconds, kMixRate, 1), 1, kMixRate, SOUND_MP3);
  int size = 0;
  ZS_SAMPLE* music = Load(file, SOUND_FILE_MPEG, ZS_2D | ZS_LOOP_NORMAL, &size);
  ZS_SAMPLE* once = Load(file, SOUND_FILE_MPEG, ZS_2D | ZS_LOOP_OFF);
  ASSERT_NE(music, nullptr);
  ASSERT_NE(once, nullptr);
  EXPECT_EQ(static_cast<size_t>(size), file.size() + SoundStream::HeldBytes(1));
  // Decoded whole, the tone would take 1,323,000 bytes, and the stream must hold less than half of
  // that.
  EXPECT_LT(size, static_cast<int>(seconds * kMixRate * 2) / 2);

  ASSERT_NE(ZS_3D_PlaySound(0, music, nullptr, nullptr), -1);
  ASSERT_NE(ZS_3D_PlaySound(1, once, nullptr, nullptr), -1);
  // Muted so that what is heard can only come from the looping stream on channel 0.
  ZS_SetVolume(1, 0);
  // Five seconds past the end, so the looping stream has to start over without a gap while the
  // other one finishes.
  ExpectHeardThroughout(seconds + 5);
  EXPECT_TRUE(ZS_IsPlaying(0));
  EXPECT_FALSE(ZS_IsPlaying(1));
}

// A WAV in memory is as large as its samples: it is held whole.
TEST_F(SoundKitTest, LongWavesInMemoryAreHeldWhole) {
  const std::string file = SoundFile(Tone(30.0, kMixRate, 1), 1, kMixRate, SOUND_WAV_PCM16);
  int size = 0;
  ASSERT_NE(Load(file, SOUND_FILE_WAV, ZS_2D | ZS_LOOP_NORMAL, &size), nullptr);
  // 661,500 frames of two bytes are 1,323,000 bytes.
  EXPECT_EQ(size, static_cast<int>(30.0 * kMixRate) * 2);
}

// A stream from a file reads it again at each play and holds none of it.
TEST_F(SoundKitTest, StreamsFromAFileHoldOnlyTheirPieces) {
  // The process id keeps runs at the same time out of each other's folder.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("tes-soundkit-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  {
    const std::string file = SoundFile(Tone(30.0, kMixRate, 1), 1, kMixRate, SOUND_WAV_PCM16);
    // The stream object is a temporary, so the file is flushed and closed by the end of this
    // statement, before the kit opens it.
    std::ofstream(folder / "Theme.wav", std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  }
  // Written as Theme.wav and opened as theme.WAV, so the kit has to find files without regard to
  // case.
  const std::string path = (folder / "theme.WAV").string();
  int size = 0;
  ZS_SAMPLE* music = ZS_Sample_LoadWav(ZS_UNMANAGED, path.c_str(), ZS_2D | ZS_LOOP_NORMAL, &size);
  ZS_SAMPLE* once = ZS_Sample_LoadWav(ZS_UNMANAGED, path.c_str(), ZS_2D | ZS_LOOP_OFF, nullptr);
  ASSERT_NE(music, nullptr) << ZS_GetError();
  EXPECT_EQ(static_cast<size_t>(size), SoundStream::HeldBytes(1));
  ASSERT_NE(ZS_3D_PlaySound(0, music, nullptr, nullptr), -1);
  ASSERT_NE(ZS_3D_PlaySound(1, once, nullptr, nullptr), -1);
  ZS_SetVolume(1, 0);
  ExpectHeardThroughout(35.0);
  EXPECT_FALSE(ZS_IsPlaying(1));
  // The folder stays until playing is over, since the streams read from the file as they go.
  std::filesystem::remove_all(folder);
}

TEST_F(SoundKitTest, NothingLoadsOrPlaysAfterClose) {
  ZS_SAMPLE* kept = LoadTone(0.1, ZS_2D);
  ZS_Close();
  EXPECT_EQ(ZS_GetMaxChannels(), 0);
  EXPECT_EQ(LoadTone(0.1, ZS_2D), nullptr);
  EXPECT_EQ(ZS_GetError(), ZS_ERR_UNINITIALIZED);
  EXPECT_EQ(ZS_3D_PlaySound(0, kept, nullptr, nullptr), -1);
  // A sample from before the close can still be handed to free.
  ZS_Sample_Free(kept);
  // Starts the kit again, so that the second call can be refused for a running kit and TearDown
  // has one to close.
  ASSERT_TRUE(ZS_Init(kMixRate, kChannels, 0));
  EXPECT_FALSE(ZS_Init(kMixRate, kChannels, 0));
  EXPECT_EQ(ZS_GetError(), ZS_ERR_INITIALIZED);
}

TEST(SoundKitDeviceTest, WithoutAnAudioDeviceInitFails) {
  SoundKitUseLoopback(false);
  EXPECT_GE(ZS_GetNumDrivers(), 1);
  EXPECT_NE(ZS_GetDriverName(0), nullptr);
  // Driver numbers run from 0, so the count itself is the first one without a name.
  EXPECT_EQ(ZS_GetDriverName(ZS_GetNumDrivers()), nullptr);
  EXPECT_FALSE(ZS_Init(kMixRate, kChannels, 0));
  EXPECT_EQ(ZS_GetError(), ZS_ERR_INIT);
  EXPECT_EQ(ZS_GetMaxChannels(), 0);
  // Room for two stereo frames.
  int16_t mix[4];
  EXPECT_FALSE(SoundKitRenderLoopback(mix, 2));
}

}  // namespace
