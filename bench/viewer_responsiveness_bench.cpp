// How long the user interface waits while heavy pages render: the document view with the
// program's renderer on the scripted host, a 1,024 x 768 window at 200 %, the time-slice timer
// ticking every millisecond on the real clock. Each document shows page 1 until it is drawn
// complete, then takes a Next Page posted every 100 ms (ten of them) and settles again. The
// documents: the corpus first pages that `mutool draw` draws slowest at 144 dpi, and a
// generated file whose two pages hold 50,000 half-transparent paths each.
//
// Prints, per document and over all: the longest main-task slice (a tick of the timer, which
// should end by 200 ms) and the longest posting (which should end by 220 ms), both as ratios
// to those limits, and the longest run of one task between two switches, with the task and
// where it ran: the frames seen most often by a sampler that interrupts any run longer than
// 10 ms every 2 ms. Runs over 50 ms are listed by where they ran.
//
// Usage: viewer_responsiveness_bench [--corpus DIR] [--slowest N] [--paths N] [--depth N]
//                                    [FILE...]
//   (defaults: the pdfjs corpus, 10, 50,000, 3 frames of where each document's longest run
//   was; FILEs named replace the slowest-page search)

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "bench/bench_pdf_file.h"
#include "bench/corpus_manifest.h"
#include "runtime/engine_context.h"
#include "runtime/task.h"
#include "runtime/task_scheduler.h"
#include "runtime/task_switch_observer.h"
#include "tests/viewer/support/probe_viewer.h"
#include "tests/viewer/support/real_time_viewer.h"
#include "viewer/commands/viewer_commands.h"
#include "viewer/paint/content_page_slot_renderer.h"
#include "viewer/session/viewer_context.h"
#include "viewer/session/viewer_session.h"
#include "viewer/view/command_functors.h"
#include "viewer/view/rendered_document_view.h"

namespace {

using namespace scryva;
using Clock = std::chrono::steady_clock;

constexpr double kSliceLimitMs = 200;
constexpr double kPostingLimitMs = 220;
constexpr int kPostings = 10;
constexpr int kPostingPeriodMs = 100;
constexpr int32_t kTwoHundredPercent = 0x20000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

double Ms(int64_t ns) { return static_cast<double>(ns) / 1e6; }

std::string Run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) out += buffer;
  pclose(pipe);
  return out;
}

// --- Switches and the sampler

constexpr int kFrames = 40;
constexpr size_t kMaxSamples = 40'000;
constexpr int64_t kSampleAfterNs = 10'000'000;
constexpr int64_t kSamplePeriodNs = 2'000'000;
constexpr int64_t kListedRunNs = 50'000'000;

struct Sample {
  uint64_t run = 0;
  int depth = 0;
  void* frames[kFrames];
};

// Written by the engine's thread (switches, the signal handler), read by the sampler thread.
std::atomic<int64_t> g_run_start{0};
std::atomic<uint64_t> g_run{0};
// Set while the main task gives the tasks a slice or posts a command: runs are measured only
// then (the bench's own waits between ticks are no task's run).
std::atomic<bool> g_active{false};
std::atomic<bool> g_quit{false};
std::vector<Sample> g_samples(kMaxSamples);
std::atomic<size_t> g_sample_count{0};

void OnProfileSignal(int) {
  const size_t index = g_sample_count.load(std::memory_order_relaxed);
  if (index >= kMaxSamples) return;
  Sample& sample = g_samples[index];
  sample.run = g_run.load(std::memory_order_relaxed);
  sample.depth = backtrace(sample.frames, kFrames);
  g_sample_count.store(index + 1, std::memory_order_release);
}

void SamplerLoop(pthread_t engine) {
  int64_t last = 0;
  while (!g_quit.load()) {
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    if (!g_active.load()) continue;
    const int64_t now = NowNs();
    if (now - g_run_start.load() >= kSampleAfterNs && now - last >= kSamplePeriodNs) {
      last = now;
      pthread_kill(engine, SIGPROF);
    }
  }
}

std::string Demangle(const char* name) {
  int status = 0;
  char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string out = status == 0 && plain != nullptr ? plain : name;
  std::free(plain);
  return out;
}

std::string ShortTaskName(const Task& task) {
  if (task.IsMainTask()) return "main";
  std::string name = Demangle(typeid(task).name());
  if (name.rfind("scryva::", 0) == 0) name = name.substr(8);
  const size_t anonymous = name.find("(anonymous namespace)::");
  if (anonymous != std::string::npos) name.erase(anonymous, 23);
  return name;
}

// Function names of return addresses, through addr2line for the program's own code (its
// local symbols are not in the dynamic table) and dladdr for the libraries.
class Symbols {
 public:
  std::string Name(void* address) {
    auto found = names_.find(address);
    if (found != names_.end()) return found->second;
    std::string name = Lookup(address);
    names_[address] = name;
    return name;
  }

