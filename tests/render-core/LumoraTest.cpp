/*
 * Tests the renderer's own logic without a window, in two ways. One fixture swaps the global GL
 * table for functions that write each call down as text, so tests can compare the exact order and
 * arguments of what the renderer sends. The other runs Init and Shutdown over a scripted driver
 * library and checks the printed messages and the state left behind. Both make the renderer
 * through CreateRender with a capturing output and a fake variable system, and must delete it
 * again before the next test can make one.
 */
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Shader.h"
#include "Lumora/source/Driver.h"
#include "Lumora/source/GLBinding.h"
#include "Lumora/source/Lumora.h"
#include "Lumora/source/RenderReport.h"
#include "Lumora/source/RenderVariables.h"
#include "Platform/RegistryStore.h"
#include "tests/render-core/DriverScript.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeVarSystem.h"

namespace {

// What the recording table was asked to do.
struct Recording {
  std::vector<std::string> calls;
  std::vector<std::vector<float>> matrices;
  int swaps = 0;

  // Formats one call into a line; vsnprintf keeps at most 255 characters. The format attribute
  // counts the hidden this pointer, so the format string is argument 2 and the values start at 3.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    calls.push_back(text);
  }
};

Recording recording;

void RecordingTable() {
  // The table is reset first, so entries that aren't assigned below hold no function left over
  // from an earlier test.
  tesGL = GLBinding();
  tesGL.glViewport = [](GLint x, GLint y, GLsizei w, GLsizei h) { recording.Add("viewport %d %d %d %d", x, y, w, h); };
  tesGL.glScissor = [](GLint x, GLint y, GLsizei w, GLsizei h) { recording.Add("scissor %d %d %d %d", x, y, w, h); };
  tesGL.glMatrixMode = [](GLenum mode) { recording.Add("mode %#x", mode); };
  tesGL.glLoadIdentity = [] { recording.Add("identity"); };
  tesGL.glLoadMatrixf = [](const GLfloat* m) {
    recording.Add("load");
    // The 16 floats are copied, since the caller's matrix may be a temporary that is gone when the
    // test looks at it.
    recording.matrices.emplace_back(m, m + 16);
  };
  tesGL.glOrtho = [](GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
    recording.Add("ortho %g %g %g %g %g %g", l, r, b, t, n, f);
  };
  tesGL.glTranslatef = [](GLfloat x, GLfloat y, GLfloat z) { recording.Add("translate %g %g %g", x, y, z); };
  tesGL.glFlush = [] { recording.Add("flush"); };
  tesGL.glPixelStorei = [](GLenum name, GLint value) { recording.Add("store %#x %d", name, value); };
  tesGL.glReadPixels = [](GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type, void*) {
    recording.Add("read %d %d %d %d %#x %#x", x, y, w, h, format, type);
  };
  tesGL.glClear = [](GLbitfield bits) { recording.Add("clear %#x", bits); };
  tesGL.glDepthMask = [](GLboolean on) { recording.Add("depthmask %d", on); };
  tesGL.SwapBuffers = [](HDC) -> BOOL {
    ++recording.swaps;
    return 1;
  };
}

class LumoraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The table is global, so it is saved here and put back in TearDown for the tests that follow.
    saved = tesGL;
    recording = Recording();
    RecordingTable();
    TesIRender* made = nullptr;
    RenderImport import = {&out, &vars, nullptr};
    CreateRender(&made, &import);
    ASSERT_NE(made, nullptr);
    render = static_cast<Lumora*>(made);
  }
  void TearDown() override {
    // render is null when a test has deleted it itself or when SetUp failed.
    if (render != nullptr) {
      // A driver found here was allocated by the test with new, not by Init, so it is freed by
      // hand and the pointer cleared before the renderer goes.
      delete render->driver;
      render->driver = nullptr;
      DeleteRender(render);
    }
    tesGL = saved;
    // The import points at out and vars, which are members of the fixture and die with it.
    renderImport = RenderImport{nullptr, nullptr, nullptr};
  }

  // The view matrix holds 1 to 16, so a transposed, shifted or partly copied matrix can't compare
  // equal to it.
  static Camera MakeCamera(float farDist) {
    Camera camera = {};
    camera.fov = static_cast<float>(M_PI / 2);
    camera.aspect = 4.0f / 3.0f;
    camera.farDist = farDist;
    for (int i = 0; i < 16; ++i) {
      camera.view.m[i] = static_cast<float>(i + 1);
    }
    return camera;
  }

  GLBinding saved;
  CaptureOutput out;
  FakeVarSystem vars;
  Lumora* render = nullptr;
};

