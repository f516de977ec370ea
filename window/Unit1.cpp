/*
 * Runs the main form: it shows the introduction, loads stored options, and starts splits from the
 * command line, the file button or dropped files. FormActivate starts a timer, whose handler acts
 * on the command line; all three ways in then meet in runFiles, which picks a plain single split
 * or a run over several inputs. Events are still handled during a run, so busy_, set and cleared
 * by RunGuard, keeps a second run out and delays closing. Failures of single inputs are gathered
 * and reported at the end.
 */
#include "window/Unit1.h"

#include "controls/Application.h"
#include "controls/Dialogs.h"
#include "controls/Platform.h"
#include "engine/Summary.h"
#include "runtime/Console.h"
#include "runtime/Files.h"
#include "runtime/Language.h"
#include "runtime/Text.h"
#include "window/RunTimeReport.h"

#include <cstdio>

// Set by the form's own constructor, and cleared by the destructor if it still points to that
// form.
TForm1* Form1 = nullptr;

namespace {
// Also how often the start action looks again while the options dialog is open.
constexpr int startDelayMs = 1100;
constexpr int maxPiecesWithoutWarning = 200;

// Translated with _ where it is used, since a constant exists before the language is chosen.
constexpr const char* credit = N_("Dortel GPX, tým Dortel GPX");
} // namespace

TForm1::TForm1() : TForm("Form1") {
    Form1 = this;
    setCaption(_("Dortel GPX souborů"));
    setColor(192, 220, 192);
    setClientSize(692, 227);
    Label2.setBounds(200, 9, 134, 13);
    Edit1.setBounds(344, 4, 65, 21);
    Edit1.setText("5000");
    UpDown1.setBounds(409, 4, 17, 21);
    UpDown1.setAssociate(&Edit1);
    UpDown1.setRange(100, 10000);
    UpDown1.setIncrement(100);
    UpDown1.setPosition(5000);
    Label3.setBounds(439, 9, 12, 13);
    BitBtn1.setBounds(541, 4, 147, 25);
    BitBtn1.setGlyph(":/icons/choose.svg", ":/icons/choose-disabled.svg", 18);
    // Stays hidden until Timer1Timer finds that no file was given; a run started with a file ends
    // by itself.
    BitBtn1.setVisible(false);
    BitBtn1.OnClick = [this] { BitBtn1Click(); };
    BitBtn2.setBounds(452, 4, 84, 25);
    BitBtn2.OnClick = [this] { BitBtn2Click(); };
    Memo1.setBounds(0, 31, 691, 137);
    ProgressBar1.setBounds(0, 171, 691, 17);
    ProgressBar2.setBounds(0, 190, 692, 17);
    StatusBar1.setBounds(0, 208, 692, 19);
    StatusBar1.setAlign(TControl::Align::Bottom);
    StatusBar1.setSimpleText(std::string("|  ver : 0.001   |   ") + _(credit));
    setFont("MS Sans Serif", 8);
    setTabOrder({&Edit1, &BitBtn1, &BitBtn2, &Memo1});
    setActiveControl(&Edit1);
    Timer1.setInterval(startDelayMs);
    Timer1.setEnabled(false);
    Timer1.OnTimer = [this] { Timer1Timer(); };
    OpenDialog1.DefaultExt = ".gpx";
    OpenDialog1.FilterName = _("GPX a zip");
    OpenDialog1.MultiSelect = true;
}

TForm1::~TForm1() {
    if (Form1 == this) {
        Form1 = nullptr;
    }
}

// The stored options are read after the introduction is written, so a warning about them stands
// below it.
void TForm1::FormCreate() {
    Memo1.Add("");
    Memo1.Add(std::string("ver : 0.002 / ") + _(credit) +
              _(", zdrojové kódy a novinky v souboru README"));
    Memo1.Add("");
    Memo1.Add(_("je možno spouštět s parametem názvu GPX souboru. Další parametr je považován za "
                "určení velikosti výsledných GPX souborů po rozdělení"));
    Memo1.Add("");
    Memo1.Add(_("příklad: dortelgpx.exe nazev.gpx 1000  {Znamená rozdělit soubor nazev.gpx na "
                "soubory o velikosti 1 MB)"));
    Memo1.Add("");
    loadStoredOptions();
    Application->ProcessMessages();
}

