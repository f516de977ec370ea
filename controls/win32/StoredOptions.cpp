#include "controls/win32/StoredOptions.h"

#include "runtime/Text.h"

#include <cwchar>
#include <system_error>

#include <windows.h>

namespace {

constexpr const wchar_t* keyPath = L"Software\\Dortel GPX";

struct Value {
    const wchar_t* name;
    std::string OptionTexts::*text;
};
constexpr Value values[] = {{L"count", &OptionTexts::count},
                            {L"trackPoints", &OptionTexts::trackPoints},
                            {L"routePoints", &OptionTexts::routePoints},
                            {L"output", &OptionTexts::output},
                            {L"timeZone", &OptionTexts::timeZone},
                            {L"trackGap", &OptionTexts::trackGap}};
// The check boxes, each as the text "1" or "0": whether to mend, to join
// the inputs, to leave duplicate waypoints out, to cut tracks by day.
struct Flag {
    const wchar_t* name;
    bool OptionTexts::*on;
};
constexpr Flag flags[] = {{L"fix", &OptionTexts::fix},
                          {L"join", &OptionTexts::join},
                          {L"skipDuplicates", &OptionTexts::skipDuplicates},
                          {L"trackDays", &OptionTexts::trackDays}};

std::string reason(LSTATUS status) {
    return ErrorReason(std::error_code(static_cast<int>(status), std::system_category()));
}

// The value's text; empty when there is none, "?" when it is not a string.
std::string readValue(HKEY key, const wchar_t* name) {
    std::wstring text;
    DWORD type = REG_NONE;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
    // The value may grow between the two calls: read again with its new size.
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        if (type != REG_SZ) {
            return "?";
        }
        // Room for a last odd byte and a closing NUL the stored text may lack.
        text.assign(size / sizeof(wchar_t) + 2, L'\0');
        size = static_cast<DWORD>((text.size() - 1) * sizeof(wchar_t));
        status = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                                  &size);
        if (status == ERROR_SUCCESS) {
            if (type != REG_SZ) {
                return "?";
            }
            // The text ends at its first NUL, or where the data ends.
            text.resize(wcsnlen(text.c_str(), size / sizeof(wchar_t)));
            return WideToUtf8(text);
        }
    }
    return status == ERROR_FILE_NOT_FOUND ? "" : "?";
}

// With its closing NUL.
LSTATUS writeValue(HKEY key, const wchar_t* name, const std::string& text) {
    const std::wstring wide = Utf8ToWide(text);
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                          static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
}

} // namespace

std::optional<OptionTexts> loadStoredOptions() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    OptionTexts options;
    for (const Value& value : values) {
        options.*value.text = readValue(key, value.name);
    }
    // Anything but "1" (none, another text or type) leaves the default:
    // nothing is mended, joined or left out that the user did not ask for.
    for (const Flag& flag : flags) {
        options.*flag.on = readValue(key, flag.name) == "1";
    }
    RegCloseKey(key);
    return options;
}

std::string saveStoredOptions(const OptionTexts& options) {
    HKEY key = nullptr;
    LSTATUS status =
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        return reason(status);
    }
    for (const Value& value : values) {
        status = writeValue(key, value.name, options.*value.text);
        if (status != ERROR_SUCCESS) {
            break;
        }
    }
    for (const Flag& flag : flags) {
        if (status != ERROR_SUCCESS) {
            break;
        }
        status = writeValue(key, flag.name, options.*flag.on ? "1" : "0");
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? "" : reason(status);
}
