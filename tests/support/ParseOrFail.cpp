#include "tests/support/ParseOrFail.h"

#include <gtest/gtest.h>
#include <json/reader.h>

namespace tovrin {

Json::Value parseOrFail(const std::string& text) {
  Json::Reader reader;
  Json::Value value;
  if (!reader.parse(text, value)) {
    ADD_FAILURE() << "the test's own JSON does not parse: " << reader.getFormattedErrorMessages()
                  << text;
  }
  return value;
}

}  // namespace tovrin
