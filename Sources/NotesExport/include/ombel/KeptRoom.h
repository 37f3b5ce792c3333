// The room a buffer keeps from one note to the next, on a thread that converts note after note.
#pragma once

#include <cstddef>

namespace ombel {

// More would be held for as long as the thread lives, for the sake of a long note that may not come
// again.
inline constexpr std::size_t keptRoom = 64 * 1024;

// The same for the bytes of a picture: enough for one as large as the notes that a thread's own
// converter takes can hold (under 1 MiB of text), so that such a note never allocates for them.
inline constexpr std::size_t keptPictureRoom = 1024 * 1024;

// Gives `buffer`'s room back when it is larger than `most` bytes, leaving it empty; otherwise
// leaves it as it is. Swapped with an empty one: a cleared string or vector keeps its room.
template <typename Buffer>
void trimRoom(Buffer& buffer, std::size_t most = keptRoom) {
  if (buffer.capacity() * sizeof(typename Buffer::value_type) > most) Buffer().swap(buffer);
}

}  // namespace ombel
