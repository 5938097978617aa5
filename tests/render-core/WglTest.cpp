/*
 * Checks the window-system functions where no window exists, and the registry of extensions that
 * the layer itself supplies. Failure is reported through return values, null for handles and 0 for
 * flags, so a caller can go on after it.
 */
#include <gtest/gtest.h>

#include "Platform/Wgl.h"

namespace {

// Without a window system every call fails cleanly.
TEST(WglTest, WithoutAWindowEveryCallFails) {
  EXPECT_EQ(GetDC(1), nullptr);
  PixelFormatDescriptor format = {};
  EXPECT_EQ(wgl_layer::ChoosePixelFormat(nullptr, &format), 0);
  EXPECT_EQ(wgl_layer::SetPixelFormat(nullptr, 1, &format), 0);
  EXPECT_EQ(wgl_layer::DescribePixelFormat(nullptr, 1, sizeof(format), &format), 0);
  EXPECT_EQ(wgl_layer::GetPixelFormat(nullptr), 0);
  EXPECT_EQ(wgl_layer::wglCreateContext(nullptr), nullptr);
  // The handle 8 stands for no real context; it has to be turned down without being followed as a
  // pointer.
  EXPECT_EQ(wgl_layer::wglDeleteContext(reinterpret_cast<HGLRC>(8)), 0);
  EXPECT_EQ(wgl_layer::wglMakeCurrent(nullptr, reinterpret_cast<HGLRC>(8)), 0);
  // Passing null for both releases the current context, which succeeds even when none is current.
  EXPECT_EQ(wgl_layer::wglMakeCurrent(nullptr, nullptr), 1);
  EXPECT_EQ(wgl_layer::wglShareLists(reinterpret_cast<HGLRC>(8), reinterpret_cast<HGLRC>(8)), 0);
  EXPECT_EQ(wgl_layer::SwapBuffers(nullptr), 0);
  EXPECT_EQ(wgl_layer::wglGetCurrentContext(), nullptr);
  EXPECT_EQ(wgl_layer::wglGetProcAddress(nullptr), nullptr);
  EXPECT_EQ(wgl_layer::wglGetProcAddress("glActiveTextureARB"), nullptr);
  EXPECT_EQ(ReleaseDC(1, nullptr), 0);
}

TEST(WglTest, LayerExtensionsAreNamedAndServed) {
  // The counter is static so that the lambda can use it without a capture; only a captureless
  // lambda converts to the plain function pointer in the table.
  static int called = 0;
  const WglLayerProc procs[] = {{"glTestLayerFunction", [] { ++called; }}};
  WglAddLayerExtension("GL_TEST_layer", procs, 1);
  // The leading space matters: names are appended to the driver's list, and without it two names
  // would run together.
  EXPECT_NE(std::string(WglLayerExtensionNames()).find(" GL_TEST_layer"), std::string::npos);
  PROC proc = wgl_layer::wglGetProcAddress("glTestLayerFunction");
  ASSERT_NE(proc, nullptr);
  proc();
  EXPECT_EQ(called, 1);
}

}  // namespace
