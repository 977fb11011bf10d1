// SPDX-License-Identifier: MIT
// The application object: start, the activation rule, modal showing, the
// error guard and the ends of a run.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/exception.h"
#include "tests/toolkit/toolkit_test_util.h"
#include "toolkit/error_box.h"
#include "toolkit/image.h"

namespace toolkit {
namespace {

constexpr char kTitle[] = "Test Program";

class SmallForm : public PlainForm {
 public:
  explicit SmallForm(TApplication& application) : PlainForm(application) {
    SetClientWidth(100);
    SetClientHeight(50);
  }
};

// A main form (200 x 100) with a button picture at 0,0 (20 x 20) whose click
// runs `on_button`, and a second form (100 x 50) with a close picture at 0,0.
class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app_.emplace(backend_, fonts_);
    app_->SetTitle(kTitle);
    app_->SetIcon(Solid(32, 32, Rgb(1, 2, 3)));
    app_->CreateForm(main_);
    app_->CreateForm(other_);
    main_->OnActivate = [this](TObject*) {
      ++activations_;
      if (on_activate) on_activate();
    };
    other_->OnActivate = [this](TObject*) { ++other_activations_; };
    TImage* button = main_->Add<TImage>();
    button->SetBounds(0, 0, 20, 20);
    button->OnClick = [this](TObject*) {
      if (on_button) on_button();
    };
    TImage* close = other_->Add<TImage>();
    close->SetBounds(0, 0, 20, 20);
    close->OnClick = [this](TObject*) { other_->Close(); };
  }

  // Every callback of the script ran, unless a test says otherwise.
  void TearDown() override {
    if (script_must_finish_) {
      EXPECT_TRUE(backend_.ScriptDone());
    }
  }

  TApplication& App() { return *app_; }
  WindowHandle Main() const { return main_->Handle(); }
  // 0 until the second form first shows: script steps for its window are
  // queued from a callback once it exists.
  WindowHandle Other() const { return other_->Handle(); }
  const HeadlessBackend::WindowState& State(WindowHandle w) const { return backend_.Window(w); }
  // Queues a key for the error box that is up when the script gets here.
  void DismissErrorBox(Key key = Key::kReturn) {
    backend_.Then([this, key] {
      ASSERT_NE(App().ErrorBox(), nullptr);
      backend_.PressKey(App().ErrorBox()->Handle(), key);
    });
  }
  // Queues a click on the button whose handler raises, and records in `box`
  // the error box that is up when the script gets past it (0 when none is).
  void ClickIntoAnErrorBox(WindowHandle& box) {
    on_button = [] { throw platform::Exception("x"); };
    backend_.Click(Main(), 5, 5);
    backend_.Then([this, &box] {
      ASSERT_NE(App().ErrorBox(), nullptr);
      box = App().ErrorBox()->Handle();
    });
  }

  HeadlessBackend backend_{Size{1024, 768}};
  FixedFontEngine fonts_;
  std::optional<TApplication> app_;
  PlainForm* main_ = nullptr;
  SmallForm* other_ = nullptr;
  int activations_ = 0;
  int other_activations_ = 0;
  std::function<void()> on_activate;
  std::function<void()> on_button;
  bool script_must_finish_ = true;
};

TEST_F(ApplicationTest, RunShowsTheMainFormCentredAndActivatesItOnce) {
  std::vector<int> seen;
  backend_.Then([&] { seen.push_back(activations_); });
  backend_.FocusOut(Main());  // another program takes the focus
  backend_.FocusIn(Main());   // and gives it back
  backend_.MinimizeProgram(Main());
  backend_.FocusOut(Main());
  backend_.RestoreProgram(Main());
  backend_.FocusIn(Main());
  backend_.Then([&] { seen.push_back(activations_); });
  backend_.CloseRequest(Main());
  backend_.Then([&] { seen.push_back(-1); });  // never reached: the loop has ended
  script_must_finish_ = false;
  App().Run();
  EXPECT_EQ(seen, (std::vector<int>{1, 1}));
  EXPECT_EQ(activations_, 1);
  EXPECT_TRUE(App().Terminated());
  EXPECT_EQ(State(Main()).position, (Point{412, 334}));
  EXPECT_TRUE(State(Main()).visible);
  EXPECT_EQ(backend_.ActiveWindow(), Main());
}

