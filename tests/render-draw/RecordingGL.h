#pragma once

#include <GL/gl.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

// A binding table that records the renderer's OpenGL calls and keeps the little state the
// tests look at: enables and client arrays per texture unit, texture matrices, bindings,
// array pointers, fences and vertex memory. Entries the drawing code should never call stay
// null. One at a time; Install fills the renderer's tables, the destructor clears them.
class RecordingGL {
 public:
  struct Call {
    std::string name;
    std::vector<double> args;
  };
  struct Pointer {
    const void* address = nullptr;
    int stride = 0;
  };
  struct TexImage {
    int level, internalFormat, width, height, format;
  };
  // The state a draw call sees.
  struct Draw {
    int count;
    float texMatrix[2][16];
    GLuint bound[2];
    bool texture2D[2], genS[2], texCoordArray[2], colorArray, blend;
    Pointer texCoord[2], color;
    GLfloat rgba[4];
  };

  RecordingGL();
  ~RecordingGL();
  RecordingGL(const RecordingGL&) = delete;
  RecordingGL& operator=(const RecordingGL&) = delete;

  void Record(const char* name, std::vector<double> args = {});
  int Count(const std::string& name) const;
  // The calls whose names are in the set, in order, as "name(a,b)" text.
  std::vector<std::string> Stream(const std::set<std::string>& names) const;
  void ClearCalls() { calls.clear(); }

  bool Enabled(GLenum cap, int unit = 0) const;
  static bool IsIdentity(const float* m);
  // m applied to the point (s, t, 0, 1).
  static void Apply(const float* m, float s, float t, float* out);
  bool ClientEnabled(GLenum array, int unit = 0) const;

  std::vector<Call> calls;
  int activeUnit = 0;
  int clientUnit = 0;
  std::set<std::pair<int, GLenum>> enabled;
  std::set<std::pair<int, GLenum>> clientEnabled;
  float texMatrix[2][16];
  GLuint bound[2] = {0, 0};
  Pointer vertexPointer, colorPointer, texCoordPointer[2];
  GLfloat color[4] = {1, 1, 1, 1};
  std::vector<TexImage> texImages;
  std::vector<Draw> draws;
  std::deque<GLuint> textureNames;  // names glGenTextures hands out first
  GLuint nextTexture = 1;
  std::map<GLenum, GLint> texParameters;
  float anisotropy = 0.0f;

  // Vertex memory: which priorities fail, what was asked for.
  bool failPriority[2] = {false, false};  // 0.5 (AGP), 1.0 (video)
  std::vector<float> allocatedPriorities;
  std::set<void*> liveMemory;
  // Fences: results glTestFenceNV gives before it answers true.
  std::deque<bool> fenceTests;
  std::vector<GLuint> liveFences;
  GLuint nextFence = 1;
  int finishedFences = 0;

  static RecordingGL* current;
};
