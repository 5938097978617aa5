/*
 * Puts wrapper functions over seven entries of a bound GL table. Installing keeps the driver's own
 * functions in a file-wide record and writes the wrappers into the table; each wrapper adjusts its
 * arguments or result and passes the call on, except for a client state the layer handles itself.
 * Installation therefore needs a table freshly bound to the driver, and removal empties the
 * record.
 */
#include "Lumora/source/GLLayer.h"

#include <string>

#include "Lumora/source/GLBinding.h"
#include "Platform/ExtensionToken.h"
#include "Platform/NvLayer.h"

namespace {

// decltype only takes the type of each GL function, so this creates no link-time need for a GL
// library.
struct DriverEntries {
  decltype(&::glGetString) getString = nullptr;
  decltype(&::glEnableClientState) enableClientState = nullptr;
  decltype(&::glDisableClientState) disableClientState = nullptr;
  decltype(&::glTexParameteri) texParameteri = nullptr;
  decltype(&::glTexParameterf) texParameterf = nullptr;
  decltype(&::glTexParameteriv) texParameteriv = nullptr;
  decltype(&::glTexParameterfv) texParameterfv = nullptr;
};

DriverEntries driver;
// Owns the text LayerGetString returns; that pointer is good until the next extension query or
// RemoveGLLayer.
std::string extensions;

bool LayerServes(const char* extension) {
  return HasExtensionToken(WglLayerExtensionNames(), extension);
}

const GLubyte* LayerGetString(GLenum name) {
  const GLubyte* text = driver.getString(name);
  if (name != GL_EXTENSIONS || text == nullptr) {
    return text;
  }
  // Rebuilt on each query. With "GL_A GL_B" from the driver and "GL_B GL_C" from the layer, the
  // result is "GL_A GL_B GL_C".
  extensions = reinterpret_cast<const char*>(text);
  std::string added = WglLayerExtensionNames();
  size_t i = 0;
  while (i < added.size()) {
    size_t end = added.find(' ', i);
    if (end == std::string::npos) {
      end = added.size();
    }
    std::string token = added.substr(i, end - i);
    if (!token.empty() && !HasExtensionToken(extensions.c_str(), token.c_str())) {
      if (!extensions.empty() && extensions.back() != ' ') {
        extensions += ' ';
      }
      extensions += token;
    }
    i = end + 1;
  }
  return reinterpret_cast<const GLubyte*>(extensions.c_str());
}

bool IsLayerClientState(GLenum state) {
  // When the layer does not serve the extension, the state goes to the driver, which answers for
  // it.
  return state == GL_VERTEX_ARRAY_RANGE_NV && LayerServes("GL_NV_vertex_array_range");
}

void LayerEnableClientState(GLenum state) {
  if (!IsLayerClientState(state)) {
    driver.enableClientState(state);
  }
}

void LayerDisableClientState(GLenum state) {
  if (!IsLayerClientState(state)) {
    driver.disableClientState(state);
  }
}

bool IsWrap(GLenum parameter) {
  return parameter == GL_TEXTURE_WRAP_S || parameter == GL_TEXTURE_WRAP_T ||
         parameter == GL_TEXTURE_WRAP_R;
}

GLint EdgeClamp(GLenum parameter, GLint value) {
  return IsWrap(parameter) && value == GL_CLAMP ? GL_CLAMP_TO_EDGE : value;
}

void LayerTexParameteri(GLenum target, GLenum parameter, GLint value) {
  driver.texParameteri(target, parameter, EdgeClamp(parameter, value));
}

void LayerTexParameterf(GLenum target, GLenum parameter, GLfloat value) {
  // Both constants are small whole numbers (10496 and 33071) that a float holds exactly, so
  // comparing with == is reliable.
  if (IsWrap(parameter) && value == static_cast<GLfloat>(GL_CLAMP)) {
    value = static_cast<GLfloat>(GL_CLAMP_TO_EDGE);
  }
  driver.texParameterf(target, parameter, value);
}

void LayerTexParameteriv(GLenum target, GLenum parameter, const GLint* values) {
  if (IsWrap(parameter) && values != nullptr) {
    // A wrap mode is a single value, so one local is enough and the caller's array stays
    // unchanged. Other parameters, such as the four-value border colour, must keep the original
    // pointer.
    GLint value = EdgeClamp(parameter, values[0]);
    driver.texParameteriv(target, parameter, &value);
    return;
  }
  driver.texParameteriv(target, parameter, values);
}

void LayerTexParameterfv(GLenum target, GLenum parameter, const GLfloat* values) {
  if (IsWrap(parameter) && values != nullptr) {
    GLfloat value = values[0] == static_cast<GLfloat>(GL_CLAMP) ? static_cast<GLfloat>(GL_CLAMP_TO_EDGE)
                                                                : values[0];
    driver.texParameterfv(target, parameter, &value);
    return;
  }
  driver.texParameterfv(target, parameter, values);
}

}  // namespace

void InstallGLLayer(GLBinding* table) {
  // Installing twice on the same table would store the wrappers as the driver's functions, and
  // each would then call itself.
  driver.getString = table->glGetString;
  driver.enableClientState = table->glEnableClientState;
  driver.disableClientState = table->glDisableClientState;
  driver.texParameteri = table->glTexParameteri;
  driver.texParameterf = table->glTexParameterf;
  driver.texParameteriv = table->glTexParameteriv;
  driver.texParameterfv = table->glTexParameterfv;
  table->glGetString = &LayerGetString;
  table->glEnableClientState = &LayerEnableClientState;
  table->glDisableClientState = &LayerDisableClientState;
  table->glTexParameteri = &LayerTexParameteri;
  table->glTexParameterf = &LayerTexParameterf;
  table->glTexParameteriv = &LayerTexParameteriv;
  table->glTexParameterfv = &LayerTexParameterfv;
}

void RemoveGLLayer() {
  if (NvLayerIsBound()) {
    NvLayerUnbind();
  }
  // From here the wrappers hold null pointers, so a copy of one kept outside the table must not be
  // called until the next install.
  driver = DriverEntries();
  extensions.clear();
  extensions.shrink_to_fit();
}
