#include "controls/win32/ChildControl.h"
#include "controls/win32/FormWindow.h"
#include "controls/win32/Views.h"

#include <commctrl.h>

namespace {

// An UPDOWN_CLASS control whose arrows only report: the form's up-down
// control keeps the value and writes it into the field, so the native one
// never moves (every change is refused) and never wraps or speeds up.
class UpDown : public Native<UpDownView> {
public:
    UpDown(FormWindow& form, const std::string& name, std::function<void(int)> step)
        : Native(form, UPDOWN_CLASSW, name, UDS_NOTHOUSANDS), step_(std::move(step)) {
        SendMessageW(hwnd_, UDM_SETRANGE32, static_cast<WPARAM>(-1000000), 1000000);
        SendMessageW(hwnd_, UDM_SETPOS32, 0, 0);
        UDACCEL steady{0, 1};
        SendMessageW(hwnd_, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&steady));
    }
    LRESULT notify(NMHDR* header) override {
        if (header->code == UDN_DELTAPOS) {
            const int delta = reinterpret_cast<NMUPDOWN*>(header)->iDelta;
            if (delta != 0) {
                step_(delta > 0 ? 1 : -1);
            }
            return TRUE;
        }
        return 0;
    }

private:
    std::function<void(int)> step_;
};

} // namespace

std::unique_ptr<UpDownView> makeUpDown(FormWindow& form, const std::string& name,
                                       std::function<void(int)> step) {
    return std::make_unique<UpDown>(form, name, std::move(step));
}
