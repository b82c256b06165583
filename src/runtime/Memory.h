#pragma once
// Memory for the program's image buffers. Blocks are never given back.

#include <cstdint>

// Bytes, 1 to 65535. Returns nullptr, without any report, when the memory cannot be
// had.
void* GetMem(std::uint16_t Bytes);
