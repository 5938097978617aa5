/*
 * Turns every GL, WGL, pixel-format and GLU call of the renderer into an indirect call through one
 * table of function pointers. Four name lists drive the members of GLBinding, and a fifth list,
 * which pairs names with types, drives GLExtensionBinding; macros at the end send a call written
 * in the usual form to tesGL or tesGLExt. The tables must be filled before the first such call,
 * base table first, because wglGetProcAddress, which supplies the extension pointers, is itself an
 * entry of tesGL. Neither path checks for null. A new function needs both a list entry and a call
 * macro.
 */
#pragma once

// The table of OpenGL, WGL, pixel-format and GLU entry points through which all renderer code
// calls the driver. The driver loader fills it by name from the chosen driver library; tests
// fill it with recording stubs. The system OpenGL headers are used for their types and enums
// only: the renderer never links against an OpenGL library.
//
// Include this header after any other header that may declare OpenGL functions: it turns each
// call written with an entry point's name, glBegin(GL_TRIANGLES), into a call through the table.

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glext.h>

#include "Platform/Wgl.h"

// The 336 OpenGL 1.1 functions, in binding order.
#define TES_GL_FUNCTIONS(X) \
  X(glAccum) X(glAlphaFunc) X(glAreTexturesResident) X(glArrayElement) \
  X(glBegin) X(glBindTexture) X(glBitmap) X(glBlendFunc) \
  X(glCallList) X(glCallLists) X(glClear) X(glClearAccum) \
  X(glClearColor) X(glClearDepth) X(glClearIndex) X(glClearStencil) \
  X(glClipPlane) X(glColor3b) X(glColor3bv) X(glColor3d) \
  X(glColor3dv) X(glColor3f) X(glColor3fv) X(glColor3i) \
  X(glColor3iv) X(glColor3s) X(glColor3sv) X(glColor3ub) \
  X(glColor3ubv) X(glColor3ui) X(glColor3uiv) X(glColor3us) \
  X(glColor3usv) X(glColor4b) X(glColor4bv) X(glColor4d) \
  X(glColor4dv) X(glColor4f) X(glColor4fv) X(glColor4i) \
  X(glColor4iv) X(glColor4s) X(glColor4sv) X(glColor4ub) \
  X(glColor4ubv) X(glColor4ui) X(glColor4uiv) X(glColor4us) \
  X(glColor4usv) X(glColorMask) X(glColorMaterial) X(glColorPointer) \
  X(glCopyPixels) X(glCopyTexImage1D) X(glCopyTexImage2D) X(glCopyTexSubImage1D) \
  X(glCopyTexSubImage2D) X(glCullFace) X(glDeleteLists) X(glDeleteTextures) \
  X(glDepthFunc) X(glDepthMask) X(glDepthRange) X(glDisable) \
  X(glDisableClientState) X(glDrawArrays) X(glDrawBuffer) X(glDrawElements) \
  X(glDrawPixels) X(glEdgeFlag) X(glEdgeFlagPointer) X(glEdgeFlagv) \
  X(glEnable) X(glEnableClientState) X(glEnd) X(glEndList) \
  X(glEvalCoord1d) X(glEvalCoord1dv) X(glEvalCoord1f) X(glEvalCoord1fv) \
  X(glEvalCoord2d) X(glEvalCoord2dv) X(glEvalCoord2f) X(glEvalCoord2fv) \
  X(glEvalMesh1) X(glEvalMesh2) X(glEvalPoint1) X(glEvalPoint2) \
  X(glFeedbackBuffer) X(glFinish) X(glFlush) X(glFogf) \
  X(glFogfv) X(glFogi) X(glFogiv) X(glFrontFace) \
  X(glFrustum) X(glGenLists) X(glGenTextures) X(glGetBooleanv) \
  X(glGetClipPlane) X(glGetDoublev) X(glGetError) X(glGetFloatv) \
  X(glGetIntegerv) X(glGetLightfv) X(glGetLightiv) X(glGetMapdv) \
  X(glGetMapfv) X(glGetMapiv) X(glGetMaterialfv) X(glGetMaterialiv) \
  X(glGetPixelMapfv) X(glGetPixelMapuiv) X(glGetPixelMapusv) X(glGetPointerv) \
  X(glGetPolygonStipple) X(glGetString) X(glGetTexEnvfv) X(glGetTexEnviv) \
  X(glGetTexGendv) X(glGetTexGenfv) X(glGetTexGeniv) X(glGetTexImage) \
  X(glGetTexLevelParameterfv) X(glGetTexLevelParameteriv) X(glGetTexParameterfv) X(glGetTexParameteriv) \
  X(glHint) X(glIndexMask) X(glIndexPointer) X(glIndexd) \
  X(glIndexdv) X(glIndexf) X(glIndexfv) X(glIndexi) \
  X(glIndexiv) X(glIndexs) X(glIndexsv) X(glIndexub) \
  X(glIndexubv) X(glInitNames) X(glInterleavedArrays) X(glIsEnabled) \
  X(glIsList) X(glIsTexture) X(glLightModelf) X(glLightModelfv) \
  X(glLightModeli) X(glLightModeliv) X(glLightf) X(glLightfv) \
  X(glLighti) X(glLightiv) X(glLineStipple) X(glLineWidth) \
  X(glListBase) X(glLoadIdentity) X(glLoadMatrixd) X(glLoadMatrixf) \
  X(glLoadName) X(glLogicOp) X(glMap1d) X(glMap1f) \
  X(glMap2d) X(glMap2f) X(glMapGrid1d) X(glMapGrid1f) \
  X(glMapGrid2d) X(glMapGrid2f) X(glMaterialf) X(glMaterialfv) \
  X(glMateriali) X(glMaterialiv) X(glMatrixMode) X(glMultMatrixd) \
  X(glMultMatrixf) X(glNewList) X(glNormal3b) X(glNormal3bv) \
  X(glNormal3d) X(glNormal3dv) X(glNormal3f) X(glNormal3fv) \
  X(glNormal3i) X(glNormal3iv) X(glNormal3s) X(glNormal3sv) \
  X(glNormalPointer) X(glOrtho) X(glPassThrough) X(glPixelMapfv) \
  X(glPixelMapuiv) X(glPixelMapusv) X(glPixelStoref) X(glPixelStorei) \
  X(glPixelTransferf) X(glPixelTransferi) X(glPixelZoom) X(glPointSize) \
  X(glPolygonMode) X(glPolygonOffset) X(glPolygonStipple) X(glPopAttrib) \
  X(glPopClientAttrib) X(glPopMatrix) X(glPopName) X(glPrioritizeTextures) \
  X(glPushAttrib) X(glPushClientAttrib) X(glPushMatrix) X(glPushName) \
  X(glRasterPos2d) X(glRasterPos2dv) X(glRasterPos2f) X(glRasterPos2fv) \
  X(glRasterPos2i) X(glRasterPos2iv) X(glRasterPos2s) X(glRasterPos2sv) \
  X(glRasterPos3d) X(glRasterPos3dv) X(glRasterPos3f) X(glRasterPos3fv) \
  X(glRasterPos3i) X(glRasterPos3iv) X(glRasterPos3s) X(glRasterPos3sv) \
  X(glRasterPos4d) X(glRasterPos4dv) X(glRasterPos4f) X(glRasterPos4fv) \
  X(glRasterPos4i) X(glRasterPos4iv) X(glRasterPos4s) X(glRasterPos4sv) \
  X(glReadBuffer) X(glReadPixels) X(glRectd) X(glRectdv) \
  X(glRectf) X(glRectfv) X(glRecti) X(glRectiv) \
  X(glRects) X(glRectsv) X(glRenderMode) X(glRotated) \
  X(glRotatef) X(glScaled) X(glScalef) X(glScissor) \
  X(glSelectBuffer) X(glShadeModel) X(glStencilFunc) X(glStencilMask) \
  X(glStencilOp) X(glTexCoord1d) X(glTexCoord1dv) X(glTexCoord1f) \
  X(glTexCoord1fv) X(glTexCoord1i) X(glTexCoord1iv) X(glTexCoord1s) \
  X(glTexCoord1sv) X(glTexCoord2d) X(glTexCoord2dv) X(glTexCoord2f) \
  X(glTexCoord2fv) X(glTexCoord2i) X(glTexCoord2iv) X(glTexCoord2s) \
  X(glTexCoord2sv) X(glTexCoord3d) X(glTexCoord3dv) X(glTexCoord3f) \
  X(glTexCoord3fv) X(glTexCoord3i) X(glTexCoord3iv) X(glTexCoord3s) \
  X(glTexCoord3sv) X(glTexCoord4d) X(glTexCoord4dv) X(glTexCoord4f) \
  X(glTexCoord4fv) X(glTexCoord4i) X(glTexCoord4iv) X(glTexCoord4s) \
  X(glTexCoord4sv) X(glTexCoordPointer) X(glTexEnvf) X(glTexEnvfv) \
  X(glTexEnvi) X(glTexEnviv) X(glTexGend) X(glTexGendv) \
  X(glTexGenf) X(glTexGenfv) X(glTexGeni) X(glTexGeniv) \
  X(glTexImage1D) X(glTexImage2D) X(glTexParameterf) X(glTexParameterfv) \
  X(glTexParameteri) X(glTexParameteriv) X(glTexSubImage1D) X(glTexSubImage2D) \
  X(glTranslated) X(glTranslatef) X(glVertex2d) X(glVertex2dv) \
  X(glVertex2f) X(glVertex2fv) X(glVertex2i) X(glVertex2iv) \
  X(glVertex2s) X(glVertex2sv) X(glVertex3d) X(glVertex3dv) \
  X(glVertex3f) X(glVertex3fv) X(glVertex3i) X(glVertex3iv) \
  X(glVertex3s) X(glVertex3sv) X(glVertex4d) X(glVertex4dv) \
  X(glVertex4f) X(glVertex4fv) X(glVertex4i) X(glVertex4iv) \
  X(glVertex4s) X(glVertex4sv) X(glVertexPointer) X(glViewport)

