#include "engine/PieceName.h"

#include "runtime/Text.h"

std::string pieceName(std::string_view path, int number) {
    const std::string extension = ExtractFileExt(path);
    std::string digits = std::to_string(number);
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return std::string(path.substr(0, path.size() - extension.size())) + digits + extension;
}
