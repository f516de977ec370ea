#pragma once

#include <set>
#include <string>
#include <string_view>

// The name of piece `number` of the input at path: the path with the number,
// at least three digits, before its extension ("caches.gpx", 7:
// "caches007.gpx"). The pieces land beside the input.
std::string pieceName(std::string_view path, int number);

// The name the pieces of a zip's member are named after: the member's name
// without its folders, or, where an earlier member (its name upper-cased in
// taken) had that name, with its folder's name before it
// ("other-15670269.gpx"), or else a number ("2-15670269.gpx").
std::string memberPieceName(std::string_view member, std::set<std::string>& taken);