 private:
  std::string Lookup(void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return "?";
    const auto offset = reinterpret_cast<uintptr_t>(address) -
                        reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
    if (info.dli_sname != nullptr) return Demangle(info.dli_sname);
    char command[600];
    std::snprintf(command, sizeof command, "addr2line -C -f -e '%s' 0x%lx 2>/dev/null",
                  info.dli_fname, static_cast<unsigned long>(offset));
    std::string out = Run(command);
    const size_t line = out.find('\n');
    if (line != std::string::npos) out.resize(line);
    if (out.empty() || out == "??") {
      const char* slash = std::strrchr(info.dli_fname, '/');
      return std::string(slash != nullptr ? slash + 1 : info.dli_fname) + "+?";
    }
    // Arguments make the line long and say little about the loop.
    for (size_t at; (at = out.find("(anonymous namespace)::")) != std::string::npos;)
      out.erase(at, 23);
    const size_t paren = out.find('(');
    if (paren != std::string::npos) out.resize(paren);
    if (out.rfind("scryva::", 0) == 0) out = out.substr(8);
    return out;
  }

  std::map<void*, std::string> names_;
};

// Frames of a sample from the interrupted code outwards (the handler and the signal's own
// frame left out), at most `count`.
std::vector<std::string> SampleFrames(Symbols& symbols, const Sample& sample, int count) {
  std::vector<std::string> names;
  for (int i = 2; i < sample.depth && static_cast<int>(names.size()) < count; ++i) {
    std::string name = symbols.Name(sample.frames[i]);
    if (name.find("OnProfileSignal") != std::string::npos) continue;
    names.push_back(name);
  }
  return names;
}

std::string Join(const std::vector<std::string>& names, const char* separator) {
  std::string out;
  for (const std::string& name : names) out += (out.empty() ? "" : separator) + name;
  return out;
}

struct LongRun {
  uint64_t run = 0;
  int64_t ns = 0;
  std::string task;
  std::string document;
};

struct Watch {
  std::string document;
  int64_t longest_run_ns = 0;
  LongRun longest;
  std::vector<LongRun> long_runs;
};

void EndRun(Watch& watch, const Task& from) {
  const int64_t now = NowNs();
  const int64_t ran = now - g_run_start.load(std::memory_order_relaxed);
  const uint64_t run = g_run.load(std::memory_order_relaxed);
  if (ran > kListedRunNs || ran > watch.longest_run_ns) {
    LongRun record{run, ran, ShortTaskName(from), watch.document};
    if (ran > watch.longest_run_ns) {
      watch.longest_run_ns = ran;
      watch.longest = record;
    }
    if (ran > kListedRunNs) watch.long_runs.push_back(record);
  }
  g_run.store(run + 1, std::memory_order_relaxed);
  g_run_start.store(now, std::memory_order_relaxed);
}

void OnSwitch(void* data, const Task& from, const Task&) {
  if (g_active.load(std::memory_order_relaxed)) EndRun(*static_cast<Watch*>(data), from);
}

// Around a slice or a posting: the main task's run starts with it and ends with it.
class ActivePeriod {
 public:
  ActivePeriod(Watch& watch, const Task& main) : watch_(watch), main_(main) {
    g_run_start.store(NowNs());
    g_active.store(true);
  }
  ~ActivePeriod() {
    EndRun(watch_, main_);
    g_active.store(false);
  }

 private:
  Watch& watch_;
  const Task& main_;
};

// Where a run was: the frames most of its samples share, innermost first.
std::string WhereRunWas(Symbols& symbols, uint64_t run, int frames) {
  std::map<std::string, int> stacks;
  const size_t count = g_sample_count.load(std::memory_order_acquire);
  for (size_t i = 0; i < count; ++i) {
    if (g_samples[i].run != run) continue;
    ++stacks[Join(SampleFrames(symbols, g_samples[i], frames), " < ")];
  }
  std::string best = "(no sample)";
  int most = 0;
  for (const auto& [stack, seen] : stacks) {
    if (seen > most) {
      most = seen;
      best = stack;
    }
  }
  return best;
}

// --- Documents

