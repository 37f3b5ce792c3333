/*
 * Turns a picture's data URL into its decoded bytes and a file name derived from them.
 * decodePicture has pictureExtension check the header and cut out the payload, decodes that into
 * the caller's buffer, and lets attachmentName hash the result. One table of media types decides
 * both which URLs are accepted and which extensions count as pictures.
 */
#include "Attachments.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <utility>

#include "Base64.h"
#include "PyLower.h"
#include "PyText.h"

namespace ombel {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 9> mimeExtensions{{
    {"image/png", "png"},
    {"image/jpeg", "jpg"},
    {"image/jpg", "jpg"},
    {"image/gif", "gif"},
    {"image/webp", "webp"},
    {"image/heic", "heic"},
    {"image/tiff", "tiff"},
    {"image/bmp", "bmp"},
    {"image/svg+xml", "svg"},
}};

}  // namespace

// The match is exact, so pictureExtension lowers the case first; the returned view points into the
// static table and stays valid.
std::optional<std::string_view> mimeExtension(std::string_view mediaType) {
  for (const auto& [type, extension] : mimeExtensions)
    if (type == mediaType) return extension;
  return std::nullopt;
}

bool isPictureExtension(std::string_view extension) {
  return std::any_of(mimeExtensions.begin(), mimeExtensions.end(),
                     [extension](const auto& entry) { return entry.second == extension; });
}

namespace {

// The file name extension of a Base64 "data:" URL of one of the known media types, with its payload
// in `payload`; nullopt for any other source.
std::optional<std::string_view> pictureExtension(std::string_view src, std::string_view& payload) {
  constexpr std::string_view scheme = "data:";
  if (!src.starts_with(scheme)) return std::nullopt;
  const std::size_t comma = src.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string_view header = src.substr(0, comma);
  if (!pyContains(header, ";base64")) return std::nullopt;
  payload = src.substr(comma + 1);
  // For "data: Image/PNG ;base64,AAAA" the piece before the semicolon is " Image/PNG ", which
  // strips and lowers to "image/png" and gives "png".
  return mimeExtension(pyLower(pyStrip(pySplit(header.substr(scheme.size()), U';').front())));
}

}  // namespace

std::string attachmentName(std::string_view bytes, std::string_view extension) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_sha256(), nullptr);
  constexpr char hexDigits[] = "0123456789abcdef";
  std::string name;
  // Room for 32 hex digits from the first 16 digest bytes, the dot and the extension.
  name.reserve(33 + extension.size());
  for (std::size_t i = 0; i < 16; ++i) {
    name += hexDigits[digest[i] >> 4];
    name += hexDigits[digest[i] & 0x0F];
  }
  name += '.';
  name += extension;
  return name;
}

std::optional<std::string> decodePicture(std::string_view src, std::string& bytes) {
  std::string_view payload;
  const std::optional<std::string_view> extension = pictureExtension(src, payload);
  // `bytes` is not emptied first: the room it has is written over as it is.
  if (extension && pyBase64DecodeInto(payload, bytes) && !bytes.empty())
    return attachmentName(bytes, *extension);
  // A refused header leaves the previous picture's bytes in the buffer, so they are cleared here;
  // a payload that decodes to nothing ends here too.
  bytes.clear();
  return std::nullopt;
}

}  // namespace ombel