// The main form's first frame is on screen before the messages already
// waiting are handled.
TEST_F(ApplicationTest, RunPresentsTheFirstFrameBeforeTheWaitingMessages) {
  int presents_at_the_click = -1;
  on_button = [&] { presents_at_the_click = State(Main()).presents; };
  backend_.Click(Main(), 5, 5);
  backend_.CloseRequest(Main());
  App().Run();
  EXPECT_EQ(presents_at_the_click, 1);
}

TEST_F(ApplicationTest, TaskbarEntryBelongsToTheMainFormOnly) {
  EXPECT_EQ(Other(), 0u);  // made at its first showing
  other_->Show();
  EXPECT_TRUE(State(Main()).taskbar_entry);
  EXPECT_TRUE(State(Main()).has_icon);
  EXPECT_EQ(State(Main()).title, kTitle);
  EXPECT_FALSE(State(Other()).taskbar_entry);
  EXPECT_EQ(State(Other()).owner, Main());
  EXPECT_EQ(App().MainForm(), main_);
}

TEST_F(ApplicationTest, ModalShowingAndItsReturn) {
  std::vector<int> results;
  int presses = 0;
  on_button = [&] {
    ++presses;
    results.push_back(other_->ShowModal());
  };
  backend_.Click(Main(), 5, 5);
  backend_.Then([&] {
    EXPECT_TRUE(other_->Visible());
    EXPECT_TRUE(other_->Modal());
    EXPECT_EQ(backend_.ActiveWindow(), Other());
    EXPECT_EQ(App().FocusRecord(), other_);
    EXPECT_FALSE(State(Main()).enabled);
    EXPECT_TRUE(State(Other()).enabled);
    EXPECT_EQ(State(Other()).position, (Point{462, 359}));
    EXPECT_EQ(other_activations_, 1);
    EXPECT_EQ(App().Pointer().Holder(), nullptr);
    backend_.SetScreenSize({800, 600});  // later showings keep the position
  });
  backend_.Click(Main(), 5, 5);                           // the disabled main form takes nothing
  backend_.Then([&] { backend_.Click(Other(), 5, 5); });  // closes it
  backend_.Then([&] {
    EXPECT_EQ(results, std::vector<int>{kMrCancel});
    EXPECT_FALSE(other_->Visible());
    EXPECT_FALSE(other_->Modal());
    EXPECT_TRUE(State(Main()).enabled);
    EXPECT_EQ(backend_.ActiveWindow(), Main());
    EXPECT_EQ(App().ActiveForm(), main_);
    EXPECT_EQ(App().FocusRecord(), main_);
  });
  backend_.Click(Main(), 5, 5);
  backend_.Then([&] { EXPECT_EQ(State(Other()).position, (Point{462, 359})); });
  // The window system's close takes the same road.
  backend_.Then([&] { backend_.CloseRequest(Other()); });
  backend_.CloseRequest(Main());
  App().Run();
  EXPECT_EQ(results, (std::vector<int>{kMrCancel, kMrCancel}));
  EXPECT_EQ(activations_, 1);
  EXPECT_EQ(other_activations_, 2);
  EXPECT_EQ(presses, 2);
}

TEST_F(ApplicationTest, AModalShowingLeftForAnotherProgramActivatesNothingAfter) {
  on_button = [&] { other_->ShowModal(); };
  backend_.Click(Main(), 5, 5);
  backend_.Then([&] {
    backend_.FocusOut(Other());  // the user switches to another program
    backend_.Click(Other(), 5, 5);
  });
  backend_.Then([&] {
    EXPECT_EQ(backend_.ActiveWindow(), 0u);
    EXPECT_EQ(App().ActiveForm(), nullptr);
    EXPECT_TRUE(State(Main()).enabled);
    EXPECT_EQ(App().FocusRecord(), main_);
  });
  backend_.FocusIn(Main());  // and comes back
  backend_.CloseRequest(Main());
  App().Run();
  EXPECT_EQ(activations_, 1);
}

TEST_F(ApplicationTest, AVisibleFormCannotBeShownModally) {
  other_->Show();
  try {
    other_->ShowModal();
    FAIL() << "no error";
  } catch (const platform::EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Cannot make a visible window modal");
  }
}

