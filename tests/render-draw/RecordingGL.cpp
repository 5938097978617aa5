/*
 * Swaps the renderer's two function tables, tesGL and tesGLExt, for functions that log their calls
 * and imitate just enough OpenGL for assertions. The constructor installs them and the destructor
 * puts the saved tables back, so renderer code under test must run between the two. The installed
 * functions are plain functions without an object argument and find the live recorder through a
 * static pointer. State setters update the recorder's fields, and a draw copies those fields into
 * one snapshot, so a test can look either at the ordered call log or at what each draw saw.
 */
#include "tests/render-draw/RecordingGL.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "Lumora/source/GLBinding.h"

// Set by the constructor and cleared by the destructor; the recorded functions have no other way
// to reach the object.
RecordingGL* RecordingGL::current = nullptr;

namespace {

// There is one pair of saved tables, which is why two recorders must not overlap: the second would
// save the first one's functions over the real ones.
GLBinding savedGL;
GLExtensionBinding savedExt;

// Dereferences without a check, so it holds only while a recorder is alive.
RecordingGL& R() { return *RecordingGL::current; }

// Turns an address into a number that fits the argument list. A double keeps integers exactly up
// to 2^53, so lower addresses can be compared without loss.
double D(const void* p) { return static_cast<double>(reinterpret_cast<uintptr_t>(p)); }

// Tells which enables belong to a texture unit. The others are filed under unit -1, so GL_BLEND
// enabled while unit 1 is active is stored as {-1, GL_BLEND} and found whatever unit is asked for.
bool IsUnitCap(GLenum cap) { return cap == GL_TEXTURE_2D || cap == GL_TEXTURE_GEN_S || cap == GL_TEXTURE_GEN_T; }

void Identity(float* m)
{
  // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, and they are the multiples of 5
  // below 16.
  for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

// m = m * n, column-major as OpenGL keeps them.
void Multiply(float* m, const float* n)
{
  // The product is built aside because m is both an operand and the result; writing into it
  // directly would spoil elements still to be read.
  float out[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0.0f;
      // Element (row r, column c) lies at c * 4 + r, so this sums row r of m against column c of
      // n.
      for (int k = 0; k < 4; ++k) sum += m[k * 4 + r] * n[c * 4 + k];
      out[c * 4 + r] = sum;
    }
  memcpy(m, out, sizeof out);
}

// --- recorded entry points ---
void Rec_glEnable(GLenum cap)
{
  // The casts are required in these argument lists: brace initialisation rejects an integer
  // variable narrowed to double, while float widens without one.
  R().Record("glEnable", {double(cap)});
  // A set keeps one entry however often a capability is enabled, so a single disable turns it off,
  // as in OpenGL.
  R().enabled.insert({IsUnitCap(cap) ? R().activeUnit : -1, cap});
}
void Rec_glDisable(GLenum cap)
{
  R().Record("glDisable", {double(cap)});
  R().enabled.erase({IsUnitCap(cap) ? R().activeUnit : -1, cap});
}
void Rec_glEnableClientState(GLenum a)
{
  R().Record("glEnableClientState", {double(a)});
  // Texture coordinate arrays follow the client unit, which is chosen separately from the active
  // unit used by glEnable.
  R().clientEnabled.insert({a == GL_TEXTURE_COORD_ARRAY ? R().clientUnit : -1, a});
}
void Rec_glDisableClientState(GLenum a)
{
  R().Record("glDisableClientState", {double(a)});
  R().clientEnabled.erase({a == GL_TEXTURE_COORD_ARRAY ? R().clientUnit : -1, a});
}
// From here to glTexGenf the calls are only logged. No field changes, so their effect can be
// checked through the call list but not through a draw snapshot.
void Rec_glCullFace(GLenum m) { R().Record("glCullFace", {double(m)}); }
void Rec_glShadeModel(GLenum m) { R().Record("glShadeModel", {double(m)}); }
void Rec_glBlendFunc(GLenum s, GLenum d) { R().Record("glBlendFunc", {double(s), double(d)}); }
void Rec_glTexEnvi(GLenum t, GLenum p, GLint v) { R().Record("glTexEnvi", {double(t), double(p), double(v)}); }
void Rec_glAlphaFunc(GLenum f, GLclampf r) { R().Record("glAlphaFunc", {double(f), r}); }
void Rec_glDepthFunc(GLenum f) { R().Record("glDepthFunc", {double(f)}); }
void Rec_glDepthMask(GLboolean f) { R().Record("glDepthMask", {double(f)}); }
void Rec_glPolygonMode(GLenum f, GLenum m) { R().Record("glPolygonMode", {double(f), double(m)}); }
void Rec_glPolygonOffset(GLfloat f, GLfloat u) { R().Record("glPolygonOffset", {f, u}); }
void Rec_glHint(GLenum t, GLenum m) { R().Record("glHint", {double(t), double(m)}); }
void Rec_glReadBuffer(GLenum m) { R().Record("glReadBuffer", {double(m)}); }
void Rec_glDrawBuffer(GLenum m) { R().Record("glDrawBuffer", {double(m)}); }
void Rec_glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { R().Record("glClearColor", {r, g, b, a}); }
void Rec_glClearDepth(GLclampd d) { R().Record("glClearDepth", {d}); }
void Rec_glClear(GLbitfield mask) { R().Record("glClear", {double(mask)}); }
void Rec_glPixelStorei(GLenum p, GLint v) { R().Record("glPixelStorei", {double(p), double(v)}); }
void Rec_glTexGenf(GLenum c, GLenum p, GLfloat v) { R().Record("glTexGenf", {double(c), double(p), v}); }
void Rec_glLoadIdentity()
{
  R().Record("glLoadIdentity");
  // No matrix mode is tracked: the matrix calls act on the texture matrix of the active unit.
  Identity(R().texMatrix[R().activeUnit]);
}
void Rec_glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
  R().Record("glTranslatef", {x, y, z});
  float t[16];
  Identity(t);
  // Column-major storage puts the translation in elements 12 to 14, where Apply reads its offsets.
  t[12] = x;
  t[13] = y;
  t[14] = z;
  // The new matrix goes on the right, so the last call is the first applied to a point.
  // Translating by 1 and then scaling by 2 takes s = 3 to 2 * 3 + 1 = 7.
  Multiply(R().texMatrix[R().activeUnit], t);
}
void Rec_glScalef(GLfloat x, GLfloat y, GLfloat z)
{
  R().Record("glScalef", {x, y, z});
  float s[16];
  Identity(s);
  s[0] = x;
  s[5] = y;
  s[10] = z;
  Multiply(R().texMatrix[R().activeUnit], s);
}
void Rec_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
  R().Record("glRotatef", {angle, x, y, z});
  float rad = angle * 3.14159265358979f / 180.0f;
  float c = std::cos(rad), s = std::sin(rad);
  float m[16];
  Identity(m);
  // Only the axis (0, 0, 1) turns the matrix. With another axis the call is logged and the matrix
  // stays as it was. An angle of 90 gives c = 0 and s = 1, which takes the point (1, 0) to (0, 1).
  if (x == 0.0f && y == 0.0f && z == 1.0f) {
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
  }
  Multiply(R().texMatrix[R().activeUnit], m);
}
void Rec_glColor3f(GLfloat r, GLfloat g, GLfloat b)
{
  R().Record("glColor3f", {r, g, b});
  R().color[0] = r;
  R().color[1] = g;
  R().color[2] = b;
  // The three-component form sets alpha to 1, so an alpha left by an earlier glColor4f does not
  // survive it.
  R().color[3] = 1.0f;
}
void Rec_glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a)
{
  R().Record("glColor4f", {r, g, b, a});
  R().color[0] = r;
  R().color[1] = g;
  R().color[2] = b;
  R().color[3] = a;
}
void Rec_glBindTexture(GLenum t, GLuint name)
{
  R().Record("glBindTexture", {double(t), double(name)});
  // The target is logged but not used as a key, so there is one binding for each unit.
  R().bound[R().activeUnit] = name;
}
// Logs the call and then copies the current state by value, because the renderer goes on changing
// it for the next pass. Both units are captured, whichever is active.
void Rec_glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
{
  R().Record("glDrawElements", {double(mode), double(count), double(type), D(indices)});
  RecordingGL& g = R();
  RecordingGL::Draw d = {};
  d.count = count;
  memcpy(d.texMatrix, g.texMatrix, sizeof d.texMatrix);
  for (int u = 0; u < 2; ++u) {
    d.bound[u] = g.bound[u];
    d.texture2D[u] = g.Enabled(GL_TEXTURE_2D, u);
    d.genS[u] = g.Enabled(GL_TEXTURE_GEN_S, u);
    d.texCoordArray[u] = g.ClientEnabled(GL_TEXTURE_COORD_ARRAY, u);
    // Only address and stride are copied. Vertex memory rewritten after the draw is therefore seen
    // with its new contents.
    d.texCoord[u] = g.texCoordPointer[u];
  }
  d.colorArray = g.ClientEnabled(GL_COLOR_ARRAY);
  d.blend = g.Enabled(GL_BLEND);
  d.color = g.colorPointer;
  memcpy(d.rgba, g.color, sizeof d.rgba);
  g.draws.push_back(d);
}
void Rec_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void* p)
{
  R().Record("glVertexPointer", {double(size), double(type), double(stride), D(p)});
  R().vertexPointer = {p, stride};
}
void Rec_glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void* p)
{
  R().Record("glTexCoordPointer", {double(size), double(type), double(stride), D(p)});
  R().texCoordPointer[R().clientUnit] = {p, stride};
}
void Rec_glColorPointer(GLint size, GLenum type, GLsizei stride, const void* p)
{
  R().Record("glColorPointer", {double(size), double(type), double(stride), D(p)});
  R().colorPointer = {p, stride};
}
// Reports no error, so a loop that drains errors ends at once. It is not logged and leaves the
// call sequences unaffected.
GLenum Rec_glGetError() { return GL_NO_ERROR; }
void Rec_glFinish() { R().Record("glFinish"); }
void Rec_glFlush() { R().Record("glFlush"); }
void Rec_glGenTextures(GLsizei n, GLuint* names)
{
  R().Record("glGenTextures", {double(n)});
  for (GLsizei i = 0; i < n; ++i) {
    // Names queued by a test go out first, then the counter takes over: with 5 queued and the
    // counter at 1, a request for two names yields 5 and 1. The two sources are not compared, so a
    // queued name can come up again from the counter.
    if (!R().textureNames.empty()) {
      names[i] = R().textureNames.front();
      R().textureNames.pop_front();
    } else {
      names[i] = R().nextTexture++;
    }
  }
}
void Rec_glDeleteTextures(GLsizei n, const GLuint* names)
{
  // Reads names[0] whatever n is, so the caller must pass at least one name. That first name is
  // the one logged and unbound.
  R().Record("glDeleteTextures", {double(n), double(names[0])});
  // Deleting a bound texture returns the binding to 0, on both units here.
  for (GLuint& b : R().bound)
    if (b == names[0]) b = 0;
}
void Rec_glTexImage2D(GLenum, GLint level, GLint internal, GLsizei w, GLsizei h, GLint, GLenum format, GLenum,
                      const void*)
{
  R().Record("glTexImage2D", {double(level), double(internal), double(w), double(h), double(format)});
  // The pixels are ignored; size and formats are kept in upload order, so index 0 is the first
  // level sent since the list was last cleared.
  R().texImages.push_back({level, internal, w, h, static_cast<int>(format)});
}
void Rec_glTexParameteri(GLenum, GLenum p, GLint v)
{
  R().Record("glTexParameteri", {double(p), double(v)});
  // Keyed by parameter alone: a later texture overwrites the values of an earlier one.
  R().texParameters[p] = v;
}
void Rec_glTexParameterf(GLenum, GLenum p, GLfloat v)
{
  R().Record("glTexParameterf", {double(p), v});
  if (p == GL_TEXTURE_MAX_ANISOTROPY_EXT) R().anisotropy = v;
}
GLint Rec_gluScaleImage(GLenum format, GLsizei wi, GLsizei hi, GLenum, const void*, GLsizei wo, GLsizei ho, GLenum,
                        void* out)
{
  R().Record("gluScaleImage", {double(format), double(wi), double(hi), double(wo), double(ho)});
  int bytes = format == GL_RGBA ? 4 : format == GL_RGB ? 3 : format == GL_LUMINANCE_ALPHA ? 2 : 1;
  // The output is zero-filled, not scaled, which gives the caller defined bytes for the next
  // level. The size assumes unsigned bytes in tight rows: 8 x 1 GL_RGB clears 24 bytes. Casting wo
  // first makes the whole product size_t.
  memset(out, 0, static_cast<size_t>(wo) * ho * bytes);
  return 0;
}

