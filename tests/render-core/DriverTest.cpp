/*
 * Checks the renderer's driver start and stop against a stub library on disk and the scripted
 * window system. Each fixture test prepares console variables, the script and the folder to
 * search, calls Start, and then looks at DriverState, the published variables, the printed text
 * and the calls recorded in script. Loader flags, registry values, the environment and the binding
 * table are shared by the whole process, so SetUp and TearDown put them back around each test. A
 * start that succeeds has to be paired with StopDriver before the next one, because Start
 * overwrites the state.
 */
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "Lumora/source/Driver.h"
#include "Lumora/source/GLBinding.h"
#include "Lumora/source/RenderVariables.h"
#include "Platform/RegistryStore.h"
#include "tests/render-core/DriverScript.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeVarSystem.h"

namespace {

const std::string kRoot = FAKE_GL_ROOT;

// Fills in just the path and the flags; the rest of the record stays zero.
GLDriver Listed(const char* path, uint32_t flags) {
  GLDriver driver = {};
  snprintf(driver.library.path, sizeof(driver.library.path), "%s", path);
  driver.flags = flags;
  return driver;
}

TEST(ChooseGLDriverTest, Rules) {
  const GLDriver system = Listed("/lib/libGL.so.1", 0x0C);
  const GLDriver standalone = Listed("/lib/3dfxvgl.so", 0x03);
  const GLDriver software = Listed("/lib/opengl.so", GLDRV_SOFTWARE);
  // Carries the same flag as the driver above but another file name. The table expects it to be
  // chosen without permission while opengl.so is refused, so the flag alone does not decide what
  // counts as software.
  const GLDriver softwareOther = Listed("/lib/soft.so", GLDRV_SOFTWARE);
  struct Case {
    const char* what;
    std::vector<GLDriver> listed;
    const char* wanted;
    bool allowSoftware;
    int chosen;
  };
  // The wanted name is compared with the file name, without folder or case: "3DFXVGL.so" picks
  // /lib/3dfxvgl.so at index 1. A name that matches nothing falls back to the first driver not
  // refused as software, and -1 means that no driver was chosen.
  const Case cases[] = {
      {"named, any case", {system, standalone}, "LIBGL.SO.1", false, 0},
      {"named second", {system, standalone}, "3DFXVGL.so", false, 1},
      {"named but absent", {system, standalone}, "none.so", false, 0},
      {"first not software", {software, system}, "", false, 1},
      {"only software refused", {software}, "", false, -1},
      {"only software allowed", {software}, "", true, 0},
      {"software wanted by name", {software}, "opengl.so", false, 0},
      {"software flag under another name", {softwareOther}, "", false, 0},
      {"nothing listed", {}, "", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChooseGLDriver(c.listed.data(), static_cast<int>(c.listed.size()), c.wanted, c.allowSoftware),
              c.chosen);
  }
}

class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderVariables(&vars);
    // The rvar variables live outside the fixture, so values published by an earlier test are set
    // back here.
    rvar::r_ext_compiled_vertex_array.SetInt(0);
    rvar::gl_maxTextureUnits.SetInt(0);
    rvar::gl_maxTextureSize.SetInt(0);
    rvar::gl_acceleration.SetString("Unknown", true);
    vars.created["gl_allow_software"] = "0";
    vars.created["v_hardwareGamma"] = "0";
    UseDriverScript();
    UseFolder("good");
    RegistryClear();
    unsetenv(GL_SPLASH_VARIABLE);
  }
  void TearDown() override {
    DropDriverScript();
    UnloadGLDriver();
    SetGLLoaderFlags(0);
    SetGLSystemDirectory(nullptr);
    // This must happen here and not later, since vars is destroyed with the fixture right after
    // TearDown.
    UnregisterRenderVariables(&vars);
    RegistryClear();
  }
  void UseFolder(const std::string& folder) {
    SetGLSystemDirectory((kRoot + "/" + folder).c_str());
  }
  bool Start() {
    // A fresh state drops whatever handles the old one held, so a running driver has to be stopped
    // before this.
    state = DriverState();
    return StartDriver(&state);
  }
  // Nothing is left of a failed start.
  void ExpectStopped() {
    EXPECT_FALSE(IsGLDriverLoaded());
    EXPECT_EQ(getenv(GL_SPLASH_VARIABLE), nullptr);
    uint32_t setting = 1;
    // Both an absent value and a stored 0 are accepted, because restoring an absent setting leaves
    // a 0 behind. Starting from 1 keeps an untouched variable from passing as 0.
    EXPECT_TRUE(RegistryReadDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, &setting) == false || setting == 0);
    EXPECT_EQ(state.drivers, nullptr);
    EXPECT_EQ(state.context, nullptr);
  }

  CaptureOutput out;
  FakeVarSystem vars;
  // Declared after out and vars, so it is built once they exist and destroyed before them;
  // renderImport never points at a dead fake.
  RenderImportScope scope{&out, &vars};
  DriverState state;
};