// The 16 WGL functions, in binding order.
#define TES_WGL_FUNCTIONS(X) \
  X(wglCopyContext) X(wglCreateContext) X(wglCreateLayerContext) X(wglDeleteContext) \
  X(wglDescribeLayerPlane) X(wglGetCurrentContext) X(wglGetCurrentDC) X(wglGetLayerPaletteEntries) \
  X(wglGetProcAddress) X(wglMakeCurrent) X(wglRealizeLayerPalette) X(wglSetLayerPaletteEntries) \
  X(wglShareLists) X(wglSwapLayerBuffers) X(wglUseFontBitmapsA) X(wglUseFontOutlinesA)

// The 5 pixel-format functions, in binding order.
#define TES_PIXELFORMAT_FUNCTIONS(X) \
  X(ChoosePixelFormat) X(DescribePixelFormat) X(GetPixelFormat) X(SetPixelFormat) X(SwapBuffers)

// The 51 GLU functions, in binding order.
#define TES_GLU_FUNCTIONS(X) \
  X(gluBeginCurve) X(gluBeginPolygon) X(gluBeginSurface) X(gluBeginTrim) \
  X(gluBuild1DMipmaps) X(gluBuild2DMipmaps) X(gluCylinder) X(gluDeleteNurbsRenderer) \
  X(gluDeleteQuadric) X(gluDeleteTess) X(gluDisk) X(gluEndCurve) \
  X(gluEndPolygon) X(gluEndSurface) X(gluEndTrim) X(gluErrorString) \
  X(gluGetNurbsProperty) X(gluGetString) X(gluGetTessProperty) X(gluLoadSamplingMatrices) \
  X(gluLookAt) X(gluNewNurbsRenderer) X(gluNewQuadric) X(gluNewTess) \
  X(gluNextContour) X(gluNurbsCallback) X(gluNurbsCurve) X(gluNurbsProperty) \
  X(gluNurbsSurface) X(gluOrtho2D) X(gluPartialDisk) X(gluPerspective) \
  X(gluPickMatrix) X(gluProject) X(gluPwlCurve) X(gluQuadricCallback) \
  X(gluQuadricDrawStyle) X(gluQuadricNormals) X(gluQuadricOrientation) X(gluQuadricTexture) \
  X(gluScaleImage) X(gluSphere) X(gluTessBeginContour) X(gluTessBeginPolygon) \
  X(gluTessCallback) X(gluTessEndContour) X(gluTessEndPolygon) X(gluTessNormal) \
  X(gluTessProperty) X(gluTessVertex) X(gluUnProject)

// Function types of the extensions the driver start-up fetches, which the system headers
// do not declare for this window system.
typedef BOOL (*PFNWGLSWAPINTERVALEXTPROC)(int interval);
// In C++ the empty parentheses mean that the function takes no arguments, so a call that passes
// one does not compile.
typedef int (*PFNWGLGETSWAPINTERVALEXTPROC)();
// The untyped ramp hides a fixed size: the function takes three tables of 256 16-bit values, red,
// green and blue in turn, which is the layout of DriverState::savedGamma. That is 3 * 256 * 2 =
// 1536 bytes, and a shorter buffer would be read past its end.
typedef BOOL (*PFNWGLSETDEVICEGAMMARAMP3DFXPROC)(HDC dc, void* ramp);
// Same ramp layout as the setter, but here the driver writes the 1536 bytes, so the caller must
// supply a full-sized buffer. The compiler cannot check this through a void pointer.
typedef BOOL (*PFNWGLGETDEVICEGAMMARAMP3DFXPROC)(HDC dc, void* ramp);
// The two frequencies and the priority are hints from 0 to 1 that guide which kind of memory the
// driver picks. The result is null when the request cannot be met, so a caller needs a fallback to
// ordinary memory.
typedef void* (*PFNWGLALLOCATEMEMORYNVPROC)(GLsizei size, GLfloat readFrequency, GLfloat writeFrequency,
                                            GLfloat priority);
// Takes back a block from the allocator above. Such a block does not come from the C or C++ heap,
// so free or delete must not be used on it, nor this function on heap memory.
typedef void (*PFNWGLFREEMEMORYNVPROC)(void* pointer);

// Extension entry points: (type, name). Fetched with wglGetProcAddress after the extension
// string names the extension; null otherwise.
#define TES_GL_EXTENSION_FUNCTIONS(X) \
  X(PFNGLLOCKARRAYSEXTPROC, glLockArraysEXT) \
  X(PFNGLUNLOCKARRAYSEXTPROC, glUnlockArraysEXT) \
  X(PFNWGLSWAPINTERVALEXTPROC, wglSwapIntervalEXT) \
  X(PFNWGLGETSWAPINTERVALEXTPROC, wglGetSwapIntervalEXT) \
  X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB) \
  X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB) \
  X(PFNWGLSETDEVICEGAMMARAMP3DFXPROC, wglSetDeviceGammaRamp3DFX) \
  X(PFNWGLGETDEVICEGAMMARAMP3DFXPROC, wglGetDeviceGammaRamp3DFX) \
  X(PFNWGLALLOCATEMEMORYNVPROC, wglAllocateMemoryNV) \
  X(PFNWGLFREEMEMORYNVPROC, wglFreeMemoryNV) \
  X(PFNGLFLUSHVERTEXARRAYRANGENVPROC, glFlushVertexArrayRangeNV) \
  X(PFNGLVERTEXARRAYRANGENVPROC, glVertexArrayRangeNV) \
  X(PFNGLDELETEFENCESNVPROC, glDeleteFencesNV) \
  X(PFNGLGENFENCESNVPROC, glGenFencesNV) \
  X(PFNGLISFENCENVPROC, glIsFenceNV) \
  X(PFNGLTESTFENCENVPROC, glTestFenceNV) \
  X(PFNGLGETFENCEIVNVPROC, glGetFenceivNV) \
  X(PFNGLFINISHFENCENVPROC, glFinishFenceNV) \
  X(PFNGLSETFENCENVPROC, glSetFenceNV)

