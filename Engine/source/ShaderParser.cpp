/*
 * Parses material scripts word by word and calls a handler for each keyword it knows.
 * NextShaderName takes a name, after which either ParseShader reads the body or SkipShader passes
 * over it. ParseShader handles the outer block and ParseStage the blocks inside it, each looking
 * keywords up in its own table. Handlers fetch their parameters with readers that stay on the
 * current line and leave braces unread, so a faulty line cannot upset the block structure.
 * Problems produce warnings with a line number, and parsing goes on.
 */
#include "Engine/source/ShaderParser.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Common/TesIFileSystem.h"
#include "Common/TesIOutputDev.h"
#include "Kernel/include/Modules.h"
#include "Platform/CaselessPath.h"

namespace {

struct Keyword {
  const char* word;
  void (ShaderParser::*handler)();
};

bool IsBrace(const char* token) { return strcmp(token, "{") == 0 || strcmp(token, "}") == 0; }

bool EndsWord(unsigned char c) {
  // Everything up to 32 counts as white space, control characters included. The plus sign is
  // listed so that the inner loop of TakePlusSigns stops at each one.
  return c <= 32 || c == '+' || c == ';' || c == '{' || c == '}' || c == '(' || c == ')';
}

struct WaveName {
  const char* name;
  float func;
};

const WaveName waveNames[] = {
    {"sin", 1.0f}, {"triangle", 2.0f}, {"square", 3.0f}, {"sawtooth", 4.0f}, {"inversesawtooth", 5.0f}, {"noise", 6.0f},
};

// The keyword tables, in the order keywords are compared. A class derived from the parser
// may name its protected handlers.
struct ShaderParserKeywords : ShaderParser {
  static const Keyword shader[];
  static const Keyword stage[];
};

const Keyword ShaderParserKeywords::shader[] = {
    {"skyParms", &ShaderParserKeywords::SkyParms},
    {"cull", &ShaderParserKeywords::Cull},
    {"deformVertexes", &ShaderParserKeywords::DeformVertexes},
    {"fogParms", &ShaderParserKeywords::FogParms},
    {"nopicmip", &ShaderParserKeywords::NoPicMip},
    {"nomipmaps", &ShaderParserKeywords::NoMipMaps},
    {"polygonOffset", &ShaderParserKeywords::PolygonOffset},
    {"portal", &ShaderParserKeywords::Portal},
    {"sort", &ShaderParserKeywords::Sort},
    {"tessSize", &ShaderParserKeywords::TessSize},
    {"q3map_backshader", &ShaderParserKeywords::Q3mapBackShader},
    {"q3map_globaltexture", &ShaderParserKeywords::Q3mapGlobalTexture},
    {"q3map_sun", &ShaderParserKeywords::Q3mapSun},
    {"q3map_surfaceLight", &ShaderParserKeywords::Q3mapSurfaceLight},
    {"q3map_lightImage", &ShaderParserKeywords::Q3mapLightImage},
    {"q3map_lightSubdivide", &ShaderParserKeywords::Q3mapLightSubdivide},
    {"surfaceParm", &ShaderParserKeywords::SurfaceParm},
    {"qer_editorimage", &ShaderParserKeywords::QerEditorImage},
    {"qer_nocarve", &ShaderParserKeywords::QerNoCarve},
    {"qer_trans", &ShaderParserKeywords::QerTrans},
    {"backsided", &ShaderParserKeywords::BackSided},
    {"cloudParms", &ShaderParserKeywords::CloudParms},
    {"entityMergable", &ShaderParserKeywords::EntityMergable},
    {"fogGen", &ShaderParserKeywords::FogGen},
    {"fogOnly", &ShaderParserKeywords::FogOnly},
    {"light", &ShaderParserKeywords::Light},
    {"lightning", &ShaderParserKeywords::Lightning},
    {"q3map_backsplash", &ShaderParserKeywords::Q3mapBackSplash},
    {"q3map_flare", &ShaderParserKeywords::Q3mapFlare},
    {"sky", &ShaderParserKeywords::Sky},
};

const Keyword ShaderParserKeywords::stage[] = {
    {"map", &ShaderParserKeywords::Map},
    {"clampMap", &ShaderParserKeywords::ClampMap},
    {"animMap", &ShaderParserKeywords::AnimMap},
    {"blendFunc", &ShaderParserKeywords::BlendFunc},
    {"rgbGen", &ShaderParserKeywords::RgbGen},
    {"alphaGen", &ShaderParserKeywords::AlphaGen},
    {"tcGen", &ShaderParserKeywords::TcGen},
    {"tcMod", &ShaderParserKeywords::TcMod},
    {"depthFunc", &ShaderParserKeywords::DepthFunc},
    {"depthWrite", &ShaderParserKeywords::DepthWrite},
    {"detail", &ShaderParserKeywords::Detail},
    {"alphaFunc", &ShaderParserKeywords::AlphaFunc},
    {"alphaMap", &ShaderParserKeywords::AlphaMap},
    {"depthMask", &ShaderParserKeywords::DepthMask},
    {"clampAnimMap", &ShaderParserKeywords::ClampAnimMap},
};

}  // namespace

