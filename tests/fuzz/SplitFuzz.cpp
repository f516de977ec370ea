// Coverage-guided fuzz target for the split: every input, at a limit of 1 to
// 8 KiB taken from its first byte, must give pieces that pass checkPieces.
// A failure prints what is wrong and aborts, so the fuzzer keeps the input.

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "support/SplitProperty.h"
#include "window/Unit1.h"

#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* stamp = "2024-03-07T09:05:01.042";

struct Setting {
    QTemporaryDir folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setting* setting = [] {
        Dialogs::startRecording();
        Clock::setForTests([] { return DateTime{2024, 3, 7, 9, 5, 1, 42}; });
        return new Setting;
    }();
    const FuzzCase c = fuzzCase(data, size);
    TApplication app(TApplication::Mode::Quiet, {});
    TForm1* form = nullptr;
    app.CreateForm(form);
    const std::string fault =
        splitAndCheck(*form, setting->folder.path().toStdString(), c.input, c.kib, stamp);
    if (!fault.empty()) {
        std::fprintf(stderr, "limit %d KiB, %zu bytes: %s\n", c.kib, c.input.size(), fault.c_str());
        std::abort();
    }
    return 0;
}
