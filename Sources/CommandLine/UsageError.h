#pragma once

#include <stdexcept>

namespace ombel {

// The command line asks for something that cannot be done as asked (an unknown folder or zone, a
// limit below 1); reported with the usage hint and exit status 2.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace ombel
