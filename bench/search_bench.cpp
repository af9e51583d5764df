// The door's searches timed in-process: SearchItems on the loaded index, CPU time per search.
//
//   search_bench INDEX_DIR keywords|fulltext BATCHES WORD...
//
// Loads DIR.FIL and BASE.FIL of INDEX_DIR as the door does at start-up (item
// paths resolved through NELK_DRIVE_<X> of the environment), then runs the
// search of the words BATCHES times and prints one line of JSON: the CPU time
// per search (median of the batches), the hits, and for the keyword search the
// physical limit beside it: one pass over all the keywords in memory, as one
// block, looking for the first word.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "door/call.h"
#include "door/find_command.h"
#include "door/item_index.h"
#include "platform/clock.h"
#include "platform/console.h"

namespace {

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double WallSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Runs body `times` times per batch; the median CPU seconds of one run.
template <class Body>
double PerRun(int batches, int times, Body body) {
  std::vector<double> perRun;
  for (int b = 0; b < batches; ++b) {
    const double start = CpuSeconds();
    for (int i = 0; i < times; ++i) body();
    perRun.push_back((CpuSeconds() - start) / times);
  }
  return Median(perRun);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s INDEX_DIR keywords|fulltext BATCHES WORD...\n", argv[0]);
    return 2;
  }
  if (chdir(argv[1]) != 0) {
    std::perror(argv[1]);
    return 2;
  }
  const std::string mode = argv[2];
  const int batches = std::max(1, std::atoi(argv[3]));
  std::string text;
  for (int i = 4; i < argc; ++i) text += std::string(i > 4 ? " " : "") + argv[i];
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);

  nelk::Call call;
  nelk::SystemClock clock;  // the stop-key looks read keys, which need the time
  call.console = std::make_unique<nelk::NullConsole>();
  call.io.console = call.console.get();
  call.io.clock = &clock;
  call.io.port = nelk::kLocalPort;
  call.state.displayMode = "ANS";
  nelk::LoadDirectoryList(call);
  nelk::LoadItemIndex(call);

  if (mode == "keywords") {
    const int times = 1000;
    const double search = PerRun(batches, times, [&] {
      nelk::SearchItems(call, nelk::FindMode::kKeywordsOnly, text);
    });
    // The limit: one pass over the keywords held as one block.
    std::string block;
    for (const std::string& k : call.index.keywords) block += k + '\n';
    const std::string first = text.substr(0, text.find(' '));
    volatile size_t sink = 0;
    const double pass = PerRun(batches, times, [&] {
      size_t found = 0;
      for (size_t at = block.find(first); at != std::string::npos; at = block.find(first, at + 1)) {
        ++found;
      }
      sink = sink + found;
    });
    std::printf(
        "{\"mode\":\"keywords\",\"items\":%zu,\"hits\":%zu,\"cpu_per_search_s\":%.9g,"
        "\"one_pass_s\":%.9g,\"keyword_bytes\":%zu}\n",
        call.index.itemCount(), call.hits.size(), search, pass, block.size());
    return 0;
  }
  if (mode == "fulltext") {
    std::vector<double> cpu;
    std::vector<double> wall;
    for (int b = 0; b < batches; ++b) {
      const double c0 = CpuSeconds();
      const double w0 = WallSeconds();
      nelk::SearchItems(call, nelk::FindMode::kFullText, text);
      wall.push_back(WallSeconds() - w0);
      cpu.push_back(CpuSeconds() - c0);
    }
    std::printf(
        "{\"mode\":\"fulltext\",\"items\":%zu,\"hits\":%zu,\"cpu_per_search_s\":%.9g,"
        "\"wall_per_search_s\":%.9g}\n",
        call.index.itemCount(), call.hits.size(), Median(cpu), Median(wall));
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 2;
}
