#pragma once

#include <string>
#include <vector>

// What the pieces of a well-formed GPX input promise, checked with libxml2:
// every piece is well-formed; the waypoints, routes and tracks of the pieces
// are the input's, each once, in order, with their bytes unchanged (line ends
// aside); and every piece has one at least. Returns "" or what is wrong.
std::string checkGuarantee(const std::string& input, const std::vector<std::string>& pieces);

// libxml2 reads the bytes as an XML document.
bool wellFormed(const std::string& xml);
