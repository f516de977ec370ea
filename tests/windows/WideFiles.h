#pragma once

// Files under UTF-8 names through the system's wide calls, without the tests'
// own helpers (which take names in the ANSI code page).

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// A UTF-8 name as the system's wide path.
inline std::filesystem::path wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// A wide path's file name as UTF-8.
inline std::string utf8Name(const std::filesystem::path& path) {
    const std::u8string name = path.filename().u8string();
    return std::string(name.begin(), name.end());
}

inline std::string readWide(const std::filesystem::path& path) {
    std::FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) {
        return "(missing)";
    }
    std::string bytes;
    char block[4096];
    for (size_t n; (n = std::fread(block, 1, sizeof block, file)) > 0;) {
        bytes.append(block, n);
    }
    std::fclose(file);
    return bytes;
}

inline void writeWide(const std::filesystem::path& path, const std::string& bytes) {
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}
