#include "machines/web/Page.h"

#include <emscripten.h>

namespace platform::web::page {

// clang-format off
EM_JS(void, JsSetConsoleRow, (int row, const char* utf8), { Module.page.setConsoleRow(row, UTF8ToString(utf8)); });
EM_JS(void, JsSetCursor, (int column, int row), { Module.page.setCursor(column, row); });
EM_JS(void, JsShowScreen, (const std::uint8_t* palette, const std::uint8_t* picture), {
  Module.page.showScreen(HEAPU8.slice(palette, palette + 64), HEAPU8, picture);
});
EM_JS(void, JsPictureChanged, (int x0, int y0, int x1, int y1, const std::uint32_t* shown, int width, int height,
                               int sx0, int sy0, int sx1, int sy1), {
  Module.page.pictureChanged(x0, y0, x1, y1, HEAPU8, shown, width, height, sx0, sy0, sx1, sy1);
});
EM_JS(int, JsHasAudio, (), { return Module.page.hasAudio() ? 1 : 0; });
EM_JS(void, JsSpeaker, (int hertz), { Module.page.speaker(hertz); });
EM_JS(void, JsCloseSpeaker, (), { Module.page.closeSpeaker(); });
EM_JS(void, JsRestSpeaker, (), { Module.page.restSpeaker(); });
EM_JS(void, JsWakeSpeaker, (), { Module.page.wakeSpeaker(); });
EM_JS(void, JsSetScreenTexts, (const char* utf8), { Module.page.setScreenTexts(UTF8ToString(utf8)); });
EM_JS(void, JsLocalTime, (double aheadMs, int* fields), {
  const values = Module.page.localTime(aheadMs);
  for (let i = 0; i < 8; ++i) HEAP32[(fields >> 2) + i] = values[i];
});
EM_JS(double, JsNowMs, (), { return performance.now(); });
EM_ASYNC_JS(void, JsWait, (double ms), { await Module.page.wait(ms); });
EM_JS(void, JsEnded, (int exitCode), { Module.page.ended(exitCode); });
EM_ASYNC_JS(void, JsStop, (), { await new Promise(() => {}); });
// clang-format on

void SetConsoleRow(int row, const char* utf8) { JsSetConsoleRow(row, utf8); }
void SetCursor(int column, int row) { JsSetCursor(column, row); }
void ShowScreen(const std::uint8_t* palette, const std::uint8_t* picture) { JsShowScreen(palette, picture); }
void PictureChanged(const raster::Rect& changed, const std::uint32_t* shown, int width, int height,
                    const raster::Rect& shownBox) {
  JsPictureChanged(changed.x0, changed.y0, changed.x1, changed.y1, shown, width, height, shownBox.x0,
                   shownBox.y0, shownBox.x1, shownBox.y1);
}
bool HasAudio() { return JsHasAudio() != 0; }
void Speaker(int hertz) { JsSpeaker(hertz); }
void CloseSpeaker() { JsCloseSpeaker(); }
void RestSpeaker() { JsRestSpeaker(); }
void WakeSpeaker() { JsWakeSpeaker(); }
void SetScreenTexts(const char* utf8) { JsSetScreenTexts(utf8); }
void LocalTime(double aheadMs, int* fields) { JsLocalTime(aheadMs, fields); }
double NowMs() { return JsNowMs(); }
void Wait(double ms) { JsWait(ms); }
void Ended(int exitCode) { JsEnded(exitCode); }

void Stop() {
  JsStop();
  for (;;) JsStop();  // never resumed
}

}  // namespace platform::web::page