TEST_F(DriverTest, StartsAndPublishesTheDriver) {
  vars.created["r_swapInterval"] = "1";
  // The extension string is read during the start, so additions have to be made before it.
  script.extensions += " GL_EXT_compiled_vertex_array WGL_EXT_swap_control"
                       " GL_EXT_texture_filter_anisotropic GL_ARB_texture_compression";
  ASSERT_TRUE(Start());
  EXPECT_TRUE(out.Printed("--- Initializing driver\n"));
  EXPECT_TRUE(out.Printed("--- Using Default OpenGL Driver " + kRoot + "/good/libGL.so.1\n"));
  EXPECT_STREQ(vars.GetString("gl_vendor"), "Fake Vendor");
  EXPECT_STREQ(vars.GetString("gl_renderer"), "Fake Renderer");
  EXPECT_STREQ(vars.GetString("gl_version"), "1.1");
  EXPECT_EQ(vars.GetString("gl_extensions"), script.extensions);
  EXPECT_STREQ(vars.GetString("gl_acceleration"), "ICD");
  EXPECT_EQ(vars.GetInt("gl_maxTextureUnits"), 4);
  EXPECT_EQ(vars.GetInt("gl_maxTextureSize"), 2048);
  EXPECT_EQ(vars.GetInt("r_ext_compiled_vertex_array"), 1);
  EXPECT_EQ(state.hasMultitexture, 1);
  EXPECT_EQ(state.hasTexEnvAdd, 1);
  EXPECT_EQ(state.hasSwapControl, 1);
  // The value of r_swapInterval reaches the driver exactly once.
  EXPECT_EQ(script.swapIntervals, std::vector<int>{1});
  EXPECT_EQ(state.hasAnisotropy, 1);
  EXPECT_FLOAT_EQ(state.maxAnisotropy, 16.0f);
  EXPECT_EQ(state.hasTextureCompression, 1);
  // ProcAddress would hand out the gamma functions, but the extension string does not name gamma
  // control, and that decides.
  EXPECT_EQ(state.hasGammaControl, 0);
  EXPECT_EQ(getenv(GL_SPLASH_VARIABLE), std::string("1"));
  EXPECT_EQ(firstContext, state.context);
  // There was no earlier context to share lists with.
  EXPECT_TRUE(script.shared.empty());

  // Copied first, because stopping clears state.context and the handle is still needed for the
  // comparison below.
  HGLRC context = state.context;
  StopDriver(&state);
  EXPECT_TRUE(out.Printed("--- shuting driver\n"));
  EXPECT_EQ(script.deleted, std::vector<HGLRC>{context});
  EXPECT_EQ(script.madeCurrent.back(), nullptr);
  EXPECT_EQ(firstContext, nullptr);
  ExpectStopped();
}

TEST_F(DriverTest, WithoutOptionalExtensions) {
  script.extensions = "GL_NV_vertex_array_range GL_NV_fence";
  ASSERT_TRUE(Start());
  EXPECT_EQ(state.hasMultitexture, 0);
  // Without multitexture the count is 1, although the script would answer 4.
  EXPECT_EQ(vars.GetInt("gl_maxTextureUnits"), 1);
  EXPECT_EQ(state.hasSwapControl, 0);
  EXPECT_TRUE(script.swapIntervals.empty());
  EXPECT_EQ(vars.GetInt("r_ext_compiled_vertex_array"), 0);
  EXPECT_EQ(state.hasAnisotropy, 0);
  EXPECT_EQ(state.hasTextureCompression, 0);
  StopDriver(&state);
}