// The base table, with one function pointer per listed name: 336 + 16 + 5 + 51 = 408 entries.
// Members stand in list order, so reordering a list changes the layout of the struct, and all code
// that uses the table must then be rebuilt together. The entries are addresses inside a driver
// library, so they can be called only while that library stays loaded.
struct GLBinding {
// Takes the pointer type from the system header's own declaration, so a signature cannot drift
// from the header. The operand of decltype is not evaluated, which is why naming the function here
// creates no reference for the linker. The leading :: matters too: it looks the name up in the
// global scope instead of finding the member of the same name that is being declared.
#define TES_GL_ENTRY(name) decltype(&::name) name;
// Same technique for names declared in namespace wgl_layer, which the platform header supplies.
// The pixel-format list uses this form as well, since its functions are looked up in that
// namespace and not in the global one.
#define TES_WGL_ENTRY(name) decltype(&wgl_layer::name) name;
  // Each list is expanded with the macro that matches where its functions are declared. For
  // example X(glBegin) becomes "decltype(&::glBegin) glBegin;", a member that points to a function
  // taking a GLenum. Both helper macros are undefined after use so that they do not leak into the
  // files that include this header.
  TES_GL_FUNCTIONS(TES_GL_ENTRY)
  TES_WGL_FUNCTIONS(TES_WGL_ENTRY)
  TES_PIXELFORMAT_FUNCTIONS(TES_WGL_ENTRY)
  TES_GLU_FUNCTIONS(TES_GL_ENTRY)
#undef TES_GL_ENTRY
#undef TES_WGL_ENTRY
};

// The extension table, kept apart from GLBinding because its entries are optional: a driver may
// offer some of these 19 functions and lack others. A null entry is therefore a normal state here,
// and code must find out that an entry is present before it calls it.
struct GLExtensionBinding {
#define TES_GL_EXTENSION_ENTRY(type, name) type name;
  // The pair (PFNGLLOCKARRAYSEXTPROC, glLockArraysEXT) becomes "PFNGLLOCKARRAYSEXTPROC
  // glLockArraysEXT;". Type and name are matched by hand in the list, so a wrong pairing would
  // compile here and show up as a bad call later.
  TES_GL_EXTENSION_FUNCTIONS(TES_GL_EXTENSION_ENTRY)
#undef TES_GL_EXTENSION_ENTRY
};

// The renderer's one binding table and its extension entry points (library-wide).
extern GLBinding tesGL;
// These pointers come from wglGetProcAddress, which needs a current context and answers for the
// driver behind it. They should not be carried over to a different driver: after a change of
// driver the table has to be fetched again.
extern GLExtensionBinding tesGLExt;

