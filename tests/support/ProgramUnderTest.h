#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"

namespace tovrin {

// The executable under test is TOVRIN_EXE (default: the host build of tovrin),
// started through TOVRIN_RUNNER (e.g. "qemu-arm", split on spaces) when that is set.
std::string exeUnderTest();
std::vector<std::string> runnerPrefix();
bool underEmulation();

// Time limits and timing slack grow under emulation, which runs the loop slower.
int scaledMs(int ms);
// How far an LED edge or a click may land from its due time: about one 5 ms tick
// plus a loop pass, plus the simulator's own reading delay.
int timingSlackMs();

// True when the suite is built with AddressSanitizer, as the program under test
// is then: it reserves terabytes of shadow address space at start and keeps
// freed memory in quarantine, so no memory figure of the program holds.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
inline constexpr bool kSanitizedBuild = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// The environment word (for env) that lets a sanitized program start with a
// library preloaded before the sanitizer's runtime.
std::string preloadOptions();

std::string simulatorExe();
std::string previewExe();
std::string sampleConfig();

// Copies `exe` into `dir` as `name` with `config` beside it as tovrin.json (no
// file when there is no config), so the program finds its own configuration and
// tests do not share one. Returns the copy's path, "" on failure.
std::string installCopy(const TempFolder& dir, const std::string& exe, const std::string& name,
                        const std::optional<std::string>& config);
// The same for the executable under test, as "tovrin".
std::string installProgram(const TempFolder& dir, const std::optional<std::string>& config);

// The runner prefix followed by `exe`: the command line that starts it.
std::vector<std::string> commandFor(const std::string& exe);

}  // namespace tovrin
