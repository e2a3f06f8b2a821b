#pragma once
// Verify's comparison: an amplifier's 64 memories against its library file, memory by memory
// and, inside a memory, field by field, each field named after its place in the channel blocks
// ("output 2 EQ band 3 gain") and shown as the number or text it holds. Bytes no field names
// (spares) are compared too, as "byte N", so no difference goes unreported.

#include "MemoryBank.h"
#include "MemoryImage.h"

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace amp::rig {

// One named field of a memory record.
struct RecordField {
    enum class Kind { U8, U16, S16, U32, Text };
    std::string name;
    std::size_t offset = 0;
    std::size_t size = 0;
    Kind kind = Kind::U8;
};

// Every byte of a record belongs to exactly one field, in offset order.
const std::vector<RecordField>& recordFields();

struct FieldDifference {
    std::string field;
    std::string fileValue; // UTF-8
    std::string ampValue;
    friend bool operator==(const FieldDifference&, const FieldDifference&) = default;
};

struct MemoryDifference {
    int memory = 0; // from 0
    std::vector<FieldDifference> fields;
    friend bool operator==(const MemoryDifference&, const MemoryDifference&) = default;
};

std::vector<FieldDifference> compareRecords(const MemoryImage& file, const MemoryImage& amp);
// The memories that differ, in order; empty when the banks are equal.
std::vector<MemoryDifference> compareBanks(const MemoryBank& file, const MemoryBank& amp);

} // namespace amp::rig
