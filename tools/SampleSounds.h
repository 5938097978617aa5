#pragma once

#include <map>
#include <string>

// The sample sounds, made here: footsteps on stone and metal and in water, landing, falling,
// jumping and water sounds for the player, the jump pad and teleporter sounds, a speaker's
// hum that loops without a seam, and a short piece of music. Their files by their names in a
// game folder (sound/... as WAV, the music as MP3); empty when the sound library cannot write
// one of them.
std::map<std::string, std::string> SampleSoundFiles();

// The music's name in a game folder, for g_music.
extern const char kSampleMusicName[];
// The speaker loop's name, for a target_speaker's noise.
extern const char kSampleSpeakerLoopName[];
