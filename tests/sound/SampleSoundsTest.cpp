/*
 * Checks the generated sample sounds against the list of names the game loads, and checks that
 * they can be heard. The first test loads each one into the sound kit on the loopback device,
 * plays it on channel 0 and measures the mix. The second decodes the speaker loop and compares its
 * two ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/SoundDecoder.h"
#include "Platform/SoundKit.h"
#include "tests/sound/SoundFixtures.h"
#include "tools/SampleSounds.h"

namespace {

// The names the client loads (under base/), the jump pad's and the teleporter's, the speaker
// loop and the music.
std::vector<std::string> AskedFor() {
  // Three step kinds with four variants make 12 names, the misc sounds add 8 and the last insert
  // 4, so 24 in all.
  std::vector<std::string> names;
  for (const char* kind : {"step", "clank", "splash"}) {
    for (int n = 1; n <= 4; ++n) names.push_back(std::string("sound/player/step/") + kind + std::to_string(n) + ".wav");
  }
  for (const char* misc : {"land1", "fall1", "falling1", "jump1", "gasp1", "watr_in", "watr_out", "watr_un"}) {
    names.push_back(std::string("sound/player/misc/") + misc + ".wav");
  }
  names.insert(names.end(), {"sound/world/jumppad.wav", "sound/world/telein.wav", kSampleSpeakerLoopName,
                             kSampleMusicName});
  return names;
}

TEST(SampleSoundsTest, EveryNameAskedForIsMadeAndPlays) {
  const auto files = SampleSoundFiles();
  ASSERT_FALSE(files.empty());
  // Equal sizes, together with the lookup of each name below, also catch a sound that is made but
  // not asked for.
  EXPECT_EQ(files.size(), AskedFor().size());
  // The loopback device has to be chosen before the kit starts.
  SoundKitUseLoopback(true);
  ASSERT_TRUE(ZS_Init(kMixRate, 8, 0));
  for (const std::string& name : AskedFor()) {
    auto file = files.find(name);
    ASSERT_NE(file, files.end()) << name;
    const bool music = name == kSampleMusicName;
    const std::string& bytes = file->second;
    const int length = static_cast<int>(bytes.size());
    int size = 0;
    ZS_SAMPLE* sample = music ? ZS_Sample_LoadMpegMemory(ZS_UNMANAGED, bytes.data(), ZS_2D | ZS_LOOP_NORMAL, length, &size)
                              : ZS_Sample_LoadWavMemory(ZS_UNMANAGED, bytes.data(), ZS_2D, length, &size);
    ASSERT_NE(sample, nullptr) << name;
    ASSERT_NE(ZS_3D_PlaySound(0, sample, nullptr, nullptr), -1) << name;
    // 2048 frames are about 93 ms at 22050 Hz, so a sound that opens with a longer silence fails
    // here.
    EXPECT_GT(MixLoopback(2048).Total(), 0.01) << name;
    ZS_Sample_Free(sample);
  }
  ZS_Close();
  SoundKitUseLoopback(false);
}

TEST(SampleSoundsTest, TheSpeakerLoopEndsWhereItStarts) {
  const std::string loop = SampleSoundFiles()[kSampleSpeakerLoopName];
  SoundDecoder decoder;
  ASSERT_EQ(decoder.OpenMemory(loop.data(), loop.size(), SOUND_FILE_WAV, true), ZS_ERR_NONE);
  std::vector<int16_t> pcm;
  ASSERT_EQ(DecodeWholeSound(decoder, 1u << 24, pcm), ZS_ERR_NONE);
  int steepest = 0;
  // The largest jump between neighbouring samples is the measure of what the loop itself contains.
  for (size_t i = 1; i < pcm.size(); ++i) steepest = std::max(steepest, std::abs(pcm[i] - pcm[i - 1]));
  // At the seam the last sample is followed by the first. If the largest jump inside is 900, ends
  // of 400 and -300 differ by 700 and pass, while a difference of 1200 would be heard as a click.
  EXPECT_LE(std::abs(pcm.front() - pcm.back()), steepest);
}

}  // namespace
