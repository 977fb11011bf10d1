// SPDX-License-Identifier: MIT
// The whole program's start, timed from outside as a player sees it: from the
// moment it is launched in a game folder until the screen shows its first
// frame with the mount list built. Side by side, the yardsticks: a bare SDL
// window of the same size that presents one frame, and `ls -f | sort -f` on
// the same folder.
//
// The program is the real build/kelini, untouched: this watcher forks it in
// a prepared folder, then reads back a few pixels of the main window through
// X every half millisecond until the count label shows its aqua digits and
// the list's first row shows its check box. Both appear in the same frame,
// which the build paints only once it has completed. The program then gets
// SIGTERM, which ends it without saving (exit code 0), and the bare window by
// the system's default; the peak memory comes from wait4().
//
// Needs a display with a window manager (the first activation, which builds
// the list, waits for the focus): bench/startup/run.sh gives it a private
// Xvfb with openbox, and the same empty compose table (XCOMPOSEFILE) for
// both programs. At the end it prints the goals and whether they are met,
// with the machine's load average, since a busy machine stretches the times
// (the cpu_ms counter is each start's own CPU time), and the locale the
// names were sorted in.
// With KELINI_BENCH_SCALE=N, run.sh sets the desktop's scale to N (Xft.dpi)
// and both windows are watched at N times their size.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kMainWidth = 394;
constexpr int kMainHeight = 289;
constexpr auto kPollInterval = std::chrono::microseconds(500);
constexpr auto kGiveUp = std::chrono::seconds(60);

// The display the programs show on, opened once.
struct Screen {
  Display* display = nullptr;
  Window root = 0;
  int width = 0;
  int height = 0;
  // The main window's client origin: it comes up centred.
  int left = 0;
  int top = 0;
  int scale = 1;  // screen pixels a client pixel, across and down
};

const Screen& TheScreen() {
  static const Screen screen = [] {
    Screen s;
    s.display = XOpenDisplay(nullptr);
    if (s.display == nullptr) {
      std::fprintf(stderr, "startup_bench: no X display; run it through bench/startup/run.sh\n");
      std::exit(2);
    }
    // Not handed down to the programs started here.
    fcntl(ConnectionNumber(s.display), F_SETFD, FD_CLOEXEC);
    s.root = DefaultRootWindow(s.display);
    s.width = DisplayWidth(s.display, DefaultScreen(s.display));
    s.height = DisplayHeight(s.display, DefaultScreen(s.display));
    const char* scale = std::getenv("KELINI_BENCH_SCALE");
    s.scale = std::max(1, scale != nullptr ? std::atoi(scale) : 1);
    s.left = std::max(0, (s.width - kMainWidth * s.scale) / 2);
    s.top = std::max(0, (s.height - kMainHeight * s.scale) / 2);
    return s;
  }();
  return screen;
}

// The main window's client rectangle X, Y, W x H as it is on screen now.
class Grab {
 public:
  Grab(int x, int y, int width, int height) : x_(x), y_(y) {
    const Screen& s = TheScreen();
    scale_ = s.scale;
    image_ = XGetImage(s.display, s.root, s.left + x * scale_, s.top + y * scale_, width * scale_,
                       height * scale_, AllPlanes, ZPixmap);
  }
  ~Grab() {
    if (image_ != nullptr) XDestroyImage(image_);
  }
  Grab(const Grab&) = delete;
  Grab& operator=(const Grab&) = delete;

  bool Valid() const { return image_ != nullptr; }
  // 0xRRGGBB at client X, Y.
  unsigned long At(int x, int y) const {
    return XGetPixel(image_, (x - x_) * scale_, (y - y_) * scale_) & 0xFFFFFF;
  }

 private:
  int x_;
  int y_;
  int scale_ = 1;
  XImage* image_ = nullptr;
};

// The program's first frame with the list built: the count label (at 144, 20)
// shows aqua digits, and the first row's check box, 1 pixel into the list's
// client area (18, 50), has its white interior.
bool MountListShown() {
  const Grab grab(18, 20, 186, 44);
  if (!grab.Valid() || grab.At(21, 52) != 0xFFFFFF) return false;
  for (int y = 20; y < 40; ++y) {
    for (int x = 144; x < 204; ++x) {
      if (grab.At(x, y) == 0x00FFFF) return true;
    }
  }
  return false;
}

// The bare window's one frame: its colour (32, 128, 192) in the middle.
bool BareFrameShown() {
  const Grab grab(kMainWidth / 2, kMainHeight / 2, 1, 1);
  return grab.Valid() && grab.At(kMainWidth / 2, kMainHeight / 2) == 0x2080C0;
}

