#include "probe/SettingsWriter.h"

#include <cstdio>

#include "util/Utf8.h"

namespace tovrin::probe {

namespace {

// UTF-8 beyond ASCII passes through as it came: the firmware's own text, exactly.
std::string quotedJson(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Other bytes would make the document something no strict JSON reader takes;
// their hex form reads back to the same bytes.
std::string textJson(const std::string& text) {
  if (firstNonUtf8Byte(text) == std::string::npos) return quotedJson(text);
  return "{\"hex\": \"" + settings::hexDigits(text) + "\"}";
}

}  // namespace

std::string settingsDocument(const std::vector<settings::CameraSetting>& settings) {
  // Laid out by hand so that each setting reads as one entry, in the camera's order.
  std::string out = "{\n  \"format\": " + quotedJson(settings::kSettingsFormat) +
                    ",\n  \"version\": " + std::to_string(settings::kSettingsVersion) +
                    ",\n  \"settings\": [";
  for (std::size_t i = 0; i < settings.size(); ++i) {
    const settings::CameraSetting& s = settings[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    { \"name\": " + textJson(s.name) + ", \"value\": " + textJson(s.value) +
           ", \"permission\": \"" + (s.readOnly ? "readonly" : "settable") +
           "\",\n      \"options\": [";
    for (std::size_t j = 0; j < s.options.size(); ++j) {
      out += (j == 0 ? "" : ", ") + textJson(s.options[j]);
    }
    out += "]";
    if (s.optionsUnknown) out += ", \"options_unknown\": true";
    if (s.freeText) out += ", \"free_text\": true";
    out += " }";
  }
  out += settings.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace tovrin::probe
