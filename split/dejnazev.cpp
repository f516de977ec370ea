#include "platform/Text.h"
#include "window/Unit1.h"

// The piece's name: the input's path with the piece number, at least three
// digits, before the extension.
std::string TForm1::dejnazev(const std::string& path, int number) {
    const std::string extension = ExtractFileExt(path);
    std::string digits = std::to_string(number);
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    const std::string name = path.substr(0, path.size() - extension.size()) + digits + extension;
    StatusBar1.setSimpleText("Vytvářím : " + PathToText(name));
    return name;
}