TEST_F(ApplicationTest, CentringIsRaisedToZeroOnASmallScreen) {
  backend_.SetScreenSize({150, 40});
  main_->Show();
  EXPECT_EQ(State(Main()).position, (Point{0, 0}));
  other_->Show();
  EXPECT_EQ(State(Other()).position, (Point{25, 0}));
}

TEST(ErrorBoxTextTest, DotRule) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"File not found", "File not found."},
      {"Really?", "Really?."},
      {"Done!", "Done!"},
      {"", ""},
      {"End.", "End."},
      {"(a)", "(a)"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"a ", "a "},
      {"a/", "a/."},
      {"a:", "a:."},
      {"I/O error 5", "I/O error 5."},
      {"\xE4", "\xE4."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorBoxText(c.message), c.shown) << c.message;
}

TEST_F(ApplicationTest, AnEscapedErrorEndsTheHandlerAndIsShown) {
  int steps_after = 0;
  on_button = [&] {
    throw platform::EInOutError(platform::kFileNotFound);
    ++steps_after;
  };
  backend_.Click(Main(), 5, 5);
  backend_.Then([&] {
    TErrorBox* box = App().ErrorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->Text(), platform::IoErrorMessage(platform::kFileNotFound) + ".");
    EXPECT_EQ(box->Caption(), kTitle);
    EXPECT_EQ(backend_.FindWindow(kTitle), box->Handle());
    EXPECT_EQ(backend_.ActiveWindow(), box->Handle());
    EXPECT_FALSE(State(Main()).enabled);
    EXPECT_EQ(State(box->Handle()).owner, Main());
    // The stop icon: red at its centre, white on its cross.
    const Bitmap& frame = State(box->Handle()).frame;
    EXPECT_EQ(frame.At(12 + 4, 33 + 16), Rgb(204, 0, 0));
    EXPECT_EQ(frame.At(12 + 16, 33 + 16), Rgb(255, 255, 255));
  });
  DismissErrorBox();
  backend_.Then([&] {
    EXPECT_EQ(App().ErrorBox(), nullptr);
    EXPECT_TRUE(State(Main()).enabled);
    EXPECT_EQ(backend_.ActiveWindow(), Main());
    EXPECT_EQ(activations_, 1);  // closing an error box does not fire it
  });
  backend_.CloseRequest(Main());
  App().Run();
  EXPECT_EQ(steps_after, 0);
  EXPECT_EQ(activations_, 1);
}

TEST_F(ApplicationTest, ErrorBoxDismissals) {
  struct Case {
    const char* name;
    std::function<void(TErrorBox*)> dismiss;
  };
  const std::vector<Case> cases = {
      {"Return", [&](TErrorBox* b) { backend_.PressKey(b->Handle(), Key::kReturn); }},
      {"Space", [&](TErrorBox* b) { backend_.PressKey(b->Handle(), Key::kSpace); }},
      {"Escape", [&](TErrorBox* b) { backend_.PressKey(b->Handle(), Key::kEscape); }},
      {"OK button",
       [&](TErrorBox* b) {
         const Rect ok = b->OkButtonRect();
         backend_.Click(b->Handle(), ok.left + 2, ok.top + 2);
       }},
      {"close request", [&](TErrorBox* b) { backend_.CloseRequest(b->Handle()); }},
  };
  on_button = [] { throw platform::Exception("Broken"); };
  int boxes_gone = 0;
  for (const Case& c : cases) {
    backend_.Click(Main(), 5, 5);
    backend_.Then([&, c] {
      TErrorBox* box = App().ErrorBox();
      ASSERT_NE(box, nullptr) << c.name;
      backend_.PressKey(box->Handle(), Key::kOther);  // other keys leave it up
      backend_.Then([&, c, box] {
        ASSERT_EQ(App().ErrorBox(), box) << c.name;
        c.dismiss(box);
      });
    });
    backend_.Then([&] { boxes_gone += App().ErrorBox() == nullptr; });
  }
  backend_.CloseRequest(Main());
  App().Run();
  EXPECT_EQ(boxes_gone, static_cast<int>(cases.size()));
}

TEST_F(ApplicationTest, AbortIsSilent) {
  on_button = [] { throw platform::EAbort(); };
  backend_.Click(Main(), 5, 5);
  backend_.Then([&] { EXPECT_EQ(App().ErrorBox(), nullptr); });
  backend_.CloseRequest(Main());
  App().Run();
}

