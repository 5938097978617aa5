// Stand-ins for the drawing operations while their own files are being written; the real
// definitions replace these at link time.
#include "Lumora/source/Lumora.h"

__attribute__((weak)) int Lumora::UploadTexture(TexDesc*, int) { return 1; }
__attribute__((weak)) void Lumora::DeleteTexture(TexDesc*) {}
__attribute__((weak)) void Lumora::SetShader(Shader* s, int, int) { shader = s; }
__attribute__((weak)) void Lumora::AddStaticSurface(Surface*, int) {}
__attribute__((weak)) void Lumora::DrawSurface(Surface*) {}
__attribute__((weak)) void Lumora::ClearStaticSurfaces() {}
__attribute__((weak)) void Lumora::Flush() { pending = 0; }
__attribute__((weak)) void Lumora::SetDefaultState() {}
