// SPDX-License-Identifier: MIT
// Prints what a system message box of another program shows, for the
// end-to-end tests: waits up to ten seconds for a visible dialog box of the
// message-box class, then prints one line each:
//   caption=<its caption>
//   text=<its message>
//   buttons=<the texts of its buttons, comma-separated>
//   icon=<stop | other | none>   (stop: the system's stop icon on screen)
//   owner=<the window class of its owner window>
// Exits with 1 when no message box comes up.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string TextOf(HWND hwnd) {
  char text[1024] = "";
  GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

std::string ClassOf(HWND hwnd) {
  char name[256] = "";
  if (hwnd != nullptr) GetClassNameA(hwnd, name, sizeof name);
  return name;
}

BOOL CALLBACK FindBox(HWND hwnd, LPARAM found) {
  if (IsWindowVisible(hwnd) && ClassOf(hwnd) == "#32770") {
    *reinterpret_cast<HWND*>(found) = hwnd;
    return FALSE;
  }
  return TRUE;
}

// 32 x 32 pixels: `icon` drawn on `ground`, or, without an icon, the screen
// at `screen_pos`.
std::vector<uint32_t> Pixels(HICON icon, COLORREF ground, POINT screen_pos = {}) {
  std::vector<uint32_t> pixels(32 * 32);
  BITMAPINFO info{};
  info.bmiHeader = {sizeof info.bmiHeader, 32, -32, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, dib);
  if (icon != nullptr) {
    HBRUSH brush = CreateSolidBrush(ground);
    RECT all{0, 0, 32, 32};
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  } else {
    HDC screen = GetDC(nullptr);
    BitBlt(dc, 0, 0, 32, 32, screen, screen_pos.x, screen_pos.y, SRCCOPY);
    ReleaseDC(nullptr, screen);
  }
  GdiFlush();
  std::copy_n(static_cast<uint32_t*>(bits), pixels.size(), pixels.begin());
  SelectObject(dc, old);
  DeleteObject(dib);
  DeleteDC(dc);
  return pixels;
}

// Whether the screen at `screen_pos` shows `icon`: every pixel the icon
// covers whole (the same on white and on black) matches.
bool ScreenShows(POINT screen_pos, HICON icon) {
  std::vector<uint32_t> on_white = Pixels(icon, RGB(255, 255, 255));
  std::vector<uint32_t> on_black = Pixels(icon, RGB(0, 0, 0));
  std::vector<uint32_t> shown = Pixels(nullptr, 0, screen_pos);
  int opaque = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (on_white[i] != on_black[i]) continue;
    ++opaque;
    if ((shown[i] & 0xFFFFFF) != (on_white[i] & 0xFFFFFF)) return false;
  }
  return opaque > 0;
}

struct Children {
  std::vector<std::string> buttons;
  HWND icon = nullptr;
  std::string text;
};

BOOL CALLBACK ReadChild(HWND child, LPARAM out) {
  auto* children = reinterpret_cast<Children*>(out);
  std::string cls = ClassOf(child);
  if (cls == "Button" && IsWindowVisible(child)) children->buttons.push_back(TextOf(child));
  if (cls == "Static") {
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      children->icon = child;
    } else if (!TextOf(child).empty()) {
      children->text = TextOf(child);
    }
  }
  return TRUE;
}

}  // namespace

int main() {
  HWND box = nullptr;
  for (int i = 0; i < 200 && box == nullptr; ++i) {
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&box));
    if (box == nullptr) Sleep(50);
  }
  if (box == nullptr) {
    std::printf("no message box\n");
    return 1;
  }
  Children children;
  EnumChildWindows(box, ReadChild, reinterpret_cast<LPARAM>(&children));
  std::string buttons;
  for (const std::string& b : children.buttons) buttons += (buttons.empty() ? "" : ",") + b;
  const char* icon = "none";
  if (children.icon != nullptr) {
    RECT rect;
    GetWindowRect(children.icon, &rect);
    Sleep(200);  // painted
    icon = ScreenShows({rect.left, rect.top}, LoadIconA(nullptr, IDI_HAND)) ? "stop" : "other";
  }
  std::printf("caption=%s\ntext=%s\nbuttons=%s\nicon=%s\nowner=%s\n", TextOf(box).c_str(),
              children.text.c_str(), buttons.c_str(), icon,
              ClassOf(GetWindow(box, GW_OWNER)).c_str());
  return 0;
}
