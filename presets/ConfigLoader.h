#pragma once

#include <json/value.h>

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "presets/PresetEffect.h"

namespace tovrin {

// Largest tovrin.json the program loads, a thousand times a full preset file. The
// logged form writes a control byte in a string as six ("\u0001"), and JsonCpp's
// writer holds twice that while it writes: 16 MiB of them took 230 MB at start.
constexpr std::size_t kLargestLoadedConfigBytes = 4 * 1024 * 1024;

// Most values the program reads from tovrin.json, hundreds of times what a full
// preset file holds. JsonCpp keeps some 90 bytes for each value and the logged
// form indents each on a line of its own, so a file of 4 MiB of "0," took a
// 300 MB camera's memory; long strings cost little more than their bytes.
constexpr std::size_t kMostConfigValues = 65536;

// How far reading tovrin.json got. Only kLoaded loads; past either bound nothing
// is parsed at all.
enum class ConfigStatus {
  kLoaded,
  kNoFile,            // the file could not be opened
  kTooLarge,          // more than kLargestLoadedConfigBytes
  kTooManyValues,     // more than kMostConfigValues values
  kNoValue,           // nothing but white space and comments, or nothing at all
  kTooDeepForReader,  // nested past kReaderDepthLimit, where the reader would throw
  kNotJson,           // the reader refused it: `readerErrors` say why
};

enum class LeftOutWhy {
  kMessageTooDeep,  // a preset's message nested deeper than kMessageDepthLimit
  kNestedTooDeep,   // any other value below kConfigDepthLimit (presets/PresetRules.h)
};

// One part of what the reader made of the file that the program does not keep.
struct LeftOut {
  LeftOutWhy why;
  const Json::Value* value = nullptr;  // in `root`
  Json::Value* from = nullptr;         // the array or object in `root` that holds it
  // Where in the file it is too deep: the value's start, or for a message the
  // first of its values below kMessageDepthLimit.
  std::ptrdiff_t offset = 0;
  // For a message: its mode, its preset's index in "modes" and its own in "messages".
  std::string mode;
  unsigned preset = 0;
  unsigned message = 0;
};

struct ReaderError {
  std::ptrdiff_t offset;
  std::string message;
};

// Everything reading tovrin.json found, for the program to log and keep and the
// checker to report. Every offset is a byte offset into the file, which is also
// one into `text`.
//
// `presets` and `leftOut` point into `root`: moving the answer keeps them
// valid, and it cannot be copied.
struct LoadedConfig {
  LoadedConfig() = default;
  LoadedConfig(LoadedConfig&&) = default;
  LoadedConfig& operator=(LoadedConfig&&) = default;
  LoadedConfig(const LoadedConfig&) = delete;
  LoadedConfig& operator=(const LoadedConfig&) = delete;

  ConfigStatus status = ConfigStatus::kNoFile;
  // The file's text as the reader is given it: comments and a leading byte-order
  // mark become spaces (line breaks stay), every other byte stays where it was.
  std::string text;
  // Bytes of the byte-order mark the file starts with, 0 or 3: where its content
  // starts.
  std::size_t markBytes = 0;
  // kTooLarge: kLargestLoadedConfigBytes; kTooManyValues: where the first value
  // too many starts.
  std::ptrdiff_t boundOffset = 0;
  // As parsed, nothing left out yet: null past a bound or nested too deep for
  // the reader; when the reader refused the text, what it had read by then.
  Json::Value root;
  std::vector<ReaderError> readerErrors;  // kNotJson only
  // Each mode section's "modes", every element decoded once, by mode name.
  std::map<std::string, std::vector<PresetEffect>> presets;
  // Messages too deep first, in the order of `presets`, then the other values,
  // in the order the tree is walked.
  std::vector<LeftOut> leftOut;
};

// Reads the file's bytes. The reader keeps comments on values, and its writer
// prints them back into the messages sent to the camera; it also refuses a comment
// in a few places where white space is fine (inside an empty array, between a
// member's name and its colon). So comments never reach the reader. A comment that
// does not end ("/*" with no "*/") and a lone "/" are left for the reader to
// refuse.
LoadedConfig loadConfigText(std::string fileBytes);

// Reads the file at `path` as loadConfigText does, reading no further than one
// byte past kLargestLoadedConfigBytes.
LoadedConfig loadConfigFile(const std::string& path);

// The value the program keeps: `loaded.root` without what `loaded.leftOut` names.
Json::Value keptRoot(LoadedConfig loaded);

}  // namespace tovrin