ShaderParser::ShaderParser(const char* fileName)
    : file(nullptr), tokenLine(0), paramFound(false), discardStage(false) {
  if (fsys == nullptr || fileName == nullptr) return;
  file = fsys->OpenFile(fileName, true);
  if (file == nullptr || file->data == nullptr) return;
  // The tokenizer takes an int length, so a larger file is cut at INT_MAX instead of turning
  // negative.
  const int length = file->size > static_cast<uint32_t>(INT_MAX) ? INT_MAX : static_cast<int>(file->size);
  tokenizer.SetBuffer(reinterpret_cast<const char*>(file->data), length);
}

ShaderParser::~ShaderParser() {
  if (file != nullptr) fsys->CloseFile(file);
}

void ShaderParser::Warn(const char* format, ...) {
  if (out == nullptr) return;
  // Room for a whole token and the words around it.
  char text[2 * Tokenizer::TOKEN_SIZE];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  // The finished text goes through "%s", so a percent sign in a script word is not taken for a
  // format. Text longer than the buffer is cut by vsnprintf.
  out->Print("%s", text);
}

bool ShaderParser::Read(bool crossLines) {
  if (!tokenizer.GetToken(crossLines)) return false;
  // The plus signs are taken before the line is noted and before any caller compares the token, so
  // every reader sees the joined word.
  TakePlusSigns();
  tokenLine = tokenizer.line;
  return true;
}

// A plus sign right after the last character of a word is part of the word, as is the word
// that follows it. Quoted tokens and braces end where the tokenizer ends them.
void ShaderParser::TakePlusSigns() {
  const char* cursor = tokenizer.cursor;
  if (cursor >= tokenizer.end || *cursor != '+') return;
  size_t length = strlen(tokenizer.token);
  // After a quoted token the character before the cursor is the closing quote, not the token's
  // last character, so the token is not extended.
  if (length == 0 || tokenizer.token[length - 1] != cursor[-1] || IsBrace(tokenizer.token)) return;
  if (length == 1 && (cursor[-1] == '(' || cursor[-1] == ')')) return;
  while (cursor < tokenizer.end && *cursor == '+') {
    // The do loop takes the plus sign itself before testing for an end, since EndsWord would stop
    // at it. With the token "a" and "+b+c" following, the first round adds "+b" and the second
    // "+c", giving "a+b+c".
    do {
      // Characters beyond the buffer are dropped, but the cursor still passes them, so the tail of
      // an overlong word does not turn up as a token of its own. The last byte is kept for the
      // terminator.
      if (length < Tokenizer::TOKEN_SIZE - 1) tokenizer.token[length++] = *cursor;
      ++cursor;
    } while (cursor < tokenizer.end && !EndsWord(static_cast<unsigned char>(*cursor)));
  }
  tokenizer.token[length] = '\0';
  tokenizer.cursor = cursor;
}

// A word on the current line; a brace is left unread for the block structure.
bool ShaderParser::ReadOnLine() {
  const char* cursor = tokenizer.cursor;
  const int line = tokenizer.line;
  const int lastLine = tokenLine;
  if (!Read(false)) return false;
  if (!IsBrace(tokenizer.token)) return true;
  // Cursor and both line numbers go back to where they were, so the next Read returns the brace
  // again. The token text is not restored and still shows the brace.
  tokenizer.cursor = cursor;
  tokenizer.line = line;
  tokenLine = lastLine;
  return false;
}