TEST_F(ApplicationTest, ErrorInTheFirstActivationIsShownOnceWhileTheFormIsShown) {
  int boxes = 0;
  on_activate = [] { throw platform::EInOutError(platform::kFileNotFound); };
  backend_.Then([&] {
    ASSERT_NE(App().ErrorBox(), nullptr);
    ++boxes;
    EXPECT_TRUE(main_->Visible());
  });
  DismissErrorBox();
  backend_.FocusOut(Main());
  backend_.FocusIn(Main());
  backend_.Then([&] { boxes += App().ErrorBox() != nullptr; });
  backend_.CloseRequest(Main());
  App().Run();
  EXPECT_EQ(boxes, 1);
  EXPECT_EQ(activations_, 1);
}

TEST_F(ApplicationTest, AnErrorEndsThePointerCapture) {
  TImage* drag = main_->Add<TImage>();
  drag->SetBounds(50, 50, 20, 20);
  drag->OnMouseMove = [](TObject*, uint32_t shift, int, int) {
    if (shift & kLeftButton) throw platform::Exception("drag");
  };
  backend_.Press(Main(), 55, 55);
  backend_.MoveMouse(Main(), 90, 90, kLeftButton);
  backend_.Then([&] {
    EXPECT_EQ(backend_.CapturedWindow(), 0u);
    EXPECT_EQ(App().Pointer().Holder(), nullptr);
  });
  DismissErrorBox(Key::kEscape);
  backend_.CloseRequest(Main());
  App().Run();
}

TEST_F(ApplicationTest, TerminateHandlesWaitingMessagesThenQuits) {
  std::vector<std::string> log;
  on_button = [&] {
    main_->Close();
    log.push_back("after close");
  };
  TImage* watch = main_->Add<TImage>();
  watch->SetBounds(100, 0, 20, 20);
  watch->OnMouseMove = [&](TObject*, uint32_t, int, int) { log.push_back("move"); };
  backend_.Click(Main(), 5, 5);
  backend_.MoveMouse(Main(), 105, 5);
  backend_.Then([&] { log.push_back("script went on"); });
  script_must_finish_ = false;
  App().Run();
  EXPECT_EQ(log, (std::vector<std::string>{"after close", "move"}));
  EXPECT_TRUE(main_->Visible());  // hidden only by the clean-up
}

// Ending a run from under a modal window or an error box, each of the
// three ways: a close request of the main form (disabled under either), the
// program's Terminate, and the end of the session. The modal loop ends with
// cancel (2), its window is hidden, the box is gone, the run ends with no
// more input waited for, and the clean-up destroys every window.
enum class RunEnd { kCloseRequest, kTerminate, kEndOfSession };
enum class Under { kModalWindow, kErrorBox };

struct EndUnderAModalCase {
  RunEnd end;
  Under under;
  // Under a modal window: whether ShowModal returns into the handler that
  // called it before the run ends (the end of a session ends it at once).
  bool returns_into_handler;
};

std::string CaseText(const EndUnderAModalCase& c) {
  const char* ends[] = {"CloseRequest", "Terminate", "EndOfSession"};
  const char* unders[] = {"UnderAModalWindow", "UnderAnErrorBox"};
  return std::string(ends[static_cast<int>(c.end)]) + unders[static_cast<int>(c.under)];
}
void PrintTo(const EndUnderAModalCase& c, std::ostream* out) { *out << CaseText(c); }
std::string CaseName(const testing::TestParamInfo<EndUnderAModalCase>& info) {
  return CaseText(info.param);
}

class EndUnderAModalTest : public ApplicationTest,
                           public testing::WithParamInterface<EndUnderAModalCase> {};