TEST_F(DriverTest, ExtensionTestIsASubstringSearch) {
  // Both required names occur inside longer ones, GL_NV_fence within GL_NV_fence_more for example,
  // and that is enough for the start to go on.
  script.extensions = "GL_NV_vertex_array_range2 GL_NV_fence_more";
  EXPECT_TRUE(Start());
  StopDriver(&state);
}

TEST_F(DriverTest, AccelerationNames) {
  // Needed for the PFD_GENERIC_FORMAT row, which would otherwise be refused as software.
  vars.created["gl_allow_software"] = "1";
  struct Case {
    uint32_t flags;
    const char* name;
  };
  // Two independent flag bits give four names; neither bit set means "ICD" and both set mean
  // "MCD".
  const Case cases[] = {
      {0, "ICD"},
      {PFD_GENERIC_FORMAT, "None"},
      {PFD_GENERIC_ACCELERATED, "Unknown"},
      {PFD_GENERIC_FORMAT | PFD_GENERIC_ACCELERATED, "MCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script.describedFlags = c.flags;
    ASSERT_TRUE(Start());
    EXPECT_STREQ(rvar::gl_acceleration.string, c.name);
    StopDriver(&state);
  }
}

TEST_F(DriverTest, FailedStarts) {
  struct Case {
    const char* what;
    // Lambdas without captures convert to this plain pointer; they can still change the script
    // because it is global.
    void (*change)();
    // Only the two software rows forbid software. The others allow it, so a refusal of software
    // cannot be the cause of their failure.
    const char* allowSoftware;
    const char* message;
  };
  const Case cases[] = {
      {"software format", [] { script.describedFlags |= PFD_GENERIC_FORMAT; }, "0",
       "*** No accelerated OpenGL driver found\n"},
      {"software renderer", [] { script.renderer = "GDI Generic"; }, "0",
       "*** No accelerated OpenGL driver found\n"},
      {"no vertex array range", [] { script.extensions = "GL_NV_fence"; }, "1",
       "Error: Vertex Array Range not available, use default render instead.\n"},
      {"no fences", [] { script.extensions = "GL_NV_vertex_array_range"; }, "1",
       "Error: NV_fence not supported, use default render instead.\n"},
      {"a fence entry point missing", [] { script.missingProcs = {"glSetFenceNV"}; }, "1",
       "Error: NV_fence not supported, use default render instead.\n"},
      {"no pixel format", [] { script.chosenFormat = 0; }, "1", "*** No valid OpenGL driver found\n"},
      {"no context", [] { script.createContextFails = true; }, "1", "*** No valid OpenGL driver found\n"},
      {"context not made current", [] { script.makeCurrentFails = true; }, "1",
       "*** No valid OpenGL driver found\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Undoes the change made by the previous row; without it the failures would pile up and hide
    // each other.
    UseDriverScript();
    c.change();
    vars.created["gl_allow_software"] = c.allowSoftware;
    // The shutdown line is printed by every row, so old text would satisfy the check below.
    out.text.clear();
    EXPECT_FALSE(Start());
    EXPECT_TRUE(out.Printed(c.message)) << out.text;
    EXPECT_TRUE(out.Printed("--- shuting driver\n"));
    ExpectStopped();
    EXPECT_EQ(firstContext, nullptr);
  }
}

TEST_F(DriverTest, SoftwareIsAllowedWhenAskedFor) {
  vars.created["gl_allow_software"] = "1";
  // PFD_GENERIC_ACCELERATED stays unset, which is why the name published is "None" and not "MCD".
  script.describedFlags |= PFD_GENERIC_FORMAT;
  script.renderer = "GDI Generic";
  EXPECT_TRUE(Start());
  EXPECT_STREQ(rvar::gl_acceleration.string, "None");
  StopDriver(&state);
}

TEST_F(DriverTest, ADriverThatDoesNotBindStopsCleanly) {
  // The library in this folder is found but lacks a name the loader binds, so the failure comes
  // from loading, before any context is made.
  UseFolder("missing");
  EXPECT_FALSE(Start());
  EXPECT_TRUE(out.Printed("*** No valid OpenGL driver found\n"));
  ExpectStopped();
}

TEST_F(DriverTest, NoDriverListed) {
  UseFolder("none");
  EXPECT_FALSE(Start());
  EXPECT_TRUE(out.Printed("*** No OpenGL driver found\n"));
  // With no driver to pick, the start ends before there is anything to shut down, unlike the
  // failures above.
  EXPECT_FALSE(out.Printed("--- shuting driver\n"));
  ExpectStopped();
}

TEST_F(DriverTest, SoftwareDriverOnlyWhenAllowed) {
  char pattern[] = "/tmp/render-core-XXXXXX";
  std::string dir = mkdtemp(pattern);
  // The link gives the good stub the file name of the software driver. Listing goes by that name,
  // while binding still finds every entry point, so the permission alone makes the two starts
  // differ.
  ASSERT_EQ(symlink((kRoot + "/good/libGL.so.1").c_str(), (dir + "/opengl.so").c_str()), 0);
  SetGLSystemDirectory(dir.c_str());
  EXPECT_FALSE(Start());
  EXPECT_TRUE(out.Printed("*** No OpenGL driver found\n"));
  vars.created["gl_allow_software"] = "1";
  EXPECT_TRUE(Start());
  EXPECT_TRUE(out.Printed("--- Using SGI Software OpenGL Driver " + dir + "/opengl.so\n"));
  StopDriver(&state);
  unlink((dir + "/opengl.so").c_str());
  rmdir(dir.c_str());
}

TEST_F(DriverTest, GluIsLoadedOnlyWhenAskedFor) {
  ASSERT_TRUE(Start());
  EXPECT_EQ(tesGL.gluScaleImage, nullptr);
  EXPECT_TRUE(GetGLLoaderFlags() & GLLOADER_NOGLU);
  StopDriver(&state);
  // The first start left GLLOADER_NOGLU set and stopping did not remove it, so it is cleared to
  // give the second start the same conditions.
  SetGLLoaderFlags(0);
  vars.created["gl_load_glu"] = "1";
  ASSERT_TRUE(Start());
  EXPECT_NE(tesGL.gluScaleImage, nullptr);
  StopDriver(&state);
}

TEST_F(DriverTest, ANewContextNeverSharesWithADeletedOne) {
  ASSERT_TRUE(Start());
  StopDriver(&state);
  ASSERT_TRUE(Start());
  // The script is not reset between the starts, so the contexts are 0x1001 and 0x1002. Had the
  // stop kept 0x1001 in firstContext, the second start would have tried to share with a deleted
  // handle.
  EXPECT_TRUE(script.shared.empty());
  EXPECT_EQ(firstContext, state.context);
  StopDriver(&state);
}

TEST_F(DriverTest, TakesOverTheGammaRampWhenTheDriverOffersIt) {
  script.extensions += " WGL_3DFX_gamma_control";
  // A gamma of 1 keeps the ramp linear, so the expected entries depend on the overbright scale
  // alone.
  vars.created["v_gamma"] = "1";
  struct Case {
    const char* overBrightBits;
    int entry100, entry200;  // doubled and clamped with overbright bits of 1, else as they are
  };
  // One overbright bit doubles the entries: 100 becomes 200, and 200 becomes 400, which is clamped
  // to 255.
  for (const Case& c : {Case{"1", 200, 255}, Case{"0", 100, 200}}) {
    SCOPED_TRACE(c.overBrightBits);
    vars.created["r_overBrightBits"] = c.overBrightBits;
    // The ramp is taken over only while this is 0, and a successful start sets it to 1, so each
    // pass has to put it back.
    vars.created["v_hardwareGamma"] = "0";
    ASSERT_TRUE(Start());
    EXPECT_EQ(state.hasGammaControl, 1);
    ASSERT_EQ(script.lastRampSet.size(), 768u);
    EXPECT_EQ(script.lastRampSet[100], c.entry100 << 8);
    // The 8-bit result sits in the high byte of the 16-bit entry, so 255 is stored as 65280.
    EXPECT_EQ(script.lastRampSet[200], c.entry200 << 8);
    EXPECT_EQ(vars.GetInt("v_hardwareGamma"), 1);
    StopDriver(&state);
    // Stopping writes back the ramp that GetRamp reported at the start, whose entry 200 is a plain
    // 200 without the shift.
    EXPECT_EQ(script.lastRampSet[200], 200);
  }

  // A value already at 1 makes the start leave the ramp alone, even though the extension is
  // offered.
  vars.created["v_hardwareGamma"] = "1";
  script.lastRampSet.clear();
  ASSERT_TRUE(Start());
  EXPECT_EQ(state.hasGammaControl, 0);
  EXPECT_TRUE(script.lastRampSet.empty());
  StopDriver(&state);
}

TEST_F(DriverTest, GammaRampValues) {
  ASSERT_TRUE(Start());
  // This start did not offer gamma control, so the function is fetched by hand to let SetGammaRamp
  // be called directly.
  tesGLExt.wglSetDeviceGammaRamp3DFX =
      reinterpret_cast<PFNWGLSETDEVICEGAMMARAMP3DFXPROC>(wglGetProcAddress("wglSetDeviceGammaRamp3DFX"));
  struct Case {
    float gamma;
    float scale;
    int index;
    int entry;
  };
  // With a scale of 2, index 127 gives 254, while 128 would give 256 and is clamped to 255. With
  // gamma 2.2, index 128 gives 255 * (128 / 255)^(1 / 2.2), about 186.4, stored as 186. A NaN
  // gamma has to end as 0, not as an arbitrary integer.
  const Case cases[] = {
      {1.0f, 1.0f, 0, 0},          {1.0f, 1.0f, 77, 77 << 8},    {1.0f, 1.0f, 255, 255 << 8},
      {1.0f, 2.0f, 127, 254 << 8}, {1.0f, 2.0f, 128, 255 << 8},  {1.0f, 2.0f, 255, 255 << 8},
      {2.2f, 1.0f, 128, 186 << 8}, {NAN, 1.0f, 128, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    SetGammaRamp(&state, c.gamma, c.scale);
    ASSERT_EQ(script.lastRampSet.size(), 768u);
    EXPECT_EQ(script.lastRampSet[c.index], c.entry);
    // The three channels lie one after another, 256 entries each, and get the same curve.
    EXPECT_EQ(script.lastRampSet[256 + c.index], c.entry);
    EXPECT_EQ(script.lastRampSet[512 + c.index], c.entry);
  }
  script.gammaAccepted = false;
  SetGammaRamp(&state, 1.0f, 1.0f);
  EXPECT_EQ(vars.GetInt("v_hardwareGamma"), 0);
  StopDriver(&state);
}

TEST_F(DriverTest, ReportsOneErrorPerCall) {
  ASSERT_TRUE(Start());
  struct Case {
    GLenum code;
    const char* message;
  };
  const Case cases[] = {
      {GL_INVALID_ENUM, "*** ReportGLErrors: Invalid enum.\n"},
      {GL_INVALID_VALUE, "*** ReportGLErrors: Invalid value.\n"},
      {GL_INVALID_OPERATION, "*** ReportGLErrors: Invalid operation.\n"},
      {GL_STACK_OVERFLOW, "*** ReportGLErrors: Stack overflow.\n"},
      {GL_STACK_UNDERFLOW, "*** ReportGLErrors: Stack underflow.\n"},
      {GL_OUT_OF_MEMORY, "*** ReportGLErrors: Out of memory.\n"},
      {0x9999, "*** ReportGLErrors: Unknown error!\n"},
  };
  for (const Case& c : cases) {
    out.text.clear();
    // A second error is queued behind the first; the exact comparison below fails if one call
    // reports both.
    script.errors = {c.code, GL_INVALID_VALUE};
    ReportGLErrors();
    EXPECT_EQ(out.text, c.message);
  }
  out.text.clear();
  script.errors.clear();
  ReportGLErrors();
  EXPECT_EQ(out.text, "");
  StopDriver(&state);
  ReportGLErrors();
  // The call after the stop adds nothing, so the text holds just the line StopDriver printed.
  EXPECT_EQ(out.text, "--- shuting driver\n");
}

}  // namespace
