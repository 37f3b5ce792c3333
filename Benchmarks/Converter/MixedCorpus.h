// A realistic library's bodies, for the converter's benchmarks and the command line's: generated notes
// of about 3 KB, hand-written ones from the converter's test corpus, and now and then a picture.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "../HTMLTokens/NoteCorpus.h"

namespace ombel::benchmarks {

// Base64 without padding of the whole groups of three bytes in `bytes`.
inline std::string base64(const std::string& bytes) {
  static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    const auto group = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16 |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    for (int shift = 18; shift >= 0; shift -= 6) out += alphabet[(group >> shift) & 63];
  }
  return out;
}

inline std::vector<std::string> handCorpus() {
  std::vector<std::string> bodies;
  for (const auto& entry : std::filesystem::directory_iterator(OMBEL_SOURCE_DIR "/Tests/Converter/Corpus"))
    if (entry.path().extension() == ".html") {
      std::ifstream file(entry.path(), std::ios::binary);
      bodies.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  return bodies;
}

// About 20 MB shaped like a library: notes of about 3 KB of text (two generated bodies, or a
// hand-written one with its checklists and tables), one in 20 with a 30 KB picture.
inline std::vector<std::string> mixedCorpus() {
  const std::vector<std::string> generated = noteCorpus(20000, 11);
  const std::vector<std::string> hand = handCorpus();
  std::mt19937 random(5);
  std::vector<std::string> bodies;
  std::size_t bytes = 0;
  for (std::size_t note = 0; bytes < 20'000'000; ++note) {
    std::string body = note % 7 == 3 ? hand[note % hand.size()]
                                     : generated[(2 * note) % generated.size()] +
                                           generated[(2 * note + 1) % generated.size()];
    if (note % 20 == 9) {
      std::string picture(30'000, '\0');
      for (char& byte : picture) byte = static_cast<char>(random());
      body += "<div><img src=\"data:image/jpeg;base64," + base64(picture) + "\"><br></div>\n";
    }
    bytes += body.size();
    bodies.push_back(std::move(body));
  }
  return bodies;
}

}  // namespace ombel::benchmarks