// A game folder of `packages` empty package files, every other one in upper
// case, with a mount file that names half of them (in reverse order), made
// once per size and removed at the end.
class GameFolders {
 public:
  ~GameFolders() {
    if (!base_.empty()) fs::remove_all(base_);
  }

  const std::string& Get(int packages) {
    auto found = folders_.find(packages);
    if (found != folders_.end()) return found->second;
    if (base_.empty()) {
      std::string pattern = (fs::temp_directory_path() / "kelini-startup.XXXXXX").string();
      if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
      base_ = pattern;
    }
    const fs::path folder = base_ / std::to_string(packages);
    fs::create_directory(folder);
    std::vector<std::string> names;
    for (int i = 0; i < packages; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, i % 2 ? "PKG_%06d.KEL" : "pkg_%06d.kel", i);
      names.push_back(name);
      std::ofstream(folder / name).put('K');
    }
    size_t bytes = 0;
    for (const std::string& name : names) bytes += name.size();
    name_bytes_[packages] = bytes;
    std::ofstream mount_file(folder / "kel.ini", std::ios::binary);
    mount_file << packages / 2 << "\r\n";
    for (int i = packages - 1; i >= 0; --i) {
      if (i % 4 < 2) mount_file << names[i] << "\r\n";
    }
    return folders_[packages] = folder.string();
  }

  // The bytes of the package files' names in the folder made for `packages`.
  size_t NameBytes(int packages) const {
    auto found = name_bytes_.find(packages);
    return found == name_bytes_.end() ? 0 : found->second;
  }

 private:
  fs::path base_;
  std::map<int, std::string> folders_;
  std::map<int, size_t> name_bytes_;
};

GameFolders& Folders() {
  static GameFolders folders;
  return folders;
}

// Seconds of every timed start, by what started, for the goals at the end.
std::map<std::string, std::vector<double>>& Samples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

// The peak memory (resident set, MB) of every timed start, by what started.
std::map<std::string, std::vector<double>>& PeakSamples() {
  static std::map<std::string, std::vector<double>> samples;
  return samples;
}

pid_t Launch(const std::vector<std::string>& argv, const std::string& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    if (chdir(folder.c_str()) == 0) execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// Neither program's frame on screen: the last start has gone.
bool ScreenClear() { return !MountListShown() && !BareFrameShown(); }

bool WaitUntil(bool (*condition)(), Clock::time_point deadline) {
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

// Ends the program as a session's end does, with SIGTERM, and reaps it with
// its resource usage; false when it did not end within 10 seconds.
bool EndProgram(pid_t pid, int* status, struct rusage* usage) {
  kill(pid, SIGTERM);
  const Clock::time_point start = Clock::now();
  while (Clock::now() - start < std::chrono::seconds(10)) {
    if (wait4(pid, status, WNOHANG, usage) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  wait4(pid, status, 0, usage);
  return false;
}

// How each program must end on SIGTERM.
bool ExitedWithZero(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
bool EndedBySigterm(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM; }

// Launches `program` in `folder`, times it until `shown`, ends it, checks
// that it `ended_well`; records the time and the peak memory. Errors end the
// benchmark with a message.
void TimeStart(benchmark::State& state, const std::string& key, const std::string& program,
               const std::string& folder, bool (*shown)(), bool (*ended_well)(int status)) {
  long peak_kb = 0;
  double cpu_ms = 0;  // the program's own, to its end right after the frame
  for (auto _ : state) {
    // The last one's window must be gone first.
    if (!WaitUntil(ScreenClear, Clock::now() + kGiveUp)) {
      state.SkipWithError("the screen still shows the last start");
      return;
    }
    const Clock::time_point start = Clock::now();
    const pid_t pid = Launch({program}, folder);
    bool seen = false;
    int status = 0;
    bool ended = false;
    while (!(seen = shown())) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        break;
      }
      if (Clock::now() - start > kGiveUp) break;
      std::this_thread::sleep_for(kPollInterval);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    struct rusage usage {};
    if (!ended && !EndProgram(pid, &status, &usage)) {
      state.SkipWithError((program + " did not end on SIGTERM").c_str());
      return;
    }
    if (!seen) {
      state.SkipWithError((program + (ended ? " ended before its first frame"
                                            : " showed no first frame within 60 s"))
                              .c_str());
      return;
    }
    if (!ended_well(status)) {
      state.SkipWithError((program + " did not end as it should on SIGTERM").c_str());
      return;
    }
    state.SetIterationTime(seconds);
    Samples()[key].push_back(seconds);
    PeakSamples()[key].push_back(double(usage.ru_maxrss) / 1024);
    peak_kb = std::max(peak_kb, usage.ru_maxrss);
    cpu_ms += (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  }
  state.counters["peak_MB"] = double(peak_kb) / 1024;
  state.counters["cpu_ms"] = benchmark::Counter(cpu_ms, benchmark::Counter::kAvgIterations);
}

void BM_BareWindow(benchmark::State& state) {
  TimeStart(state, "bare", BARE_WINDOW_PROGRAM, Folders().Get(1000), BareFrameShown,
            EndedBySigterm);
}

void BM_Kelini(benchmark::State& state) {
  const int packages = int(state.range(0));
  TimeStart(state, "kelini/" + std::to_string(packages), KELINI_PROGRAM, Folders().Get(packages),
            MountListShown, ExitedWithZero);
}

// Listing and sorting the folder as the shell does it, for scale.
void BM_ListAndSort(benchmark::State& state) {
  const int packages = int(state.range(0));
  const std::string& folder = Folders().Get(packages);
  const std::string key = "ls/" + std::to_string(packages);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    const pid_t pid = Launch({"/bin/sh", "-c", "ls -f | sort -f >/dev/null"}, folder);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("ls -f | sort -f failed");
      return;
    }
    state.SetIterationTime(seconds);
    Samples()[key].push_back(seconds);
  }
}

BENCHMARK(BM_BareWindow)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Kelini)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListAndSort)->Arg(1000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The machine's load average over the last minute, as /proc/loadavg tells.
double LoadAverage() {
  double load = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &load) != 1) load = -1;
    std::fclose(f);
  }
  return load;
}

