// SPDX-License-Identifier: MIT
// The SDL backend's translation of SDL's input: every key the players' keys
// table names, the keypad's Enter, the buttons, the modifiers, the wheel both
// ways with and without the system's flip, and the pointer move made up as
// the pointer leaves a window.
#include "toolkit/backends/sdl_x11/sdl_input.h"

#include <gtest/gtest.h>

namespace toolkit {
namespace {

// Each row pairs an SDL keycode with the toolkit key that KeyOfSdl must give for it. SDL gives the
// keypad's Enter a keycode of its own, so it needs its own row to come out as kReturn. Keypad 8
// and 9 must stay kOther and not turn into Up and Page Up.
TEST(SdlInputTest, KeysTheListAndTheErrorBoxTake) {
  const struct {
    // Used only in the failure message, to tell which row broke.
    const char* name;
    SDL_Keycode sym;
    Key key;
  } cases[] = {
      {"Space", SDLK_SPACE, Key::kSpace},
      {"Up", SDLK_UP, Key::kUp},
      {"Down", SDLK_DOWN, Key::kDown},
      {"Left", SDLK_LEFT, Key::kLeft},
      {"Right", SDLK_RIGHT, Key::kRight},
      {"Page Up", SDLK_PAGEUP, Key::kPageUp},
      {"Page Down", SDLK_PAGEDOWN, Key::kPageDown},
      {"Home", SDLK_HOME, Key::kHome},
      {"End", SDLK_END, Key::kEnd},
      {"Return", SDLK_RETURN, Key::kReturn},
      {"keypad Enter", SDLK_KP_ENTER, Key::kReturn},
      {"Escape", SDLK_ESCAPE, Key::kEscape},
      {"Tab", SDLK_TAB, Key::kTab},
      // Keys the toolkit does not name.
      {"a", SDLK_a, Key::kOther},
      {"keypad 8", SDLK_KP_8, Key::kOther},
      {"keypad 9", SDLK_KP_9, Key::kOther},
      {"Insert", SDLK_INSERT, Key::kOther},
      {"Delete", SDLK_DELETE, Key::kOther},
      {"Backspace", SDLK_BACKSPACE, Key::kOther},
      {"F1", SDLK_F1, Key::kOther},
      {"left Shift", SDLK_LSHIFT, Key::kOther},
      {"none", SDLK_UNKNOWN, Key::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyOfSdl(c.sym), c.key) << c.name;
}

TEST(SdlInputTest, ButtonsAndModifiers) {
  EXPECT_EQ(ButtonOfSdl(SDL_BUTTON_LEFT), MouseButton::kLeft);
  EXPECT_EQ(ButtonOfSdl(SDL_BUTTON_RIGHT), MouseButton::kRight);
  EXPECT_EQ(ButtonOfSdl(SDL_BUTTON_MIDDLE), MouseButton::kMiddle);
  // The side buttons have no toolkit counterpart, so the result is an empty optional, and a caller
  // has to check it before using it.
  EXPECT_EQ(ButtonOfSdl(SDL_BUTTON_X1), std::nullopt);
  EXPECT_EQ(ButtonOfSdl(SDL_BUTTON_X2), std::nullopt);

  // SDL keeps a separate bit for the left and the right key of each modifier, and both must give
  // the same flag. The mixed row checks that flags from either side combine. Num Lock, Caps Lock
  // and the GUI keys must add no bits, since the whole mask is compared.
  const struct {
    uint16_t mod;
    uint32_t shift;
  } modifiers[] = {
      {KMOD_NONE, 0},
      {KMOD_LSHIFT, kShiftKey},
      {KMOD_RSHIFT, kShiftKey},
      {KMOD_LALT, kAltKey},
      {KMOD_RALT, kAltKey},
      {KMOD_LCTRL, kCtrlKey},
      {KMOD_RCTRL, kCtrlKey},
      {KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT, kShiftKey | kCtrlKey | kAltKey},
      {KMOD_NUM | KMOD_CAPS | KMOD_GUI, 0},
  };
  for (const auto& m : modifiers) EXPECT_EQ(ModifiersOfSdl(m.mod), m.shift) << m.mod;

  // Here the input is a mask of held buttons, not a button number as in ButtonOfSdl. The two
  // differ: the right button is number 3 but mask 4, and 3 read as a mask would mean left and
  // middle together.
  const struct {
    uint32_t state;
    uint32_t shift;
  } buttons[] = {
      {0, 0},
      {SDL_BUTTON_LMASK, kLeftButton},
      {SDL_BUTTON_RMASK, kRightButton},
      {SDL_BUTTON_MMASK, kMiddleButton},
      {SDL_BUTTON_LMASK | SDL_BUTTON_MMASK, kLeftButton | kMiddleButton},
      {SDL_BUTTON_X1MASK | SDL_BUTTON_X2MASK, 0},
  };
  for (const auto& b : buttons) EXPECT_EQ(ButtonsOfSdl(b.state), b.shift) << b.state;
}

// SDL's y is positive away from the user, unless the system flips the wheel
// (natural scrolling): then SDL reports it flipped and says so.
TEST(SdlInputTest, WheelBothWaysWithAndWithoutTheFlip) {
  // The expected count is y with its sign turned round when the direction is flipped: y = 2
  // flipped gives -2, two notches towards the user.
  const struct {
    const char* name;
    int y;
    uint32_t direction;
    int notches;
  } cases[] = {
      {"away from the user", 1, SDL_MOUSEWHEEL_NORMAL, 1},
      {"towards the user", -1, SDL_MOUSEWHEEL_NORMAL, -1},
      {"three notches away", 3, SDL_MOUSEWHEEL_NORMAL, 3},
      {"flipped, away from the user", -1, SDL_MOUSEWHEEL_FLIPPED, 1},
      {"flipped, towards the user", 1, SDL_MOUSEWHEEL_FLIPPED, -1},
      {"flipped, two notches towards", 2, SDL_MOUSEWHEEL_FLIPPED, -2},
      {"sideways only", 0, SDL_MOUSEWHEEL_NORMAL, 0},
  };
  for (const auto& c : cases) {
    // Zeroed first, so that the fields not set below, such as x, hold 0 and not leftover values.
    SDL_MouseWheelEvent wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.y = c.y;
    wheel.direction = c.direction;
    EXPECT_EQ(WheelNotchesOfSdl(wheel), c.notches) << c.name;
  }
}

// A move whose position stays 0, 0; buttons is SDL's mask of held buttons, 0 for none.
SDL_Event Motion(uint32_t window, uint32_t buttons) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = window;
  e.motion.state = buttons;
  return e;
}

// SDL_Event is a union, so the window's id goes into e.window here and into e.motion above,
// matching the type that is set.
SDL_Event WindowEvent(uint32_t window, uint8_t what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = window;
  e.window.event = what;
  return e;
}

// The verdict needs a pair: the event in hand and the one that follows it. Only the first row
// meets all the conditions: a move, no button held, then a leave of the same window. Each later
// row breaks just one of them, so a failure points at the condition that was lost.
TEST(SdlInputTest, OnlyTheMoveJustBeforeLeavingWithNoButtonHeldIsDropped) {
  const struct {
    const char* name;
    SDL_Event event, next;
    bool dropped;
  } cases[] = {
      {"a move, then the leave", Motion(1, 0), WindowEvent(1, SDL_WINDOWEVENT_LEAVE), true},
      {"a move with the left button held, then the leave", Motion(1, SDL_BUTTON_LMASK),
       WindowEvent(1, SDL_WINDOWEVENT_LEAVE), false},
      {"a move with the right button held, then the leave", Motion(1, SDL_BUTTON_RMASK),
       WindowEvent(1, SDL_WINDOWEVENT_LEAVE), false},
      {"a move, then another window's leave", Motion(1, 0), WindowEvent(2, SDL_WINDOWEVENT_LEAVE),
       false},
      {"a move, then another move", Motion(1, 0), Motion(1, 0), false},
      {"a move, then the focus lost", Motion(1, 0), WindowEvent(1, SDL_WINDOWEVENT_FOCUS_LOST),
       false},
      {"a move, then the pointer entering", Motion(1, 0), WindowEvent(1, SDL_WINDOWEVENT_ENTER),
       false},
      {"the leave itself", WindowEvent(1, SDL_WINDOWEVENT_LEAVE),
       WindowEvent(1, SDL_WINDOWEVENT_LEAVE), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsMoveClampedAtLeaving(c.event, c.next), c.dropped) << c.name;
}

}  // namespace
}  // namespace toolkit
