#include "runtime/Catalogue.h"

#include <cstring>

namespace {

constexpr uint32_t magic = 0x950412de;
constexpr size_t headerSize = 28;

} // namespace

Catalogue::Catalogue(std::span<const unsigned char> mo) : mo_(mo) {
    if (mo_.size() < headerSize || word(0) != magic) {
        mo_ = {};
        return;
    }
    count_ = word(8);
    keys_ = word(12);
    values_ = word(16);
    const uint64_t tableEnd = uint64_t(count_) * 8;
    if (keys_ + tableEnd > mo_.size() || values_ + tableEnd > mo_.size()) {
        count_ = 0;
    }
}

// A 32-bit word in the order msgfmt wrote it (the building machine's, little
// end first on every machine the program is built on).
uint32_t Catalogue::word(size_t offset) const {
    uint32_t value = 0;
    std::memcpy(&value, mo_.data() + offset, sizeof value);
    return value;
}

// Text index of a table (keys_ or values_), or nullptr where its bytes lie
// outside the catalogue or lack their closing zero.
const char* Catalogue::text(uint32_t table, uint32_t index) const {
    const uint32_t length = word(table + size_t(index) * 8);
    const uint32_t offset = word(table + size_t(index) * 8 + 4);
    if (uint64_t(offset) + length >= mo_.size() || mo_[offset + length] != 0) {
        return nullptr;
    }
    return reinterpret_cast<const char*>(mo_.data() + offset);
}

const char* Catalogue::find(const char* key) const {
    if (!*key) {
        // The key of the catalogue's header, no text.
        return nullptr;
    }
    uint32_t low = 0;
    uint32_t high = count_;
    while (low < high) {
        const uint32_t middle = low + (high - low) / 2;
        const char* candidate = text(keys_, middle);
        if (!candidate) {
            return nullptr;
        }
        const int order = std::strcmp(key, candidate);
        if (order == 0) {
            const char* value = text(values_, middle);
            return value && *value ? value : nullptr;
        }
        if (order < 0) {
            high = middle;
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}
