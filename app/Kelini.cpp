// SPDX-License-Identifier: MIT
// Kelini: the program's entry. Start-up and lifetime, nothing else: the
// application object over this desktop's backend, the title, the main window
// and the hidden About window, then the message loop until the main window
// closes.
#include <cstdio>
#include <exception>

#include "assets/assets.h"
#include "platform/end_request.h"
#include "platform/process_heap.h"
#include "toolkit/application.h"
#include "toolkit/backends/default_backend.h"
#include "toolkit/bitmap.h"
#include "toolkit/fonts/font.h"
#include "toolkit/image.h"
#include "ui/Kel.h"
#include "ui/kel2.h"

int main() {
  // First: from here a request to end the program ends it with exit code 0,
  // whatever the start is doing.
  platform::TakeEndRequests();
  platform::ReturnLargeBlocksWhenFreed();
  std::unique_ptr<toolkit::Backend> backend;
  std::unique_ptr<toolkit::FontEngine> fonts;
  try {
    // The font engine first: it loads the machine's font setup while the
    // backend connects to the display.
    fonts = toolkit::FontEngine::Create();
    backend = toolkit::CreateDefaultBackend();
  } catch (const std::exception& error) {
    // No display to show a window on: nothing ran, so say why on the console.
    std::fprintf(stderr, "Kel Ini Manager: %s\n", error.what());
    return 1;
  }

  toolkit::TApplication Application(*backend, *fonts);
  Application.Initialize();
  Application.SetTitle("Kel Ini Manager");
  toolkit::TPicture icon;  // read as the windows' pictures are
  icon.LoadFromBuiltInBmp(assets::ProgramIcon());
  Application.SetIcon(icon.Bitmap());
  Application.CreateForm(ui::Form1);
  Application.CreateForm(ui::Form2);
  Application.Run();
  return 0;
}
