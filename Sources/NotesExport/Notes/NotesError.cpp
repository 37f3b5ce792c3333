/*
 * Gives the bridge's errors their two texts, a sentence stored at construction and a short form
 * built on request, and tells cancellations from other errors.
 */
#include "NotesError.h"

#include "Cancellation.h"

namespace ombel {

namespace {

std::string sentenceFor(NotesError::Kind kind, const std::string& message) {
  switch (kind) {
    case NotesError::Kind::refused: return message;
    case NotesError::Kind::timedOut: return "Notes didn't answer in time (timedOut)";
    case NotesError::Kind::notAllowed: return "The exporter isn't allowed to control Notes (notAllowed)";
    case NotesError::Kind::cancelled: return "The export was cancelled (cancelled)";
  }
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn about an unhandled kind.
  return message;
}

}  // namespace

// `what_` is built from the stored members, not the moved-from parameter, so the class must
// declare `kind_` and `message_` before it.
NotesError::NotesError(Kind kind, std::string message)
    : kind_(kind), message_(std::move(message)), what_(sentenceFor(kind_, message_)) {}

std::string NotesError::description() const {
  switch (kind_) {
    case Kind::timedOut: return "timedOut";
    case Kind::notAllowed: return "notAllowed";
    case Kind::cancelled: return "cancelled";
    case Kind::refused: break;
  }
  // The message say "hi" becomes refused("say \"hi\""), and line breaks are escaped as well.
  std::string text = "refused(\"";
  for (const char c : message_) {
    switch (c) {
      case '"': text += "\\\""; break;
      case '\\': text += "\\\\"; break;
      case '\n': text += "\\n"; break;
      case '\r': text += "\\r"; break;
      case '\t': text += "\\t"; break;
      default: text += c;
    }
  }
  return text + "\")";
}

bool isCancellation(const std::exception& error) {
  if (dynamic_cast<const CancellationError*>(&error)) return true;
  const auto* notes = dynamic_cast<const NotesError*>(&error);
  return notes && notes->kind() == NotesError::Kind::cancelled;
}

// A null pointer gives false, checked first because rethrowing one is undefined; so does a thrown
// value not derived from std::exception.
bool isCancellation(const std::exception_ptr& error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& thrown) {
    return isCancellation(thrown);
  } catch (...) {
  }
  return false;
}

}  // namespace ombel
