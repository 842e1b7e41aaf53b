#include "util/WireForm.h"

#include <algorithm>
#include <utility>

#include "util/JsonSupport.h"

namespace tovrin {

std::string wireForm(const Json::Value& message) {
  std::string text = styledForm(message);
  const auto layout = [](char c) { return c == '\n' || c == '\t'; };
  text.erase(std::remove_if(text.begin(), text.end(), layout), text.end());
  return text;
}

StampableWireForm stampableWireForm(const Json::Value& message) {
  StampableWireForm form;
  if (message.isMember("token")) {
    form.hasOwnToken = true;
    form.beforeToken = wireForm(message);
    return form;
  }
  // The slot is where two forms with different one-digit tokens first differ:
  // found by the writer itself, so the members' order, the layout and any
  // comments kept from the file need no second account here.
  Json::Value stamped = message;
  stamped["token"] = 0;
  std::string zero = wireForm(stamped);
  stamped["token"] = 1;
  const std::string one = wireForm(stamped);
  const std::size_t slot = static_cast<std::size_t>(
      std::mismatch(zero.begin(), zero.end(), one.begin()).first - zero.begin());
  form.afterToken = zero.substr(slot + 1);
  zero.resize(slot);
  form.beforeToken = std::move(zero);
  return form;
}

std::string stampedWireForm(const StampableWireForm& form, int32_t token) {
  if (form.hasOwnToken) return form.beforeToken;
  const std::string digits = std::to_string(token);
  std::string text;
  text.reserve(form.beforeToken.size() + digits.size() + form.afterToken.size());
  text += form.beforeToken;
  text += digits;
  text += form.afterToken;
  return text;
}

}  // namespace tovrin
