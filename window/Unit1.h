#pragma once

#include "controls/Controls.h"
#include "controls/Form.h"
#include "engine/SplitEngine.h"
#include "runtime/Clock.h"
#include "runtime/Language.h"
#include "runtime/Zip.h"
#include "window/CommandOptions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    void FormDropFile(const std::vector<std::string>& paths) override;
    void Timer1Timer();
    void BitBtn1Click();
    void BitBtn2Click();

    // Workers.
    void delicka(const std::string& path);
    // The same for the input a request names (a member of a zip).
    void delicka(const SplitRequest& request);
    // The request delicka makes for the file at path.
    SplitRequest splitRequest(const std::string& path);
    // Each GPX file of the zip at path split as a file of its own, its
    // pieces beside the zip; a member that fails is reported in the log and
    // counted, and the rest are still split.
    void splitZip(const std::string& path);
    // Says in the log where a zip is read as one by its bytes, not its name.
    void noteZipByContent(const std::string& path);
    // All inputs into one set of pieces (the options' join).
    void joinInputs(const std::vector<std::string>& paths);
    std::string dejnazev(const std::string& path, int number);
    std::string upravhlavu(const std::string& header);
    int64_t fsize(const std::string& path);

    // A split is in progress.
    bool busy() const { return busy_; }

    // Told by the engine's report of each piece made.
    void pieceMade() { ++piecesMade_; }

private:
    struct RunGuard;
    // Runs delicka with the window guarded against a second run and a close.
    void runSplit(const std::string& path);
    // The files chosen or dropped, or named on the command line: one GPX
    // file without the options' join or skipDuplicates by runSplit, as ever;
    // anything else by runInputs. Returns whether all were split.
    bool runFiles(const std::vector<std::string>& paths);
    // Splits the inputs one after another, each as a run of its own (a zip:
    // each of its GPX files), with the window guarded as for one; a failure
    // is logged, the rest are still split, and one line at the end says
    // what came of them all. Returns whether all were split.
    bool runInputs(const std::vector<std::string>& paths);
    // Runs one input of several (a file, or a member of a zip), a failure
    // logged and counted.
    void splitOne(const std::string& shown, const std::function<void()>& split);
    // Reports a command line that cannot be run: exit status 2.
    void refuse(const std::string& message);
    // Takes the stored options, or the defaults where they make no sense.
    void loadStoredOptions();

    bool busy_ = false;
    // The options dialog is open: the window waits for it.
    bool optionsOpen_ = false;
    // The user closed the window during a run: the program ends after it.
    bool closePending_ = false;
    // Of the inputs of runInputs: the pieces made, the inputs split and those
    // that failed (as the log names them).
    int piecesMade_ = 0;
    int inputsSplit_ = 0;
    std::vector<std::string> failed_;
};

extern TForm1* Form1;

// The GPX files of the zip at path (raises where it has none, or cannot be
// read), and the folder part of a path.
std::vector<ZipMember> GpxMembers(const std::string& path);
std::string FolderOf(const std::string& path);
// Whether the file at path is named as a zip; whether it is read as one:
// named so, or beginning as a zip does, whatever its name (a Pocket Query
// renamed by a browser or a mail program).
bool NamedZip(const std::string& path);
bool IsZip(const std::string& path);
