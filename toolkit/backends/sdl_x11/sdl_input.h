// SPDX-License-Identifier: MIT
// SDL's input as the toolkit's, as data: which key is which, the mouse
// buttons, the modifiers held, the wheel's notches, and the pointer move SDL
// makes up as the pointer leaves a window. Pure functions of SDL's event
// fields, so that a test can try every case without a display.
#ifndef KELINI_TOOLKIT_BACKENDS_SDL_X11_SDL_INPUT_H_
#define KELINI_TOOLKIT_BACKENDS_SDL_X11_SDL_INPUT_H_

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "toolkit/backend.h"

namespace toolkit {

// The toolkit's key for SDL's key code: the keypad's Enter is Return; every
// key the toolkit does not name is Key::kOther.
Key KeyOfSdl(SDL_Keycode sym);

// The button of an SDL button number, or none (the side buttons).
std::optional<MouseButton> ButtonOfSdl(uint8_t button);

// Shift, Alt and Ctrl of SDL's modifier state, as ShiftState bits.
uint32_t ModifiersOfSdl(uint16_t mod);
// The left, right and middle buttons of SDL's button state, as ShiftState bits.
uint32_t ButtonsOfSdl(uint32_t state);

// The wheel's turn in notches, positive away from the user: SDL's y, turned
// round where the system flips the wheel (natural scrolling), since SDL then
// reports it flipped.
int WheelNotchesOfSdl(const SDL_MouseWheelEvent& wheel);

// Whether `event` is the pointer move SDL sends, clamped to the window's
// edge, just before `next` tells that the pointer left that window, with no
// button held: not a place the pointer was, and dropped. (Held, the pointer
// is captured and its moves outside the window are real.)
bool IsMoveClampedAtLeaving(const SDL_Event& event, const SDL_Event& next);

}  // namespace toolkit

#endif  // KELINI_TOOLKIT_BACKENDS_SDL_X11_SDL_INPUT_H_
