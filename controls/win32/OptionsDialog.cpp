/*
 * Asks for the options in a modal dialog that is built while it starts. run() hands an empty
 * template to the dialog manager, whose WM_INITDIALOG leads to start(); there the controls are
 * created, their texts measured, and everything placed from those measures. Constant tables tie
 * control ids to OptionTexts members, so that filling the controls and reading them back go
 * through the same rows. The stored values change only when OK is pressed and the check finds no
 * fault; otherwise the dialog stays open, and leaving it by another way returns nothing.
 */
#include "controls/win32/OptionsDialog.h"

#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <utility>

#include <commctrl.h>

namespace {

using Check = std::function<std::string(const OptionTexts&)>;

// The controls' identifiers; OK and Storno are the dialog's IDOK and
// IDCANCEL, which Enter and Esc press.
enum : int {
    // Kept clear of the small standard ids such as IDOK and IDCANCEL, which handle() tells apart
    // in the same switch.
    countField = 101,
    trackPointsField,
    routePointsField,
    outputField,
    browseButton,
    fixBox,
    joinBox,
    skipDuplicatesBox,
    trackDaysBox,
    timeZoneField,
    trackGapField
};

// A text field and the OptionTexts member it edits, reached through a member pointer. The label
// and the cue go through _() when the control is made. start() counts on the order of `fields`:
// the first three rows stand beside their labels, the fourth is the folder with its button.
struct Field {
    int id;
    const char* label;
    const char* cue;
    std::string OptionTexts::*text;
};
// Top to bottom, the Tab key's order.
const std::array<Field, 4> fields{{
    {countField, N_("Nejvýše &položek v souboru:"), N_("bez omezení"), &OptionTexts::count},
    {trackPointsField, N_("Nejvýše bodů ve &stopě:"), N_("bez omezení"), &OptionTexts::trackPoints},
    {routePointsField, N_("Nejvýše bodů v &trase:"), N_("bez omezení"), &OptionTexts::routePoints},
    {outputField, N_("&Výstupní složka:"), N_("vedle vstupního souboru"), &OptionTexts::output},
}};

// A check box and the bool it edits. The arrays in start() have their sizes written out, so a row
// added here needs them enlarged too.
struct Box {
    int id;
    const char* text;
    bool OptionTexts::*checked;
};
// The check boxes below the folder, top to bottom, the Tab key's order.
const std::array<Box, 4> boxes{{
    {fixBox, N_("&Opravit chybné znaky, pro které přístroj soubor odmítne"), &OptionTexts::fix},
    {joinBox, N_("Spo&jit soubory do jedné sady kusů"), &OptionTexts::join},
    {skipDuplicatesBox, N_("Vynechat &duplicitní body"), &OptionTexts::skipDuplicates},
    {trackDaysBox, N_("Rozdělit stopy po d&nech"), &OptionTexts::trackDays},
}};

// The tracks' times below the check boxes, each field in a column of their
// own right of its label; the pause's minutes have their unit after them.
const std::array<Field, 2> timeFields{{
    {timeZoneField, N_("Časové pás&mo dnů:"), N_("místní čas"), &OptionTexts::timeZone},
    {trackGapField, N_("Rozdělit stopy při přestávce de&lší než"), N_("bez omezení"),
     &OptionTexts::trackGap},
}};

// The system's dialog manager runs the dialog (its owner disabled, Tab, the
// access keys, Enter and Esc); its controls are made as the form's are, in
// the form's font and sized by its line height / 13.
class OptionsDialog {
public:
    OptionsDialog(HFONT font, const OptionTexts& values, const Check& check)
        : font_(font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))),
          values_(values), check_(check) {}

    std::optional<OptionTexts> run(HWND owner) {
        // An empty template: the controls are made when the dialog starts.
        struct EmptyTemplate {
            DLGTEMPLATE dialog;
            WORD menu;
            WORD windowClass;
            WORD title;
        };
        // All zero: no controls, and the three words after the header mean no menu, the standard
        // dialog class and an empty title. The system wants a template to start on a DWORD
        // boundary.
        alignas(DWORD) EmptyTemplate empty{};
        empty.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        const INT_PTR ended =
            DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &empty.dialog, owner, dialogProc,
                                    reinterpret_cast<LPARAM>(this));
        // Besides IDCANCEL this covers 0 and -1, which the call returns when the dialog could not
        // be made.
        if (ended != IDOK) {
            return std::nullopt;
        }
        return values_;
    }

