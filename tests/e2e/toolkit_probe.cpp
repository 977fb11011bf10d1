// SPDX-License-Identifier: MIT
// A toolkit form in a real window, for the end-to-end proof of the toolkit
// on the machine's backend and font engine. It prints what its handlers see,
// one line each.
//
// "Toolkit Probe", 240 x 180, borderless, centred: a teal background picture,
// the white bold heading "Probe" at 8,4, a check list at 8,28 (150 x 100) of
// "alpha.kel", "beta.kel", "gamma.kel", and an orange 40 x 30 picture at
// 180,130 whose click ends the program.
//   activate            the form's first activation
//   checks 1 0 0        after each toggle: every entry's Checked
//   button              the orange picture was clicked; the program ends
#include <cstdio>
#include <memory>
#include <string>

#include "toolkit/application.h"
#include "toolkit/backends/default_backend.h"
#include "toolkit/check_list_box.h"
#include "toolkit/form.h"
#include "toolkit/image.h"
#include "toolkit/label.h"

namespace {

using toolkit::Bitmap;
using toolkit::Rgb;

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class TProbeForm : public toolkit::TForm {
 public:
  explicit TProbeForm(toolkit::TApplication& application) : TForm(application) {
    SetCaption("Toolkit Probe");
    SetBorderStyle(toolkit::BorderStyle::kNone);
    SetBorderIcons({});
    SetClientWidth(240);
    SetClientHeight(180);
    OnActivate = [](toolkit::TObject*) { Say("activate"); };

    Background = Add<toolkit::TImage>();
    Background->SetBounds(0, 0, 240, 180);
    Background->Picture().SetBitmap(Bitmap(240, 180, Rgb(0, 128, 128)));

    Heading = Add<toolkit::TLabel>();
    Heading->SetBounds(8, 4, 0, 0);
    Heading->SetFont({.line_height = 16, .bold = true, .color = Rgb(255, 255, 255)});
    Heading->SetTransparent(true);
    Heading->SetCaption("Probe");

    Button = Add<toolkit::TImage>();
    Button->SetBounds(180, 130, 40, 30);
    Button->Picture().SetBitmap(Bitmap(40, 30, Rgb(255, 128, 0)));
    Button->OnClick = [this](toolkit::TObject*) {
      Say("button");
      Close();
    };

    List = Add<toolkit::TCheckListBox>();
    List->SetBounds(8, 28, 150, 100);
    for (const char* name : {"alpha.kel", "beta.kel", "gamma.kel"}) List->Items.Add(name);
    List->OnClickCheck = [this](toolkit::TObject*) {
      std::string line = "checks";
      for (int i = 0; i < List->Items.Count(); ++i) line += List->Checked(i) ? " 1" : " 0";
      Say(line);
    };
  }

  toolkit::TImage* Background;
  toolkit::TLabel* Heading;
  toolkit::TImage* Button;
  toolkit::TCheckListBox* List;
};

}  // namespace

int main() {
  std::unique_ptr<toolkit::Backend> backend = toolkit::CreateDefaultBackend();
  std::unique_ptr<toolkit::FontEngine> fonts = toolkit::FontEngine::Create();
  toolkit::TApplication application(*backend, *fonts);
  application.SetTitle("Toolkit Probe");
  TProbeForm* form = nullptr;
  application.CreateForm(form);
  application.Run();
  return 0;
}
