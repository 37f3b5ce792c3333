// The failures of the Notes bridge. Every script the exporter sends to Notes either returns its
// output or throws one of these (or an error of the platform, passed up unchanged).
#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace ombel {

class NotesError : public std::exception {
 public:
  enum class Kind { refused, timedOut, notAllowed, cancelled };

  // Notes or the scripting host refused the script; `message` is shown to the user unchanged.
  static NotesError refused(std::string message) { return NotesError(Kind::refused, std::move(message)); }
  // The runner's time limit ended the script.
  static NotesError timedOut() { return NotesError(Kind::timedOut, {}); }
  // The user has not allowed this application to control Notes (the Automation permission).
  static NotesError notAllowed() { return NotesError(Kind::notAllowed, {}); }
  // The calling task was cancelled.
  static NotesError cancelled() { return NotesError(Kind::cancelled, {}); }

  Kind kind() const { return kind_; }
  // The refusal's message; empty for the other kinds.
  const std::string& message() const { return message_; }

  // A sentence for a person: the message of a refusal, a plain description otherwise.
  const char* what() const noexcept override { return what_.c_str(); }

  // The value's text form for log lines: refused("…") with the message quoted and escaped, or the
  // bare kind name (timedOut, notAllowed, cancelled).
  std::string description() const;

  friend bool operator==(const NotesError& a, const NotesError& b) {
    return a.kind_ == b.kind_ && a.message_ == b.message_;
  }

 private:
  NotesError(Kind kind, std::string message);

  Kind kind_;
  std::string message_;
  std::string what_;
};

// Whether the error says the work was cancelled: NotesError::cancelled, or CancellationError from a
// check between steps. The command line and the window treat both as no failure.
bool isCancellation(const std::exception& error);
bool isCancellation(const std::exception_ptr& error);

}  // namespace ombel