// Calls written with an entry point's name go through the tables. Only a name followed by "("
// is replaced, so tesGL.glBegin still names the table entry.
#define glAccum(...) tesGL.glAccum(__VA_ARGS__)
// The variadic form lets one pattern serve any number of arguments. The function's name appears
// again in its own replacement, but the preprocessor does not expand a macro inside itself, so
// glAlphaFunc(f, r) becomes tesGL.glAlphaFunc(f, r) and stops there. Arguments are pasted once and
// so are evaluated once.
#define glAlphaFunc(...) tesGL.glAlphaFunc(__VA_ARGS__)
// The replacement is a plain expression without a semicolon or braces, so a call that returns a
// value can still stand in a condition or an assignment, as this one does with its GLboolean
// result.
#define glAreTexturesResident(...) tesGL.glAreTexturesResident(__VA_ARGS__)
#define glArrayElement(...) tesGL.glArrayElement(__VA_ARGS__)
// Between glBegin and glEnd only vertex data and a few related calls are allowed. State changes,
// glGetError and buffer swaps belong outside the pair; the macro forwards them regardless, and the
// driver records an error instead of doing the work.
#define glBegin(...) tesGL.glBegin(__VA_ARGS__)
#define glBindTexture(...) tesGL.glBindTexture(__VA_ARGS__)
#define glBitmap(...) tesGL.glBitmap(__VA_ARGS__)
#define glBlendFunc(...) tesGL.glBlendFunc(__VA_ARGS__)
#define glCallList(...) tesGL.glCallList(__VA_ARGS__)
// Each value in the array is added to the base set by glListBase to get the list to run. With a
// base of 1000 the byte 'A', 65, runs list 1065, so the base must match the first list of the font
// or set being drawn.
#define glCallLists(...) tesGL.glCallLists(__VA_ARGS__)
#define glClear(...) tesGL.glClear(__VA_ARGS__)
#define glClearAccum(...) tesGL.glClearAccum(__VA_ARGS__)
#define glClearColor(...) tesGL.glClearColor(__VA_ARGS__)
#define glClearDepth(...) tesGL.glClearDepth(__VA_ARGS__)
#define glClearIndex(...) tesGL.glClearIndex(__VA_ARGS__)
#define glClearStencil(...) tesGL.glClearStencil(__VA_ARGS__)
#define glClipPlane(...) tesGL.glClipPlane(__VA_ARGS__)
#define glColor3b(...) tesGL.glColor3b(__VA_ARGS__)
#define glColor3bv(...) tesGL.glColor3bv(__VA_ARGS__)
#define glColor3d(...) tesGL.glColor3d(__VA_ARGS__)
#define glColor3dv(...) tesGL.glColor3dv(__VA_ARGS__)
// Because the table entries are fully typed, arguments convert just as they would with a direct
// call: glColor3f(1, 0, 0) passes the floats 1.0, 0.0 and 0.0. The integer colour forms are scaled
// by the driver instead, so glColor3ub(255, 0, 0) gives the same red.
#define glColor3f(...) tesGL.glColor3f(__VA_ARGS__)
#define glColor3fv(...) tesGL.glColor3fv(__VA_ARGS__)
#define glColor3i(...) tesGL.glColor3i(__VA_ARGS__)
#define glColor3iv(...) tesGL.glColor3iv(__VA_ARGS__)
#define glColor3s(...) tesGL.glColor3s(__VA_ARGS__)
#define glColor3sv(...) tesGL.glColor3sv(__VA_ARGS__)
#define glColor3ub(...) tesGL.glColor3ub(__VA_ARGS__)
#define glColor3ubv(...) tesGL.glColor3ubv(__VA_ARGS__)
#define glColor3ui(...) tesGL.glColor3ui(__VA_ARGS__)
#define glColor3uiv(...) tesGL.glColor3uiv(__VA_ARGS__)
#define glColor3us(...) tesGL.glColor3us(__VA_ARGS__)
#define glColor3usv(...) tesGL.glColor3usv(__VA_ARGS__)
#define glColor4b(...) tesGL.glColor4b(__VA_ARGS__)
#define glColor4bv(...) tesGL.glColor4bv(__VA_ARGS__)
#define glColor4d(...) tesGL.glColor4d(__VA_ARGS__)
#define glColor4dv(...) tesGL.glColor4dv(__VA_ARGS__)
#define glColor4f(...) tesGL.glColor4f(__VA_ARGS__)
#define glColor4fv(...) tesGL.glColor4fv(__VA_ARGS__)
#define glColor4i(...) tesGL.glColor4i(__VA_ARGS__)
#define glColor4iv(...) tesGL.glColor4iv(__VA_ARGS__)
#define glColor4s(...) tesGL.glColor4s(__VA_ARGS__)
#define glColor4sv(...) tesGL.glColor4sv(__VA_ARGS__)
#define glColor4ub(...) tesGL.glColor4ub(__VA_ARGS__)
#define glColor4ubv(...) tesGL.glColor4ubv(__VA_ARGS__)
#define glColor4ui(...) tesGL.glColor4ui(__VA_ARGS__)
#define glColor4uiv(...) tesGL.glColor4uiv(__VA_ARGS__)
#define glColor4us(...) tesGL.glColor4us(__VA_ARGS__)
#define glColor4usv(...) tesGL.glColor4usv(__VA_ARGS__)
#define glColorMask(...) tesGL.glColorMask(__VA_ARGS__)
#define glColorMaterial(...) tesGL.glColorMaterial(__VA_ARGS__)
// Stores the pointer, not the colours. The memory is read later, when an array element is drawn,
// so it must stay valid and hold the wanted values until then. The same holds for the other
// pointer calls, such as glTexCoordPointer and glVertexPointer.
#define glColorPointer(...) tesGL.glColorPointer(__VA_ARGS__)
#define glCopyPixels(...) tesGL.glCopyPixels(__VA_ARGS__)
#define glCopyTexImage1D(...) tesGL.glCopyTexImage1D(__VA_ARGS__)
#define glCopyTexImage2D(...) tesGL.glCopyTexImage2D(__VA_ARGS__)
#define glCopyTexSubImage1D(...) tesGL.glCopyTexSubImage1D(__VA_ARGS__)
#define glCopyTexSubImage2D(...) tesGL.glCopyTexSubImage2D(__VA_ARGS__)
#define glCullFace(...) tesGL.glCullFace(__VA_ARGS__)
#define glDeleteLists(...) tesGL.glDeleteLists(__VA_ARGS__)
#define glDeleteTextures(...) tesGL.glDeleteTextures(__VA_ARGS__)
#define glDepthFunc(...) tesGL.glDepthFunc(__VA_ARGS__)
#define glDepthMask(...) tesGL.glDepthMask(__VA_ARGS__)
#define glDepthRange(...) tesGL.glDepthRange(__VA_ARGS__)
#define glDisable(...) tesGL.glDisable(__VA_ARGS__)
#define glDisableClientState(...) tesGL.glDisableClientState(__VA_ARGS__)
#define glDrawArrays(...) tesGL.glDrawArrays(__VA_ARGS__)
#define glDrawBuffer(...) tesGL.glDrawBuffer(__VA_ARGS__)
// Reads through the index array and then through the arrays enabled with glEnableClientState. The
// count is the number of indices, not of primitives: two separate triangles need a count of 6. An
// enabled array whose pointer is stale would be read as well, so unused arrays should be disabled
// first.
#define glDrawElements(...) tesGL.glDrawElements(__VA_ARGS__)
#define glDrawPixels(...) tesGL.glDrawPixels(__VA_ARGS__)
#define glEdgeFlag(...) tesGL.glEdgeFlag(__VA_ARGS__)
#define glEdgeFlagPointer(...) tesGL.glEdgeFlagPointer(__VA_ARGS__)
#define glEdgeFlagv(...) tesGL.glEdgeFlagv(__VA_ARGS__)
#define glEnable(...) tesGL.glEnable(__VA_ARGS__)
#define glEnableClientState(...) tesGL.glEnableClientState(__VA_ARGS__)
// With no arguments __VA_ARGS__ is empty, and glEnd() becomes tesGL.glEnd(). The parentheses are
// still required: without them the name is not a macro call, and the statement would do nothing
// through the table.
#define glEnd(...) tesGL.glEnd(__VA_ARGS__)
#define glEndList(...) tesGL.glEndList(__VA_ARGS__)
#define glEvalCoord1d(...) tesGL.glEvalCoord1d(__VA_ARGS__)
#define glEvalCoord1dv(...) tesGL.glEvalCoord1dv(__VA_ARGS__)
#define glEvalCoord1f(...) tesGL.glEvalCoord1f(__VA_ARGS__)
#define glEvalCoord1fv(...) tesGL.glEvalCoord1fv(__VA_ARGS__)
#define glEvalCoord2d(...) tesGL.glEvalCoord2d(__VA_ARGS__)
#define glEvalCoord2dv(...) tesGL.glEvalCoord2dv(__VA_ARGS__)
#define glEvalCoord2f(...) tesGL.glEvalCoord2f(__VA_ARGS__)
#define glEvalCoord2fv(...) tesGL.glEvalCoord2fv(__VA_ARGS__)
#define glEvalMesh1(...) tesGL.glEvalMesh1(__VA_ARGS__)
#define glEvalMesh2(...) tesGL.glEvalMesh2(__VA_ARGS__)
#define glEvalPoint1(...) tesGL.glEvalPoint1(__VA_ARGS__)
#define glEvalPoint2(...) tesGL.glEvalPoint2(__VA_ARGS__)
#define glFeedbackBuffer(...) tesGL.glFeedbackBuffer(__VA_ARGS__)
#define glFinish(...) tesGL.glFinish(__VA_ARGS__)
#define glFlush(...) tesGL.glFlush(__VA_ARGS__)
#define glFogf(...) tesGL.glFogf(__VA_ARGS__)
#define glFogfv(...) tesGL.glFogfv(__VA_ARGS__)
#define glFogi(...) tesGL.glFogi(__VA_ARGS__)
#define glFogiv(...) tesGL.glFogiv(__VA_ARGS__)
#define glFrontFace(...) tesGL.glFrontFace(__VA_ARGS__)
#define glFrustum(...) tesGL.glFrustum(__VA_ARGS__)
#define glGenLists(...) tesGL.glGenLists(__VA_ARGS__)
#define glGenTextures(...) tesGL.glGenTextures(__VA_ARGS__)
#define glGetBooleanv(...) tesGL.glGetBooleanv(__VA_ARGS__)
#define glGetClipPlane(...) tesGL.glGetClipPlane(__VA_ARGS__)
#define glGetDoublev(...) tesGL.glGetDoublev(__VA_ARGS__)
// Returns a recorded error and clears it, so a second call does not report the same one again.
// Store the result if it is needed twice. Nested use works because arguments are expanded first:
// gluErrorString(glGetError()) becomes tesGL.gluErrorString(tesGL.glGetError()).
#define glGetError(...) tesGL.glGetError(__VA_ARGS__)
#define glGetFloatv(...) tesGL.glGetFloatv(__VA_ARGS__)
// The number of values written depends on the name asked for, and the pointer type does not show
// it: GL_VIEWPORT writes four integers, GL_MAX_TEXTURE_SIZE writes one. The caller must size the
// buffer for the query.
#define glGetIntegerv(...) tesGL.glGetIntegerv(__VA_ARGS__)
#define glGetLightfv(...) tesGL.glGetLightfv(__VA_ARGS__)
#define glGetLightiv(...) tesGL.glGetLightiv(__VA_ARGS__)
#define glGetMapdv(...) tesGL.glGetMapdv(__VA_ARGS__)
#define glGetMapfv(...) tesGL.glGetMapfv(__VA_ARGS__)
#define glGetMapiv(...) tesGL.glGetMapiv(__VA_ARGS__)
#define glGetMaterialfv(...) tesGL.glGetMaterialfv(__VA_ARGS__)
#define glGetMaterialiv(...) tesGL.glGetMaterialiv(__VA_ARGS__)
#define glGetPixelMapfv(...) tesGL.glGetPixelMapfv(__VA_ARGS__)
#define glGetPixelMapuiv(...) tesGL.glGetPixelMapuiv(__VA_ARGS__)
#define glGetPixelMapusv(...) tesGL.glGetPixelMapusv(__VA_ARGS__)
#define glGetPointerv(...) tesGL.glGetPointerv(__VA_ARGS__)
#define glGetPolygonStipple(...) tesGL.glGetPolygonStipple(__VA_ARGS__)
// Needs a current context; without one the result is null. The text belongs to the driver and must
// not be freed or changed. A plain substring search in the extension string can match too much:
// looking for GL_EXT_texture also succeeds on GL_EXT_texture3D.
#define glGetString(...) tesGL.glGetString(__VA_ARGS__)
#define glGetTexEnvfv(...) tesGL.glGetTexEnvfv(__VA_ARGS__)
#define glGetTexEnviv(...) tesGL.glGetTexEnviv(__VA_ARGS__)
#define glGetTexGendv(...) tesGL.glGetTexGendv(__VA_ARGS__)
#define glGetTexGenfv(...) tesGL.glGetTexGenfv(__VA_ARGS__)
#define glGetTexGeniv(...) tesGL.glGetTexGeniv(__VA_ARGS__)
#define glGetTexImage(...) tesGL.glGetTexImage(__VA_ARGS__)
#define glGetTexLevelParameterfv(...) tesGL.glGetTexLevelParameterfv(__VA_ARGS__)
#define glGetTexLevelParameteriv(...) tesGL.glGetTexLevelParameteriv(__VA_ARGS__)
#define glGetTexParameterfv(...) tesGL.glGetTexParameterfv(__VA_ARGS__)
#define glGetTexParameteriv(...) tesGL.glGetTexParameteriv(__VA_ARGS__)
#define glHint(...) tesGL.glHint(__VA_ARGS__)
#define glIndexMask(...) tesGL.glIndexMask(__VA_ARGS__)
#define glIndexPointer(...) tesGL.glIndexPointer(__VA_ARGS__)
#define glIndexd(...) tesGL.glIndexd(__VA_ARGS__)
#define glIndexdv(...) tesGL.glIndexdv(__VA_ARGS__)
#define glIndexf(...) tesGL.glIndexf(__VA_ARGS__)
#define glIndexfv(...) tesGL.glIndexfv(__VA_ARGS__)
#define glIndexi(...) tesGL.glIndexi(__VA_ARGS__)
#define glIndexiv(...) tesGL.glIndexiv(__VA_ARGS__)
#define glIndexs(...) tesGL.glIndexs(__VA_ARGS__)
#define glIndexsv(...) tesGL.glIndexsv(__VA_ARGS__)
#define glIndexub(...) tesGL.glIndexub(__VA_ARGS__)
#define glIndexubv(...) tesGL.glIndexubv(__VA_ARGS__)
#define glInitNames(...) tesGL.glInitNames(__VA_ARGS__)
// Sets several array pointers at once, and also enables the arrays that the format names and
// disables the others of the standard set, so earlier glEnableClientState calls may be undone.
// With GL_T2F_V3F and a stride of 0, one vertex takes 2 + 3 floats, or 20 bytes.
#define glInterleavedArrays(...) tesGL.glInterleavedArrays(__VA_ARGS__)
#define glIsEnabled(...) tesGL.glIsEnabled(__VA_ARGS__)
#define glIsList(...) tesGL.glIsList(__VA_ARGS__)
#define glIsTexture(...) tesGL.glIsTexture(__VA_ARGS__)
#define glLightModelf(...) tesGL.glLightModelf(__VA_ARGS__)
#define glLightModelfv(...) tesGL.glLightModelfv(__VA_ARGS__)
#define glLightModeli(...) tesGL.glLightModeli(__VA_ARGS__)
#define glLightModeliv(...) tesGL.glLightModeliv(__VA_ARGS__)
#define glLightf(...) tesGL.glLightf(__VA_ARGS__)
#define glLightfv(...) tesGL.glLightfv(__VA_ARGS__)
#define glLighti(...) tesGL.glLighti(__VA_ARGS__)
#define glLightiv(...) tesGL.glLightiv(__VA_ARGS__)
#define glLineStipple(...) tesGL.glLineStipple(__VA_ARGS__)
#define glLineWidth(...) tesGL.glLineWidth(__VA_ARGS__)
#define glListBase(...) tesGL.glListBase(__VA_ARGS__)
#define glLoadIdentity(...) tesGL.glLoadIdentity(__VA_ARGS__)
#define glLoadMatrixd(...) tesGL.glLoadMatrixd(__VA_ARGS__)
#define glLoadMatrixf(...) tesGL.glLoadMatrixf(__VA_ARGS__)
#define glLoadName(...) tesGL.glLoadName(__VA_ARGS__)
#define glLogicOp(...) tesGL.glLogicOp(__VA_ARGS__)
#define glMap1d(...) tesGL.glMap1d(__VA_ARGS__)
#define glMap1f(...) tesGL.glMap1f(__VA_ARGS__)
#define glMap2d(...) tesGL.glMap2d(__VA_ARGS__)
#define glMap2f(...) tesGL.glMap2f(__VA_ARGS__)
#define glMapGrid1d(...) tesGL.glMapGrid1d(__VA_ARGS__)
#define glMapGrid1f(...) tesGL.glMapGrid1f(__VA_ARGS__)
#define glMapGrid2d(...) tesGL.glMapGrid2d(__VA_ARGS__)
#define glMapGrid2f(...) tesGL.glMapGrid2f(__VA_ARGS__)
#define glMaterialf(...) tesGL.glMaterialf(__VA_ARGS__)
#define glMaterialfv(...) tesGL.glMaterialfv(__VA_ARGS__)
#define glMateriali(...) tesGL.glMateriali(__VA_ARGS__)
#define glMaterialiv(...) tesGL.glMaterialiv(__VA_ARGS__)
// Selects the matrix stack that the later load, multiply, push and pop calls work on. The
// selection stays in force until it is changed, so code that switches to the projection or texture
// matrix must switch back before others change the modelview matrix.
#define glMatrixMode(...) tesGL.glMatrixMode(__VA_ARGS__)
#define glMultMatrixd(...) tesGL.glMultMatrixd(__VA_ARGS__)
#define glMultMatrixf(...) tesGL.glMultMatrixf(__VA_ARGS__)
// Starts recording commands into a list until glEndList. Some calls are carried out at once and
// not recorded, among them the queries, glGenLists and the array pointer calls, so a list does not
// replay them.
#define glNewList(...) tesGL.glNewList(__VA_ARGS__)
#define glNormal3b(...) tesGL.glNormal3b(__VA_ARGS__)
#define glNormal3bv(...) tesGL.glNormal3bv(__VA_ARGS__)
#define glNormal3d(...) tesGL.glNormal3d(__VA_ARGS__)
#define glNormal3dv(...) tesGL.glNormal3dv(__VA_ARGS__)
#define glNormal3f(...) tesGL.glNormal3f(__VA_ARGS__)
#define glNormal3fv(...) tesGL.glNormal3fv(__VA_ARGS__)
#define glNormal3i(...) tesGL.glNormal3i(__VA_ARGS__)
#define glNormal3iv(...) tesGL.glNormal3iv(__VA_ARGS__)
#define glNormal3s(...) tesGL.glNormal3s(__VA_ARGS__)
#define glNormal3sv(...) tesGL.glNormal3sv(__VA_ARGS__)
#define glNormalPointer(...) tesGL.glNormalPointer(__VA_ARGS__)
#define glOrtho(...) tesGL.glOrtho(__VA_ARGS__)
#define glPassThrough(...) tesGL.glPassThrough(__VA_ARGS__)
#define glPixelMapfv(...) tesGL.glPixelMapfv(__VA_ARGS__)
#define glPixelMapuiv(...) tesGL.glPixelMapuiv(__VA_ARGS__)
#define glPixelMapusv(...) tesGL.glPixelMapusv(__VA_ARGS__)
#define glPixelStoref(...) tesGL.glPixelStoref(__VA_ARGS__)
// Pixel store settings last until changed and affect later transfers. The default row alignment is
// 4: an RGB image 5 pixels wide has 15 bytes per row, but rows are taken to start 16 bytes apart.
// Tightly packed rows of such a width need an alignment of 1.
#define glPixelStorei(...) tesGL.glPixelStorei(__VA_ARGS__)
#define glPixelTransferf(...) tesGL.glPixelTransferf(__VA_ARGS__)
#define glPixelTransferi(...) tesGL.glPixelTransferi(__VA_ARGS__)
#define glPixelZoom(...) tesGL.glPixelZoom(__VA_ARGS__)
#define glPointSize(...) tesGL.glPointSize(__VA_ARGS__)
#define glPolygonMode(...) tesGL.glPolygonMode(__VA_ARGS__)
#define glPolygonOffset(...) tesGL.glPolygonOffset(__VA_ARGS__)
#define glPolygonStipple(...) tesGL.glPolygonStipple(__VA_ARGS__)
#define glPopAttrib(...) tesGL.glPopAttrib(__VA_ARGS__)
#define glPopClientAttrib(...) tesGL.glPopClientAttrib(__VA_ARGS__)
#define glPopMatrix(...) tesGL.glPopMatrix(__VA_ARGS__)
#define glPopName(...) tesGL.glPopName(__VA_ARGS__)
#define glPrioritizeTextures(...) tesGL.glPrioritizeTextures(__VA_ARGS__)
#define glPushAttrib(...) tesGL.glPushAttrib(__VA_ARGS__)
#define glPushClientAttrib(...) tesGL.glPushClientAttrib(__VA_ARGS__)
#define glPushMatrix(...) tesGL.glPushMatrix(__VA_ARGS__)
#define glPushName(...) tesGL.glPushName(__VA_ARGS__)
#define glRasterPos2d(...) tesGL.glRasterPos2d(__VA_ARGS__)
#define glRasterPos2dv(...) tesGL.glRasterPos2dv(__VA_ARGS__)
#define glRasterPos2f(...) tesGL.glRasterPos2f(__VA_ARGS__)
#define glRasterPos2fv(...) tesGL.glRasterPos2fv(__VA_ARGS__)
#define glRasterPos2i(...) tesGL.glRasterPos2i(__VA_ARGS__)
#define glRasterPos2iv(...) tesGL.glRasterPos2iv(__VA_ARGS__)
#define glRasterPos2s(...) tesGL.glRasterPos2s(__VA_ARGS__)
#define glRasterPos2sv(...) tesGL.glRasterPos2sv(__VA_ARGS__)
#define glRasterPos3d(...) tesGL.glRasterPos3d(__VA_ARGS__)
#define glRasterPos3dv(...) tesGL.glRasterPos3dv(__VA_ARGS__)
#define glRasterPos3f(...) tesGL.glRasterPos3f(__VA_ARGS__)
#define glRasterPos3fv(...) tesGL.glRasterPos3fv(__VA_ARGS__)
#define glRasterPos3i(...) tesGL.glRasterPos3i(__VA_ARGS__)
#define glRasterPos3iv(...) tesGL.glRasterPos3iv(__VA_ARGS__)
#define glRasterPos3s(...) tesGL.glRasterPos3s(__VA_ARGS__)
#define glRasterPos3sv(...) tesGL.glRasterPos3sv(__VA_ARGS__)
#define glRasterPos4d(...) tesGL.glRasterPos4d(__VA_ARGS__)
#define glRasterPos4dv(...) tesGL.glRasterPos4dv(__VA_ARGS__)
#define glRasterPos4f(...) tesGL.glRasterPos4f(__VA_ARGS__)
#define glRasterPos4fv(...) tesGL.glRasterPos4fv(__VA_ARGS__)
#define glRasterPos4i(...) tesGL.glRasterPos4i(__VA_ARGS__)
#define glRasterPos4iv(...) tesGL.glRasterPos4iv(__VA_ARGS__)
#define glRasterPos4s(...) tesGL.glRasterPos4s(__VA_ARGS__)
#define glRasterPos4sv(...) tesGL.glRasterPos4sv(__VA_ARGS__)
#define glReadBuffer(...) tesGL.glReadBuffer(__VA_ARGS__)
// Writes into caller memory using the pack alignment, so the buffer must allow for padded rows. It
// also waits for the drawing that affects the pixels, which makes it costly in the middle of a
// frame.
#define glReadPixels(...) tesGL.glReadPixels(__VA_ARGS__)
#define glRectd(...) tesGL.glRectd(__VA_ARGS__)
#define glRectdv(...) tesGL.glRectdv(__VA_ARGS__)
#define glRectf(...) tesGL.glRectf(__VA_ARGS__)
#define glRectfv(...) tesGL.glRectfv(__VA_ARGS__)
#define glRecti(...) tesGL.glRecti(__VA_ARGS__)
#define glRectiv(...) tesGL.glRectiv(__VA_ARGS__)
#define glRects(...) tesGL.glRects(__VA_ARGS__)
#define glRectsv(...) tesGL.glRectsv(__VA_ARGS__)
#define glRenderMode(...) tesGL.glRenderMode(__VA_ARGS__)
#define glRotated(...) tesGL.glRotated(__VA_ARGS__)
#define glRotatef(...) tesGL.glRotatef(__VA_ARGS__)
#define glScaled(...) tesGL.glScaled(__VA_ARGS__)
// Multiplies onto the current matrix, so the call written last acts on the vertex first. After
// glTranslatef(10, 0, 0) and then glScalef(2, 2, 2), x = 3 is scaled to 6 and then moved to 16; in
// the opposite order the result is 26.
#define glScalef(...) tesGL.glScalef(__VA_ARGS__)
// The origin is the lower left corner of the window, as it is for glViewport, while window systems
// usually count from the top. A box 100 high at the top of a window 480 high therefore has y = 480
// - 100 = 380.
#define glScissor(...) tesGL.glScissor(__VA_ARGS__)
#define glSelectBuffer(...) tesGL.glSelectBuffer(__VA_ARGS__)
#define glShadeModel(...) tesGL.glShadeModel(__VA_ARGS__)
#define glStencilFunc(...) tesGL.glStencilFunc(__VA_ARGS__)
#define glStencilMask(...) tesGL.glStencilMask(__VA_ARGS__)
#define glStencilOp(...) tesGL.glStencilOp(__VA_ARGS__)
#define glTexCoord1d(...) tesGL.glTexCoord1d(__VA_ARGS__)
#define glTexCoord1dv(...) tesGL.glTexCoord1dv(__VA_ARGS__)
#define glTexCoord1f(...) tesGL.glTexCoord1f(__VA_ARGS__)
#define glTexCoord1fv(...) tesGL.glTexCoord1fv(__VA_ARGS__)
#define glTexCoord1i(...) tesGL.glTexCoord1i(__VA_ARGS__)
#define glTexCoord1iv(...) tesGL.glTexCoord1iv(__VA_ARGS__)
#define glTexCoord1s(...) tesGL.glTexCoord1s(__VA_ARGS__)
#define glTexCoord1sv(...) tesGL.glTexCoord1sv(__VA_ARGS__)
#define glTexCoord2d(...) tesGL.glTexCoord2d(__VA_ARGS__)
#define glTexCoord2dv(...) tesGL.glTexCoord2dv(__VA_ARGS__)
#define glTexCoord2f(...) tesGL.glTexCoord2f(__VA_ARGS__)
#define glTexCoord2fv(...) tesGL.glTexCoord2fv(__VA_ARGS__)
#define glTexCoord2i(...) tesGL.glTexCoord2i(__VA_ARGS__)
#define glTexCoord2iv(...) tesGL.glTexCoord2iv(__VA_ARGS__)
#define glTexCoord2s(...) tesGL.glTexCoord2s(__VA_ARGS__)
#define glTexCoord2sv(...) tesGL.glTexCoord2sv(__VA_ARGS__)
#define glTexCoord3d(...) tesGL.glTexCoord3d(__VA_ARGS__)
#define glTexCoord3dv(...) tesGL.glTexCoord3dv(__VA_ARGS__)
#define glTexCoord3f(...) tesGL.glTexCoord3f(__VA_ARGS__)
#define glTexCoord3fv(...) tesGL.glTexCoord3fv(__VA_ARGS__)
#define glTexCoord3i(...) tesGL.glTexCoord3i(__VA_ARGS__)
#define glTexCoord3iv(...) tesGL.glTexCoord3iv(__VA_ARGS__)
#define glTexCoord3s(...) tesGL.glTexCoord3s(__VA_ARGS__)
#define glTexCoord3sv(...) tesGL.glTexCoord3sv(__VA_ARGS__)
#define glTexCoord4d(...) tesGL.glTexCoord4d(__VA_ARGS__)
#define glTexCoord4dv(...) tesGL.glTexCoord4dv(__VA_ARGS__)
#define glTexCoord4f(...) tesGL.glTexCoord4f(__VA_ARGS__)
#define glTexCoord4fv(...) tesGL.glTexCoord4fv(__VA_ARGS__)
#define glTexCoord4i(...) tesGL.glTexCoord4i(__VA_ARGS__)
#define glTexCoord4iv(...) tesGL.glTexCoord4iv(__VA_ARGS__)
#define glTexCoord4s(...) tesGL.glTexCoord4s(__VA_ARGS__)
#define glTexCoord4sv(...) tesGL.glTexCoord4sv(__VA_ARGS__)
#define glTexCoordPointer(...) tesGL.glTexCoordPointer(__VA_ARGS__)
#define glTexEnvf(...) tesGL.glTexEnvf(__VA_ARGS__)
#define glTexEnvfv(...) tesGL.glTexEnvfv(__VA_ARGS__)
#define glTexEnvi(...) tesGL.glTexEnvi(__VA_ARGS__)
#define glTexEnviv(...) tesGL.glTexEnviv(__VA_ARGS__)
#define glTexGend(...) tesGL.glTexGend(__VA_ARGS__)
#define glTexGendv(...) tesGL.glTexGendv(__VA_ARGS__)
#define glTexGenf(...) tesGL.glTexGenf(__VA_ARGS__)
#define glTexGenfv(...) tesGL.glTexGenfv(__VA_ARGS__)
#define glTexGeni(...) tesGL.glTexGeni(__VA_ARGS__)
#define glTexGeniv(...) tesGL.glTexGeniv(__VA_ARGS__)
#define glTexImage1D(...) tesGL.glTexImage1D(__VA_ARGS__)
// The driver has taken what it needs from the pixel memory when the call returns, so the buffer
// may be reused or freed afterwards. A null pointer allocates the texture with undefined contents,
// which are to be filled later with glTexSubImage2D.
#define glTexImage2D(...) tesGL.glTexImage2D(__VA_ARGS__)
#define glTexParameterf(...) tesGL.glTexParameterf(__VA_ARGS__)
#define glTexParameterfv(...) tesGL.glTexParameterfv(__VA_ARGS__)
#define glTexParameteri(...) tesGL.glTexParameteri(__VA_ARGS__)
#define glTexParameteriv(...) tesGL.glTexParameteriv(__VA_ARGS__)
#define glTexSubImage1D(...) tesGL.glTexSubImage1D(__VA_ARGS__)
#define glTexSubImage2D(...) tesGL.glTexSubImage2D(__VA_ARGS__)
#define glTranslated(...) tesGL.glTranslated(__VA_ARGS__)
#define glTranslatef(...) tesGL.glTranslatef(__VA_ARGS__)
#define glVertex2d(...) tesGL.glVertex2d(__VA_ARGS__)
#define glVertex2dv(...) tesGL.glVertex2dv(__VA_ARGS__)
#define glVertex2f(...) tesGL.glVertex2f(__VA_ARGS__)
#define glVertex2fv(...) tesGL.glVertex2fv(__VA_ARGS__)
#define glVertex2i(...) tesGL.glVertex2i(__VA_ARGS__)
#define glVertex2iv(...) tesGL.glVertex2iv(__VA_ARGS__)
#define glVertex2s(...) tesGL.glVertex2s(__VA_ARGS__)
#define glVertex2sv(...) tesGL.glVertex2sv(__VA_ARGS__)
#define glVertex3d(...) tesGL.glVertex3d(__VA_ARGS__)
#define glVertex3dv(...) tesGL.glVertex3dv(__VA_ARGS__)
#define glVertex3f(...) tesGL.glVertex3f(__VA_ARGS__)
#define glVertex3fv(...) tesGL.glVertex3fv(__VA_ARGS__)
#define glVertex3i(...) tesGL.glVertex3i(__VA_ARGS__)
#define glVertex3iv(...) tesGL.glVertex3iv(__VA_ARGS__)
#define glVertex3s(...) tesGL.glVertex3s(__VA_ARGS__)
#define glVertex3sv(...) tesGL.glVertex3sv(__VA_ARGS__)
#define glVertex4d(...) tesGL.glVertex4d(__VA_ARGS__)
#define glVertex4dv(...) tesGL.glVertex4dv(__VA_ARGS__)
#define glVertex4f(...) tesGL.glVertex4f(__VA_ARGS__)
#define glVertex4fv(...) tesGL.glVertex4fv(__VA_ARGS__)
#define glVertex4i(...) tesGL.glVertex4i(__VA_ARGS__)
#define glVertex4iv(...) tesGL.glVertex4iv(__VA_ARGS__)
#define glVertex4s(...) tesGL.glVertex4s(__VA_ARGS__)
#define glVertex4sv(...) tesGL.glVertex4sv(__VA_ARGS__)
// A stride of 0 means tightly packed, not "no step": three floats per vertex then lie 12 bytes
// apart. For vertices inside a larger struct, pass the size of the whole struct.
#define glVertexPointer(...) tesGL.glVertexPointer(__VA_ARGS__)
#define glViewport(...) tesGL.glViewport(__VA_ARGS__)
// From here on the calls manage contexts instead of drawing. They go through the same table, so a
// context is created, made current and deleted by the library that also supplies the drawing
// functions. Do not mix in calls that bypass the table.
#define wglCopyContext(...) tesGL.wglCopyContext(__VA_ARGS__)
// The device context must already have a pixel format set, so this comes after SetPixelFormat. The
// result is null on failure, and the new context is not yet current.
#define wglCreateContext(...) tesGL.wglCreateContext(__VA_ARGS__)
#define wglCreateLayerContext(...) tesGL.wglCreateLayerContext(__VA_ARGS__)
// The handle is dead after this call, so any saved copy, such as firstContext, has to be cleared
// too. Objects that must be deleted by name need to go first, while a context that holds them is
// still current.
#define wglDeleteContext(...) tesGL.wglDeleteContext(__VA_ARGS__)
#define wglDescribeLayerPlane(...) tesGL.wglDescribeLayerPlane(__VA_ARGS__)
#define wglGetCurrentContext(...) tesGL.wglGetCurrentContext(__VA_ARGS__)
#define wglGetCurrentDC(...) tesGL.wglGetCurrentDC(__VA_ARGS__)
#define wglGetLayerPaletteEntries(...) tesGL.wglGetLayerPaletteEntries(__VA_ARGS__)
// Answers for the current context, so it is useful only after wglMakeCurrent has succeeded. It
// returns null for names it does not know, and on Windows also for the OpenGL 1.1 functions, which
// are library exports. That is why the base functions and the extensions are loaded by different
// means.
#define wglGetProcAddress(...) tesGL.wglGetProcAddress(__VA_ARGS__)
// Binds a context to the calling thread, and drawing calls on that thread then go to it. Passing a
// null context releases the current one. Most entries of the tables have no useful effect until
// this has succeeded.
#define wglMakeCurrent(...) tesGL.wglMakeCurrent(__VA_ARGS__)
#define wglRealizeLayerPalette(...) tesGL.wglRealizeLayerPalette(__VA_ARGS__)
#define wglSetLayerPaletteEntries(...) tesGL.wglSetLayerPaletteEntries(__VA_ARGS__)
// Lets the second context use the display lists and textures of the first. Call it before the
// second context has made objects of its own, as the sharing can fail otherwise.
#define wglShareLists(...) tesGL.wglShareLists(__VA_ARGS__)
#define wglSwapLayerBuffers(...) tesGL.wglSwapLayerBuffers(__VA_ARGS__)
#define wglUseFontBitmapsA(...) tesGL.wglUseFontBitmapsA(__VA_ARGS__)
#define wglUseFontOutlinesA(...) tesGL.wglUseFontOutlinesA(__VA_ARGS__)
// The pixel-format names carry no gl or wgl prefix, so these five macros are the likeliest to hit
// unrelated code. A method call such as view.SwapBuffers(dc) would turn into
// view.tesGL.SwapBuffers(dc) and fail to compile; give methods other names.
#define ChoosePixelFormat(...) tesGL.ChoosePixelFormat(__VA_ARGS__)
#define DescribePixelFormat(...) tesGL.DescribePixelFormat(__VA_ARGS__)
#define GetPixelFormat(...) tesGL.GetPixelFormat(__VA_ARGS__)
// On Windows the format of a window can be set only once, so a different choice later needs a new
// window. The index passed here comes from ChoosePixelFormat, which returns 0 on failure; valid
// indices start at 1.
#define SetPixelFormat(...) tesGL.SetPixelFormat(__VA_ARGS__)
// Shows the back buffer of a double-buffered window. The contents of the back buffer are undefined
// afterwards unless the pixel format promises otherwise, so the next frame should be drawn in
// full.
#define SwapBuffers(...) tesGL.SwapBuffers(__VA_ARGS__)
#define gluBeginCurve(...) tesGL.gluBeginCurve(__VA_ARGS__)
#define gluBeginPolygon(...) tesGL.gluBeginPolygon(__VA_ARGS__)
#define gluBeginSurface(...) tesGL.gluBeginSurface(__VA_ARGS__)
#define gluBeginTrim(...) tesGL.gluBeginTrim(__VA_ARGS__)
#define gluBuild1DMipmaps(...) tesGL.gluBuild1DMipmaps(__VA_ARGS__)
// Reports failure by its return value: 0 means success, anything else is a code for
// gluErrorString. It scales the image to sizes the driver accepts, so the stored texture may
// differ in size from the source.
#define gluBuild2DMipmaps(...) tesGL.gluBuild2DMipmaps(__VA_ARGS__)
#define gluCylinder(...) tesGL.gluCylinder(__VA_ARGS__)
#define gluDeleteNurbsRenderer(...) tesGL.gluDeleteNurbsRenderer(__VA_ARGS__)
#define gluDeleteQuadric(...) tesGL.gluDeleteQuadric(__VA_ARGS__)
#define gluDeleteTess(...) tesGL.gluDeleteTess(__VA_ARGS__)
#define gluDisk(...) tesGL.gluDisk(__VA_ARGS__)
#define gluEndCurve(...) tesGL.gluEndCurve(__VA_ARGS__)
#define gluEndPolygon(...) tesGL.gluEndPolygon(__VA_ARGS__)
#define gluEndSurface(...) tesGL.gluEndSurface(__VA_ARGS__)
#define gluEndTrim(...) tesGL.gluEndTrim(__VA_ARGS__)
#define gluErrorString(...) tesGL.gluErrorString(__VA_ARGS__)
#define gluGetNurbsProperty(...) tesGL.gluGetNurbsProperty(__VA_ARGS__)
#define gluGetString(...) tesGL.gluGetString(__VA_ARGS__)
#define gluGetTessProperty(...) tesGL.gluGetTessProperty(__VA_ARGS__)
#define gluLoadSamplingMatrices(...) tesGL.gluLoadSamplingMatrices(__VA_ARGS__)
#define gluLookAt(...) tesGL.gluLookAt(__VA_ARGS__)
#define gluNewNurbsRenderer(...) tesGL.gluNewNurbsRenderer(__VA_ARGS__)
#define gluNewQuadric(...) tesGL.gluNewQuadric(__VA_ARGS__)
#define gluNewTess(...) tesGL.gluNewTess(__VA_ARGS__)
#define gluNextContour(...) tesGL.gluNextContour(__VA_ARGS__)
#define gluNurbsCallback(...) tesGL.gluNurbsCallback(__VA_ARGS__)
#define gluNurbsCurve(...) tesGL.gluNurbsCurve(__VA_ARGS__)
#define gluNurbsProperty(...) tesGL.gluNurbsProperty(__VA_ARGS__)
#define gluNurbsSurface(...) tesGL.gluNurbsSurface(__VA_ARGS__)
#define gluOrtho2D(...) tesGL.gluOrtho2D(__VA_ARGS__)
#define gluPartialDisk(...) tesGL.gluPartialDisk(__VA_ARGS__)
// Multiplies onto the current matrix, so the projection matrix is normally selected and reset
// first. The aspect is converted to double only after the argument is computed: 640 / 480 in
// integers gives 1, while 640.0 / 480 gives about 1.333. The near distance must be greater than 0.
#define gluPerspective(...) tesGL.gluPerspective(__VA_ARGS__)
#define gluPickMatrix(...) tesGL.gluPickMatrix(__VA_ARGS__)
#define gluProject(...) tesGL.gluProject(__VA_ARGS__)
#define gluPwlCurve(...) tesGL.gluPwlCurve(__VA_ARGS__)
#define gluQuadricCallback(...) tesGL.gluQuadricCallback(__VA_ARGS__)
#define gluQuadricDrawStyle(...) tesGL.gluQuadricDrawStyle(__VA_ARGS__)
#define gluQuadricNormals(...) tesGL.gluQuadricNormals(__VA_ARGS__)
#define gluQuadricOrientation(...) tesGL.gluQuadricOrientation(__VA_ARGS__)
#define gluQuadricTexture(...) tesGL.gluQuadricTexture(__VA_ARGS__)
#define gluScaleImage(...) tesGL.gluScaleImage(__VA_ARGS__)
#define gluSphere(...) tesGL.gluSphere(__VA_ARGS__)
#define gluTessBeginContour(...) tesGL.gluTessBeginContour(__VA_ARGS__)
#define gluTessBeginPolygon(...) tesGL.gluTessBeginPolygon(__VA_ARGS__)
// Take care when a GL function itself is the callback. In gluTessCallback(t, GLU_TESS_BEGIN,
// glBegin) the last name has no "(" after it, so it is not replaced and means the system header's
// function, which the renderer does not link. Pass tesGL.glBegin, with the cast the parameter type
// needs.
#define gluTessCallback(...) tesGL.gluTessCallback(__VA_ARGS__)
#define gluTessEndContour(...) tesGL.gluTessEndContour(__VA_ARGS__)
#define gluTessEndPolygon(...) tesGL.gluTessEndPolygon(__VA_ARGS__)
#define gluTessNormal(...) tesGL.gluTessNormal(__VA_ARGS__)
#define gluTessProperty(...) tesGL.gluTessProperty(__VA_ARGS__)
// The vertex data pointer is handed back to the callbacks, which may not run until
// gluTessEndPolygon. Each vertex therefore needs storage of its own that lives until then; one
// local variable reused in a loop would make the vertices alike.
#define gluTessVertex(...) tesGL.gluTessVertex(__VA_ARGS__)
#define gluUnProject(...) tesGL.gluUnProject(__VA_ARGS__)
// From here on calls go to tesGLExt, whose entries may be null, and the macro calls them
// unchecked. Test the entry under its full name, tesGLExt.glLockArraysEXT, since the bare name
// without "(" is not replaced. While arrays are locked their contents must not change, so each
// lock is paired with the unlock below.
#define glLockArraysEXT(...) tesGLExt.glLockArraysEXT(__VA_ARGS__)
#define glUnlockArraysEXT(...) tesGLExt.glUnlockArraysEXT(__VA_ARGS__)
// An interval of 0 swaps without waiting, 1 waits for a vertical blank before each swap. The
// setting applies to the current context's window, so make the context current first.
#define wglSwapIntervalEXT(...) tesGLExt.wglSwapIntervalEXT(__VA_ARGS__)
#define wglGetSwapIntervalEXT(...) tesGLExt.wglGetSwapIntervalEXT(__VA_ARGS__)
// Selects the texture unit for state such as binding, enabling and the texture matrix. It does not
// move the client-side unit, so code that leaves it on another unit changes what later
// glBindTexture calls affect.
#define glActiveTextureARB(...) tesGLExt.glActiveTextureARB(__VA_ARGS__)
// Selects the unit that glTexCoordPointer and the texture coordinate array switches refer to. This
// selection is separate from glActiveTextureARB, so setting up a second unit with arrays takes
// both calls, and both should be put back to the first unit.
#define glClientActiveTextureARB(...) tesGLExt.glClientActiveTextureARB(__VA_ARGS__)
// Changes the output of the display, not just the pixels of one window, so the earlier ramp has to
// be read and kept before the first change and put back at shutdown.
#define wglSetDeviceGammaRamp3DFX(...) tesGLExt.wglSetDeviceGammaRamp3DFX(__VA_ARGS__)
#define wglGetDeviceGammaRamp3DFX(...) tesGLExt.wglGetDeviceGammaRamp3DFX(__VA_ARGS__)
// Memory for the vertex array range. Reading it back with the processor can be very slow, so build
// vertices elsewhere or write them in order instead of updating them in place.
#define wglAllocateMemoryNV(...) tesGLExt.wglAllocateMemoryNV(__VA_ARGS__)
#define wglFreeMemoryNV(...) tesGLExt.wglFreeMemoryNV(__VA_ARGS__)
#define glFlushVertexArrayRangeNV(...) tesGLExt.glFlushVertexArrayRangeNV(__VA_ARGS__)
// Names the block that vertex arrays may be fetched from directly by the hardware. Drawing can
// then still be reading the block after the draw call returns, so data must not be overwritten or
// freed until a fence shows that the drawing is finished.
#define glVertexArrayRangeNV(...) tesGLExt.glVertexArrayRangeNV(__VA_ARGS__)
#define glDeleteFencesNV(...) tesGLExt.glDeleteFencesNV(__VA_ARGS__)
#define glGenFencesNV(...) tesGLExt.glGenFencesNV(__VA_ARGS__)
#define glIsFenceNV(...) tesGLExt.glIsFenceNV(__VA_ARGS__)
// Asks without waiting whether the commands before the fence are done, which lets the caller do
// other work or pick another part of the buffer. The fence must have been set before.
#define glTestFenceNV(...) tesGLExt.glTestFenceNV(__VA_ARGS__)
#define glGetFenceivNV(...) tesGLExt.glGetFenceivNV(__VA_ARGS__)
// Blocks until the fence is passed. Use it when the memory is needed now; when there is a choice,
// glTestFenceNV avoids the stall.
#define glFinishFenceNV(...) tesGLExt.glFinishFenceNV(__VA_ARGS__)
// Place the fence after the draw calls that read a region and before that region is reused. For a
// buffer split into two halves: draw from half A, set fence A, fill half B, and finish fence A
// before writing to half A again.
#define glSetFenceNV(...) tesGLExt.glSetFenceNV(__VA_ARGS__)
