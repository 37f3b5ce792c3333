// Pictures in a note body: which "data:" URLs hold one, and the file name a picture is kept under.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombel {

// The file name extension of a picture's media type ("image/png" gives "png"), for the 9 types that
// the bundle carries; nullopt for any other. `mediaType` must already be lower-cased.
std::optional<std::string_view> mimeExtension(std::string_view mediaType);

// Whether `extension` is one that mimeExtension gives, so that a picture of the bundle may carry it.
bool isPictureExtension(std::string_view extension);

// The first 16 bytes of the SHA-256 digest of `bytes` in lower-case hex, ".", and `extension`.
std::string attachmentName(std::string_view bytes, std::string_view extension);

// The name (attachmentName) of the picture that a Base64 "data:" URL of one of the known media types
// holds, with its bytes in `bytes`; nullopt for any other source, an unknown type, or a payload that
// does not decode to at least one byte. `bytes` keeps its room, so that a caller decoding picture
// after picture into the same buffer allocates once; what it held before is dropped either way.
std::optional<std::string> decodePicture(std::string_view src, std::string& bytes);

}  // namespace ombel
