// SPDX-License-Identifier: MIT
#include "toolkit/backends/sdl_x11/sdl_input.h"

namespace toolkit {
namespace {

// Turns SDL key codes, button numbers, state masks and wheel events into the toolkit's own values.
// The functions keep no state, so they can be called in any order. The tables hold only the pairs;
// KeyOf and ShiftOf do the lookup.
constexpr KeyCode kKeys[] = {
    {SDLK_SPACE, Key::kSpace},   {SDLK_RETURN, Key::kReturn},     {SDLK_KP_ENTER, Key::kReturn},
    {SDLK_ESCAPE, Key::kEscape}, {SDLK_TAB, Key::kTab},           {SDLK_UP, Key::kUp},
    {SDLK_DOWN, Key::kDown},     {SDLK_LEFT, Key::kLeft},         {SDLK_RIGHT, Key::kRight},
    {SDLK_PAGEUP, Key::kPageUp}, {SDLK_PAGEDOWN, Key::kPageDown}, {SDLK_HOME, Key::kHome},
    {SDLK_END, Key::kEnd},
};

}  // namespace

Key KeyOfSdl(SDL_Keycode sym) { return KeyOf(sym, kKeys); }

std::optional<MouseButton> ButtonOfSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MouseButton::kLeft;
    case SDL_BUTTON_RIGHT:
      return MouseButton::kRight;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::kMiddle;
    default:
      return std::nullopt;
  }
}

uint32_t ModifiersOfSdl(uint16_t mod) {
  constexpr ShiftFlag kModifiers[] = {
      {KMOD_SHIFT, kShiftKey}, {KMOD_ALT, kAltKey}, {KMOD_CTRL, kCtrlKey}};
  return ShiftOf(mod, kModifiers);
}

// A mask, not the button number ButtonOfSdl takes: the right button is number 3 there but bit 1 <<
// 2 = 4 here.
uint32_t ButtonsOfSdl(uint32_t state) {
  constexpr ShiftFlag kButtons[] = {{SDL_BUTTON_LMASK, kLeftButton},
                                    {SDL_BUTTON_RMASK, kRightButton},
                                    {SDL_BUTTON_MMASK, kMiddleButton}};
  return ShiftOf(state, kButtons);
}

int WheelNotchesOfSdl(const SDL_MouseWheelEvent& wheel) {
  return wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
}

// SDL_Event is a union, so each type is tested before its fields are read. The window ids must
// match, or one window's leaving would discard a move in another.
bool IsMoveClampedAtLeaving(const SDL_Event& event, const SDL_Event& next) {
  return event.type == SDL_MOUSEMOTION && event.motion.state == 0 && next.type == SDL_WINDOWEVENT &&
         next.window.event == SDL_WINDOWEVENT_LEAVE &&
         next.window.windowID == event.motion.windowID;
}

}  // namespace toolkit
