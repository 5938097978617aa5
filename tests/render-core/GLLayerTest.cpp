#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Lumora/source/GLBinding.h"
#include "Lumora/source/GLLayer.h"

namespace {

std::vector<std::string> calls;
std::string driverExtensions;

void Driver(GLBinding* table) {
  *table = GLBinding();
  // The extension string is read at the moment of the call, so a test may set driverExtensions
  // after the layer is installed.
  table->glGetString = [](GLenum name) -> const GLubyte* {
    return name == GL_EXTENSIONS ? reinterpret_cast<const GLubyte*>(driverExtensions.c_str())
                                 : reinterpret_cast<const GLubyte*>("other");
  };
  table->glEnableClientState = [](GLenum state) { calls.push_back("enable " + std::to_string(state)); };
  table->glDisableClientState = [](GLenum state) { calls.push_back("disable " + std::to_string(state)); };
  table->glTexParameteri = [](GLenum, GLenum name, GLint value) {
    calls.push_back("i " + std::to_string(name) + " " + std::to_string(value));
  };
  // Float values are cut to int so that both number forms give comparable text: GL_CLAMP is noted
  // as 10496 either way.
  table->glTexParameterf = [](GLenum, GLenum name, GLfloat value) {
    calls.push_back("f " + std::to_string(name) + " " + std::to_string(static_cast<int>(value)));
  };
  table->glTexParameteriv = [](GLenum, GLenum name, const GLint* value) {
    calls.push_back("iv " + std::to_string(name) + " " + std::to_string(value[0]));
  };
  table->glTexParameterfv = [](GLenum, GLenum name, const GLfloat* value) {
    calls.push_back("fv " + std::to_string(name) + " " + std::to_string(static_cast<int>(value[0])));
  };
}

class GLLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = tesGL;
    calls.clear();
    Driver(&tesGL);
    // The layer must come after Driver, which overwrites the whole table and would wipe out an
    // installed layer.
    InstallGLLayer(&tesGL);
  }
  void TearDown() override {
    RemoveGLLayer();
    tesGL = saved;
  }
  GLBinding saved;
};

TEST_F(GLLayerTest, ExtensionStringNamesTheLayersExtensionsOnce) {
  const WglLayerProc none[] = {{"glLayerTestNothing", nullptr}};
  WglAddLayerExtension("GL_NV_vertex_array_range", none, 1);
  WglAddLayerExtension("GL_NV_fence", none, 1);
  // GL_NV_fence is both in the driver's string and registered with the layer, so it must not be
  // appended again; GL_NV_vertex_array_range is only registered, so it must be.
  driverExtensions = "GL_ARB_multitexture GL_NV_fence";
  std::string text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  EXPECT_EQ(text.find("GL_ARB_multitexture GL_NV_fence"), 0u);
  EXPECT_NE(text.find(" GL_NV_vertex_array_range"), std::string::npos);
  // The first and the last occurrence coincide only when the name stands in the string once.
  EXPECT_EQ(text.find("GL_NV_fence"), text.rfind("GL_NV_fence"));
  EXPECT_STREQ(reinterpret_cast<const char*>(glGetString(GL_VENDOR)), "other");
}

TEST_F(GLLayerTest, RangeClientStateNeverReachesTheDriver) {
  const WglLayerProc none[] = {{"glLayerTestNothing", nullptr}};
  WglAddLayerExtension("GL_NV_vertex_array_range", none, 1);
  glEnableClientState(GL_VERTEX_ARRAY_RANGE_NV);
  glDisableClientState(GL_VERTEX_ARRAY_RANGE_NV);
  glEnableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // Only the GL_VERTEX_ARRAY pair may be recorded; a range call that got through would add an
  // entry and break the exact comparison.
  EXPECT_EQ(calls, (std::vector<std::string>{"enable " + std::to_string(GL_VERTEX_ARRAY),
                                             "disable " + std::to_string(GL_VERTEX_ARRAY)}));
}

TEST_F(GLLayerTest, ClampWrapsAreClampToEdge) {
  const std::string clamp = std::to_string(GL_CLAMP);
  const std::string edge = std::to_string(GL_CLAMP_TO_EDGE);
  const std::string wrapS = std::to_string(GL_TEXTURE_WRAP_S);
  const std::string wrapT = std::to_string(GL_TEXTURE_WRAP_T);
  const std::string minFilter = std::to_string(GL_TEXTURE_MIN_FILTER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  GLint iv = GL_CLAMP;
  glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &iv);
  GLfloat fv = GL_CLAMP;
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &fv);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  // GL_CLAMP under a name that isn't a wrap mode must pass unchanged, so the layer has to look at
  // the parameter name as well as the value.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_CLAMP);
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "i " + wrapS + " " + edge, "f " + wrapT + " " + edge, "iv " + wrapT + " " + edge,
                       "fv " + wrapS + " " + edge, "i " + wrapS + " " + std::to_string(GL_REPEAT),
                       "i " + minFilter + " " + clamp}));
}

}  // namespace
