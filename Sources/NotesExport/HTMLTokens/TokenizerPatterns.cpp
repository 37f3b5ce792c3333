#include "TokenizerPatterns.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace ombel {

namespace {

// The scalars of Python's \s (str.isspace), for splicing into a bracket expression.
constexpr std::string_view spaces =
    R"(\t\n\x{0B}\f\r\x{1C}-\x{20}\x{85}\x{A0}\x{1680}\x{2000}-\x{200A}\x{2028}\x{2029}\x{202F}\x{205F}\x{3000})";
static_assert(spaces.size() == 104);

std::string patternSource(TokenizerPattern pattern) {
  const std::string I(spaces);
  const std::string W = "[" + I + "]";
  switch (pattern) {
    case TokenizerPattern::tagfind: return R"(([a-zA-Z][^\t\n\r\f />\x{0}]*)(?:)" + W + R"(|/(?!>))*)";
    case TokenizerPattern::attrfind:
      return R"(((?<=['")" + I + R"(/])[^)" + I + R"(/>][^)" + I + R"(/=>]*)()" + W + "*=+" + W +
             R"(*('[^']*'|"[^"]*"|(?!['"])[^>)" + I + R"(]*))?(?:)" + W + R"(|/(?!>))*)";
    case TokenizerPattern::locateStartTagEnd:
      return R"(<[a-zA-Z][^\t\n\r\f />\x{0}]*(?:[)" + I + R"(/]*(?:(?<=['")" + I + R"(/])[^)" + I +
             R"(/>][^)" + I + R"(/=>]*(?:)" + W + "*=+" + W + R"(*(?:'[^']*'|"[^"]*"|(?!['"])[^>)" + I +
             "]*)" + W + R"(*)?(?:)" + W + R"(|/(?!>))*)*)?)" + W + "*";
    case TokenizerPattern::endtagfind: return "</" + W + "*([a-zA-Z][-.a-zA-Z0-9:_]*)" + W + "*>";
    case TokenizerPattern::declname: return "[a-zA-Z][-_.a-zA-Z0-9]*" + W + "*";
    case TokenizerPattern::commentClose: return "--" + W + "*>";
    case TokenizerPattern::markedSectionClose: return R"(\])" + W + R"(*\])" + W + "*>";
    case TokenizerPattern::msMarkedSectionClose: return R"(\])" + W + "*>";
    case TokenizerPattern::scriptEnd: return "</" + W + "*script" + W + "*>";
    case TokenizerPattern::styleEnd: return "</" + W + "*style" + W + "*>";
  }
  throw std::logic_error("unknown tokenizer pattern");
}

std::uint32_t compileOptions(TokenizerPattern pattern) {
  switch (pattern) {
    case TokenizerPattern::tagfind:
    case TokenizerPattern::attrfind:
    case TokenizerPattern::locateStartTagEnd:
    case TokenizerPattern::endtagfind:
    case TokenizerPattern::declname: return PCRE2_UTF | PCRE2_ANCHORED;
    case TokenizerPattern::scriptEnd:
    case TokenizerPattern::styleEnd: return PCRE2_UTF | PCRE2_CASELESS;
    default: return PCRE2_UTF;
  }
}

struct CompiledPattern {
  pcre2_code* code;
  bool jitted;  // false where PCRE2 has no JIT for this machine; the interpreter runs it then
};

CompiledPattern compile(TokenizerPattern pattern) {
  const std::string source = patternSource(pattern);
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(),
                                   compileOptions(pattern), &error, &offset, nullptr);
  if (!code) throw std::logic_error("tokenizer pattern does not compile: " + source);
  return {code, pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0};
}

const std::array<CompiledPattern, tokenizerPatternCount>& patterns() {
  static const auto compiled = [] {
    std::array<CompiledPattern, tokenizerPatternCount> codes;
    for (std::size_t index = 0; index < tokenizerPatternCount; ++index)
      codes[index] = compile(static_cast<TokenizerPattern>(index));
    return codes;
  }();
  return compiled;
}

// A long tag repeats the patterns' groups once per attribute or space, so the default limits and
// the default 32 KiB JIT stack are too small for it. Each thread gets its own stack.
pcre2_jit_stack* threadJITStack(void*) {
  struct Stack {
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 512 * 1024 * 1024, nullptr);
    ~Stack() { pcre2_jit_stack_free(stack); }
  };
  thread_local Stack stack;
  return stack.stack;
}

const pcre2_match_context* matchContext() {
  static pcre2_match_context* const context = [] {
    pcre2_match_context* made = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(made, UINT32_MAX);
    pcre2_set_depth_limit(made, UINT32_MAX);
    pcre2_set_heap_limit(made, UINT32_MAX);
    pcre2_jit_stack_assign(made, threadJITStack, nullptr);
    return made;
  }();
  return context;
}

std::string errorMessage(int error) {
  std::array<PCRE2_UCHAR, 256> buffer{};
  pcre2_get_error_message(error, buffer.data(), buffer.size());
  return reinterpret_cast<const char*>(buffer.data());
}

}  // namespace

PatternMatcher::PatternMatcher() : data_(pcre2_match_data_create(4, nullptr)) {
  if (!data_) throw std::bad_alloc();
}

PatternMatcher::~PatternMatcher() { pcre2_match_data_free(data_); }

bool PatternMatcher::match(TokenizerPattern pattern, std::string_view subject, std::size_t from) {
  subject_ = subject;
  const CompiledPattern& compiled = patterns()[static_cast<std::size_t>(pattern)];
  const auto subjectStart = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const auto context = const_cast<pcre2_match_context*>(matchContext());
  // pcre2_jit_match skips pcre2_match's checks of its arguments, which cost more than the match
  // itself for the short runs the tokenizer asks for.
  int result = compiled.jitted
                   ? pcre2_jit_match(compiled.code, subjectStart, subject.size(), from, 0, data_, context)
                   : PCRE2_ERROR_JIT_STACKLIMIT;
  if (result == PCRE2_ERROR_JIT_STACKLIMIT)
    result = pcre2_match(compiled.code, subjectStart, subject.size(), from, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT,
                         data_, context);
  if (result == PCRE2_ERROR_NOMATCH) return false;
  if (result < 0) throw std::runtime_error("tokenizer pattern failed: " + errorMessage(result));
  return true;
}

std::size_t PatternMatcher::start() const { return pcre2_get_ovector_pointer(data_)[0]; }

std::size_t PatternMatcher::end() const { return pcre2_get_ovector_pointer(data_)[1]; }

std::optional<std::string_view> PatternMatcher::group(int number) const {
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data_);
  if (number >= static_cast<int>(pcre2_get_match_data_size(data_)) || ovector[2 * number] == PCRE2_UNSET)
    return std::nullopt;
  return subject_.substr(ovector[2 * number], ovector[2 * number + 1] - ovector[2 * number]);
}

}  // namespace ombel
