/*
 * Picks the text for a failure by its dynamic type: a NotesError is worded by its kind, and other
 * exceptions keep their own what().
 */
#include "FailureMessage.h"

#include "ombel/NotesError.h"

namespace ombel {

std::string failureMessage(const std::exception& error) {
  const auto* notes = dynamic_cast<const NotesError*>(&error);
  if (!notes) return error.what();
  switch (notes->kind()) {
    case NotesError::Kind::notAllowed:
      return "this program may not control Notes. Allow it in System Settings \u203A Privacy & Security "
             "\u203A Automation (turn on Notes under the terminal you are using), then try again";
    case NotesError::Kind::timedOut: return "Notes didn't answer in time. Open Notes, then try again";
    case NotesError::Kind::refused:
      return notes->message().empty() ? "Notes refused without saying why" : notes->message();
    // Leaves the switch for the what() below, so a cancelled run gets no advice about Notes.
    case NotesError::Kind::cancelled: break;
  }
  return error.what();
}

}  // namespace ombel
