// The whole input of `convert`, from a file or standard input. A regular file of known size is mapped
// and read where it lies, which spares the copy of a read and the fresh memory it would fill; a pipe,
// a FIFO, a terminal or a file that tells no size is read to its end.
#pragma once

#include <signal.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace ombel {

class InputText {
 public:
  // Reads `file`, or standard input when `file` is empty or "-". Throws std::system_error ("cannot
  // read FILE" or "cannot read standard input", with the reason), or std::filesystem::filesystem_error
  // when the file's kind cannot be told.
  //
  // A mapped file that fails while it is read (another program cut it short, or the disk failed) ends
  // the program with status 1 and "PROGRAM: cannot read FILE: it was cut short or failed while it was
  // read" on standard error, `program` naming the program. Nothing has been printed by then, so nothing
  // half converted is left. One InputText at a time may map a file.
  InputText(const std::string& file, std::string_view program);
  ~InputText();
  InputText(const InputText&) = delete;
  InputText& operator=(const InputText&) = delete;

  std::string_view text() const { return text_; }

 private:
  void map(int fd, std::size_t size);

  std::string lostLine_;
  std::string read_;
  void* mapped_ = nullptr;  // text_ lies there when it is not null
  struct sigaction previous_ {};
  std::string_view text_;
};

}  // namespace ombel