// A run in a window uses the stored options; a console run its command line
// alone. Stored values that make no sense (edited by hand, from another
// version) are reported and not used; they stay stored until the user saves.
void TForm1::loadStoredOptions() {
    if (!Application->showsWindows()) {
        return;
    }
    const std::optional<OptionTexts> stored = Dialogs::StoredOptions();
    if (!stored) {
        return;
    }
    // Combine requires texts that pass this check. One bad field drops the whole set, and Stored
    // keeps its defaults.
    if (const std::string wrong = CheckOptionTexts(*stored); !wrong.empty()) {
        Memo1.Add(_("Uložené možnosti nejsou platné, platí výchozí: ") + wrong);
        Memo1.Add("");
        return;
    }
    Stored = *stored;
}

void TForm1::FormActivate() {
    Application->ProcessMessages();
    Timer1.setEnabled(true);
    Application->ProcessMessages();
}

// A close during a run is refused but remembered; RunGuard ends the program once the run is over.
bool TForm1::CloseQuery() {
    if (busy_) {
        closePending_ = true;
        return false;
    }
    return true;
}

// The start action: splits the file named on the command line and ends the
// program, or asks for a file.
void TForm1::Timer1Timer() {
    // Switched off first: the calls below handle events, and a timer still running could begin the
    // start action again.
    Timer1.setEnabled(false);
    if (optionsOpen_) {
        // The start waits for the options dialog.
        Timer1.setEnabled(true);
        return;
    }
    Application->ProcessMessages();
    if (!Options.error.empty()) {
        refuse(Options.error);
        return;
    }
    if (Options.size) {
        Edit1.setText(*Options.size);
    }
    if (Application->ParamCount() == 0) {
        Memo1.Add(_("Zvol GPX soubor který chceš rozdělit na menší části"));
        BitBtn1.setVisible(true);
        if (!Application->showsWindows()) {
            WriteText(
                stderr,
                _("použití: dortelgpx [PŘEPÍNAČE] SOUBOR.gpx|SOUBOR.zip ... [VELIKOST_KB]\n"));
            Application->ExitCode = 2;
            Application->Terminate();
        }
        return;
    }
    // Not empty here, since the parser makes the first argument an input whatever its name. Only
    // that one needs the check below; later ones became inputs by passing NamesInput.
    const std::string path = Options.inputs.front();
    if (!NamesInput(path)) {
        refuse(Format(_("Soubor : %s nemá příponu .gpx"), {PathToText(path)}));
        return;
    }
    Application->ProcessMessages();
    // A false result means that some inputs failed. An exception sets the same exit code but
    // travels on, past the Terminate below.
    try {
        if (!runFiles(Options.inputs)) {
            Application->ExitCode = 1;
        }
    } catch (...) {
        Application->ExitCode = 1;
        throw;
    }
    Application->Terminate();
}

// In a window the message leaves the program open; a console run has nobody to choose another file
// and ends with 2.
void TForm1::refuse(const std::string& message) {
    Application->ExitCode = 2;
    Dialogs::ShowMessage(Application->Title, message);
    if (!Application->showsWindows()) {
        Application->Terminate();
    }
}

void TForm1::BitBtn1Click() {
    if (busy()) {
        return;
    }
    OpenDialog1.InitialDir = ProgramFolder();
    OpenDialog1.FileName = "*.gpx;*.zip";
    if (OpenDialog1.Execute()) {
        // The result is not needed: runInputs reports failed inputs itself, and the exit code
        // concerns the start action.
        runFiles(OpenDialog1.Files);
    }
}

// The options dialog: what it sets holds for the session and is stored; a
// store that fails is reported, and the options hold all the same.
void TForm1::BitBtn2Click() {
    if (busy() || optionsOpen_) {
        return;
    }
    // The dialog may be open when the timer fires; this flag makes Timer1Timer put off the start.
    optionsOpen_ = true;
    // The check returns what is wrong, or "" to accept. The folder is tried only when the other
    // texts are right, and an empty one means beside the input.
    const std::optional<OptionTexts> set = Dialogs::EditOptions(Stored, [](const OptionTexts& t) {
        std::string wrong = CheckOptionTexts(t);
        if (wrong.empty() && !t.output.empty()) {
            try {
                RequireFolder(t.output);
            } catch (const std::exception& error) {
                wrong = error.what();
            }
        }
        return wrong;
    });
    optionsOpen_ = false;
    if (!set) {
        return;
    }
    Stored = *set;
    if (const std::string failed = Dialogs::StoreOptions(Stored); !failed.empty()) {
        Dialogs::ErrorReport(Application->Title, _("Možnosti se nepodařilo uložit: ") + failed);
    }
}

