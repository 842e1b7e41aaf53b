#include "tools/sim/camera/GpioRecords.h"

namespace tovrin::sim {

const LedInfo kLeds[kLedCount] = {
    {"bluepower", 6, false},
    {"redpower", 54, false},
    {"shutter", 12, true},
    {"wifi", 114, true},
};

int ledIndexForPin(int pin) {
  for (int i = 0; i < kLedCount; ++i) {
    if (kLeds[i].pin == pin) return i;
  }
  return -1;
}

bool ledIsLit(const LedInfo& led, int level) { return led.activeLow ? level == 0 : level != 0; }

std::string describePinWrite(const PinWrite& write) {
  const int index = ledIndexForPin(write.pin);
  if (index < 0) {
    return "pin" + std::to_string(write.pin) + " level " + std::to_string(write.level);
  }
  return std::string(kLeds[index].name) + (ledIsLit(kLeds[index], write.level) ? " on" : " off");
}

namespace {

bool isRecord(const std::string& bytes) {
  return bytes[0] == 'c' && bytes[2] == 0x01 && bytes[3] == 'w' && bytes[1] == bytes[4];
}

}  // namespace

void GpioDecoder::feed(const char* data, std::size_t size, std::vector<PinWrite>& writes) {
  pending_.append(data, size);
  std::size_t at = 0;
  while (pending_.size() - at >= kGpioRecordBytes) {
    const std::string candidate = pending_.substr(at, kGpioRecordBytes);
    if (isRecord(candidate)) {
      writes.push_back(PinWrite{static_cast<unsigned char>(candidate[1]),
                                static_cast<unsigned char>(candidate[5])});
      at += kGpioRecordBytes;
    } else {
      ++at;
      ++skipped_;
    }
  }
  pending_.erase(0, at);
}

void LedPanel::feed(const char* data, std::size_t size, std::vector<std::string>& described) {
  std::vector<PinWrite> writes;
  decoder_.feed(data, size, writes);
  for (const PinWrite& write : writes) {
    const int led = ledIndexForPin(write.pin);
    if (led >= 0) states_[led] = ledIsLit(kLeds[led], write.level) ? 1 : 0;
    described.push_back(describePinWrite(write));
  }
}

}  // namespace tovrin::sim
