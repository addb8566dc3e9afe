#pragma once

#include <cstdint>

// Deletes the chunk files 0..lastChunk from the folder open as folder, from a few threads at once
// when there are many: one at a time, the deletions of a large book take a tenth of its run.
// Returns when every deletion has been tried; failures are ignored, as for any temporary.
void removeChunkFiles(int folder, int32_t lastChunk) noexcept;
