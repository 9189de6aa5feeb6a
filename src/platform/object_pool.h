#pragma once

#include <cstddef>

// Scene objects and components come and go by the hundred thousand (an inventory's cards), so
// they are carved from pooled chunks by size class instead of asking the C library for each
// one. Freed blocks are kept for the next scene. Frame-loop thread only.
namespace casesim::pool {

void* allocate(std::size_t size);
void release(void* block, std::size_t size) noexcept;

// Blocks handed out and not yet released, for tests.
std::size_t blocksInUse() noexcept;
// Bytes of the blocks handed out, and of the chunks taken from the C library, for memory figures.
std::size_t bytesInUse() noexcept;
std::size_t bytesReserved() noexcept;

}  // namespace casesim::pool
