#include "Tessaro/SplashDialog.h"

#include <vector>

#include "Platform/DisplayBackend.h"
#include "Platform/SdlWindow.h"
#include "Tessaro/DisplayVariables.h"

namespace {

// The dialog as its template lays it out, in pixels, and the built-in picture's size.
enum { DIALOG_WIDTH = 280, DIALOG_HEIGHT = 152, PICTURE_WIDTH = 420, PICTURE_HEIGHT = 164 };

const char kSplashFile[] = "base/gfx/misc/splash.bmp";

long DialogProc(const PlatformMessage&) { return 0; }

// A dark blue field with a lighter band across its middle.
void* BuiltInPicture() {
  std::vector<uint8_t> rows(PICTURE_WIDTH * PICTURE_HEIGHT * 3);
  for (int y = 0; y < PICTURE_HEIGHT; ++y) {
    bool band = y >= PICTURE_HEIGHT * 2 / 5 && y < PICTURE_HEIGHT * 3 / 5;
    for (int x = 0; x < PICTURE_WIDTH; ++x) {
      uint8_t* pixel = &rows[(y * PICTURE_WIDTH + x) * 3];
      pixel[0] = static_cast<uint8_t>(band ? 220 : 96 + y / 2);
      pixel[1] = static_cast<uint8_t>(band ? 200 : 32);
      pixel[2] = static_cast<uint8_t>(band ? 160 : 16);
    }
  }
  return CreateBitmap(PICTURE_WIDTH, PICTURE_HEIGHT, rows.data());
}

}  // namespace

void SplashDialog::Show(int instance, bool show) {
  if (!show || window != 0 || !PlatformVideoInit()) return;
  // Sized and centred for the file's picture when there is one; else as the template says.
  int x = 0, y = 0, width = DIALOG_WIDTH, height = DIALOG_HEIGHT;
  void* file = LoadBitmapFile(kSplashFile);
  if (file != nullptr) {
    GetBitmapSize(file, &width, &height);
    DesktopMode screen = SdlDisplay().GetDesktopMode();
    x = (screen.width - width) / 2;
    y = (screen.height - height) / 2;
  }
  window = CreatePlatformWindow(TES_PROGRAM_TITLE, WINDOW_SPLASH, x, y, width, height, DialogProc);
  if (window == 0) {
    FreeBitmap(file);
    return;
  }
  bitmap = file != nullptr ? file : BuiltInPicture();
  ShowPlatformWindow(window);
  PaintBitmap(window, bitmap);
}

void SplashDialog::Close() {
  if (window == 0) return;
  DestroyPlatformWindow(window);
  FreeBitmap(bitmap);
  bitmap = nullptr;
  window = 0;
}
