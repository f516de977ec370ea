/*
 * Turns the results of a run into lines of text: a table of the pieces with their totals, warnings
 * about flaws in the input, and the closing lines for several inputs. The functions share no state
 * and print nothing; they return strings. The table takes two passes, since a column's width is
 * known only when each row's values, the totals included, have been gathered. Labels and values
 * are parallel lists matched by index.
 */
#include "engine/Summary.h"

#include "runtime/Language.h"
#include "runtime/Text.h"

#include <algorithm>

namespace {

struct Row {
    std::string name;
    std::vector<int64_t> values;
};

// The width of text as a terminal shows it: one column a character.
size_t columns(const std::string& text) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character, so leaving them out counts
    // characters: "č" is two bytes but one column.
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

std::string padded(const std::string& text, size_t width, bool right) {
    // The min keeps the unsigned subtraction from wrapping round when the text is wider than the
    // width; it then gets no padding and is not cut.
    const std::string pad(width - std::min(width, columns(text)), ' ');
    return right ? pad + text : text + pad;
}

int64_t kibibytes(int64_t bytes) {
    // Rounds up without adding to bytes first, which could overflow: 0 gives 0, 1 and 1024 give 1,
    // 1025 gives 2.
    return bytes / 1024 + (bytes % 1024 > 0 ? 1 : 0);
}

} // namespace

std::vector<std::string> summaryLines(const std::vector<PieceMade>& pieces, const PartCuts& cuts,
                                      const CutLimits& limits) {
    PieceCounts total;
    int64_t totalBytes = 0;
    for (const PieceMade& piece : pieces) {
        total += piece.counts;
        totalBytes += piece.bytes;
    }
    // TRANSLATORS: the counts of the summary, waypoints, routes and tracks.
    std::vector<const char*> labels = {" KiB", _("body"), _("trasy"), _("stopy")};
    // The totals decide on the optional columns, so that all rows have the same ones; a piece
    // without such points shows 0 there.
    const bool routePoints = total.routePoints > 0;
    const bool trackPoints = total.trackPoints > 0;
    if (routePoints) {
        labels.push_back(_("body tras"));
    }
    if (trackPoints) {
        labels.push_back(_("body stop"));
    }
    // The order here must stay that of labels, with the same two conditions, because the loops
    // below pair value i with label i and width i.
    const auto valuesOf = [&](int64_t bytes, const PieceCounts& counts) {
        std::vector<int64_t> values = {kibibytes(bytes), counts.waypoints, counts.routes,
                                       counts.tracks};
        if (routePoints) {
            values.push_back(counts.routePoints);
        }
        if (trackPoints) {
            values.push_back(counts.trackPoints);
        }
        return values;
    };
    std::vector<Row> rows;
    for (const PieceMade& piece : pieces) {
        rows.push_back(
            {PathToText(ExtractFileName(piece.path)), valuesOf(piece.bytes, piece.counts)});
    }
    // The totals must be the last row, as the texts on cut tracks and routes are added to the last
    // line. Their size is rounded from the sum of bytes, not summed from the rows: two pieces of
    // 1025 bytes show 2 KiB each, but 3 in total.
    rows.push_back({_("Celkem"), valuesOf(totalBytes, total)});

    size_t nameWidth = 0;
    std::vector<size_t> widths(labels.size(), 0);
    for (const Row& row : rows) {
        nameWidth = std::max(nameWidth, columns(row.name));
        for (size_t i = 0; i < row.values.size(); ++i) {
            // Digits are single bytes, so size() will do here, while names need columns().
            widths[i] = std::max(widths[i], std::to_string(row.values[i]).size());
        }
    }
    std::vector<std::string> lines;
    for (const Row& row : rows) {
        std::string line = padded(row.name, nameWidth, false) + " : ";
        for (size_t i = 0; i < row.values.size(); ++i) {
            const std::string value = padded(std::to_string(row.values[i]), widths[i], true);
            // The size first, its unit after it; the counts after their names.
            line += i == 0 ? value + labels[0] : std::string(", ") + labels[i] + " " + value;
        }
        lines.push_back(line);
    }
    // The totals row is there even when no piece was made, so back() has a line to add to.
    if (limits.cutsTracks()) {
        lines.back() += Format(_(", rozdělené stopy %s (části %s)"),
                               {std::to_string(cuts.tracks), std::to_string(cuts.trackParts)});
    }
    if (limits.routePoints > 0) {
        lines.back() += Format(_(", rozdělené trasy %s (části %s)"),
                               {std::to_string(cuts.routes), std::to_string(cuts.routeParts)});
    }
    return lines;
}

std::vector<std::string> flawWarnings(const std::array<FlawsOfKind, flawKinds>& flaws,
                                      const std::function<std::string(int64_t)>& inputAtLine) {
    // The order must match the index of flaws, as k picks from both. N_ only marks a text for
    // translation; _ looks it up when the warning is made.
    static constexpr const char* kinds[flawKinds] = {
        N_("řídicí znaky"),
        N_("znaky & mimo entitu"),
        N_("bajty, které nejsou UTF-8"),
        N_("značky bodů, tras nebo stop v komentáři či CDATA"),
    };
    std::vector<std::string> texts;
    for (size_t k = 0; k < flawKinds; ++k) {
        const FlawsOfKind& found = flaws[k];
        if (found.count == 0) {
            continue;
        }
        // TRANSLATORS: a kind of flaw, how many, the line of the first.
        const char* pattern = _("%s : %s×, poprvé na řádku %s");
        std::string text =
            Format(pattern, {_(kinds[k]), std::to_string(found.count), std::to_string(found.line)});
        if (!found.holder.empty()) {
            // TRANSLATORS: the name of the waypoint, route or track.
            text += Format(_(" v „%s“"), {found.holder});
        }
        // An empty function means that there was no join, and an empty name adds nothing to the
        // warning.
        if (inputAtLine) {
            if (const std::string input = inputAtLine(found.line); !input.empty()) {
                // TRANSLATORS: the input of a join the line came from.
                text += Format(_(" (soubor %s)"), {input});
            }
        }
        texts.push_back(text);
    }
    return texts;
}

namespace {
std::string quotedList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        // An empty text marks the first name, which gets no comma: two names give „a“, „b“.
        text += (text.empty() ? "„" : ", „") + name + "“";
    }
    return text;
}
} // namespace

std::string inputsLine(int split, const std::vector<std::string>& failed, int pieces) {
    const std::string counts = Format(_("Rozděleno vstupů : %s, s chybou : %s"),
                                      {std::to_string(split), std::to_string(failed.size())});
    const std::string names = failed.empty() ? "" : " (" + quotedList(failed) + ")";
    return counts + names + Format(_(", vytvořeno souborů celkem : %s"), {std::to_string(pieces)});
}

std::string failedText(const std::vector<std::string>& failed) {
    return _("Nepodařilo se rozdělit : ") + quotedList(failed);
}
