// JSON output byte for byte as Python 3's json.dumps(value, ensure_ascii=False) writes it, with the
// default separators when compact and with indent=2 when indented.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ombel {

// A JSON value tree with ordered objects: members are written in the order they were given, and
// duplicate keys are all written. Built bottom-up and not changed afterwards.
class PyJSON {
 public:
  using Array = std::vector<PyJSON>;
  using Member = std::pair<std::string, PyJSON>;
  using Object = std::vector<Member>;

  static PyJSON boolean(bool value);
  static PyJSON integer(std::int64_t value);
  // Written rounded to one decimal place, as Python writes round(value, 1); NaN and the infinities
  // are written NaN, Infinity and -Infinity, as json.dumps does by default.
  static PyJSON floating(double value);
  // Invalid UTF-8 in strings and keys is written as one U+FFFD per invalid sequence.
  static PyJSON string(std::string value);
  static PyJSON array(Array elements);
  static PyJSON object(Object members);
  static PyJSON null();

  // json.dumps(value, ensure_ascii=False, indent=2).
  std::string indented() const;
  // json.dumps(value, ensure_ascii=False).
  std::string compact() const;

  // Appends the value's text to `out`: compact when `indent` is absent, otherwise with `indent`
  // spaces per level (0 or less still breaks lines), `level` being the nesting depth of this value.
  void write(std::string& out, std::optional<int> indent, int level) const;

 private:
  using Value = std::variant<std::nullptr_t, bool, std::int64_t, double, std::string, Array, Object>;
  explicit PyJSON(Value value);

  Value value_;
};

// The JSON string literal of `text`, quotes included, as json.dumps(text, ensure_ascii=False)
// writes it; each invalid UTF-8 sequence becomes U+FFFD, so the result is always valid UTF-8.
std::string pyJSONString(std::string_view text);
void appendPyJSONString(std::string& out, std::string_view text);

}  // namespace ombel
