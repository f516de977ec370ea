/*
 * Builds the file names of pieces from a path and a number, and gives zip members that share a
 * name distinct ones by recording the names used in a set.
 */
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

std::string memberPieceName(std::string_view member, std::set<std::string>& taken) {
    const std::string name = LastNamePart(member);
    if (taken.insert(UpperCase(name)).second) {
        return name;
    }
    const std::string folder = FolderNamePart(member);
    std::string candidate = folder.empty() ? std::string() : folder + "-" + name;
    // The insert both tests a name and reserves it. A member without a folder has an empty
    // candidate and goes straight to the numbers, from 2 on.
    for (int n = 2; candidate.empty() || !taken.insert(UpperCase(candidate)).second; ++n) {
        candidate = std::to_string(n) + "-" + name;
    }
    return candidate;
}
