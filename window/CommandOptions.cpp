#include "window/CommandOptions.h"

#include "runtime/Language.h"
#include "runtime/Text.h"

#include <getopt.h>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

enum Code {
    Argument = 1,
    Size = 256,
    Output,
    Count,
    TrackPoints,
    TrackDays,
    TimeZone,
    TrackGap,
    RoutePoints,
    Fix,
    Join,
    JoinName,
    SkipDuplicates,
    Help,
    Version
};

const option longOptions[] = {
    {"size", required_argument, nullptr, Size},
    {"output", required_argument, nullptr, Output},
    {"count", required_argument, nullptr, Count},
    {"track-points", required_argument, nullptr, TrackPoints},
    {"track-days", no_argument, nullptr, TrackDays},
    {"time-zone", required_argument, nullptr, TimeZone},
    {"track-gap", required_argument, nullptr, TrackGap},
    {"route-points", required_argument, nullptr, RoutePoints},
    {"fix", no_argument, nullptr, Fix},
    {"join", no_argument, nullptr, Join},
    {"join-name", required_argument, nullptr, JoinName},
    {"skip-duplicates", no_argument, nullptr, SkipDuplicates},
    {"help", no_argument, nullptr, Help},
    {"version", no_argument, nullptr, Version},
    {nullptr, 0, nullptr, 0},
};

// getopt_long would take a single-dash argument for short options: every
// argument that does not begin with "--" is handed to it as a stand-in that
// begins with no dash, and taken back by its place (getopt keeps the order
// when asked to return arguments in order, "-").
constexpr const char* standIn = "\x01";

bool isOption(std::string_view arg) {
    return arg.size() >= 2 && arg.substr(0, 2) == "--";
}

class Parser {
public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {
        handed_.push_back("dortelgpx");
        for (size_t i = 0; i < args.size(); ++i) {
            handed_.push_back(isOption(args[i]) ? args[i] : standIn);
        }
        for (std::string& arg : handed_) {
            argv_.push_back(arg.data());
        }
        argv_.push_back(nullptr);
    }

    CommandOptions parse() {
        // Starts getopt afresh (optind 0: both C libraries set themselves up
        // again) and keeps its own messages, which are English, to itself.
        optind = 0;
        opterr = 0;
        const int argc = static_cast<int>(argv_.size()) - 1;
        int code = 0;
        while (result_.error.empty() &&
               (code = getopt_long(argc, argv_.data(), "-:", longOptions, nullptr)) != -1) {
            take(code);
        }
        // Those after "--".
        for (int i = std::max(optind, 1); result_.error.empty() && i < argc; ++i) {
            argument(original(argv_[i]));
        }
        if (result_.error.empty() && result_.timeZone && !result_.trackDays) {
            result_.error = _("Přepínač --time-zone platí jen spolu s --track-days");
        }
        return std::move(result_);
    }

private:
    // The argument, or an option's value, that getopt gives as handed: a
    // whole handed argument is taken back; a value after "=" is the user's
    // text as it is, whatever it begins with.
    std::string original(const char* handed) const {
        for (size_t i = 1; i + 1 < argv_.size(); ++i) {
            if (argv_[i] == handed) {
                return args_[i - 1];
            }
        }
        return handed;
    }

    void take(int code) {
        switch (code) {
        case Argument:
            argument(original(optarg));
            break;
        case Size:
            size(original(optarg));
            break;
        case Output:
            output(original(optarg));
            break;
        case Count:
            result_.count = limit(code, original(optarg), 1);
            break;
        case TrackPoints:
            result_.trackPoints = limit(code, original(optarg), 1);
            break;
        case TrackDays:
            result_.trackDays = true;
            break;
        case TimeZone:
            timeZone(original(optarg));
            break;
        case TrackGap:
            result_.trackGap = limit(code, original(optarg), 1);
            break;
        case RoutePoints:
            // A route's next part begins with the last point of the part
            // before: a part needs room for one more.
            result_.routePoints = limit(code, original(optarg), 2);
            break;
        case Fix:
            result_.fix = true;
            break;
        case Join:
            result_.join = true;
            break;
        case JoinName:
            joinName(original(optarg));
            break;
        case SkipDuplicates:
            result_.skipDuplicates = true;
            break;
        case Help:
            result_.help = true;
            break;
        case Version:
            result_.version = true;
            break;
        default:
            refused();
            break;
        }
    }

    // getopt refused the option it has just passed. It names a known one in
    // optopt; whether it then says ':' or '?' differs between the C
    // libraries, but only a value where none belongs comes with "=".
    void refused() {
        const std::string arg = original(argv_[std::max(optind, 2) - 1]);
        const std::string name = arg.substr(0, arg.find('='));
        if (const std::string candidates = startingWith(name.substr(2));
            optopt == 0 && !candidates.empty()) {
            result_.error = Format(_("Přepínač %s není jednoznačný: %s"), {name, candidates});
        } else if (optopt == 0) {
            result_.error = _("Neznámý přepínač : ") + name;
        } else if (name.size() < arg.size()) {
            result_.error = Format(_("Přepínač %s nemá hodnotu"), {fullName(optopt)});
        } else {
            result_.error = Format(_("Přepínač %s potřebuje hodnotu"), {fullName(optopt)});
        }
    }

