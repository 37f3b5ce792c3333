// Where the tokenizer puts the tokens it finds, in order, as it finds them. The converter takes them
// one by one, so a body's tokens are never held all at once; TokenList collects them as a list.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HTMLToken.h"
#include "KnownTag.h"
#include "Unescape.h"

namespace ombel {

// An attribute as a sink sees it: an HTMLAttribute whose texts are views, so that a value needing
// no decoding (a picture's data, most links) is read where it lies in the body.
struct AttributeView {
  std::string_view name;                  // lower-cased
  std::optional<std::string_view> value;  // absent when written without "="
};

// How a sink reads the attributes of a given name.
enum class AttributeUse {
  keep,      // every one, in order
  keepLast,  // only the value of the last one
  skip,      // none
};

class TokenSink {
 public:
  virtual ~TokenSink() = default;
  // A sink that reads only a few attributes says so, so that a tag with a great many of them costs
  // no more memory than those few: each kept one takes the place of an earlier one of its name.
  // Asked of a tag's attributes only when readsAttributes is true for its kind.
  virtual AttributeUse attributeUse(KnownTag /*tag*/, std::string_view /*name*/) const {
    return AttributeUse::keep;
  }
  // False when the sink reads no attribute of a tag of this kind: they are then not even listed. A
  // tokenizer asks once for each kind, so the answer must not change.
  virtual bool readsAttributes(KnownTag /*tag*/) const { return true; }
  // Names are lower-cased; `tag` is the kind the name is. The views and the attributes are valid only
  // during the call.
  virtual void startTag(KnownTag tag, std::string_view name, std::span<const AttributeView> attributes,
                        bool selfClosing) = 0;
  virtual void endTag(KnownTag tag, std::string_view name) = 0;
  // A text, its character references decoded.
  virtual void text(std::string_view text) = 0;

  // A sink that decodes character references itself says so, and is then handed every text that
  // may hold one through undecodedText instead: it can decode it straight into its own buffers, which
  // saves the tokenizer's copy of each text with an "&" in it. Asked once, when the tokenizer is made.
  virtual bool decodesTexts() const { return false; }
  // A text whose character references are still to be decoded with html.unescape (appendUnescaped).
  virtual void undecodedText(std::string_view text) { this->text(pyUnescape(std::string(text))); }
};

class TokenList : public TokenSink {
 public:
  void startTag(KnownTag, std::string_view name, std::span<const AttributeView> attributes,
                bool selfClosing) override {
    std::vector<HTMLAttribute> kept;
    kept.reserve(attributes.size());
    for (const AttributeView& attribute : attributes)
      kept.push_back({std::string(attribute.name),
                      attribute.value ? std::optional<std::string>(*attribute.value) : std::nullopt});
    tokens.push_back({selfClosing ? HTMLToken::Kind::startEnd : HTMLToken::Kind::start, std::string(name),
                      std::move(kept)});
  }
  void endTag(KnownTag, std::string_view name) override {
    tokens.push_back({HTMLToken::Kind::end, std::string(name), {}});
  }
  void text(std::string_view text) override {
    tokens.push_back({HTMLToken::Kind::text, std::string(text), {}});
  }

  std::vector<HTMLToken> tokens;
};

}  // namespace ombel
