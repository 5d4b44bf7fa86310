// Analytic forms SQLite has no name for, rewritten into its own window
// functions (see OraDialectGroups.h).
#include "orastore/OraDialectGroups.h"

namespace oradialect {

// RATIO_TO_REPORT(x) OVER (w) -> ((x) / nullif(sum(x) OVER (w), 0)): a share
// of a total of zero is NULL, as a server gives it, not a division error.
void RewriteRatioToReport(Seq& seq) {
    for (std::size_t i = 0; i + 3 < seq.size(); ++i) {
        if (seq[i].group || !seq[i].tok.IsWord("RATIO_TO_REPORT") || !seq[i + 1].group || !IsKw(seq[i + 2], "OVER") ||
            !seq[i + 3].group)
            continue;
        const Seq& arg = seq[i + 1].kids;
        Seq sum{MakeWord("sum"), MakeGroup(arg), MakeWord("OVER"), seq[i + 3]};
        Seq total{MakeWord("nullif"), MakeGroup(JoinWith({sum, Seq{MakeTok(TokKind::Number, "0")}}, MakeSym(",")))};
        Seq ratio{MakeGroup(arg), MakeSym("/")};
        ratio.insert(ratio.end(), total.begin(), total.end());
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(i + 4));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), MakeGroup(std::move(ratio)));
    }
}

}  // namespace oradialect
