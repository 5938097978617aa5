#pragma once

#include "Common/Tokenizer.h"

struct FileData;

// Reads one material script ("scripts/*.shader"): a list of definitions, each a name and a
// body in braces. The body holds shader keywords, one a line, and stages (blocks in braces)
// that hold stage keywords, one a line; a keyword's parameters are the words after it on its
// line. Keywords match without regard to case.
//
// The parser knows every keyword but builds nothing: each keyword has a virtual handler whose
// own behaviour is to skip the keyword's line, for some keywords with a warning. A derived
// class fills its records by overriding the handlers. Problems never stop the program: each
// is a "*** Warning: " line with the script's line number, and the parse goes on.
//
// A brace always opens or closes its block, even when it shares a line with other words: the
// reads of a keyword's parameters stop before it. A plus sign directly after a word belongs to
// that word (image names such as "+0sflob"), although the tokenizer's command-line rule would
// split it there.
class ShaderParser {
 public:
  // Opens the file through the file system, searching packs too. A file that cannot be opened
  // or is empty offers no names.
  explicit ShaderParser(const char* fileName);
  virtual ~ShaderParser();

  ShaderParser(const ShaderParser&) = delete;
  ShaderParser& operator=(const ShaderParser&) = delete;

  // The next word of the file, as the name of the next definition; null at the end. The text
  // is valid until the next read.
  const char* NextShaderName();
  // Skips the body after a name unread: a body in braces up to its matching brace, any other
  // first word alone.
  void SkipShader();
  // Parses the body after a name through the handlers.
  void ParseShader();

 protected:
  virtual void BeginStage() {}
  virtual void EndStage() {}
  virtual void BeginShader() {}
  virtual void EndShader() {}

  // Shader keywords, known directly in a body.
  virtual void SkyParms() { SkipLineQuiet(); }
  virtual void Cull() { SkipLineQuiet(); }
  virtual void DeformVertexes() { SkipLineQuiet(); }
  virtual void FogParms() { SkipLineQuiet(); }
  virtual void NoPicMip() { SkipLineQuiet(); }
  virtual void NoMipMaps() { SkipLineQuiet(); }
  virtual void PolygonOffset() { SkipLineQuiet(); }
  virtual void Portal() { SkipLineQuiet(); }
  virtual void Sort() { SkipLineQuiet(); }
  virtual void TessSize() { SkipLineQuiet(); }
  virtual void Q3mapBackShader() { SkipLineQuiet(); }
  virtual void Q3mapGlobalTexture() { SkipLineQuiet(); }
  virtual void Q3mapSun() { SkipLineQuiet(); }
  virtual void Q3mapSurfaceLight() { SkipLineQuiet(); }
  virtual void Q3mapLightImage() { SkipLineQuiet(); }
  virtual void Q3mapLightSubdivide() { SkipLineQuiet(); }
  virtual void SurfaceParm() { SkipLineQuiet(); }
  virtual void QerEditorImage() { SkipLineQuiet(); }
  virtual void QerNoCarve() { SkipLineQuiet(); }
  virtual void QerTrans() { SkipLineQuiet(); }
  virtual void BackSided() { SkipUndocumented(); }
  virtual void CloudParms() { SkipUndocumented(); }
  virtual void EntityMergable() { SkipUndocumented(); }
  virtual void FogGen() { SkipUndocumented(); }
  virtual void FogOnly() { SkipUndocumented(); }
  virtual void Light() { SkipUndocumented(); }
  virtual void Lightning() { SkipUndocumented(); }
  virtual void Q3mapBackSplash() { SkipUndocumented(); }
  virtual void Q3mapFlare() { SkipUndocumented(); }
  virtual void Sky() { SkipUndocumented(); }

  // Stage keywords, known only inside a stage.
  virtual void Map() { SkipLineQuiet(); }
  virtual void ClampMap() { SkipLineQuiet(); }
  virtual void AnimMap() { SkipLineQuiet(); }
  virtual void BlendFunc() { SkipLineQuiet(); }
  virtual void RgbGen() { SkipLineQuiet(); }
  virtual void AlphaGen() { SkipLineQuiet(); }
  virtual void TcGen() { SkipLineQuiet(); }
  virtual void TcMod() { SkipLineQuiet(); }
  virtual void DepthFunc() { SkipLineQuiet(); }
  virtual void DepthWrite() { SkipLineQuiet(); }
  virtual void Detail() { SkipLineQuiet(); }
  virtual void AlphaFunc() { SkipLineQuiet(); }
  virtual void AlphaMap() { SkipUndocumented(); }
  virtual void DepthMask() { SkipUndocumented(); }
  virtual void ClampAnimMap() { SkipLineQuiet(); }

  // Parses one stage block; the opening brace has been read.
  void ParseStage();

  // The next word, crossing lines.
  bool NextToken();
  // The next word on the current line; without one, a warning and false.
  bool NextParam();
  // As NextParam, with the warning of a missing command.
  bool NextCommand();
  // The next word on the current line, or false without a warning.
  bool NextWordOnLine();
  // Reports the current word as one the parser does not know here.
  void InvalidToken();
  // Reads the rest of the line, reporting each word.
  void SkipLine();
  // Reads the rest of the line silently.
  void SkipLineQuiet();
  // Reports the current keyword as undocumented.
  void Undocumented();
  // The wave function named by the next parameter (a WaveFunc number), 0 for none or an
  // unknown name.
  float ParseWaveFunc();
  // Whether the last parameter read (by NextParam or ParseWaveFunc) was there.
  bool ParamFound() const { return paramFound; }
  // From BeginStage: the stage being begun is read to its end without calling a handler.
  void DiscardStage() { discardStage = true; }

  // The current word.
  const char* Token() const { return tokenizer.token; }
  // The line of the current word, counted from 1.
  int Line() const { return tokenLine + 1; }
  // Prints a warning through the output device.
  static void Warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

 private:
  bool Read(bool crossLines);
  bool ReadOnLine();
  void TakePlusSigns();
  void SkipUndocumented() {
    Undocumented();
    SkipLineQuiet();
  }
  bool CallShaderKeyword();
  bool CallStageKeyword();

  FileData* file;
  Tokenizer tokenizer;
  int tokenLine;  // tokenizer line of the current word
  bool paramFound;
  bool discardStage;
};
