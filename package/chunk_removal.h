#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// Called once the chunks of folder k are all deleted, on the thread that deleted them.
using FolderEmptied = std::function<void(size_t k)>;

// Deletes the chunk files 0..lastChunk, chunk j from the folder open as folders[j % count], from
// several threads at once when there are many: one at a time, the deletions of a large book
// take a tenth of its run. Each folder is handed to emptied once its chunks are gone. Returns
// when every deletion has been tried; failures are ignored, as for any temporary.
void removeChunkFiles(const int* folders, size_t count, int32_t lastChunk,
                      const FolderEmptied& emptied) noexcept;