bool ShaderParser::NextToken() { return Read(true); }

bool ShaderParser::NextParam() {
  paramFound = ReadOnLine();
  if (!paramFound) Warn("*** Warning: parameter expected in line %d\n", Line());
  return paramFound;
}

bool ShaderParser::NextCommand() {
  // Unlike NextParam, this leaves paramFound as it was.
  if (ReadOnLine()) return true;
  Warn("*** Warning: command expected in line %d\n", Line());
  return false;
}

bool ShaderParser::NextWordOnLine() { return ReadOnLine(); }

void ShaderParser::InvalidToken() { Warn("*** Warning: invalid token: %s in line %d\n", Token(), Line()); }

// Reads away what a handler left on its line, with one warning a word, and stops before a brace so
// that a block can open or close on the same line.
void ShaderParser::SkipLine() {
  while (ReadOnLine()) Warn("*** Warning: skipping %s in line %d\n", Token(), Line());
}

void ShaderParser::SkipLineQuiet() {
  while (ReadOnLine()) {
  }
}

void ShaderParser::Undocumented() {
  Warn("*** Warning: Undocumented command %s appears in line %d\n", Token(), Line());
}

// Reads a wave name and returns its number from waveNames. A missing name and an unknown one both
// give 0.0f; paramFound is false for the first and true for the second.
float ShaderParser::ParseWaveFunc() {
  if (!NextParam()) return 0.0f;
  for (const WaveName& wave : waveNames) {
    if (CompareCaseless(Token(), wave.name) == 0) return wave.func;
  }
  InvalidToken();
  return 0.0f;
}

const char* ShaderParser::NextShaderName() { return Read(true) ? Token() : nullptr; }

// Counts braces until the block closes: for "{ { } }" the depth runs 1, 2, 1, 0 and the last brace
// ends the skip. If the first token is not an opening brace, only that token is consumed.
void ShaderParser::SkipShader() {
  int depth = 0;
  while (Read(true)) {
    if (strcmp(Token(), "{") == 0) ++depth;
    if (strcmp(Token(), "}") == 0) --depth;
    if (depth <= 0) return;
  }
}

bool ShaderParser::CallShaderKeyword() {
  // Names are compared without regard to case, one after another. The handler starts with the
  // keyword as the current token and reads its own parameters from there.
  for (const Keyword& keyword : ShaderParserKeywords::shader) {
    if (CompareCaseless(Token(), keyword.word) != 0) continue;
    (this->*keyword.handler)();
    return true;
  }
  return false;
}

bool ShaderParser::CallStageKeyword() {
  for (const Keyword& keyword : ShaderParserKeywords::stage) {
    if (CompareCaseless(Token(), keyword.word) != 0) continue;
    (this->*keyword.handler)();
    return true;
  }
  return false;
}

void ShaderParser::ParseShader() {
  BeginShader();
  if (Read(true) && strcmp(Token(), "{") != 0) {
    Warn("*** Warning: '{' expected in line %d\n", Line());
    return;
  }
  while (Read(true) && strcmp(Token(), "}") != 0) {
    if (strcmp(Token(), "{") == 0) {
      // Cleared for each stage, so discarding one does not affect the next.
      discardStage = false;
      BeginStage();
      ParseStage();
      EndStage();
    } else if (!CallShaderKeyword()) {
      InvalidToken();
    }
    // This also covers a stage's closing brace: stray words after it on the same line are reported
    // and skipped.
    SkipLine();
  }
  EndShader();
}

void ShaderParser::ParseStage() {
  while (Read(true) && strcmp(Token(), "}") != 0) {
    if (strcmp(Token(), "{") == 0) {
      Warn("*** Warning: '{' unexpected token in line %d\n", Line());
      return;
    }
    if (discardStage) {
      // A discarded stage is still read up to its closing brace, so that the outer block continues
      // in the right place, but its words bring no warnings and reach no handlers.
      SkipLineQuiet();
      continue;
    }
    if (!CallStageKeyword()) InvalidToken();
    // Clears the rest of the line after known and unknown keywords alike, so the next word tested
    // as a keyword starts a new line or follows a brace.
    SkipLine();
  }
}