// Two pages sharing one content stream of `paths` small half-transparent triangles in many
// colours, overlapping over the whole page.
std::string ManyTransparentPaths(int paths) {
  std::string content = "/T gs\n";
  uint32_t seed = 12345;
  auto next = [&](int range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  char line[160];
  for (int i = 0; i < paths; ++i) {
    const int x = next(590);
    const int y = next(770);
    std::snprintf(line, sizeof line, "%.2f %.2f %.2f rg %d %d m %d %d l %d %d l h f\n",
                  next(100) / 100.0, next(100) / 100.0, next(100) / 100.0, x, y, x + 5 + next(30),
                  y + next(20), x + next(15), y + 5 + next(30));
    content += line;
  }
  const std::string page =
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
      "/Resources << /ExtGState << /T << /ca 0.5 >> >> >> >>";
  return bench::AssemblePdfObjects({
      "",
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
      page,
      page,
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream",
  });
}

double TimeMutoolFirstPage(const std::string& path) {
  const int64_t start = NowNs();
  Run("timeout 60 mutool draw -q -r 144 -o /dev/null '" + path + "' 1 >/dev/null 2>&1");
  return Ms(NowNs() - start);
}

// The `count` files whose first page mutool draws slowest at 144 dpi: every file once, then
// the three times `count` slowest again, each keeping its quicker time (the machine may be
// shared).
std::vector<std::string> SlowestFirstPages(const std::string& corpus, int count) {
  std::vector<std::pair<double, std::string>> timed;
  for (const std::string& name : bench::UnencryptedManifestFiles(corpus)) {
    const std::string path = corpus + "/" + name;
    timed.emplace_back(TimeMutoolFirstPage(path), path);
  }
  std::sort(timed.begin(), timed.end(), std::greater<>());
  timed.resize(std::min(timed.size(), static_cast<size_t>(count) * 3));
  for (auto& [ms, path] : timed) ms = std::min(ms, TimeMutoolFirstPage(path));
  std::sort(timed.begin(), timed.end(), std::greater<>());
  std::vector<std::string> slowest;
  for (int i = 0; i < count && i < static_cast<int>(timed.size()); ++i) {
    std::printf("mutool %8.1f ms  %s\n", timed[static_cast<size_t>(i)].first,
                timed[static_cast<size_t>(i)].second.c_str());
    slowest.push_back(timed[static_cast<size_t>(i)].second);
  }
  std::fflush(stdout);
  return slowest;
}

// --- One document in the viewer

struct Figures {
  bool opened = false;
  int pages = 0;
  double longest_slice_ms = 0;
  double longest_posting_ms = 0;
  int slices_over = 0;
  int postings_over = 0;
  bool settled = true;
};

// Times the tasks' slices and the postings; measures the runs only inside them.
class Meter {
 public:
  Meter(testing::RealTimeViewer& viewer, Watch& watch, Figures& figures)
      : viewer_(viewer), watch_(watch), figures_(figures) {}

  void Tick() {
    viewer_.Tick([&](bool slice, const std::function<void()>& fire) {
      const double ms = Timed(fire);
      if (!slice) return;
      figures_.longest_slice_ms = std::max(figures_.longest_slice_ms, ms);
      if (ms > kSliceLimitMs) ++figures_.slices_over;
    });
  }

  bool TickUntilSettled(double limit_ms) {
    const int64_t start = NowNs();
    while (true) {
      RenderedDocumentView* view = viewer_.View();
      if (view == nullptr || testing::ViewSettled(*view)) return true;
      if (Ms(NowNs() - start) > limit_ms) {
        const PageViewOwner::Counts& counts = view->State().render_jobs.counts;
        std::fprintf(stderr, "not settled: %d waiting, %d claimed, %d rendering, queue %s\n",
                     counts.waiting, counts.claimed, counts.rendering,
                     view->Queue().IsIdle() ? "idle" : "busy");
        return false;
      }
      Tick();
    }
  }

  void Post(const std::function<void()>& command) {
    viewer_.SyncHostClock();
    const double ms = Timed(command);
    figures_.longest_posting_ms = std::max(figures_.longest_posting_ms, ms);
    if (ms > kPostingLimitMs) ++figures_.postings_over;
  }

 private:
  double Timed(const std::function<void()>& work) {
    int64_t start = 0;
    {
      ActivePeriod period(watch_, viewer_.Context().Engine().Scheduler().MainTaskRecord());
      start = NowNs();
      work();
    }
    return Ms(NowNs() - start);
  }

  testing::RealTimeViewer& viewer_;
  Watch& watch_;
  Figures& figures_;
};

Figures Measure(const std::string& path, Watch& watch) {
  Figures figures;
  testing::RealTimeViewer viewer(testing::ShellMemoryBudget(1024, 768));
  viewer.host.usable_screen = {0, 0, 1024, 800};
  ContentPageSlotRenderer renderer(viewer.host);
  if (!viewer.Start(renderer)) return figures;
  SetTaskSwitchObserver(&OnSwitch, &watch);
  const bool opened = viewer.Open(path, 1024, 768);
  RenderedDocumentView* view = viewer.View();
  if (opened && view != nullptr) {
    figures.opened = true;
    figures.pages = viewer.Context().Session().page_count;
    Meter meter(viewer, watch, figures);
    meter.Post([&] { PostSetZoomMode(*view, 0, kTwoHundredPercent); });
    figures.settled = meter.TickUntilSettled(120'000);
    for (int posting = 0; posting < kPostings; ++posting) {
      const int64_t due = NowNs() + int64_t{kPostingPeriodMs} * 1'000'000;
      meter.Post([&] { ViewerCommand(viewer.Context(), kCommandNextPage); });
      while (NowNs() < due) meter.Tick();
    }
    figures.settled = meter.TickUntilSettled(120'000) && figures.settled;
  }
  SetTaskSwitchObserver(nullptr, nullptr);
  return figures;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::string corpus = "/work/shared/corpus/pdfjs";
  int slowest = 10;
  int paths = 50'000;
  int depth = 3;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--corpus" && i + 1 < argc) {
      corpus = argv[++i];
    } else if (a == "--slowest" && i + 1 < argc) {
      slowest = std::atoi(argv[++i]);
    } else if (a == "--paths" && i + 1 < argc) {
      paths = std::atoi(argv[++i]);
    } else if (a == "--depth" && i + 1 < argc) {
      depth = std::atoi(argv[++i]);
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) files = SlowestFirstPages(corpus, slowest);
  char generated[] = "/tmp/scryva_responsiveness_XXXXXX";
  const int fd = mkstemp(generated);
  if (fd < 0) return 1;
  const std::string bytes = ManyTransparentPaths(paths);
  const bool written = write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  close(fd);
  if (written) files.push_back(generated);

  // The first backtrace loads the unwinder: not inside the signal handler.
  void* warm[4];
  backtrace(warm, 4);
  struct sigaction action {};
  action.sa_handler = &OnProfileSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGPROF, &action, nullptr);
  std::thread sampler(&SamplerLoop, pthread_self());

  Symbols symbols;
  Watch watch;
  Figures total;
  LongRun longest;
  std::vector<LongRun> long_runs;
  std::printf("%-40s %5s %9s %7s %9s %7s %8s  %s\n", "document", "pages", "slice ms", "/200",
              "posting", "/220", "run ms", "task: where");
  for (const std::string& path : files) {
    const std::string name = path == generated ? std::to_string(paths) + " transparent paths"
                                               : BaseName(path);
    watch = Watch{};
    watch.document = name;
    g_sample_count.store(0);
    const Figures figures = Measure(path, watch);
    if (!figures.opened) {
      std::printf("%-40.40s did not open\n", name.c_str());
      continue;
    }
    const std::string where = WhereRunWas(symbols, watch.longest.run, depth);
    std::printf("%-40.40s %5d %9.1f %7.2f %9.1f %7.2f %8.1f  %s: %s%s\n", name.c_str(),
                figures.pages, figures.longest_slice_ms, figures.longest_slice_ms / kSliceLimitMs,
                figures.longest_posting_ms, figures.longest_posting_ms / kPostingLimitMs,
                Ms(watch.longest_run_ns), watch.longest.task.c_str(), where.c_str(),
                figures.settled ? "" : "  (not settled)");
    std::fflush(stdout);
    total.longest_slice_ms = std::max(total.longest_slice_ms, figures.longest_slice_ms);
    total.longest_posting_ms = std::max(total.longest_posting_ms, figures.longest_posting_ms);
    total.slices_over += figures.slices_over;
    total.postings_over += figures.postings_over;
    if (watch.longest_run_ns > longest.ns) {
      longest = watch.longest;
      longest.task += " [" + WhereRunWas(symbols, watch.longest.run, 8) + "]";
    }
    for (LongRun run : watch.long_runs) {
      run.task = WhereRunWas(symbols, run.run, 2);
      long_runs.push_back(run);
    }
  }
  g_quit.store(true);
  sampler.join();
  if (written) unlink(generated);

  std::map<std::string, std::pair<int, int64_t>> by_where;
  for (const LongRun& run : long_runs) {
    auto& entry = by_where[run.task];
    ++entry.first;
    entry.second = std::max(entry.second, run.ns);
  }
  std::printf("\nruns over %.0f ms by where (count, longest ms):\n", Ms(kListedRunNs));
  for (const auto& [where, entry] : by_where)
    std::printf("  %4d %8.1f  %s\n", entry.first, Ms(entry.second), where.c_str());
  std::printf("\nlongest main-task slice: %.1f ms, ratio to 200 ms %.2f (%d slices over)\n",
              total.longest_slice_ms, total.longest_slice_ms / kSliceLimitMs, total.slices_over);
  std::printf("longest posting: %.1f ms, ratio to 220 ms %.2f (%d postings over)\n",
              total.longest_posting_ms, total.longest_posting_ms / kPostingLimitMs,
              total.postings_over);
  std::printf("longest run between switches: %.1f ms in %s, %s\n", Ms(longest.ns),
              longest.document.c_str(), longest.task.c_str());
  return 0;
}
