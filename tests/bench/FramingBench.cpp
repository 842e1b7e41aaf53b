// Framing against the floor it cannot beat: JsonCpp's classic reader parsing the
// same bytes once, already cut at the right places.
//
// For the burst, the floor parses the messages one by one, a reader each. The
// program must hand each message on as a value of its own, and a reader per
// message is what parseJson costs it; wrapping the burst as one array document
// would parse the same bytes into one value, which framing cannot use, and would
// hide the per-message cost that framing has to pay anyway.

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "link/FrameScanner.h"
#include "link/MessageFramer.h"
#include "link/MessageQueue.h"
#include "tests/bench/CameraTraffic.h"

namespace tovrin {

namespace {

constexpr std::size_t kReadSize = 4096;

void parseOrDie(const char* begin, const char* end, Json::Value& value) {
  Json::Reader reader;
  if (!reader.parse(begin, end, value, true)) std::abort();
}

// One 4 KiB read holding a burst of small messages, as the receive pass appends
// it to the buffer and frames it.
void BM_FramingBurst(benchmark::State& state) {
  std::vector<std::size_t> ends;
  const std::string burst = notificationBurst(ends);
  MessageFramer framer;
  for (auto _ : state) {
    MessageQueue queue;
    framer.receive(burst.data(), burst.size(), queue);
    if (queue.size() != ends.size() || !framer.pending().empty()) std::abort();
    benchmark::DoNotOptimize(queue);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
  state.counters["messages"] = static_cast<double>(ends.size());
}
BENCHMARK(BM_FramingBurst);

void BM_ReaderBurst(benchmark::State& state) {
  std::vector<std::size_t> ends;
  const std::string burst = notificationBurst(ends);
  for (auto _ : state) {
    std::size_t begin = 0;
    for (std::size_t end : ends) {
      Json::Value message;
      parseOrDie(burst.data() + begin, burst.data() + end, message);
      benchmark::DoNotOptimize(message);
      begin = end;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
  state.counters["messages"] = static_cast<double>(ends.size());
}
BENCHMARK(BM_ReaderBurst);

// The same, keeping every parsed message until the burst is done, as the queue
// does until the pass dispatches them: what holding them costs beside dropping
// each one at once.
void BM_ReaderBurstHeld(benchmark::State& state) {
  std::vector<std::size_t> ends;
  const std::string burst = notificationBurst(ends);
  for (auto _ : state) {
    std::vector<Json::Value> held;
    std::size_t begin = 0;
    for (std::size_t end : ends) {
      Json::Value message;
      parseOrDie(burst.data() + begin, burst.data() + end, message);
      held.push_back(std::move(message));
      begin = end;
    }
    benchmark::DoNotOptimize(held);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(BM_ReaderBurstHeld);

// One message of just under 1 MiB arriving in 4 KiB reads, each read framed as
// the receive pass does, the last one completing it.
void BM_FramingLargeMessage(benchmark::State& state) {
  const std::string listing = clipListing();
  MessageFramer framer;
  for (auto _ : state) {
    std::size_t taken = 0;
    for (std::size_t at = 0; at < listing.size(); at += kReadSize) {
      const std::size_t size = std::min(kReadSize, listing.size() - at);
      MessageQueue queue;
      framer.receive(listing.data() + at, size, queue);
      taken += queue.size();
      benchmark::DoNotOptimize(queue);
    }
    if (taken != 1 || !framer.pending().empty()) std::abort();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * listing.size()));
}
BENCHMARK(BM_FramingLargeMessage)->Unit(benchmark::kMillisecond);

void BM_ReaderLargeMessage(benchmark::State& state) {
  const std::string listing = clipListing();
  for (auto _ : state) {
    Json::Value message;
    parseOrDie(listing.data(), listing.data() + listing.size(), message);
    benchmark::DoNotOptimize(message);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * listing.size()));
}
BENCHMARK(BM_ReaderLargeMessage)->Unit(benchmark::kMillisecond);

// Where framing's time goes beyond the parse: the scanner finding the message's
// end, and the copy of the parsed value that the queue keeps.

void scanAll(const std::string& text, const std::vector<std::size_t>& ends) {
  FrameScanner scanner(kMaxReceiveBuffer);
  std::size_t begin = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (scanner.scan(text.data() + begin, text.size() - begin) != FrameScanner::Outcome::Complete)
      std::abort();
    begin += scanner.messageLength();
    scanner.messageTaken();
  }
}

void BM_PartsBurst(benchmark::State& state) {
  std::vector<std::size_t> ends;
  const std::string burst = notificationBurst(ends);
  std::vector<Json::Value> parsed(ends.size());
  std::size_t begin = 0;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    parseOrDie(burst.data() + begin, burst.data() + ends[i], parsed[i]);
    begin = ends[i];
  }
  const int part = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (part == 0) {
      scanAll(burst, ends);
    } else {
      for (const Json::Value& message : parsed) {
        Json::Value copy = message;
        benchmark::DoNotOptimize(copy);
      }
    }
  }
  state.SetLabel(part == 0 ? "scan" : "value copy");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * burst.size()));
}
BENCHMARK(BM_PartsBurst)->Arg(0)->Arg(1);

void BM_PartsLargeMessage(benchmark::State& state) {
  const std::string listing = clipListing();
  Json::Value parsed;
  parseOrDie(listing.data(), listing.data() + listing.size(), parsed);
  const int part = static_cast<int>(state.range(0));
  for (auto _ : state) {
    if (part == 0) {
      // As it runs on the 4 KiB reads: each scan goes on from where the last ended.
      FrameScanner scanner(kMaxReceiveBuffer);
      for (std::size_t at = kReadSize;; at += kReadSize) {
        const std::size_t size = std::min(at, listing.size());
        if (scanner.scan(listing.data(), size) == FrameScanner::Outcome::Complete) break;
        if (size == listing.size()) std::abort();
      }
    } else {
      Json::Value copy = parsed;
      benchmark::DoNotOptimize(copy);
    }
  }
  state.SetLabel(part == 0 ? "scan" : "value copy");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * listing.size()));
}
BENCHMARK(BM_PartsLargeMessage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace tovrin
