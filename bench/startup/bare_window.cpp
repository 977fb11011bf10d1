// SPDX-License-Identifier: MIT
// The yardstick for the program's start: a bare SDL window of the main
// window's size, borderless and centred, that presents one frame of one
// colour and then waits until it is told to end: SIGTERM ends it at once, by
// the system's default.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

int main() {
  // The same plain window surface the program's backend uses.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL's handler would leave a signal to its next X event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  // At the scale the benchmark shows the program at.
  const char* scale_text = std::getenv("KELINI_BENCH_SCALE");
  const int scale = scale_text != nullptr && std::atoi(scale_text) > 1 ? std::atoi(scale_text) : 1;
  SDL_Window* window =
      SDL_CreateWindow("Bare Window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 394 * scale,
                       289 * scale, SDL_WINDOW_BORDERLESS);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
    return 1;
  }
  // The colour the benchmark watches for: (32, 128, 192).
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 32, 128, 192));
  SDL_UpdateWindowSurface(window);
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      SDL_UpdateWindowSurface(window);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
