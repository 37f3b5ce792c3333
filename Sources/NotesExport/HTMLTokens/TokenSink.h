// Where the tokenizer puts the tokens it finds, in order, as it finds them. The converter takes them
// one by one, so a body's tokens are never held all at once; TokenList collects them as a list.
#pragma once

#include <string_view>
#include <vector>

#include "HTMLToken.h"

namespace ombel {

class TokenSink {
 public:
  virtual ~TokenSink() = default;
  // Names are lower-cased. The views and the attributes are valid only during the call.
  virtual void startTag(std::string_view name, const std::vector<HTMLAttribute>& attributes,
                        bool selfClosing) = 0;
  virtual void endTag(std::string_view name) = 0;
  virtual void text(std::string_view text) = 0;
};

class TokenList : public TokenSink {
 public:
  void startTag(std::string_view name, const std::vector<HTMLAttribute>& attributes,
                bool selfClosing) override {
    tokens.push_back(
        {selfClosing ? HTMLToken::Kind::startEnd : HTMLToken::Kind::start, std::string(name), attributes});
  }
  void endTag(std::string_view name) override {
    tokens.push_back({HTMLToken::Kind::end, std::string(name), {}});
  }
  void text(std::string_view text) override {
    tokens.push_back({HTMLToken::Kind::text, std::string(text), {}});
  }

  std::vector<HTMLToken> tokens;
};

}  // namespace ombel
