// Answers one recognised script from the library, as Notes and the scripting host would: the
// result the host prints, or the error it writes, and the dump files the script writes.
#pragma once

#include <string>
#include <string_view>

#include "NotesLibrary.h"
#include "ScriptTemplates.h"

namespace ombel {

struct HostReply {
  bool succeeded = true;
  std::string text;  // the script's result, or the error message; without the host's line end
};

// `script` is what recogniseScript made of `text`; an unknown script gets the host's syntax error.
// Writes the dump files the script writes; a dump that cannot be written becomes a failed reply, as
// in the host.
HostReply answerScript(const NotesLibrary& library, const Script& script, std::string_view text);

}  // namespace ombel
