/*
 * Splices the quoted id and the timeout into an AppleScript whose result, the note's body, is what
 * the run prints.
 */
#include "BodyByIDScript.h"

#include "ScriptQuoting.h"
#include "ScriptRunner.h"

namespace ombel {

// clang-format off
std::string bodyByIDScript(std::string_view id) {
  return R"as(
with timeout of )as" + std::to_string(scriptTimeout) + R"as( seconds
  tell application "Notes"
    return body of note id )as" + ombel::quoted(id) + R"as(
  end tell
end timeout
)as";
}
// clang-format on

}  // namespace ombel
