// A qemu TCG plugin that counts the guest instructions a program executes, in
// all and within given address ranges (the library's software division), and
// marks a loop pass at each of the given system calls, so that the cost of a
// pass can be told from start-up's. The host's monotonic clock at the first and
// the last counted pass gives the time those passes took: the guest runs in real
// time under qemu-user (its waits are the host's), so instructions over that
// span are the loop's instructions a second, whatever start-up took.
//
//   qemu-arm -plugin ./libinstruction-count.so,out=FILE,pass=142,skip=100,range=7ba24-7bc10 PROGRAM
//
// out:    where the counts go at exit, "name value" a line
// pass:   a system call number that marks a pass (repeatable)
// skip:   passes left out at the start (the handshake, the first preset)
// skipms: passes left out for this many milliseconds from the start, for a loop
//         whose start-up takes more passes than another's
// range:  START-END in hex, an address range to count apart (repeatable)
extern "C" {
#include <qemu-plugin.h>
}

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

extern "C" {
QEMU_PLUGIN_EXPORT int qemu_plugin_version = QEMU_PLUGIN_VERSION;
}

namespace {

// The program is single-threaded, so plain counters bumped inline will do.
uint64_t executed = 0;
uint64_t inRanges = 0;
uint64_t passes = 0;
uint64_t skip = 0;
uint64_t skipNs = 0;
uint64_t startNs = 0;
uint64_t counting = 0;  // passes marked since the skipped ones
// The counts at the first and the last pass mark after the skipped ones.
uint64_t executedAtFirst = 0, executedAtLast = 0;
uint64_t inRangesAtFirst = 0, inRangesAtLast = 0;
uint64_t nsAtFirst = 0, nsAtLast = 0;

std::string outPath;
std::vector<int64_t> passSyscalls;
std::vector<std::pair<uint64_t, uint64_t>> ranges;

uint64_t monotonicNs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

bool inAnyRange(uint64_t address) {
  for (const auto& range : ranges) {
    if (address >= range.first && address < range.second) return true;
  }
  return false;
}

void onTranslation(qemu_plugin_id_t, struct qemu_plugin_tb* tb) {
  const size_t count = qemu_plugin_tb_n_insns(tb);
  qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &executed, count);
  uint64_t counted = 0;
  for (size_t i = 0; i < count; ++i) {
    if (inAnyRange(qemu_plugin_insn_vaddr(qemu_plugin_tb_get_insn(tb, i)))) ++counted;
  }
  if (counted != 0) {
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &inRanges, counted);
  }
}

void onSyscall(qemu_plugin_id_t, unsigned int, int64_t number, uint64_t, uint64_t, uint64_t,
               uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {
  bool marks = false;
  for (int64_t pass : passSyscalls) marks = marks || pass == number;
  if (!marks) return;
  ++passes;
  if (passes <= skip) return;
  const uint64_t nowNs = monotonicNs();
  if (nowNs - startNs < skipNs) return;
  if (++counting == 1) {
    executedAtFirst = executed;
    inRangesAtFirst = inRanges;
    nsAtFirst = nowNs;
  }
  executedAtLast = executed;
  inRangesAtLast = inRanges;
  nsAtLast = nowNs;
}

void onExit(qemu_plugin_id_t, void*) {
  FILE* out = outPath.empty() ? stderr : std::fopen(outPath.c_str(), "w");
  if (!out) return;
  const uint64_t counted = counting > 0 ? counting - 1 : 0;
  std::fprintf(out, "executed %" PRIu64 "\n", executed);
  std::fprintf(out, "in_ranges %" PRIu64 "\n", inRanges);
  std::fprintf(out, "passes %" PRIu64 "\n", passes);
  std::fprintf(out, "counted_passes %" PRIu64 "\n", counted);
  std::fprintf(out, "loop_executed %" PRIu64 "\n", executedAtLast - executedAtFirst);
  std::fprintf(out, "loop_in_ranges %" PRIu64 "\n", inRangesAtLast - inRangesAtFirst);
  std::fprintf(out, "loop_ns %" PRIu64 "\n", nsAtLast - nsAtFirst);
  if (out != stderr) std::fclose(out);
}

bool parseArgument(const char* argument) {
  const char* equals = std::strchr(argument, '=');
  if (!equals) return false;
  const std::string name(argument, equals);
  const char* value = equals + 1;
  char* end = nullptr;
  if (name == "out") {
    outPath = value;
  } else if (name == "pass") {
    passSyscalls.push_back(std::strtoll(value, &end, 10));
  } else if (name == "skip") {
    skip = std::strtoull(value, &end, 10);
  } else if (name == "skipms") {
    skipNs = std::strtoull(value, &end, 10) * 1000000u;
  } else if (name == "range") {
    const uint64_t start = std::strtoull(value, &end, 16);
    if (*end != '-') return false;
    const uint64_t stop = std::strtoull(end + 1, &end, 16);
    if (stop <= start) return false;
    ranges.emplace_back(start, stop);
  } else {
    return false;
  }
  return !end || *end == '\0';
}

}  // namespace

extern "C" QEMU_PLUGIN_EXPORT int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t*,
                                                      int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (!parseArgument(argv[i])) {
      std::fprintf(stderr, "instruction-count: cannot use the argument \"%s\"\n", argv[i]);
      return -1;
    }
  }
  startNs = monotonicNs();
  qemu_plugin_register_vcpu_tb_trans_cb(id, onTranslation);
  qemu_plugin_register_vcpu_syscall_cb(id, onSyscall);
  qemu_plugin_register_atexit_cb(id, onExit, nullptr);
  return 0;
}
