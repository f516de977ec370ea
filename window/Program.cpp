/*
 * Starts the program and decides how it runs. ProgramMain sets the language, parses the arguments
 * and answers --help and --version on the spot; otherwise it picks the console or the window
 * toolkit, builds the application and the main form on it, and enters the event loop. A wrong
 * option is not reported here: its message travels inside the options to the form, whose start
 * action shows it and sets the exit code. The order matters, because the parser's messages are
 * translated and the toolkit takes its own options out of argv.
 */
#include "window/Program.h"

#include "controls/Application.h"
#include "controls/ConsoleToolkit.h"
#include "controls/Platform.h"
#include "runtime/Console.h"
#include "runtime/Language.h"
#include "window/CommandOptions.h"
#include "window/Unit1.h"
#include "window/Version.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The usage, how the program runs without a window (which differs between
// the systems) and the options.
constexpr const char* helpUsage =
    N_("použití: dortelgpx [PŘEPÍNAČE] [SOUBOR.gpx|SOUBOR.zip ...] [VELIKOST_KB]\n"
       "\n"
       "Rozdělí velký GPX soubor na menší části o zhruba zadané velikosti\n"
       "(v kB, výchozí 5000) a uloží je vedle něj jako SOUBOR000.gpx, SOUBOR001.gpx, ...\n"
       "Žádný bod (wpt) se nerozdělí; každá další část začíná hlavičkou vstupu.\n"
       "Více souborů se rozdělí každý zvlášť; zip (například Pocket Query) se čte\n"
       "přímo, každý jeho GPX soubor jako samostatný soubor.\n"
       "Bez souboru otevře okno s tlačítkem pro výběr souboru.\n");
#ifdef _WIN32
// Chosen when the program is built: on Windows the work without a window belongs to a separate
// console program, elsewhere this same program does it when it finds no display.
constexpr const char* helpConsole =
    N_("Bez okna, s hlášením na standardním výstupu, pracuje dortelgpx-cli.exe\n"
       "se stejnými parametry. Na konci vypíše, co která část\n"
       "obsahuje, a varuje před znaky, pro které přístroj soubor odmítne.\n");
#else
constexpr const char* helpConsole =
    N_("Bez grafického displeje (nebo s QT_QPA_PLATFORM=offscreen) pracuje bez okna\n"
       "a vypisuje hlášení na standardní výstup. Na konci vypíše, co která část\n"
       "obsahuje, a varuje před znaky, pro které přístroj soubor odmítne.\n");
#endif
// Repeats by hand what the parser's longOptions table and its limits say, such as the least value
// 2 for --route-points; a changed option needs its line here too.
constexpr const char* helpOptions =
    N_("\n"
       "  --size KB         velikost částí v kB, totéž co VELIKOST_KB (platí později\n"
       "                    zadaná z obou); 0 nebo none: bez omezení velikosti, je-li\n"
       "                    zadán některý z počtů níže\n"
       "  --count N         nejvýše N bodů (wpt), tras a stop v jedné části\n"
       "  --track-points N  stopu s více než N body rozdělí na stopy po nejvýše N bodech\n"
       "  --track-days      stopu rozdělí mezi body z různých dnů (místní čas systému)\n"
       "  --time-zone ±HH:MM dny stop počítá v tomto posunu od UTC (Z: UTC)\n"
       "  --track-gap MIN   stopu rozdělí mezi body vzdálenými víc než MIN minut\n"
       "  --route-points N  trasu s více než N body (N od 2) rozdělí na trasy po nejvýše\n"
       "                    N bodech, každá další začne posledním bodem předchozí\n"
       "  --output SLOŽKA   uloží části do SLOŽKY místo vedle souboru\n"
       "  --fix             opraví znaky, pro které přístroj soubor odmítne: řídicí\n"
       "                    znak na mezeru, samotné & na &amp;, bajt mimo UTF-8 na U+FFFD\n"
       "  --join            spojí všechny soubory do jedné sady částí (nejnovější export\n"
       "                    první; body, pak trasy, pak stopy)\n"
       "  --join-name JMÉNO části spojení pojmenuje JMÉNO000.gpx, ... (jinak podle\n"
       "                    prvního souboru)\n"
       "  --skip-duplicates vynechá bod (wpt), jehož jméno už v sadě částí je\n"
       "  --help            vypíše tuto nápovědu\n"
       "  --version         vypíše verzi programu\n"
       "Přepínače lze psát i jako --size=KB a zadat před souborem i za ním;\n"
       "-- ukončí přepínače.\n"
       "\n"
       "Návratový kód: 0 hotovo, 1 chyba, 2 chybné parametry.\n");

// N_ only marks the parts for translation, so each is looked up on its own here, after the
// language is set; the joined text would match no translation.
std::string helpText() {
    return std::string(_(helpUsage)) + _(helpConsole) + _(helpOptions);
}

} // namespace

int ProgramMain(int argc, char** argv, ProgramKind kind) {
    UseLanguage(ChooseLanguage(SystemLanguageSettings()));
    // Taken before the toolkit takes its own options (-style, -reverse, ...)
    // out of argv: every argument is the user's, a file may be named so.
    CommandOptions options = ParseCommandOptions(std::vector<std::string>(argv + 1, argv + argc));
    // An option error goes before both: "--help --nonsense" starts the form, which refuses the
    // option with exit code 2. With --help and --version together, the help is printed.
    if (options.error.empty() && (options.help || options.version)) {
        AttachParentConsole();
        WriteText(stdout,
                  options.help ? helpText() : std::string("dortelgpx ") + DORTELGPX_VERSION + "\n");
        std::fflush(stdout);
        return 0;
    }
#ifdef SIGXFSZ
    // A file-size limit must show as a write error naming the piece, not kill us.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Made even when a window is wanted, as the default that toolkit points to. Declared before
    // the application objects, it is destroyed after them.
    ConsoleToolkit console(stdout, stderr);
    Toolkit* toolkit = &console;
    // A console run never asks for a display. Once a window is chosen, a module that fails to load
    // ends the program with 1; there is no falling back to the console.
    if (kind == ProgramKind::Window && DisplayAvailable()) {
        std::string reason;
        toolkit = LoadWindowToolkit(reason);
        if (!toolkit) {
            WriteText(stderr, "dortelgpx: " +
                                  Format(_("Nelze načíst modul okna %s: %s"),
                                         {WindowToolkitModule(), reason}) +
                                  "\n");
            return 1;
        }
    }
    const std::shared_ptr<void> toolkitApplication = toolkit->createApplication(argc, argv);
    // Gets the arguments without the options, so "--count 100" alone is a run without a file.
    TApplication app(*toolkit, options.args);
    app.Title = "Dortel GPX";
    app.CreateForm(Form1);
    // The start action reads these from the form, so they must be in place before Run; options is
    // empty-handed from here on.
    Form1->Options = std::move(options);
    const int status = app.Run();
    std::fflush(stdout);
    return status;
}
