// Base64 decoding with the rules of Python 3's base64.b64decode(text) in its default, non-validating
// mode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ombel {

// The bytes that `text` encodes in the standard alphabet ("+" and "/"), or nullopt when the number
// of data characters does not end a group, or when `text` holds any non-ASCII byte anywhere.
// Characters outside the alphabet are skipped; completed padding ends the data and the rest is
// ignored; an "=" that cannot be padding is skipped.
std::optional<std::string> pyBase64Decode(std::string_view text);

// The same into `out`, whose room is kept for the next call: true with the bytes in `out`, or false
// with `out` empty where pyBase64Decode gives nullopt.
bool pyBase64DecodeInto(std::string_view text, std::string& out);

}  // namespace ombel
