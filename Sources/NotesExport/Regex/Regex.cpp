#include "Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <new>

namespace ombel {

namespace {

std::uint32_t compileOptions(RegexOptions options) {
  const auto bits = static_cast<std::uint32_t>(options);
  std::uint32_t flags = 0;
  // Subjects are checked once, before the tokenizer reads them, and not at every match; a mapped file
  // can still change under a match, so invalid bytes are never matched rather than undefined.
  if (bits & static_cast<std::uint32_t>(RegexOptions::utf)) flags |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (bits & static_cast<std::uint32_t>(RegexOptions::caseless)) flags |= PCRE2_CASELESS;
  if (bits & static_cast<std::uint32_t>(RegexOptions::anchored)) flags |= PCRE2_ANCHORED;
  return flags;
}

std::string errorMessage(int error) {
  std::array<PCRE2_UCHAR, 256> buffer{};
  pcre2_get_error_message(error, buffer.data(), buffer.size());
  return reinterpret_cast<const char*>(buffer.data());
}

// A long tag repeats the tokenizer's groups once per attribute or space, so the default limits and
// the default 32 KiB JIT stack are too small for it. Each thread gets its own stack.
pcre2_jit_stack* threadJITStack(void*) {
  struct Stack {
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 512 * 1024 * 1024, nullptr);
    ~Stack() { pcre2_jit_stack_free(stack); }
  };
  thread_local Stack stack;
  return stack.stack;
}

pcre2_match_context* unlimitedContext() {
  pcre2_match_context* made = pcre2_match_context_create(nullptr);
  if (!made) throw std::bad_alloc();
  pcre2_set_match_limit(made, UINT32_MAX);
  pcre2_set_depth_limit(made, UINT32_MAX);
  pcre2_set_heap_limit(made, UINT32_MAX);
  pcre2_jit_stack_assign(made, threadJITStack, nullptr);
  return made;
}

pcre2_match_context* sharedContext() {
  static pcre2_match_context* const context = unlimitedContext();
  return context;
}

// Set by RegexMatchLimit on its thread.
thread_local constinit pcre2_match_context* limitedContext = nullptr;

}  // namespace

RegexError::RegexError(int code, const std::string& message)
    : std::runtime_error("regular expression match failed: " + message), code_(code) {}

Regex::Regex(std::string_view source, RegexOptions options) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.data()), source.size(), compileOptions(options),
                        &error, &offset, nullptr);
  if (!code_)
    throw std::logic_error("pattern does not compile (" + errorMessage(error) + "): " + std::string(source));
  // Without a JIT for this machine the interpreter runs the pattern.
  jitted_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
}

Regex::~Regex() { pcre2_code_free(code_); }

RegexMatch::RegexMatch(int groups)
    : data_(pcre2_match_data_create(static_cast<std::uint32_t>(groups) + 1, nullptr)), groups_(groups) {
  if (!data_) throw std::bad_alloc();
  ovector_ = pcre2_get_ovector_pointer(data_);
}

RegexMatch::~RegexMatch() { pcre2_match_data_free(data_); }

bool RegexMatch::find(const Regex& regex, std::string_view subject, std::size_t from) {
  // pcre2_jit_match checks nothing, so the start is checked here.
  if (from > subject.size()) throw RegexError(PCRE2_ERROR_BADOFFSET, errorMessage(PCRE2_ERROR_BADOFFSET));
  subject_ = subject;
  const auto subjectStart = reinterpret_cast<PCRE2_SPTR>(subject.data());
  int result;
  if (limitedContext) {
    // The interpreter counts every step against the limit, where the JIT lets short matches through.
    result = pcre2_match(regex.code_, subjectStart, subject.size(), from, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT,
                         data_, limitedContext);
  } else {
    // pcre2_jit_match skips pcre2_match's checks of its arguments, which cost more than the match
    // itself for the short runs the tokenizer asks for.
    result = regex.jitted_
                 ? pcre2_jit_match(regex.code_, subjectStart, subject.size(), from, 0, data_, sharedContext())
                 : PCRE2_ERROR_JIT_STACKLIMIT;
    if (result == PCRE2_ERROR_JIT_STACKLIMIT)
      result = pcre2_match(regex.code_, subjectStart, subject.size(), from, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT,
                           data_, sharedContext());
  }
  if (result == PCRE2_ERROR_NOMATCH) return false;
  if (result < 0) throw RegexError(result, errorMessage(result));
  // One past the last group that took part; 0 when the match data has no room for more.
  setGroups_ = result == 0 ? groups_ + 1 : result;
  return true;
}

std::optional<std::string_view> RegexMatch::group(int number) const {
  if (number < 0 || number >= setGroups_ || ovector_[2 * number] == PCRE2_UNSET) return std::nullopt;
  return subject_.substr(ovector_[2 * number], ovector_[2 * number + 1] - ovector_[2 * number]);
}

RegexMatchLimit::RegexMatchLimit(std::uint32_t limit) {
  pcre2_match_context* context = unlimitedContext();
  pcre2_set_match_limit(context, limit);
  pcre2_match_context_free(limitedContext);
  limitedContext = context;
}

RegexMatchLimit::~RegexMatchLimit() {
  pcre2_match_context_free(limitedContext);
  limitedContext = nullptr;
}

}  // namespace ombel
