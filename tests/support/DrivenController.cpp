#include "tests/support/DrivenController.h"

#include <gtest/gtest.h>

#include "app/ModeController.h"
#include "tests/support/FakeClock.h"
#include "util/JsonSupport.h"

namespace tovrin {

Json::Value configFrom(const std::string& text) {
  Json::Value config;
  EXPECT_TRUE(parseJson(text.data(), text.data() + text.size(), config)) << text;
  return config;
}

void tickLedsEachMs(ModeController& controller, uint32_t fromMs, uint32_t toMs) {
  for (uint32_t ms = fromMs; ms <= toMs; ++ms) {
    setFakeElapsedMs(ms);
    controller.updateLeds();
  }
}

}  // namespace tovrin
