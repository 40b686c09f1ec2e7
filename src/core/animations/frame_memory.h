#pragma once

#include <cstddef>

namespace clavora {

// Memory for a whole frame of pixels, given back with `free_frame_memory`. On Linux it asks for
// large pages: a full-HD frame is 8 MB, which in small pages is two thousand page faults the
// first time it is written, and in a virtual machine each costs microseconds (25 ms for one
// frame, measured, against under 1 ms with large pages). Null when it cannot be had.
void* frame_memory(std::size_t bytes);
void free_frame_memory(void* memory);

} // namespace clavora