TEST_F(LumoraTest, RegistersItsVariablesInOrderAndUnregistersThem) {
  const std::vector<std::string> names = {
      "gl_acceleration", "gl_vendor", "gl_renderer", "gl_version", "gl_extensions",
      "gl_maxTextureSize", "gl_maxTextureUnits", "gl_dither", "r_ext_compiled_vertex_array",
      "r_ext_multitexture", "r_ext_swapInterval", "r_vertexLight", "r_clear", "r_quality",
      "r_grid", "r_filter", "gl_bufferSize", "gl_bufferLocation", "gl_numBuffers", "r_shy",
      "r_anisotropy", "r_texture_compression"};
  std::vector<std::string> expected;
  for (const std::string& name : names) {
    expected.push_back("+" + name);
  }
  // The log is compared whole, so the order of registration counts and an extra or missing
  // variable fails the test.
  EXPECT_EQ(vars.log, expected);
  EXPECT_EQ(vars.GetInt("r_quality"), 2);
  EXPECT_STREQ(vars.GetString("gl_bufferLocation"), "agp");
  EXPECT_EQ(vars.Find("gl_vendor")->flags, TES_VAR_READONLY);
  EXPECT_EQ(vars.Find("r_filter")->flags, TES_VAR_OPTION);
  EXPECT_EQ(vars.Find("r_shy")->flags, 0);
  EXPECT_EQ(render->GetType(), TES_MODULE_RENDER);
  EXPECT_EQ(render->GetVersion(), 3);

  // Clearing the log here leaves only the removals in it, which must come in the same order as the
  // registrations.
  vars.log.clear();
  DeleteRender(render);
  render = nullptr;
  std::vector<std::string> removed;
  for (const std::string& name : names) {
    removed.push_back("-" + name);
  }
  EXPECT_EQ(vars.log, removed);
  EXPECT_TRUE(vars.registered.empty());
}

TEST_F(LumoraTest, ASecondRenderIsRefused) {
  // The pointer starts as a non-null dummy, so the null expected below can only come from
  // CreateRender writing it on refusal.
  TesIRender* second = reinterpret_cast<TesIRender*>(1);
  RenderImport import = {&out, &vars, nullptr};
  vars.log.clear();
  CreateRender(&second, &import);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(out.text, "*** Error : Only one Render instance is allowed.\n");
  // The refusal has to happen before any variable is registered, or the first renderer's variables
  // would be touched.
  EXPECT_TRUE(vars.log.empty());
}

TEST_F(LumoraTest, ThreeDimensionalView) {
  Camera camera = MakeCamera(3000.0f);
  ViewDesc view = {1, 2, 640, 480, &camera};
  ASSERT_TRUE(render->SetView(&view, RENDER_VIEW_3D));
  const std::vector<std::string> calls = {
      "viewport 1 2 640 480", "scissor 1 2 640 480", "mode 0x1701", "identity", "load",
      "mode 0x1700", "load", "mode 0x1702"};
  EXPECT_EQ(recording.calls, calls);
  ASSERT_EQ(recording.matrices.size(), 2u);
  // With a field of view of 90 degrees p[0] is 1 / tan(45) = 1, and p[5] is that times the aspect,
  // 4/3. The depth terms follow from a near plane of 4 and a far plane of 3000: p[10] = -(3000 +
  // 4) / (3000 - 4) and p[14] = -2 * 3000 * 4 / (3000 - 4) = -24000 / 2996.
  const std::vector<float>& p = recording.matrices[0];
  EXPECT_FLOAT_EQ(p[0], 1.0f);
  EXPECT_FLOAT_EQ(p[5], 4.0f / 3.0f);
  EXPECT_FLOAT_EQ(p[10], -3004.0f / 2996.0f);
  EXPECT_FLOAT_EQ(p[11], -1.0f);
  EXPECT_FLOAT_EQ(p[14], -24000.0f / 2996.0f);
  // These are the remaining elements of the sixteen; together with the five above they cover the
  // whole matrix.
  for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13, 15}) {
    EXPECT_EQ(p[i], 0.0f) << i;
  }
  EXPECT_EQ(recording.matrices[1], std::vector<float>(camera.view.m, camera.view.m + 16));
  EXPECT_EQ(render->camera, &camera);
}

TEST_F(LumoraTest, FarPlaneBelowFourBecomes3000) {
  // NAN compares false with everything, so it is replaced only if the test for a usable distance
  // is written to fail on it; a plain "less than 4" would let it through.
  for (float farDist : {0.0f, 3.9f, -1.0f, NAN}) {
    SCOPED_TRACE(farDist);
    recording = Recording();
    Camera camera = MakeCamera(farDist);
    ViewDesc view = {0, 0, 640, 480, &camera};
    ASSERT_TRUE(render->SetView(&view, RENDER_VIEW_3D));
    // SetView writes the replacement into the caller's camera, not just into its own projection.
    EXPECT_EQ(camera.farDist, 3000.0f);
    EXPECT_FLOAT_EQ(recording.matrices[0][10], -3004.0f / 2996.0f);
  }
}

