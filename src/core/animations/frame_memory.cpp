#include "core/animations/frame_memory.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace clavora {

namespace {

constexpr std::size_t LARGE_PAGE = std::size_t(2) << 20;

} // namespace

void* frame_memory(std::size_t bytes)
{
    if (bytes == 0)
        return nullptr;
#if defined(__linux__)
    // Below a large page there is nothing to gain. Above, the whole large pages the frame
    // fills are asked for as such; its tail stays in small pages, so that no memory is held for
    // nothing past its end.
    if (bytes >= LARGE_PAGE) {
        void* memory = nullptr;
        if (posix_memalign(&memory, LARGE_PAGE, bytes) != 0)
            return nullptr;
        madvise(memory, bytes / LARGE_PAGE * LARGE_PAGE, MADV_HUGEPAGE);  // a hint: else small pages
        return memory;
    }
#endif
    return std::malloc(bytes);
}

void free_frame_memory(void* memory)
{
    std::free(memory);
}

} // namespace clavora
