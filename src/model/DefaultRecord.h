#pragma once
// The default memory and the filling of banks with it.

#include "MemoryBank.h"
#include "MemoryImage.h"

#include <span>

namespace amp {

// Overwrites the whole record with the default memory: header, every channel's defaults,
// names and labels; every other byte zero.
void buildDefaultRecord(MemoryImage& record);
MemoryImage defaultRecord();

// Puts the default record into every memory of every bank: built once into memory 0 of the
// first bank, copied to that bank's other memories, then that bank copied to the others.
void fillWithDefaults(std::span<MemoryBank> banks);

} // namespace amp
