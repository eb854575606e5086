#pragma once

#include <string>
#include <utility>

namespace zyr {

// The outcome of an operation: success, or a failure with a text that says
// what went wrong. Errors travel as values; nothing in the library throws.
class Status {
 public:
  Status() = default;
  static Status ok() { return {}; }
  static Status fail(std::string text) {
    Status status;
    status.m_text = text.empty() ? std::string("unknown error") : std::move(text);
    return status;
  }

  bool isOk() const { return m_text.empty(); }
  explicit operator bool() const { return isOk(); }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace zyr