TEST_P(EndUnderAModalTest, EndsTheModalLoopAndTheRun) {
  const EndUnderAModalCase& c = GetParam();
  std::vector<std::string> log;
  WindowHandle box = 0;
  if (c.under == Under::kModalWindow) {
    on_button = [&] { log.push_back("result " + std::to_string(other_->ShowModal())); };
    backend_.Click(Main(), 5, 5);
    backend_.Then([&] { EXPECT_TRUE(other_->Modal()); });
  } else {
    ClickIntoAnErrorBox(box);
  }
  backend_.Then([&] { EXPECT_FALSE(State(Main()).enabled); });
  switch (c.end) {
    case RunEnd::kCloseRequest:
      backend_.CloseRequest(Main());
      break;
    case RunEnd::kTerminate:
      // As a handler of the message being handled would: the quit message
      // is posted, and the loop goes on to the next message.
      backend_.Then([&] {
        App().Terminate();
        backend_.MoveMouse(Main(), 150, 50);
      });
      break;
    case RunEnd::kEndOfSession:
      backend_.EndSession();
      break;
  }
  backend_.Then([&] { log.push_back("input waited for"); });
  script_must_finish_ = false;
  App().Run();
  EXPECT_TRUE(App().Terminated());
  if (c.under == Under::kModalWindow && c.returns_into_handler) {
    EXPECT_EQ(log, std::vector<std::string>{"result 2"});
    EXPECT_FALSE(other_->Visible());
    EXPECT_FALSE(other_->Modal());
  } else if (c.under == Under::kModalWindow) {
    EXPECT_TRUE(log.empty());
  } else {
    EXPECT_TRUE(log.empty());
    ASSERT_NE(box, 0u);
    EXPECT_FALSE(State(box).exists);
    EXPECT_EQ(App().ErrorBox(), nullptr);
  }
  const WindowHandle windows[] = {Main(), Other()};
  app_.reset();  // the clean-up: every window hidden and destroyed
  for (WindowHandle w : windows) {
    if (w == 0) continue;
    EXPECT_FALSE(State(w).visible);
    EXPECT_FALSE(State(w).exists);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, EndUnderAModalTest,
    testing::Values(EndUnderAModalCase{RunEnd::kCloseRequest, Under::kModalWindow, true},
                    EndUnderAModalCase{RunEnd::kCloseRequest, Under::kErrorBox, false},
                    EndUnderAModalCase{RunEnd::kTerminate, Under::kModalWindow, true},
                    EndUnderAModalCase{RunEnd::kTerminate, Under::kErrorBox, false},
                    EndUnderAModalCase{RunEnd::kEndOfSession, Under::kModalWindow, false},
                    EndUnderAModalCase{RunEnd::kEndOfSession, Under::kErrorBox, false}),
    CaseName);

// The headless backend ends the session when its script runs out, so a test
// that forgets to end its run cannot hang.
TEST_F(ApplicationTest, AnExhaustedScriptEndsTheRun) {
  App().Run();
  EXPECT_TRUE(App().Terminated());
  EXPECT_TRUE(State(Main()).visible);
  EXPECT_EQ(activations_, 1);
  EXPECT_EQ(backend_.WaitEvent().type, BackendEvent::Type::kEndSession);
}

TEST_F(ApplicationTest, StartedMinimisedShowsOnlyTheTaskbarEntryUntilRestored) {
  backend_.SetStartupShow(StartupShow::kMinimizedNoActivate);
  backend_.Then([&] {
    EXPECT_FALSE(State(Main()).visible);
    EXPECT_TRUE(State(Main()).minimized);
    EXPECT_EQ(activations_, 0);
  });
  backend_.RestoreProgram(Main());
  backend_.Then([&] {
    EXPECT_TRUE(State(Main()).visible);
    EXPECT_EQ(backend_.ActiveWindow(), Main());
    EXPECT_EQ(activations_, 1);
  });
  backend_.CloseRequest(Main());
  App().Run();
  EXPECT_EQ(activations_, 1);
}

TEST_F(ApplicationTest, StartedMaximisedKeepsTheLayoutTopLeft) {
  backend_.SetStartupShow(StartupShow::kMaximized);
  TImage* picture = main_->Add<TImage>();
  picture->SetBounds(0, 0, 200, 100);
  picture->Picture().SetBitmap(Solid(200, 100, Rgb(9, 9, 9)));
  backend_.Then([&] {
    const auto& state = State(Main());
    EXPECT_EQ(state.position, (Point{0, 0}));
    ASSERT_EQ(state.frame.Extent(), (Size{1024, 768}));
    EXPECT_EQ(state.frame.At(199, 99), Rgb(9, 9, 9));
    EXPECT_EQ(state.frame.At(200, 99), main_->Color());
    EXPECT_EQ(state.frame.At(1023, 767), main_->Color());
  });
  backend_.CloseRequest(Main());
  App().Run();
}

}  // namespace
}  // namespace toolkit
