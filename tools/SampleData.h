#pragma once

#include <string>

// Writes the sample data the program runs on into a folder, which becomes the program's
// current folder: under base/ the sample map with its material script, textures (TGA and
// JPEG), sky, the speaker's sound and the client's player sounds, the font, logo, fade and
// corona pictures the game and engine load, the splash bitmap, default.cmd and the boot script
// Procs/Main.lua. There is no demo list (demo.cmd) until there are demos to list.
class SampleData {
 public:
  explicit SampleData(std::string folder);

  // False, with a line on stderr, when a file cannot be written.
  bool Write();

 private:
  bool Put(const char* name, const std::string& bytes);
  bool WriteMap();
  bool WriteScripts();
  bool WriteTextures();
  bool WritePictures();
  bool WriteSound();

  std::string folder;
};