TEST_F(LumoraTest, TwoDimensionalAndOtherViews) {
  ViewDesc view = {0, 0, 320, 240, nullptr};
  ASSERT_TRUE(render->SetView(&view, RENDER_VIEW_2D));
  // The projection stays 640 by 480 whatever the viewport is, so a 320 by 240 view shows the full
  // virtual screen at half size. Bottom is 480 and top is 0, which makes y run downwards.
  const std::vector<std::string> calls = {
      "viewport 0 0 320 240", "scissor 0 0 320 240", "mode 0x1700", "identity",
      "mode 0x1701", "identity", "ortho 0 640 480 0 0 1", "mode 0x1702"};
  EXPECT_EQ(recording.calls, calls);

  recording = Recording();
  // A kind that is neither 2-D nor 3-D still sets viewport and scissor, but leaves the matrices
  // alone and returns false.
  EXPECT_FALSE(render->SetView(&view, 2));
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"viewport 0 0 320 240", "scissor 0 0 320 240"}));
}

TEST_F(LumoraTest, ThreeDimensionalViewWithoutACameraAsserts) {
  ViewDesc view = {0, 0, 640, 480, nullptr};
  // The death test runs the call in a child process, so the abort doesn't end the run. The pattern
  // is a regular expression, hence the escaped asterisks.
  EXPECT_DEATH(render->SetView(&view, RENDER_VIEW_3D),
               "\\*\\*\\* Assertion failed: cam!=NULL / Lumora/source/Lumora / 1467");
}

TEST_F(LumoraTest, OriginFollowsTheCameraView) {
  Camera camera = MakeCamera(3000.0f);
  ViewDesc view = {0, 0, 640, 480, &camera};
  render->SetView(&view, RENDER_VIEW_3D);
  recording = Recording();
  Vec3 origin = {1.0f, 2.0f, 3.0f};
  render->SetOrigin(&origin);
  // The camera matrix is loaded again before the translation, so origins replace each other
  // instead of adding up. The translation is the origin negated, because moving the origin one way
  // moves the drawn world the other way.
  EXPECT_EQ(recording.calls,
            (std::vector<std::string>{"mode 0x1700", "load", "translate -1 -2 -3", "mode 0x1702"}));
}

TEST_F(LumoraTest, EmptyFrameSwapsOnceAndCountsNothing) {
  // BeginFrame and EndFrame get a driver state without Init having run; the fixture's TearDown
  // deletes it.
  render->driver = new DriverState();
  // As a frame that drew something leaves them.
  Shader last;
  render->shader = &last;
  render->stats = RenderStats{12, 36, 24};
  render->BeginFrame();
  RenderStats* stats = render->EndFrame();
  EXPECT_EQ(recording.swaps, 1);
  // EndFrame returns the address of the renderer's own counters, so the numbers change with the
  // next frame.
  EXPECT_EQ(stats, &render->stats);
  EXPECT_EQ(stats->polys, 0);
  EXPECT_EQ(stats->elems, 0);
  EXPECT_EQ(stats->vertexes, 0);
  EXPECT_EQ(render->shader, nullptr);
}

TEST_F(LumoraTest, FrameClearsColourOnlyWhenAskedFor) {
  rvar::r_clear.SetInt(0);
  render->BeginFrame();
  rvar::r_clear.SetInt(1);
  render->BeginFrame();
  // The variable is global and outlives the renderer, so it is set back before the check.
  rvar::r_clear.SetInt(0);
  // 0x100 is the depth bit and 0x4000 the colour bit, so 0x4100 clears both. The depth mask is
  // switched on first because glClear leaves depth untouched while depth writes are off.
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"depthmask 1", "clear 0x100", "depthmask 1", "clear 0x4100"}));
}

TEST_F(LumoraTest, ReadsTightRows) {
  unsigned char pixels[5 * 3 * 3];
  render->ReadPixels(pixels, 1, 2, 5, 3);
  // 0xd05 is GL_PACK_ALIGNMENT. A row here is 5 * 3 = 15 bytes; with the default alignment of 4
  // each row would start 16 bytes after the last, and the block would no longer fit the 45-byte
  // array.
  EXPECT_EQ(recording.calls,
            (std::vector<std::string>{"flush", "store 0xd05 1", "read 1 2 5 3 0x1907 0x1401"}));
}