// Files dropped on the window are split as those chosen with the button; a
// folder among them is refused, and nothing is split.
void TForm1::FormDropFile(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (IsFolder(path)) {
            Dialogs::ShowMessage(
                Application->Title,
                Format(_("Složku nelze rozdělit: %s. Přetáhněte soubory GPX nebo zip."),
                       {PathToText(path)}));
            return;
        }
    }
    // A drop during a run has no effect, as runSplit and runInputs both return when busy.
    runFiles(paths);
}

// The window's events are handled during a run: the button must not start a
// second run into the pieces this one holds open, and a close waits for the
// end.
struct TForm1::RunGuard {
    TForm1& form;
    explicit RunGuard(TForm1& f) : form(f) {
        form.busy_ = true;
        form.BitBtn1.setEnabled(false);
        form.BitBtn2.setEnabled(false);
    }
    // Runs on an exception as well, so the buttons return and a remembered close is still carried
    // out.
    ~RunGuard() {
        form.BitBtn1.setEnabled(true);
        form.BitBtn2.setEnabled(true);
        form.busy_ = false;
        if (form.closePending_) {
            form.closePending_ = false;
            Application->Terminate();
        }
    }
};

void TForm1::runSplit(const std::string& path) {
    if (busy()) {
        return;
    }
    RunGuard guard(*this);
    // Made after the guard and so destroyed before it: the pump watch is gone when the guard calls
    // Terminate. If delicka throws, no time is reported.
    RunTimeReport timing;
    delicka(path);
    timing.finish();
}

bool TForm1::runFiles(const std::vector<std::string>& paths) {
    // The command line also holds for files chosen or dropped later: --count 100 over a stored 50
    // gives 100, while without --count the 50 applies. Switches such as join are on if either side
    // sets them.
    const RunOptions options = Combine(Options, Stored);
    // One plain file lets its exception through to the caller. A zip, several files, joining or
    // skipping duplicates go to runInputs.
    if (paths.size() == 1 && !IsZip(paths.front()) && !options.join && !options.skipDuplicates) {
        runSplit(paths.front());
        return true;
    }
    return runInputs(paths);
}

// paths must not be empty, as its first element is used at once. Returns false when busy or when
// an input failed.
bool TForm1::runInputs(const std::vector<std::string>& paths) {
    if (busy()) {
        return false;
    }
    RunGuard guard(*this);
    RunTimeReport timing;
    // The size is read once, before the first input.
    checkPieceSize(splitRequest(paths.front()));
    // Joined inputs succeed or fail as one: an exception here leaves the function, with no list of
    // failed inputs.
    if (Combine(Options, Stored).join) {
        joinInputs(paths);
        timing.finish();
        return true;
    }
    // Members shared with the methods called below, so they are reset once for each run, not for
    // each input.
    piecesMade_ = 0;
    inputsSplit_ = 0;
    failed_.clear();
    for (const std::string& path : paths) {
        if (IsZip(path)) {
            splitZip(path);
        } else {
            splitOne(PathToText(path), [&] { delicka(path); });
        }
    }
    Memo1.Add(inputsLine(inputsSplit_, failed_, piecesMade_));
    // Judged on the whole run, not on one input: 200 pieces pass without a warning, 201 do not.
    if (piecesMade_ > maxPiecesWithoutWarning) {
        Memo1.Add(_("VAROVÁNÍ: Oregon 550 umí zpracovat max 200 GPX souborů !!!"));
    }
    // Comes before the error dialog, so the time that stays open is not measured.
    timing.finish();
    if (!failed_.empty()) {
        Dialogs::ErrorReport(Application->Title, failedText(failed_));
    }
    return failed_.empty();
}

// Keeps one failing input from stopping the rest: the error is written to the memo and the name
// kept for the final report. An input counts as split only once split has returned.
void TForm1::splitOne(const std::string& shown, const std::function<void()>& split) {
    try {
        split();
        ++inputsSplit_;
    } catch (const std::exception& error) {
        failed_.push_back(shown);
        std::string text = error.what();
        // Adds a message line by line, the prefix on the first alone: "a\nb" gives "CHYBA: a" and
        // "b". The <= lets an empty message through once, so the prefix still appears.
        for (size_t at = 0; at <= text.size();) {
            const size_t end = std::min(text.find('\n', at), text.size());
            Memo1.Add((at == 0 ? _("CHYBA: ") : "") + text.substr(at, end - at));
            at = end + 1;
        }
    }
    Memo1.Add("");
}
