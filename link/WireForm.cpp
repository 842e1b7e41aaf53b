#include "link/WireForm.h"

#include <algorithm>

#include "util/JsonSupport.h"

namespace tovrin {

std::string wireForm(const Json::Value& message) {
  std::string text = styledForm(message);
  const auto layout = [](char c) { return c == '\n' || c == '\t'; };
  // remove_if only shifts the kept characters forward; erase cuts off the leftover tail.
  text.erase(std::remove_if(text.begin(), text.end(), layout), text.end());
  return text;
}

}  // namespace tovrin
