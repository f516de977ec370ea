#pragma once

#include "platform/Controls.h"
#include "platform/Form.h"

#include <cstdint>
#include <string>

// The program's one window: the size field, the choose-file button, the log,
// two progress bars and the status line, with the start-up handlers and the
// workers that split a file.
class TForm1 : public TForm {
public:
    TForm1();
    ~TForm1() override;

    TLabel Label2{this, "Velikost výsledných souborů"};
    TEdit Edit1{this};
    TUpDown UpDown1{this};
    TLabel Label3{this, "kb"};
    TBitBtn BitBtn1{this, "&Vyber GPX soubor"};
    TMemo Memo1{this};
    TProgressBar ProgressBar1{this};
    TProgressBar ProgressBar2{this};
    TStatusBar StatusBar1{this};
    TTimer Timer1;
    TOpenDialog OpenDialog1;

    // Handlers.
    void FormCreate() override;
    void FormActivate() override;
    void startWithoutWindow() override;
    void Timer1Timer();
    void BitBtn1Click();

    // Workers.
    void delicka(const std::string& path);
    std::string dejnazev(const std::string& path, int number);
    std::string upravhlavu(const std::string& header);
    int64_t fsize(const std::string& path);

private:
    // Runs delicka with the window guarded against a second run and a close.
    void runSplit(const std::string& path);
};

extern TForm1* Form1;
