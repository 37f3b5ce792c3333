/*
 * Holds JSON values in a variant and writes them as Python's json.dumps does with ensure_ascii
 * off. Both indented() and compact() start write() at level 0 on an empty string, and each nested
 * call appends to that same string. Containers go through writeContainer, whose callback calls
 * write() one level deeper, so the recursion goes as deep as the nesting.
 */
#include "PyJSON.h"

#include <charconv>
#include <cmath>

#include "PyFloat.h"

namespace ombel {

namespace {

// Merges the lambdas given to std::visit into one callable, whose overloads are chosen by the type
// held.
template <typename... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <typename... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

void appendFloat(std::string& out, double value) {
  // json.dumps writes the non-finite values as JavaScript spells them, not as repr does.
  if (std::isnan(value)) {
    out += "NaN";
  } else if (std::isinf(value)) {
    out += value < 0 ? "-Infinity" : "Infinity";
  } else {
    // Finite values keep one decimal, ties going to even: 2.25 is written as 2.2, and 3 as 3.0.
    appendPyFloatRepr(out, roundedToOneDecimal(value));
  }
}

void appendInteger(std::string& out, std::int64_t value) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars can't run out of
  // room.
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

// A negative indent indents by nothing, as Python's ' ' * indent does.
void breakLine(std::string& out, int indent, int level) {
  out += '\n';
  if (indent > 0 && level > 0) out.append(static_cast<std::size_t>(indent) * level, ' ');
}

// The common shape of arrays and objects, as json.encoder lays out its containers.
template <typename Element, typename WriteElement>
void writeContainer(std::string& out, const std::vector<Element>& elements, char open, char close,
                    std::optional<int> indent, int level, WriteElement writeElement) {
  out += open;
  // Returns before any line break, so an empty container stays "[]" or "{}" when indented too.
  if (elements.empty()) {
    out += close;
    return;
  }
  bool first = true;
  for (const Element& element : elements) {
    // With an indent a line break follows the comma, and a space would be left trailing at the end
    // of the line.
    if (!first) out += indent ? "," : ", ";
    if (indent) breakLine(out, *indent, level + 1);
    writeElement(element);
    first = false;
  }
  // One level less than the elements: with indent 2 at level 1, they get 4 spaces and the closing
  // bracket 2.
  if (indent) breakLine(out, *indent, level);
  out += close;
}

}  // namespace

PyJSON::PyJSON(Value value) : value_(std::move(value)) {}

PyJSON PyJSON::boolean(bool value) { return PyJSON(value); }
PyJSON PyJSON::integer(std::int64_t value) { return PyJSON(value); }
PyJSON PyJSON::floating(double value) { return PyJSON(value); }
PyJSON PyJSON::string(std::string value) { return PyJSON(std::move(value)); }
PyJSON PyJSON::array(Array elements) { return PyJSON(std::move(elements)); }
PyJSON PyJSON::object(Object members) { return PyJSON(std::move(members)); }
PyJSON PyJSON::null() { return PyJSON(nullptr); }

std::string PyJSON::indented() const {
  std::string out;
  write(out, 2, 0);
  return out;
}

std::string PyJSON::compact() const {
  std::string out;
  // No indent differs from an indent of 0, which would still put each element on its own line.
  write(out, std::nullopt, 0);
  return out;
}

void PyJSON::write(std::string& out, std::optional<int> indent, int level) const {
  std::visit(Overloaded{
                 [&](std::nullptr_t) { out += "null"; },
                 [&](bool value) { out += value ? "true" : "false"; },
                 [&](std::int64_t value) { appendInteger(out, value); },
                 [&](double value) { appendFloat(out, value); },
                 [&](const std::string& value) { appendPyJSONString(out, value); },
                 [&](const Array& elements) {
                   writeContainer(out, elements, '[', ']', indent, level,
                                  [&](const PyJSON& element) { element.write(out, indent, level + 1); });
                 },
                 [&](const Object& members) {
                   // Members keep the order of their vector; a repeated key is written each time
                   // it occurs.
                   writeContainer(out, members, '{', '}', indent, level, [&](const Member& member) {
                     appendPyJSONString(out, member.first);
                     out += ": ";
                     member.second.write(out, indent, level + 1);
                   });
                 },
             },
             value_);
}

}  // namespace ombel