void Rec_glActiveTextureARB(GLenum unit)
{
  R().Record("glActiveTextureARB", {double(unit)});
  // The result indexes arrays of two, so only the first two unit names are valid arguments.
  R().activeUnit = static_cast<int>(unit - GL_TEXTURE0_ARB);
}
void Rec_glClientActiveTextureARB(GLenum unit)
{
  R().Record("glClientActiveTextureARB", {double(unit)});
  R().clientUnit = static_cast<int>(unit - GL_TEXTURE0_ARB);
}
void* Rec_wglAllocateMemoryNV(GLsizei size, GLfloat, GLfloat, GLfloat priority)
{
  R().Record("wglAllocateMemoryNV", {double(size), priority});
  // Noted before the failure check, so refused requests show up too and a test can see the order
  // in which priorities were tried.
  R().allocatedPriorities.push_back(priority);
  // The threshold sorts the two priorities in use: 0.5 reads failPriority[0] and 1.0 reads
  // failPriority[1].
  if (R().failPriority[priority < 0.75f ? 0 : 1]) return nullptr;
  // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 100 becomes 128,
  // and 4194304 stays the same.
  void* memory = aligned_alloc(64, (static_cast<size_t>(size) + 63) & ~size_t(63));
  R().liveMemory.insert(memory);
  return memory;
}
void Rec_wglFreeMemoryNV(void* p)
{
  R().Record("wglFreeMemoryNV", {D(p)});
  // Taken out of the set before it is freed; otherwise the destructor would free it a second time.
  R().liveMemory.erase(p);
  free(p);
}
void Rec_glVertexArrayRangeNV(GLsizei length, const void* p) { R().Record("glVertexArrayRangeNV", {double(length), D(p)}); }
void Rec_glGenFencesNV(GLsizei n, GLuint* fences)
{
  R().Record("glGenFencesNV", {double(n)});
  for (GLsizei i = 0; i < n; ++i) {
    fences[i] = R().nextFence++;
    R().liveFences.push_back(fences[i]);
  }
}
void Rec_glDeleteFencesNV(GLsizei n, const GLuint* fences)
{
  R().Record("glDeleteFencesNV", {double(n), double(fences[0])});
  auto& live = R().liveFences;
  for (GLsizei i = 0; i < n; ++i)
    for (auto it = live.begin(); it != live.end(); ++it)
      if (*it == fences[i]) {
        // Erasing invalidates the iterator, so the inner loop has to stop here. A name that is not
        // live is passed over.
        live.erase(it);
        break;
      }
}
void Rec_glSetFenceNV(GLuint fence, GLenum condition) { R().Record("glSetFenceNV", {double(fence), double(condition)}); }
GLboolean Rec_glTestFenceNV(GLuint fence)
{
  R().Record("glTestFenceNV", {double(fence)});
  // Without scripted results a fence has always passed. Results are used up in call order,
  // whichever fence is asked about: {false} makes the next test busy and those after it done.
  if (R().fenceTests.empty()) return GL_TRUE;
  bool done = R().fenceTests.front();
  R().fenceTests.pop_front();
  return done ? GL_TRUE : GL_FALSE;
}
void Rec_glFinishFenceNV(GLuint fence)
{
  R().Record("glFinishFenceNV", {double(fence)});
  R().finishedFences++;
}

}  // namespace

