// A pseudo-terminal for the tests of what ombel-export shows on a terminal.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace ombel::testing {

// A pseudo-terminal of the given width in raw mode, so what the display writes arrives unchanged.
class Terminal {
 public:
  explicit Terminal(unsigned short columns) {
    // The POSIX calls rather than openpty(), whose header differs between Linux and macOS.
    controller_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller_ < 0 || grantpt(controller_) != 0 || unlockpt(controller_) != 0)
      throw std::runtime_error("no pseudo-terminal");
    device_ = open(ptsname(controller_), O_RDWR | O_NOCTTY);
    if (device_ < 0) throw std::runtime_error("no pseudo-terminal device");
    resize(columns);
    termios mode{};
    tcgetattr(device_, &mode);
    cfmakeraw(&mode);
    tcsetattr(device_, TCSANOW, &mode);
    fcntl(controller_, F_SETFL, O_NONBLOCK);
    file_ = fdopen(device_, "w");
  }
  ~Terminal() {
    std::fclose(file_);
    close(controller_);
  }

  std::FILE* file() const { return file_; }
  // The terminal's own end, for a program that is to write to it.
  int device() const { return device_; }

  // Gives the terminal a new width, as a user who drags its window does.
  void resize(unsigned short columns) const {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ioctl(device_, TIOCSWINSZ, &size);
  }

  // What was written since the last call, without waiting.
  std::string written() const {
    std::string bytes;
    char buffer[4096];
    for (ssize_t count; (count = read(controller_, buffer, sizeof buffer)) > 0;) bytes.append(buffer, count);
    return bytes;
  }

 private:
  int controller_ = -1;
  int device_ = -1;
  std::FILE* file_ = nullptr;
};

}  // namespace ombel::testing