// The locale the program sorts names in: the one it is started in.
std::string SortLocale() {
  const char* name = std::setlocale(LC_COLLATE, "");
  std::string locale = name != nullptr ? name : "C (the environment names no locale that exists)";
  std::setlocale(LC_COLLATE, "C");
  return locale;
}

// Prints each goal whose figures were measured in this run, as the closing
// lines: the start to the first frame beside the bare window's, the peak
// memory (resident set, as wait4() reports it) beside the bare window's, and
// how much the peak grows from 1,000 to 100,000 packages beside the bytes of
// the names; all medians of the starts.
void ReportGoals(double load_before) {
  auto& samples = Samples();
  auto& peaks = PeakSamples();
  auto ms = [&](const std::string& key) { return Median(samples[key]) * 1000; };
  auto mb = [&](const std::string& key) { return Median(peaks[key]); };
  auto has = [&](const std::string& key) { return !samples[key].empty(); };
  auto verdict = [](double value, double goal) { return value <= goal ? "met" : "MISSED"; };
  std::printf(
      "\nStart-up goals (medians of every start; load average %.1f before, %.1f after; names "
      "sorted in the locale %s):\n",
      load_before, LoadAverage(), SortLocale().c_str());
  if (has("bare") && has("kelini/1000")) {
    const double goal = 1.1 * ms("bare");
    std::printf(
        "  P1 first frame, 1,000 packages: %.1f ms = %.2f x bare window %.1f ms; goal 1.1 x = "
        "%.1f ms: %s\n",
        ms("kelini/1000"), ms("kelini/1000") / ms("bare"), ms("bare"), goal,
        verdict(ms("kelini/1000"), goal));
  }
  if (has("bare") && has("kelini/100000") && has("ls/100000")) {
    const double goal = ms("bare") + 0.5 * ms("ls/100000");
    std::printf(
        "  P2 first frame, 100,000 packages: %.1f ms = bare window %.1f ms + %.2f x ls -f | sort "
        "-f %.1f ms; goal bare + 0.5 x = %.1f ms: %s\n",
        ms("kelini/100000"), ms("bare"), (ms("kelini/100000") - ms("bare")) / ms("ls/100000"),
        ms("ls/100000"), goal, verdict(ms("kelini/100000"), goal));
  }
  if (has("bare") && has("kelini/1000")) {
    const double goal = mb("bare") + 2;
    std::printf(
        "  P4a peak memory, 1,000 packages: %.2f MB = bare window %.2f MB + %.2f MB; goal bare + "
        "2 MB = %.2f MB: %s\n",
        mb("kelini/1000"), mb("bare"), mb("kelini/1000") - mb("bare"), goal,
        verdict(mb("kelini/1000"), goal));
  }
  if (has("kelini/1000") && has("kelini/100000")) {
    const double names = double(Folders().NameBytes(100000)) / (1024 * 1024);
    const double growth = mb("kelini/100000") - mb("kelini/1000");
    std::printf(
        "  P4b peak's growth from 1,000 to 100,000 packages: %.1f to %.1f MB = %.2f MB = %.1f x "
        "the names' %.2f MB; goal 3 x = %.2f MB: %s\n",
        mb("kelini/1000"), mb("kelini/100000"), growth, growth / names, names, 3 * names,
        verdict(growth, 3 * names));
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheScreen();
  const double load_before = LoadAverage();
  benchmark::RunSpecifiedBenchmarks();
  ReportGoals(load_before);
  return 0;
}