TEST_F(LumoraTest, DiagnosticsAreSilentOnlyWhileShyIsOne) {
  struct Case {
    int shy;
    bool printed;
  };
  // The value 2 shows that the silence depends on being exactly 1, not on being nonzero.
  for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
    SCOPED_TRACE(c.shy);
    out.text.clear();
    rvar::r_shy.SetInt(c.shy);
    ReportDiagnostic("### %s\n", "note");
    EXPECT_EQ(out.text, c.printed ? "### note\n" : "");
    // Errors go out whatever r_shy holds, which is why this check doesn't depend on the case.
    RenderError("*** %d\n", 7);
    EXPECT_TRUE(out.Printed("*** 7\n"));
  }
  rvar::r_shy.SetInt(1);
}

TEST_F(LumoraTest, LongMessagesAreCutNotOverrun) {
  std::string text(5000, 'x');
  RenderError("%s", text.c_str());
  // Of 5000 characters 1023 remain, which is a buffer of 1024 with its closing zero.
  EXPECT_EQ(out.text, std::string(1023, 'x'));
  out.text.clear();
  // The percent sign is inside an argument. It must come out as it is, so the finished text can't
  // be passed on as a format string a second time.
  RenderError("%s", "100%s");
  EXPECT_EQ(out.text, "100%s");
}

// Init and Shutdown over the stand-in driver and a recording-free table: no window needed.
class LumoraInitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The script and the library directory have to be in place before a test calls Init, which
    // looks for the driver there.
    UseDriverScript();
    SetGLSystemDirectory(FAKE_GL_ROOT "/good");
    RegistryClear();
    TesIRender* made = nullptr;
    RenderImport import = {&out, &vars, nullptr};
    CreateRender(&made, &import);
    ASSERT_NE(made, nullptr);
    render = static_cast<Lumora*>(made);
    // Lets Init accept a driver without hardware acceleration; it is put straight into the fake's
    // table and so bypasses CreateString.
    vars.created["gl_allow_software"] = "1";
  }
  // The renderer is deleted while the script and the loaded library still exist. The loader
  // settings and the import are then reset, as they are global and would carry over into the next
  // test.
  void TearDown() override {
    DeleteRender(render);
    DropDriverScript();
    UnloadGLDriver();
    SetGLLoaderFlags(0);
    SetGLSystemDirectory(nullptr);
    renderImport = RenderImport{nullptr, nullptr, nullptr};
  }

  CaptureOutput out;
  FakeVarSystem vars;
  Lumora* render = nullptr;
};

TEST_F(LumoraInitTest, InitPrintsTheDriverAndShutdownStopsIt) {
  // The added text makes the extension string longer than 9000 characters, far beyond the 1023
  // that a single message keeps. It must still be printed whole, so it can't go through the
  // cutting path in one piece.
  script.extensions += " GL_EXT_texture_filter_anisotropic " + std::string(9000, 'e');
  ASSERT_TRUE(render->Init(0));
  EXPECT_TRUE(out.Printed("--- Loaded OpenGL Render Library for T&L cards\n"));
  EXPECT_TRUE(out.Printed("--- gl_acceleration: ICD\n--- gl_vendor: Fake Vendor\n"
                          "--- gl_renderer: Fake Renderer\n--- gl_version: 1.1\n"));
  EXPECT_TRUE(out.Printed("--- gl_extensions: " + script.extensions + "\n--- gl_max_texture_size: 2048\n"));
  EXPECT_TRUE(out.Printed("--- gl_max_texture_units: 4\n--- gl_max_texture_max_anysotropy: 16.000000\n"));
  EXPECT_NE(render->driver, nullptr);
  EXPECT_EQ(render->staticSurface, -1);
  render->Shutdown();
  EXPECT_EQ(render->driver, nullptr);
  EXPECT_FALSE(IsGLDriverLoaded());
  // Init and Shutdown together present one buffer, although no frame was drawn.
  EXPECT_EQ(script.swaps, 1);

  // The text is cleared so that the second Init is judged by its own messages; this time it
  // reports the default driver. It also shows that Shutdown leaves the renderer fit to start
  // again.
  out.text.clear();
  ASSERT_TRUE(render->Init(0));
  EXPECT_TRUE(out.Printed("--- Using Default OpenGL Driver"));
  render->Shutdown();
  EXPECT_FALSE(out.Printed("ReportGLErrors"));
}

TEST_F(LumoraInitTest, FailedInitLeavesNoDriver) {
  SetGLSystemDirectory("/nonexistent");
  EXPECT_FALSE(render->Init(0));
  EXPECT_TRUE(out.Printed("*** No OpenGL driver found\n"));
  EXPECT_EQ(render->driver, nullptr);
  // Neither call is followed by a check: the test passes if both return with driver still null.
  render->Shutdown();
  render->MakeCurrent();
}

}  // namespace