RecordingGL::RecordingGL()
{
  current = this;
  // Has to come before the tables are zeroed, since these copies are what the destructor restores.
  savedGL = tesGL;
  savedExt = tesGLExt;
  memset(&tesGL, 0, sizeof tesGL);
  memset(&tesGLExt, 0, sizeof tesGLExt);
  // The matrices have no initialiser in the class, so they would hold garbage without these two
  // calls.
  Identity(texMatrix[0]);
  Identity(texMatrix[1]);
  tesGL.glEnable = &Rec_glEnable;
  tesGL.glDisable = &Rec_glDisable;
  tesGL.glEnableClientState = &Rec_glEnableClientState;
  tesGL.glDisableClientState = &Rec_glDisableClientState;
  tesGL.glCullFace = &Rec_glCullFace;
  tesGL.glShadeModel = &Rec_glShadeModel;
  tesGL.glBlendFunc = &Rec_glBlendFunc;
  tesGL.glTexEnvi = &Rec_glTexEnvi;
  tesGL.glAlphaFunc = &Rec_glAlphaFunc;
  tesGL.glDepthFunc = &Rec_glDepthFunc;
  tesGL.glDepthMask = &Rec_glDepthMask;
  tesGL.glPolygonMode = &Rec_glPolygonMode;
  tesGL.glPolygonOffset = &Rec_glPolygonOffset;
  tesGL.glHint = &Rec_glHint;
  tesGL.glReadBuffer = &Rec_glReadBuffer;
  tesGL.glDrawBuffer = &Rec_glDrawBuffer;
  tesGL.glClearColor = &Rec_glClearColor;
  tesGL.glClearDepth = &Rec_glClearDepth;
  tesGL.glClear = &Rec_glClear;
  tesGL.glPixelStorei = &Rec_glPixelStorei;
  tesGL.glTexGenf = &Rec_glTexGenf;
  tesGL.glLoadIdentity = &Rec_glLoadIdentity;
  tesGL.glTranslatef = &Rec_glTranslatef;
  tesGL.glScalef = &Rec_glScalef;
  tesGL.glRotatef = &Rec_glRotatef;
  tesGL.glColor3f = &Rec_glColor3f;
  tesGL.glColor4f = &Rec_glColor4f;
  tesGL.glBindTexture = &Rec_glBindTexture;
  tesGL.glDrawElements = &Rec_glDrawElements;
  tesGL.glVertexPointer = &Rec_glVertexPointer;
  tesGL.glTexCoordPointer = &Rec_glTexCoordPointer;
  tesGL.glColorPointer = &Rec_glColorPointer;
  tesGL.glGetError = &Rec_glGetError;
  tesGL.glFinish = &Rec_glFinish;
  tesGL.glFlush = &Rec_glFlush;
  tesGL.glGenTextures = &Rec_glGenTextures;
  tesGL.glDeleteTextures = &Rec_glDeleteTextures;
  tesGL.glTexImage2D = &Rec_glTexImage2D;
  tesGL.glTexParameteri = &Rec_glTexParameteri;
  tesGL.glTexParameterf = &Rec_glTexParameterf;
  tesGL.gluScaleImage = &Rec_gluScaleImage;
  tesGLExt.glActiveTextureARB = &Rec_glActiveTextureARB;
  tesGLExt.glClientActiveTextureARB = &Rec_glClientActiveTextureARB;
  tesGLExt.wglAllocateMemoryNV = &Rec_wglAllocateMemoryNV;
  tesGLExt.wglFreeMemoryNV = &Rec_wglFreeMemoryNV;
  tesGLExt.glVertexArrayRangeNV = &Rec_glVertexArrayRangeNV;
  tesGLExt.glGenFencesNV = &Rec_glGenFencesNV;
  tesGLExt.glDeleteFencesNV = &Rec_glDeleteFencesNV;
  tesGLExt.glSetFenceNV = &Rec_glSetFenceNV;
  tesGLExt.glTestFenceNV = &Rec_glTestFenceNV;
  tesGLExt.glFinishFenceNV = &Rec_glFinishFenceNV;
}

