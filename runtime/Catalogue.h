#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// A compiled gettext catalogue (a .mo file, as msgfmt writes it) held in
// memory: its texts sorted by key, found by binary search.
class Catalogue {
public:
    // An empty span, or bytes that are no catalogue, find nothing.
    explicit Catalogue(std::span<const unsigned char> mo);

    // The translation of key, or nullptr where there is none (or it or the
    // key is empty).
    const char* find(const char* key) const;

private:
    uint32_t word(size_t offset) const;
    const char* text(uint32_t table, uint32_t index) const;

    std::span<const unsigned char> mo_;
    uint32_t count_ = 0;
    uint32_t keys_ = 0;
    uint32_t values_ = 0;
};

// The catalogues compiled into the program, one per language (generated).
struct CompiledCatalogue {
    const char* language;
    const unsigned char* bytes;
    size_t size;
};
extern const CompiledCatalogue compiledCatalogues[];
extern const size_t compiledCatalogueCount;
