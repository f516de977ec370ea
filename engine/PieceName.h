#pragma once

#include <string>
#include <string_view>

// The name of piece `number` of the input at path: the path with the number,
// at least three digits, before its extension ("caches.gpx", 7:
// "caches007.gpx"). The pieces land beside the input.
std::string pieceName(std::string_view path, int number);
