#pragma once

#include <optional>
#include <string>
#include <string_view>

// The header that opens every later piece with the whole value of its last
// time element replaced by stamp, so that each piece tells when it was made
// (without "</time>" after it, the stamp is written over the bytes that
// follow "<time>");
// nothing when the header has no "<time>" (one that starts as late as the
// header's ninth-last byte still counts).
std::optional<std::string> withFreshTime(std::string_view header, std::string_view stamp);
