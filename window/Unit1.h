#pragma once

#include "controls/Controls.h"
#include "controls/Form.h"
#include "runtime/Clock.h"
#include "runtime/Language.h"
#include "window/CommandOptions.h"

#include <cstdint>
#include <string>

// The program's one window: the size field, the choose-file button, the log,
// two progress bars and the status line, with the start-up handlers and the
// workers that split a file.
class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    TLabel Label2{this, "Label2", _("Velikost výsledných souborů")};
    TEdit Edit1{this, "Edit1"};
    TUpDown UpDown1{this, "UpDown1"};
    TLabel Label3{this, "Label3", "kb"};
    TBitBtn BitBtn1{this, "BitBtn1", _("&Vyber GPX soubor")};
    // Opens the options dialog: the limits and the output folder, stored for
    // the user.
    TBitBtn BitBtn2{this, "BitBtn2", _("&Možnosti…")};
    TMemo Memo1{this, "Memo1"};
    TProgressBar ProgressBar1{this, "ProgressBar1"};
    TProgressBar ProgressBar2{this, "ProgressBar2"};
    TStatusBar StatusBar1{this, "StatusBar1"};
    TTimer Timer1;
    TOpenDialog OpenDialog1;
    // The time the pieces' headers get (tests fix it).
    Clock Now = LocalNow;
    // The command line's options; they hold for every run of the session,
    // over the stored ones.
    CommandOptions Options;
    // The options stored for the user, as the dialog last set them (none in
    // console mode).
    OptionTexts Stored;

    // Handlers.
    void FormCreate() override;
    void FormActivate() override;
    bool CloseQuery() override;
    bool AcceptsDroppedFile() const override { return !busy_ && !optionsOpen_; }
    void FormDropFile(const std::string& path) override;
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();

    // Workers.
    void delicka(const std::string& path);
    std::string dejnazev(const std::string& path, int number);
    std::string upravhlavu(const std::string& header);
    int64_t fsize(const std::string& path);

    // A split is in progress.
    bool busy() const { return busy_; }

private:
    // Runs delicka with the window guarded against a second run and a close.
    void runSplit(const std::string& path);
    // Reports a command line that cannot be run: exit status 2.
    void refuse(const std::string& message);
    // Takes the stored options, or the defaults where they make no sense.
    void loadStoredOptions();

    bool busy_ = false;
    // The options dialog is open: the window waits for it.
    bool optionsOpen_ = false;
    // The user closed the window during a run: the program ends after it.
    bool closePending_ = false;
};

extern TForm1* Form1;