private:
    static INT_PTR CALLBACK dialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_INITDIALOG) {
            // Kept with the window, because lParam carries the pointer in this message alone.
            SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
            auto* dialog = reinterpret_cast<OptionsDialog*>(lParam);
            dialog->hwnd_ = hwnd;
            dialog->start();
            // The focus is set.
            return FALSE;
        }
        // Some messages come before WM_INITDIALOG, while no pointer is stored; FALSE leaves them
        // to the dialog manager.
        auto* dialog = reinterpret_cast<OptionsDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        return dialog ? dialog->handle(message, wParam) : FALSE;
    }

    INT_PTR handle(UINT message, WPARAM wParam) {
        switch (message) {
        case WM_COMMAND:
            // BN_CLICKED is 0, which the commands for Enter and Esc carry as well, so those pass.
            // Notifications of the text fields, such as EN_CHANGE, stop here.
            if (HIWORD(wParam) != BN_CLICKED) {
                return FALSE;
            }
            switch (LOWORD(wParam)) {
            case IDOK:
                accept();
                return TRUE;
            case IDCANCEL:
                EndDialog(hwnd_, IDCANCEL);
                return TRUE;
            case browseButton:
                browse();
                return TRUE;
            default:
                return FALSE;
            }
        case WM_CLOSE:
            EndDialog(hwnd_, IDCANCEL);
            return TRUE;
        default:
            return FALSE;
        }
    }

    // Makes a control without place or size; start() moves it once the texts are measured. The
    // order of the calls is the order of the Tab key. The font has to be sent, since a window made
    // this way starts with the system's.
    HWND child(const wchar_t* className, int id, const wchar_t* text, DWORD style,
               DWORD exStyle = 0) {
        HWND made = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0,
                                    0, 0, hwnd_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                    GetModuleHandleW(nullptr), nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        return made;
    }

    // A label and the field after it, for the label's access key; the text
    // `cue` shown while the field is empty.
    std::pair<HWND, HWND> labelledField(const Field& field, std::wstring& labelText) {
        // Handed back to the caller, which measures the same text, "&" included, to size the
        // label.
        labelText = Utf8ToWide(_(field.label));
        const std::wstring cue = Utf8ToWide(_(field.cue));
        HWND label = child(L"STATIC", -1, labelText.c_str(), SS_LEFT);
        HWND edit = child(L"EDIT", field.id, Utf8ToWide(values_.*field.text).c_str(),
                          WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE);
        // Shown also while the empty field has the focus (where the system
        // has cue banners).
        SendMessageW(edit, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(cue.c_str()));
        return {label, edit};
    }

    // The controls in the Tab key's order (each label before its field, for
    // its access key), their places, the dialog's size and place.
    void start() {
        SetWindowTextW(hwnd_, Utf8ToWide(_("Možnosti")).c_str());
        std::array<HWND, 4> labels{};
        std::array<HWND, 4> edits{};
        std::array<std::wstring, 4> labelTexts;
        for (size_t k = 0; k < fields.size(); ++k) {
            std::tie(labels[k], edits[k]) = labelledField(fields[k], labelTexts[k]);
        }
        const std::wstring browseWide = Utf8ToWide(_("P&rocházet…"));
        const wchar_t* browseText = browseWide.c_str();
        HWND browse = child(L"BUTTON", browseButton, browseText, WS_TABSTOP | BS_PUSHBUTTON);
        std::array<HWND, 4> checks{};
        std::array<std::wstring, 4> checkTexts;
        for (size_t k = 0; k < boxes.size(); ++k) {
            checkTexts[k] = Utf8ToWide(_(boxes[k].text));
            checks[k] =
                child(L"BUTTON", boxes[k].id, checkTexts[k].c_str(), WS_TABSTOP | BS_AUTOCHECKBOX);
            SendMessageW(checks[k], BM_SETCHECK,
                         values_.*boxes[k].checked ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        std::array<HWND, 2> timeLabels{};
        std::array<HWND, 2> timeEdits{};
        std::array<std::wstring, 2> timeLabelTexts;
        for (size_t k = 0; k < timeFields.size(); ++k) {
            std::tie(timeLabels[k], timeEdits[k]) = labelledField(timeFields[k], timeLabelTexts[k]);
        }
        const std::wstring unitText = Utf8ToWide(_("min"));
        HWND unit = child(L"STATIC", -1, unitText.c_str(), SS_LEFT | SS_NOPREFIX);
        HWND ok = child(L"BUTTON", IDOK, L"OK", WS_TABSTOP | BS_DEFPUSHBUTTON);
        HWND cancel =
            child(L"BUTTON", IDCANCEL, Utf8ToWide(_("Storno")).c_str(), WS_TABSTOP | BS_PUSHBUTTON);

        // Design lengths at a line height of 13 pixels, as the form's.
        int lineHeight = 13;
        std::array<int, 4> labelWidths{};
        std::array<int, 2> timeLabelWidths{};
        int unitWidth = 0;
        int browseTextWidth = 0;
        int widestCheckText = 0;
        {
            HDC dc = GetDC(hwnd_);
            HGDIOBJ old = SelectObject(dc, font_);
            TEXTMETRICW metrics{};
            GetTextMetricsW(dc, &metrics);
            lineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
            // DT_CALCRECT draws nothing and only widens `room`. Unless DT_NOPREFIX is given, "&"
            // is taken as the mark of an access key and adds no width, just as the labels, check
            // boxes and buttons show it.
            const auto width = [dc](const wchar_t* text, UINT format = 0) {
                RECT room{0, 0, 0, 0};
                DrawTextW(dc, text, -1, &room, DT_CALCRECT | DT_SINGLELINE | format);
                return static_cast<int>(room.right);
            };
            for (size_t k = 0; k < fields.size(); ++k) {
                labelWidths[k] = width(labelTexts[k].c_str());
            }
            for (size_t k = 0; k < timeFields.size(); ++k) {
                timeLabelWidths[k] = width(timeLabelTexts[k].c_str());
            }
            // The unit was made with SS_NOPREFIX, so it is measured the same way.
            unitWidth = width(unitText.c_str(), DT_NOPREFIX);
            browseTextWidth = width(browseText);
            for (const std::wstring& text : checkTexts) {
                widestCheckText = std::max(widestCheckText, width(text.c_str()));
            }
            // The old font goes back before the device context is released.
            SelectObject(dc, old);
            ReleaseDC(hwnd_, dc);
        }
        // Rounds to the nearest pixel: at a line height of 16, 21 becomes 26 and 75 becomes 92.
        const auto scaled = [lineHeight](int length) { return MulDiv(length, lineHeight, 13); };
        const int margin = scaled(10);
        const int gap = scaled(8);
        const int fieldHeight = scaled(21);
        const int buttonWidth = scaled(75);
        const int buttonHeight = scaled(25);
        const int rowStep = scaled(28);
        // The first three labels only: the folder's stands above its field and does not push this
        // column right.
        const int widestLimitLabel =
            *std::max_element(labelWidths.begin(), labelWidths.begin() + 3);
        // At least 170 design pixels for the labels. At a line height of 13, a widest label of 150
        // leaves the fields at 10 + 170 = 180, while one of 180 moves them to 10 + 188 = 198.
        const int limitLeft = margin + std::max(widestLimitLabel + gap, scaled(170));
        const int limitWidth = scaled(90);
        const int browseWidth = std::max(buttonWidth, browseTextWidth + scaled(16));
        // The box and the gap before its text.
        const int checkWidth = widestCheckText + scaled(20);
        // No lower than the text, nor than the box's own design height.
        const int checkHeight = std::max(lineHeight, scaled(17));
        // The time fields' column: right of the longer of their labels.
        const int timeLeft =
            margin + *std::max_element(timeLabelWidths.begin(), timeLabelWidths.end()) + gap;
        const int unitLeft = timeLeft + limitWidth + scaled(6);
        // The widest row decides, but never less than 360 design pixels. At a line height of 13
        // with limitLeft at 180, the limits need 280; a check box text of 330 needs 350 with its
        // box and 370 with the margins, so 370 wins if the other rows are narrower.
        const int clientWidth =
            std::max({limitLeft + limitWidth + margin, scaled(360), 2 * margin + labelWidths[3],
                      2 * margin + checkWidth, unitLeft + unitWidth + margin});

        // The limits: a label left of each field.
        const auto placeRow = [&](HWND label, int labelWidth, HWND edit, int left, int top) {
            // Centred on the field's height: 21 against a line of 13 puts the label 4 pixels
            // lower. Nothing here asks for a repaint, as the dialog is shown only after
            // WM_INITDIALOG returns.
            MoveWindow(label, margin, top + (fieldHeight - lineHeight) / 2, labelWidth, lineHeight,
                       FALSE);
            MoveWindow(edit, left, top, limitWidth, fieldHeight, FALSE);
        };
        for (size_t k = 0; k < 3; ++k) {
            placeRow(labels[k], labelWidths[k], edits[k], limitLeft,
                     margin + static_cast<int>(k) * rowStep);
        }
        // The folder: its label above the field, the button right of it.
        const int folderLabelTop = margin + 3 * rowStep + scaled(4);
        const int folderTop = folderLabelTop + lineHeight + scaled(4);
        MoveWindow(labels[3], margin, folderLabelTop, labelWidths[3], lineHeight, FALSE);
        // Takes what the button leaves. In a client width of 370 with a button of 80, the field is
        // 370 - 20 - 8 - 80 = 262 wide and ends at 272, and the button starts at 280.
        MoveWindow(edits[3], margin, folderTop, clientWidth - 2 * margin - gap - browseWidth,
                   fieldHeight, FALSE);
        // The button is higher than the field, 25 against 21 in design pixels, so it starts 2
        // above it to share its middle.
        MoveWindow(browse, clientWidth - margin - browseWidth,
                   folderTop - (buttonHeight - fieldHeight) / 2, browseWidth, buttonHeight, FALSE);
        // The check boxes below the folder, one under another.
        const int checksTop = folderTop + fieldHeight + scaled(12);
        const int checkStep = checkHeight + scaled(6);
        for (size_t k = 0; k < checks.size(); ++k) {
            MoveWindow(checks[k], margin, checksTop + static_cast<int>(k) * checkStep, checkWidth,
                       checkHeight, FALSE);
        }
        // The time fields below them, the pause's unit right of its field.
        const int timeTop =
            checksTop + static_cast<int>(checks.size() - 1) * checkStep + checkHeight + scaled(8);
        for (size_t k = 0; k < timeFields.size(); ++k) {
            placeRow(timeLabels[k], timeLabelWidths[k], timeEdits[k], timeLeft,
                     timeTop + static_cast<int>(k) * rowStep);
        }
        // The second time row, the pause's. The unit belongs to it, so the order of timeFields
        // matters here.
        const int gapTop = timeTop + rowStep;
        MoveWindow(unit, unitLeft, gapTop + (fieldHeight - lineHeight) / 2, unitWidth, lineHeight,
                   FALSE);
        // OK and Storno at the bottom right.
        const int buttonsTop = gapTop + fieldHeight + scaled(16);
        MoveWindow(cancel, clientWidth - margin - buttonWidth, buttonsTop, buttonWidth,
                   buttonHeight, FALSE);
        MoveWindow(ok, clientWidth - margin - gap - 2 * buttonWidth, buttonsTop, buttonWidth,
                   buttonHeight, FALSE);
        // Comes last, since the height is known only after all the rows.
        place(clientWidth, buttonsTop + buttonHeight + margin);

        // Sent instead of calling SetFocus, so that the dialog manager also selects the field's
        // text and keeps its default button right. TRUE says that wParam is a window.
        SendMessageW(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edits[0]), TRUE);
    }

    // The client area's size, centred over the owner (the screen when there
    // is none) and kept on its screen.
    void place(int clientWidth, int clientHeight) {
        RECT frame{0, 0, clientWidth, clientHeight};
        // The styles are read from the window itself, so the frame is worked out for those it
        // really has.
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        HWND owner = GetWindow(hwnd_, GW_OWNER);
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        // The work area of the owner's monitor leaves out the task bar. The primary monitor stands
        // in where none matches.
        GetMonitorInfoW(MonitorFromWindow(owner ? owner : hwnd_, MONITOR_DEFAULTTOPRIMARY),
                        &monitor);
        RECT over = monitor.rcWork;
        if (owner) {
            GetWindowRect(owner, &over);
        }
        const auto centred = [](LONG from, LONG to, int size, LONG workFrom, LONG workTo) {
            const int least = static_cast<int>(workFrom);
            // Never below `least`, as std::clamp needs its bounds in order; a dialog larger than
            // the work area starts at its left or top edge. For a dialog of 300 on a work area
            // from 0 to 1920, an owner from 100 to 500 gives 150; one from 1800 to 2200 would give
            // 1850 and is held at 1620.
            const int most = std::max(least, static_cast<int>(workTo) - size);
            return std::clamp(static_cast<int>((from + to - size) / 2), least, most);
        };
        const RECT& work = monitor.rcWork;
        const int left = centred(over.left, over.right, width, work.left, work.right);
        const int top = centred(over.top, over.bottom, height, work.top, work.bottom);
        SetWindowPos(hwnd_, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The text of a field as it stands now. The buffer has one more character for the null, and
    // the resize cuts to the count copied, so an empty field gives an empty string.
    std::wstring text(int id) const {
        HWND control = GetDlgItem(hwnd_, id);
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        text.resize(static_cast<size_t>(
            GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
        return text;
    }

    // OK: the values typed, if the check finds nothing wrong with them.
    void accept() {
        // Collected apart from values_, which stay untouched if the check refuses. A member of
        // OptionTexts that no table row names comes back with its default, not with the value
        // passed in.
        OptionTexts typed;
        for (const Field& field : fields) {
            typed.*field.text = WideToUtf8(text(field.id));
        }
        for (const Field& field : timeFields) {
            typed.*field.text = WideToUtf8(text(field.id));
        }
        for (const Box& box : boxes) {
            typed.*box.checked = IsDlgButtonChecked(hwnd_, box.id) == BST_CHECKED;
        }
        // The check answers with a message, empty when all is well; without a check everything is
        // accepted.
        const std::string wrong = check_ ? check_(typed) : std::string();
        if (!wrong.empty()) {
            MessageBoxW(hwnd_, Utf8ToWide(wrong).c_str(), Utf8ToWide(_("Možnosti")).c_str(),
                        MB_OK | MB_ICONERROR);
            // The dialog stays open with what was typed, for the user to correct.
            return;
        }
        values_ = typed;
        EndDialog(hwnd_, IDOK);
    }

    void browse() {
        // Starts from the folder now in the field. After a cancellation the field keeps its text,
        // and a chosen folder reaches values_ only through accept().
        if (const auto folder = chooseFolder(hwnd_, text(outputField))) {
            SetDlgItemTextW(hwnd_, outputField, folder->c_str());
        }
    }

    HFONT font_;
    OptionTexts values_;
    // A reference, so the caller's function has to live until the dialog ends. runOptionsDialog
    // sees to that by returning only after run().
    const Check& check_;
    HWND hwnd_ = nullptr;
};

} // namespace

std::optional<OptionTexts> runOptionsDialog(HWND owner, HFONT font, const OptionTexts& values,
                                            const Check& check) {
    return OptionsDialog(font, values, check).run(owner);
}