RecordingGL::~RecordingGL()
{
  // Frees what the renderer never gave back, for example when a test stops early. Objects still
  // holding such memory must not use it after this.
  for (void* memory : liveMemory) free(memory);
  // The real tables return before the pointer is cleared, so no table entry leads to a function
  // whose recorder is gone.
  tesGL = savedGL;
  tesGLExt = savedExt;
  current = nullptr;
}

void RecordingGL::Record(const char* name, std::vector<double> args)
{
  // The name is copied into a string and the arguments are moved, so the log owns what it holds.
  calls.push_back(Call{name, std::move(args)});
}

int RecordingGL::Count(const std::string& name) const
{
  int n = 0;
  for (const Call& c : calls) n += c.name == name;
  return n;
}

std::vector<std::string> RecordingGL::Stream(const std::set<std::string>& names) const
{
  std::vector<std::string> out;
  for (const Call& c : calls) {
    if (names.count(c.name) == 0) continue;
    std::ostringstream text;
    text << c.name << "(";
    // Numbers print with the stream's default six significant digits: 6407 stays 6407, while
    // 4194304 would read 4.1943e+06. Large values are better compared through the call's
    // arguments.
    for (size_t i = 0; i < c.args.size(); ++i) text << (i ? "," : "") << c.args[i];
    text << ")";
    out.push_back(text.str());
  }
  return out;
}

bool RecordingGL::Enabled(GLenum cap, int unit) const
{
  // Builds the key the same way as glEnable does; the unit is ignored for capabilities that are
  // not per unit.
  return enabled.count({IsUnitCap(cap) ? unit : -1, cap}) != 0;
}

bool RecordingGL::ClientEnabled(GLenum array, int unit) const
{
  return clientEnabled.count({array == GL_TEXTURE_COORD_ARRAY ? unit : -1, array}) != 0;
}

bool RecordingGL::IsIdentity(const float* m)
{
  for (int i = 0; i < 16; ++i)
    if (std::fabs(m[i] - ((i % 5 == 0) ? 1.0f : 0.0f)) > 1e-6f) return false;
  return true;
}

void RecordingGL::Apply(const float* m, float s, float t, float* out)
{
  // Writes two floats. The third column is left out because the point's third coordinate is 0, and
  // the fourth counts once because its last is 1.
  out[0] = m[0] * s + m[4] * t + m[12];
  out[1] = m[1] * s + m[5] * t + m[13];
}