    // The options whose names begin with an abbreviation that fits more than
    // one ("--track-points, --track-days"); "" where one or none fits.
    static std::string startingWith(const std::string& abbreviation) {
        std::string names;
        int found = 0;
        for (const option& o : longOptions) {
            if (o.name && std::string_view(o.name).substr(0, abbreviation.size()) == abbreviation) {
                names += std::string(found++ ? ", --" : "--") + o.name;
            }
        }
        return found > 1 ? names : "";
    }

    static std::string fullName(int code) {
        const option* found = std::find_if(std::begin(longOptions), std::end(longOptions),
                                           [code](const option& o) { return o.val == code; });
        return std::string("--") + found->name;
    }

    // An argument that is no option; empty ones are skipped, as the
    // application skips them.
    void argument(std::string arg) {
        if (arg.empty()) {
            return;
        }
        const bool input = result_.args.empty() || NamesInput(arg);
        result_.args.push_back(arg);
        if (input) {
            result_.inputs.push_back(std::move(arg));
        } else if (!sizeArgument_) {
            sizeArgument_ = true;
            result_.size = std::move(arg);
        }
    }

    void size(const std::string& value) {
        if (value == "none") {
            result_.size.emplace(1, '0');
            return;
        }
        if (!CountValue(value, 0)) {
            result_.error = Format(
                _("Chybná hodnota přepínače --size : „%s“ (velikost v kB, 0 nebo none)"), {value});
            return;
        }
        result_.size = value;
    }

    // A count of at least `least`.
    int limit(int code, const std::string& value, int least) {
        const std::optional<int> number = CountValue(value, least);
        if (!number) {
            result_.error = Format(_("Chybná hodnota přepínače %s : „%s“ (celé číslo od %s)"),
                                   {fullName(code), value, std::to_string(least)});
            return 0;
        }
        return *number;
    }

    void timeZone(const std::string& value) {
        result_.timeZone = ZoneValue(value);
        if (!result_.timeZone) {
            result_.error = Format(
                _("Chybná hodnota přepínače --time-zone : „%s“ (±HH:MM nejvýše 14:00, nebo Z)"),
                {value});
        }
    }

    // A plain file name, without a folder; ".gpx" is added.
    void joinName(const std::string& value) {
        if (value.empty() || value.find_first_of("/\\:") != std::string::npos || value == "." ||
            value == "..") {
            result_.error =
                Format(_("Chybná hodnota přepínače --join-name : „%s“ (jméno souboru bez složky)"),
                       {value});
            return;
        }
        result_.joinName = value;
        result_.join = true;
    }

    void output(const std::string& value) {
        if (value.empty()) {
            result_.error = _("Přepínač --output potřebuje složku");
            return;
        }
        result_.output = value;
    }

    const std::vector<std::string>& args_;
    std::vector<std::string> handed_;
    std::vector<char*> argv_;
    CommandOptions result_;
    // The size has been given after the file.
    bool sizeArgument_ = false;
};

} // namespace

bool NamesInput(const std::string& arg) {
    const std::string extension = UpperCase(ExtractFileExt(arg));
    return extension == ".GPX" || extension == ".ZIP";
}

CommandOptions ParseCommandOptions(const std::vector<std::string>& args) {
    return Parser(args).parse();
}

std::string CheckOptionTexts(const OptionTexts& texts) {
    return CheckLimitTexts(
        {texts.count, texts.trackPoints, texts.routePoints, texts.trackGap, texts.timeZone});
}

RunOptions Combine(const CommandOptions& given, const OptionTexts& stored) {
    RunOptions options;
    options.count = given.count ? given.count : LimitOf(stored.count);
    options.trackPoints = given.trackPoints ? given.trackPoints : LimitOf(stored.trackPoints);
    options.routePoints = given.routePoints ? given.routePoints : LimitOf(stored.routePoints);
    options.trackDays = given.trackDays || stored.trackDays;
    options.timeZone = given.timeZone ? given.timeZone : ZoneValue(stored.timeZone);
    options.trackGap = given.trackGap ? given.trackGap : LimitOf(stored.trackGap);
    options.fix = given.fix || stored.fix;
    options.join = given.join || stored.join;
    options.joinName = given.joinName;
    options.skipDuplicates = given.skipDuplicates || stored.skipDuplicates;
    options.outputStored = given.output.empty() && !stored.output.empty();
    options.output = options.outputStored ? stored.output : given.output;
    return options;
}
