#include "orastore/OraDialectQuery.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "dbclient/DbProvider.h"
#include "orastore/OraDialectFormat.h"
#include "orastore/OraRownum.h"
#include "platform/Text.h"

namespace oradialect {
namespace {

bool IsClauseStart(const Seq& seq, std::size_t i) {
    const Node& n = seq[i];
    auto nextIs = [&](std::string_view w) { return i + 1 < seq.size() && IsKw(seq[i + 1], w); };
    return ((IsKw(n, "GROUP") || IsKw(n, "ORDER") || IsKw(n, "CONNECT")) && nextIs("BY")) || IsKw(n, "HAVING") ||
           (IsKw(n, "START") && nextIs("WITH")) || (IsKw(n, "FOR") && nextIs("UPDATE")) || IsKw(n, "FETCH") ||
           IsKw(n, "OFFSET") || IsKw(n, "LIMIT") || IsKw(n, "WINDOW");
}


// ---- FROM, WHERE, (+) and rownum ----

struct FromItem {
    Seq nodes;
    std::string ref;    // the name conditions use: alias, else table name
    std::string table;  // the table name without owner (empty for a subquery)
    bool valid = false;
};

FromItem ReadFromItem(const Seq& nodes) {
    FromItem item{nodes, {}, {}, false};
    if (nodes.empty()) return item;
    std::size_t j = 0;
    std::string tableName;
    if (nodes[0].group) {
        j = 1;
    } else if (IsPlainName(nodes[0])) {
        tableName = NameOf(nodes[0].tok);
        j = 1;
        while (j + 1 < nodes.size() && IsSym(nodes[j], ".") && IsName(nodes[j + 1])) {
            tableName = NameOf(nodes[j + 1].tok);
            j += 2;
        }
    } else {
        return item;
    }
    item.table = tableName;
    if (j < nodes.size() && IsKw(nodes[j], "AS")) ++j;
    if (j + 1 == nodes.size() && IsPlainName(nodes[j])) {
        item.ref = NameOf(nodes[j].tok);
        item.valid = true;
    } else if (j == nodes.size()) {
        item.ref = tableName;  // empty for an unnamed subquery: nothing refers to it
        item.valid = true;
    }
    return item;
}

// Top-level AND conjuncts; one conjunct when an OR stands at the top.
std::vector<Seq> SplitConjuncts(const Seq& where) {
    for (const Node& n : where)
        if (IsKw(n, "OR")) return {where};
    std::vector<Seq> parts(1);
    int between = 0;
    for (const Node& n : where) {
        if (IsKw(n, "BETWEEN")) ++between;
        if (IsKw(n, "AND")) {
            if (between > 0) {
                --between;
            } else {
                parts.emplace_back();
                continue;
            }
        }
        parts.back().push_back(n);
    }
    return parts;
}

// Qualifiers used in an expression (q.col), and those marked with (+).
void CollectQualifiers(const Seq& seq, std::set<std::string>& used, std::set<std::string>& outer, bool& unqualifiedOuter) {
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        if (n.group) {
            CollectQualifiers(n.kids, used, outer, unqualifiedOuter);
            continue;
        }
        if (n.tok.kind == TokKind::OuterJoin) {
            if (i >= 3 && IsSym(seq[i - 2], ".") && IsName(seq[i - 3]))
                outer.insert(NameOf(seq[i - 3].tok));
            else
                unqualifiedOuter = true;
        }
        if (IsPlainName(n) && i + 2 < seq.size() && IsSym(seq[i + 1], ".") && IsName(seq[i + 2]) &&
            !(i + 3 < seq.size() && seq[i + 3].group) && !(i > 0 && IsSym(seq[i - 1], ".")))
            used.insert(NameOf(n.tok));
    }
}

void RemoveOuterMarks(Seq& seq) {
    std::erase_if(seq, [](const Node& n) { return !n.group && n.tok.kind == TokKind::OuterJoin; });
    for (Node& n : seq)
        if (n.group) RemoveOuterMarks(n.kids);
}

bool HasOuterMark(const Seq& seq) {
    return ContainsDeep(seq, [](const Node& n) { return !n.group && n.tok.kind == TokKind::OuterJoin; });
}

// Turns a comma join with (+) conditions into LEFT JOINs. Returns the new
// FROM body, or nothing when the join cannot be read.
std::optional<Seq> BuildOuterJoins(const std::vector<FromItem>& items, std::vector<Seq>& conds) {
    std::vector<std::vector<Seq>> onConds(items.size());
    std::vector<std::set<std::size_t>> deps(items.size());
    std::vector<bool> optional(items.size(), false);
    auto indexOf = [&](const std::string& ref) -> std::optional<std::size_t> {
        for (std::size_t k = 0; k < items.size(); ++k)
            if (items[k].ref == ref) return k;
        return std::nullopt;
    };
    std::vector<Seq> kept;
    for (Seq& cond : conds) {
        if (!HasOuterMark(cond)) {
            kept.push_back(std::move(cond));
            continue;
        }
        std::set<std::string> used, outer;
        bool unqualified = false;
        CollectQualifiers(cond, used, outer, unqualified);
        if (unqualified || outer.size() != 1) return std::nullopt;
        const auto target = indexOf(*outer.begin());
        if (!target) return std::nullopt;
        optional[*target] = true;
        for (const std::string& q : used)
            if (auto k = indexOf(q); k && *k != *target) deps[*target].insert(*k);
        RemoveOuterMarks(cond);
        onConds[*target].push_back(std::move(cond));
    }
    Seq from;
    std::vector<bool> placed(items.size(), false);
    for (std::size_t k = 0; k < items.size(); ++k) {
        if (optional[k]) continue;
        if (!from.empty()) from.push_back(MakeSym(","));
        from.insert(from.end(), items[k].nodes.begin(), items[k].nodes.end());
        placed[k] = true;
    }
    if (from.empty()) return std::nullopt;
    for (bool progress = true; progress;) {
        progress = false;
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (placed[k]) continue;
            if (!std::all_of(deps[k].begin(), deps[k].end(), [&](std::size_t d) { return placed[d]; })) continue;
            from.push_back(MakeWord("LEFT"));
            from.push_back(MakeWord("JOIN"));
            from.insert(from.end(), items[k].nodes.begin(), items[k].nodes.end());
            from.push_back(MakeWord("ON"));
            Seq on = JoinWith(onConds[k], MakeWord("AND"));
            from.insert(from.end(), on.begin(), on.end());
            placed[k] = progress = true;
        }
    }
    if (std::find(placed.begin(), placed.end(), false) != placed.end()) return std::nullopt;
    conds = std::move(kept);
    return from;
}

// A bound that a conjunct comparing ROWNUM with a value sets on the rows: a
// row gets the next number only when it meets the whole condition, so the
// rows stop at the first number the comparison refuses.
struct RownumBound {
    std::string op;  // as "rownum <op> value" reads
    Seq value;
};

// A value the row limit may be computed from once: no column, no subquery,
// no ROWNUM; numbers, texts, binds, operators and calls of such.
bool IsRowFreeValue(const Seq& seq) {
    if (seq.empty()) return false;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        if (n.group) {
            if (!n.kids.empty() && (IsKw(n.kids[0], "SELECT") || IsKw(n.kids[0], "WITH"))) return false;
            if (!n.kids.empty() && !IsRowFreeValue(n.kids) &&
                !std::all_of(n.kids.begin(), n.kids.end(), [](const Node& k) { return IsSym(k, ","); }))
                return false;
            continue;
        }
        switch (n.tok.kind) {
        case TokKind::Number:
        case TokKind::String:
        case TokKind::Bind:
            break;
        case TokKind::Symbol:
            if (IsSym(n, ".")) return false;  // owner.column
            break;
        case TokKind::Word:
            // a call, or a word of an expression's own
            if (i + 1 < seq.size() && seq[i + 1].group && !IsKw(n, "ROWNUM")) break;
            if (IsKw(n, "NULL") || IsKw(n, "CASE") || IsKw(n, "WHEN") || IsKw(n, "THEN") || IsKw(n, "ELSE") ||
                IsKw(n, "END") || IsKw(n, "AND") || IsKw(n, "OR") || IsKw(n, "NOT") || IsKw(n, "IS"))
                break;
            return false;
        default:
            return false;
        }
    }
    return true;
}

// The bounds of a conjunct "rownum <op> value" (either side) or "rownum
// BETWEEN a AND b"; nothing when it is no such conjunct.
std::optional<std::vector<RownumBound>> RownumBounds(const Seq& cond) {
    if (cond.size() < 3) return std::nullopt;
    if (IsKw(cond[0], "ROWNUM") && IsKw(cond[1], "BETWEEN")) {
        std::size_t andAt = 0;
        for (std::size_t k = 2; k < cond.size(); ++k)
            if (IsKw(cond[k], "AND")) {
                andAt = k;
                break;
            }
        if (andAt == 0) return std::nullopt;
        Seq low = Slice(cond, 2, andAt), high = Slice(cond, andAt + 1, cond.size());
        if (!IsRowFreeValue(low) || !IsRowFreeValue(high)) return std::nullopt;
        return std::vector<RownumBound>{{">=", std::move(low)}, {"<=", std::move(high)}};
    }
    const bool left = IsKw(cond[0], "ROWNUM");
    const bool right = IsKw(cond.back(), "ROWNUM");
    if (left == right) return std::nullopt;
    const Node& opNode = left ? cond[1] : cond[cond.size() - 2];
    if (opNode.group || opNode.tok.kind != TokKind::Symbol) return std::nullopt;
    std::string op = opNode.tok.text;
    if (op == "!=" || op == "^=") op = "<>";
    if (op != "<" && op != ">" && op != "<=" && op != ">=" && op != "=" && op != "<>") return std::nullopt;
    if (right) {
        if (op == "<") op = ">";
        else if (op == ">") op = "<";
        else if (op == "<=") op = ">=";
        else if (op == ">=") op = "<=";
    }
    Seq value = left ? Slice(cond, 2, cond.size()) : Slice(cond, 0, cond.size() - 2);
    if (!IsRowFreeValue(value)) return std::nullopt;
    return std::vector<RownumBound>{{std::move(op), std::move(value)}};
}

// The row limit of a literal number; nothing for any other value.
std::optional<long long> FixedRowLimit(const RownumBound& b) {
    std::size_t at = 0;
    bool negative = false;
    if (b.value.size() == 2 && (IsSym(b.value[0], "-") || IsSym(b.value[0], "+"))) {
        negative = IsSym(b.value[0], "-");
        at = 1;
    }
    if (b.value.size() != at + 1 || b.value[at].group || b.value[at].tok.kind != TokKind::Number) return std::nullopt;
    OraDecimal d;
    if (!ParseOraDecimal(b.value[at].tok.text, d)) return std::nullopt;
    d.negative = negative && !d.IsZero();
    return RownumRowLimit(b.op, d);
}

bool HasAggregate(const Seq& seq) {
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        if (n.group) {
            // a subquery aggregates for itself
            if (!(!n.kids.empty() && IsKw(n.kids[0], "SELECT")) && HasAggregate(n.kids)) return true;
            continue;
        }
        const bool oneArgument = i + 1 < seq.size() && seq[i + 1].group &&
                                 std::none_of(seq[i + 1].kids.begin(), seq[i + 1].kids.end(), [](const Node& k) { return IsSym(k, ","); });
        if ((n.tok.IsWord("MIN") || n.tok.IsWord("MAX")) && !oneArgument) continue;  // max(a, b) is a scalar
        if (i + 1 < seq.size() && seq[i + 1].group &&
            (n.tok.IsWord("COUNT") || n.tok.IsWord("SUM") || n.tok.IsWord("MIN") || n.tok.IsWord("MAX") ||
             n.tok.IsWord("AVG") || n.tok.IsWord("LISTAGG") || n.tok.IsWord("STDDEV") || n.tok.IsWord("VARIANCE") ||
             n.tok.IsWord("GROUP_CONCAT")) &&
            !(i + 2 < seq.size() && IsKw(seq[i + 2], "OVER")))
            return true;
    }
    return false;
}

void ReplaceRownum(Seq& seq) {
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (seq[i].group) {
            ReplaceRownum(seq[i].kids);
        } else if (seq[i].tok.IsWord("ROWNUM") && !(i > 0 && IsSym(seq[i - 1], "."))) {
            Seq call{MakeWord("row_number"), MakeGroup({}), MakeWord("over"), MakeGroup({})};
            seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i));
            seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), call.begin(), call.end());
            i += call.size() - 1;
        }
    }
}

bool SameText(const Seq& a, const Seq& b) {
    std::string x, y;
    HeadingText(a, x);
    HeadingText(b, y);
    return x == y;
}

// ORDER BY items of a query moved into a subquery: items that repeat a
// select-list expression become its position.
Seq OrderByPositions(const Seq& orderBody, const std::vector<Seq>& listItems) {
    std::vector<Seq> items = SplitCommas(orderBody);
    for (Seq& item : items) {
        std::size_t exprEnd = item.size();
        while (exprEnd > 0 && (IsKw(item[exprEnd - 1], "ASC") || IsKw(item[exprEnd - 1], "DESC") ||
                               IsKw(item[exprEnd - 1], "FIRST") || IsKw(item[exprEnd - 1], "LAST") ||
                               IsKw(item[exprEnd - 1], "NULLS")))
            --exprEnd;
        // the sort key of a number (ora_nkey(x)): x as the outer query knows it
        const bool keyed = exprEnd == 2 && item[0].tok.IsWord("ora_nkey") && item[1].group;
        Seq& expr = keyed ? item[1].kids : item;
        const std::size_t end = keyed ? expr.size() : exprEnd;
        for (std::size_t k = 0; k < listItems.size(); ++k) {
            const Seq& li = listItems[k];
            // The select item without its alias (AS "NAME").
            const bool aliased = li.size() >= 2 && IsKw(li[li.size() - 2], "AS");
            const Seq liExpr = aliased ? Slice(li, 0, li.size() - 2) : li;
            if ((aliased || !keyed) && SameText(Slice(expr, 0, end), liExpr)) {
                // a key names the column by its alias: a position inside it would be a number
                Seq replaced{keyed ? li.back() : MakeTok(TokKind::Number, std::to_string(k + 1))};
                replaced.insert(replaced.end(), expr.begin() + static_cast<std::ptrdiff_t>(end), expr.end());
                expr = replaced;
                break;
            }
        }
        // q.col of a column the list shows through q.*: the outer query knows it as col.
        if (end == 3 && IsPlainName(expr[0]) && IsSym(expr[1], ".") && IsName(expr[2])) expr.erase(expr.begin(), expr.begin() + 2);
    }
    return JoinWith(items, MakeSym(","));
}

// SELECT list FROM ... LIMIT n, then ORDER BY over the limited rows, when the
// ORDER BY may name columns the list does not show:
//   SELECT "ORA$C1" AS "H1", ... FROM (SELECT e1 AS "ORA$C1", ..., o1 AS "ORA$O1"
//   FROM ... LIMIT n) ORDER BY "ORA$O1" ...
// Nothing when the list holds a * item.
std::optional<Seq> LimitThenSort(const Seq& select, const std::vector<Seq>& items, const Seq& fromToLimit,
                                 const Seq& orderBody) {
    Seq inner = select, outer{MakeWord("SELECT")};
    for (std::size_t k = 0; k < items.size(); ++k) {
        const Seq& item = items[k];
        if (item.empty() || IsSym(item.back(), "*") || !IsName(item.back())) return std::nullopt;
        std::size_t exprEnd = item.size() - 1;
        if (exprEnd > 0 && IsKw(item[exprEnd - 1], "AS")) --exprEnd;
        if (exprEnd == 0) return std::nullopt;
        const std::string hidden = "ORA$C" + std::to_string(k + 1);
        if (k > 0) {
            inner.push_back(MakeSym(","));
            outer.push_back(MakeSym(","));
        }
        inner.insert(inner.end(), item.begin(), item.begin() + static_cast<std::ptrdiff_t>(exprEnd));
        inner.push_back(MakeWord("AS"));
        inner.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(hidden)));
        outer.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(hidden)));
        outer.push_back(MakeWord("AS"));
        outer.push_back(item.back());
    }
    std::vector<Seq> order = SplitCommas(orderBody);
    for (std::size_t k = 0; k < order.size(); ++k) {
        Seq& item = order[k];
        std::size_t exprEnd = item.size();
        while (exprEnd > 0 && (IsKw(item[exprEnd - 1], "ASC") || IsKw(item[exprEnd - 1], "DESC") ||
                               IsKw(item[exprEnd - 1], "FIRST") || IsKw(item[exprEnd - 1], "LAST") ||
                               IsKw(item[exprEnd - 1], "NULLS")))
            --exprEnd;
        if (exprEnd == 1 && !item[0].group && item[0].tok.kind == TokKind::Number) continue;  // a position
        const std::string hidden = "ORA$O" + std::to_string(k + 1);
        inner.push_back(MakeSym(","));
        inner.insert(inner.end(), item.begin(), item.begin() + static_cast<std::ptrdiff_t>(exprEnd));
        inner.push_back(MakeWord("AS"));
        inner.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(hidden)));
        Seq replaced{MakeTok(TokKind::QuotedName, SqlQuoteName(hidden))};
        replaced.insert(replaced.end(), item.begin() + static_cast<std::ptrdiff_t>(exprEnd), item.end());
        item = std::move(replaced);
    }
    inner.insert(inner.end(), fromToLimit.begin(), fromToLimit.end());
    outer.push_back(MakeWord("FROM"));
    outer.push_back(MakeGroup(std::move(inner)));
    outer.push_back(MakeWord("ORDER"));
    outer.push_back(MakeWord("BY"));
    const Seq joined = JoinWith(order, MakeSym(","));
    outer.insert(outer.end(), joined.begin(), joined.end());
    return outer;
}

// The clauses after WHERE in SQLite's words: OFFSET m ROWS FETCH FIRST n ROWS
// ONLY becomes LIMIT n OFFSET m; FOR UPDATE has no meaning in the store.
void RewriteTailClauses(Seq& rest) {
    for (std::size_t k = 0; k + 1 < rest.size(); ++k)
        if (IsKw(rest[k], "FOR") && IsKw(rest[k + 1], "UPDATE")) {
            rest.resize(k);
            break;
        }
    std::optional<Node> offset, fetch;
    std::size_t first = rest.size();
    for (std::size_t k = 0; k < rest.size(); ++k) {
        if (IsKw(rest[k], "OFFSET") && k + 2 < rest.size() && (IsKw(rest[k + 2], "ROW") || IsKw(rest[k + 2], "ROWS"))) {
            offset = rest[k + 1];
            first = std::min(first, k);
            k += 2;
        } else if (IsKw(rest[k], "FETCH") && k + 4 < rest.size() && (IsKw(rest[k + 1], "FIRST") || IsKw(rest[k + 1], "NEXT")) &&
                   (IsKw(rest[k + 3], "ROW") || IsKw(rest[k + 3], "ROWS")) && IsKw(rest[k + 4], "ONLY") && k + 5 == rest.size()) {
            fetch = rest[k + 2];
            first = std::min(first, k);
            k += 4;
        } else if (first != rest.size()) {
            return;  // something else after them: left as written
        }
    }
    if (!offset && !fetch) return;
    rest.resize(first);
    rest.push_back(MakeWord("LIMIT"));
    rest.push_back(fetch ? *fetch : MakeTok(TokKind::Number, "-1"));
    if (offset) {
        rest.push_back(MakeWord("OFFSET"));
        rest.push_back(*offset);
    }
}

// One SELECT block taken apart, its clauses as the steps below rewrite them.
struct BlockParts {
    Seq head;                     // SELECT [DISTINCT] list
    std::size_t listAt = 0;       // where the list starts within head
    Seq list;                     // the list as written
    bool hasFrom = false;
    Seq fromBody;                 // after FROM, up to WHERE or the rest
    std::vector<FromItem> items;  // FROM's items, while it is a plain list of them
    bool itemsValid = false;      // items describe FROM (no JOIN words, each item read)
    std::vector<Seq> conds;       // WHERE's conditions joined by AND
    Seq where;                    // the WHERE left once rownum is taken out
    Seq rest;                     // GROUP BY, HAVING, ORDER BY ... in SQLite's words
    bool SingleTable() const { return itemsValid && items.size() == 1; }
};

BlockParts ReadBlockParts(const Seq& seq, const Block& b) {
    BlockParts p;
    const std::size_t listEnd = ListEnd(b);
    p.head = Slice(seq, b.begin, listEnd);
    p.listAt = b.listBegin - b.begin;
    p.list = Slice(seq, b.listBegin, listEnd);
    p.hasFrom = b.from != SIZE_MAX;
    const std::size_t fromEnd = std::min({b.where, b.rest, b.end});
    if (p.hasFrom) p.fromBody = Slice(seq, b.from + 1, fromEnd);
    if (b.where != SIZE_MAX) {
        p.conds = SplitConjuncts(Slice(seq, b.where + 1, std::min(b.rest, b.end)));
        std::erase_if(p.conds, [](const Seq& c) { return c.empty(); });
    }
    if (b.rest != SIZE_MAX) p.rest = Slice(seq, b.rest, b.end);
    RewriteTailClauses(p.rest);

    const bool hasJoinWords = std::any_of(p.fromBody.begin(), p.fromBody.end(), [](const Node& n) { return IsKw(n, "JOIN"); });
    p.itemsValid = p.hasFrom && !hasJoinWords;
    if (p.itemsValid) {
        for (const Seq& part : SplitCommas(p.fromBody)) {
            p.items.push_back(ReadFromItem(part));
            p.itemsValid = p.itemsValid && p.items.back().valid;
        }
    }
    return p;
}

// DUAL: a one-row table of its own, whatever the store holds.
void MakeDualOwnRow(BlockParts& p) {
    if (!p.itemsValid || p.items.size() != 1 || p.items[0].table != "DUAL") return;
    Seq dual{MakeWord("SELECT"), MakeTok(TokKind::String, "'X'"), MakeWord("AS"), MakeWord("DUMMY")};
    std::string ref = p.items[0].ref;
    p.items[0].nodes = Seq{MakeGroup(dual), MakeTok(TokKind::QuotedName, SqlQuoteName(ref))};
    p.fromBody = p.items[0].nodes;
}

// A join may list the tables in another order: a bare * keeps Oracle's
// column order as t1.*, t2.*, ... in FROM order.
void ExpandBareStar(Seq& head, std::size_t listAt, const std::vector<FromItem>& items) {
    const bool named = std::all_of(items.begin(), items.end(), [](const FromItem& it) { return !it.ref.empty(); });
    for (std::size_t k = listAt; named && k < head.size(); ++k) {
        const bool bare = IsSym(head[k], "*") && (k == listAt || IsSym(head[k - 1], ",")) &&
                          (k + 1 == head.size() || IsSym(head[k + 1], ","));
        if (!bare) continue;
        Seq stars;
        for (const FromItem& it : items) {
            if (!stars.empty()) stars.push_back(MakeSym(","));
            stars.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(it.ref)));
            stars.push_back(MakeSym("."));
            stars.push_back(MakeSym("*"));
        }
        head.erase(head.begin() + static_cast<std::ptrdiff_t>(k));
        head.insert(head.begin() + static_cast<std::ptrdiff_t>(k), stars.begin(), stars.end());
        return;
    }
}

// (+) outer joins: FROM becomes the join, and its conditions leave WHERE.
void RewriteOuterJoins(BlockParts& p) {
    const bool outer = std::any_of(p.conds.begin(), p.conds.end(), [](const Seq& c) { return HasOuterMark(c); });
    if (!outer || !p.itemsValid) return;
    std::vector<Seq> trial = p.conds;
    auto joined = BuildOuterJoins(p.items, trial);
    if (!joined) return;
    p.fromBody = std::move(*joined);
    p.conds = std::move(trial);
    p.itemsValid = false;  // now a join
    ExpandBareStar(p.head, p.listAt, p.items);
}

// The conditions of WHERE that compare ROWNUM with a value leave it; the
// row limit they set together, as a number or an expression SQLite
// computes once (ora_rownum_limit); nothing when none limits the rows.
// ROWNUM in any other condition is refused.
std::optional<Seq> TakeRowLimit(std::vector<Seq>& conds) {
    std::vector<RownumBound> bounds;
    std::vector<Seq> others;
    for (Seq& c : conds) {
        if (auto b = RownumBounds(c)) {
            for (RownumBound& one : *b) bounds.push_back(std::move(one));
        } else {
            if (ContainsDeep(c, [](const Node& n) { return IsKw(n, "ROWNUM"); }))
                throw DbProviderError("ORA-03001: unimplemented feature (ROWNUM in a condition other than ROWNUM "
                                      "compared with a value that names no column)");
            others.push_back(std::move(c));
        }
    }
    conds = std::move(others);
    if (bounds.empty()) return std::nullopt;
    long long fixed = -1;
    bool computed = false;
    for (const RownumBound& b : bounds) {
        if (auto l = FixedRowLimit(b)) {
            if (*l >= 0) fixed = fixed < 0 ? *l : std::min(fixed, *l);
        } else {
            computed = true;
        }
    }
    if (!computed) {
        if (fixed < 0) return std::nullopt;
        return Seq{MakeTok(TokKind::Number, std::to_string(fixed))};
    }
    Seq args;
    for (const RownumBound& b : bounds) {
        if (!args.empty()) args.push_back(MakeSym(","));
        args.push_back(MakeTok(TokKind::String, "'" + b.op + "'"));
        args.push_back(MakeSym(","));
        args.push_back(MakeGroup(b.value));
    }
    return Seq{MakeWord("ora_rownum_limit"), MakeGroup(std::move(args))};
}

// rownum in WHERE: its conditions leave WHERE and give the rows' limit.
std::optional<Seq> TakeRownumLimit(BlockParts& p, bool distinct) {
    std::optional<Seq> limit = TakeRowLimit(p.conds);
    const bool grouped = distinct || HasAggregate(p.list) ||
                         ContainsDeep(p.rest, [](const Node& n) { return IsKw(n, "GROUP") || IsKw(n, "HAVING"); });
    // The limit would have to cut the joined rows before they are grouped,
    // while the select list still names each table's columns: not made.
    if (limit && !p.SingleTable() && grouped)
        throw DbProviderError("ORA-03001: unimplemented feature (ROWNUM in the WHERE clause of a grouped or DISTINCT "
                              "query over a join)");
    p.where = JoinWith(p.conds, MakeWord("AND"));
    return limit;
}

// OFFSET 0 keeps SQLite from merging the limited subquery into the outer
// query, which would sort before limiting.
Seq LimitNodes(const Seq& limit) {
    Seq out{MakeWord("LIMIT")};
    out.insert(out.end(), limit.begin(), limit.end());
    out.push_back(MakeWord("OFFSET"));
    out.push_back(MakeTok(TokKind::Number, "0"));
    return out;
}

void AppendWhere(const Seq& where, Seq& to) {
    if (where.empty()) return;
    to.push_back(MakeWord("WHERE"));
    to.insert(to.end(), where.begin(), where.end());
}

// Number the rows of the one table before anything else happens:
// FROM (SELECT * FROM t WHERE ... LIMIT n) "T".
Seq LimitOneTable(const BlockParts& p, const Seq& limit) {
    Seq inner{MakeWord("SELECT"), MakeSym("*"), MakeWord("FROM")};
    inner.insert(inner.end(), p.items[0].nodes.begin(), p.items[0].nodes.end());
    AppendWhere(p.where, inner);
    const Seq lim = LimitNodes(limit);
    inner.insert(inner.end(), lim.begin(), lim.end());
    Seq out = p.head;
    out.push_back(MakeWord("FROM"));
    out.push_back(MakeGroup(std::move(inner)));
    if (!p.items[0].ref.empty()) out.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(p.items[0].ref)));
    out.insert(out.end(), p.rest.begin(), p.rest.end());
    return out;
}

// The limit of a join or a subquery goes before its ORDER BY; the limited
// rows are then sorted.
Seq LimitBeforeOrder(const BlockParts& p, Seq out, const Seq& limit, bool inCompound) {
    const Seq& rest = p.rest;
    std::size_t orderPos = rest.size();
    for (std::size_t k = 0; k + 1 < rest.size(); ++k)
        if (IsKw(rest[k], "ORDER") && IsKw(rest[k + 1], "BY")) {
            orderPos = k;
            break;
        }
    out.insert(out.end(), rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(orderPos));
    const Seq lim = LimitNodes(limit);
    out.insert(out.end(), lim.begin(), lim.end());
    if (orderPos == rest.size()) {
        // SQLite takes no LIMIT inside a member of UNION/MINUS/INTERSECT.
        if (inCompound) return Seq{MakeWord("SELECT"), MakeSym("*"), MakeWord("FROM"), MakeGroup(std::move(out))};
        return out;
    }
    const Seq& head = p.head;
    const std::vector<Seq> listItems = SplitCommas(Slice(head, p.listAt, head.size()));
    const Seq orderBody = Slice(rest, orderPos + 2, rest.size());
    if (auto sorted = LimitThenSort(Slice(head, 0, p.listAt), listItems, Slice(out, head.size(), out.size()), orderBody))
        return *sorted;
    Seq wrapped{MakeWord("SELECT"), MakeSym("*"), MakeWord("FROM"), MakeGroup(std::move(out)), MakeWord("ORDER"), MakeWord("BY")};
    const Seq mapped = OrderByPositions(orderBody, listItems);
    wrapped.insert(wrapped.end(), mapped.begin(), mapped.end());
    return wrapped;
}

// (+) joins, DUAL and rownum of one SELECT block; returns the new block.
Seq RewriteBlock(const Seq& seq, const Block& b, bool inCompound) {
    BlockParts p = ReadBlockParts(seq, b);
    MakeDualOwnRow(p);
    RewriteOuterJoins(p);
    const std::optional<Seq> limit = TakeRownumLimit(p, b.distinct);
    ReplaceRownum(p.head);  // rownum in the select list numbers the rows
    if (limit && p.SingleTable()) return LimitOneTable(p, *limit);
    Seq out = p.head;
    if (p.hasFrom) {
        out.push_back(MakeWord("FROM"));
        out.insert(out.end(), p.fromBody.begin(), p.fromBody.end());
    }
    AppendWhere(p.where, out);
    if (limit) return LimitBeforeOrder(p, std::move(out), *limit, inCompound);
    out.insert(out.end(), p.rest.begin(), p.rest.end());
    return out;
}

}  // namespace

std::vector<Block> FindBlocks(const Seq& seq) {
    std::vector<Block> blocks;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (!IsKw(seq[i], "SELECT")) continue;
        Block b;
        b.begin = i;
        std::size_t j = i + 1;
        if (j < seq.size() && (IsKw(seq[j], "DISTINCT") || IsKw(seq[j], "UNIQUE"))) {
            b.distinct = true;
            ++j;
        } else if (j < seq.size() && IsKw(seq[j], "ALL")) {
            ++j;
        }
        b.listBegin = j;
        for (; j < seq.size() && !IsSetOperator(seq[j]) && !IsKw(seq[j], "SELECT"); ++j) {
            // a FROM after the WHERE is no clause of this block (Oracle finds none where it expects it)
            if (IsKw(seq[j], "FROM") && b.from == SIZE_MAX && b.where == SIZE_MAX && b.rest == SIZE_MAX) b.from = j;
            else if (IsKw(seq[j], "WHERE") && b.where == SIZE_MAX && b.rest == SIZE_MAX) b.where = j;
            else if (IsClauseStart(seq, j)) {
                if (b.rest == SIZE_MAX) b.rest = j;
                if (IsKw(seq[j], "ORDER") && b.order == SIZE_MAX) b.order = j;
            }
        }
        b.end = j;
        blocks.push_back(b);
        i = j - 1;
    }
    // The ORDER BY after the last block of a compound query orders the whole.
    if (blocks.size() > 1 && blocks.back().order != SIZE_MAX) {
        Block& last = blocks.back();
        last.end = last.order;
        if (last.rest == last.order) last.rest = SIZE_MAX;
        last.order = SIZE_MAX;
    }
    return blocks;
}

std::size_t ListEnd(const Block& b) { return std::min({b.from, b.where, b.rest, b.end}); }

bool IsSetOperator(const Node& n) {
    return IsKw(n, "UNION") || IsKw(n, "INTERSECT") || IsKw(n, "MINUS") || IsKw(n, "EXCEPT");
}

// Adds Oracle's column name as alias to every select-list item.
void NameSelectItems(Seq& seq) {
    std::vector<Block> blocks = FindBlocks(seq);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        const std::size_t begin = it->listBegin, end = ListEnd(*it);
        if (begin >= end) continue;
        Seq list(seq.begin() + static_cast<std::ptrdiff_t>(begin), seq.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<Seq> items = SplitCommas(list);
        for (Seq& item : items) {
            if (item.empty()) continue;
            const Node& last = item.back();
            if (IsSym(last, "*")) continue;  // * and t.*
            const std::size_t n = item.size();
            bool hasAlias = false;
            if (n >= 2 && IsName(last) && !IsKeyword(last)) {
                const Node& before = item[n - 2];
                hasAlias = IsKw(before, "AS") || before.group || IsKw(before, "END") ||
                           (!before.group && before.tok.kind != TokKind::Symbol && before.tok.kind != TokKind::OuterJoin &&
                            !IsKeyword(before) && !before.tok.IsWord("CONNECT_BY_ROOT"));  // an operator, not a column
            }
            if (hasAlias) {
                if (last.tok.kind == TokKind::Word)
                    item.back() = MakeTok(TokKind::QuotedName, SqlQuoteName(U16ToUtf8(UpperStr(Utf8ToU16(last.tok.text)))));
                continue;
            }
            // A column reference: name(.name)*
            bool column = IsPlainName(item[0]);
            for (std::size_t k = 1; column && k < n; k += 2)
                column = k + 1 < n && IsSym(item[k], ".") && IsName(item[k + 1]);
            std::string heading;
            if (column) {
                const Node& name = item.back();
                heading = name.tok.kind == TokKind::QuotedName ? NameOf(name.tok)
                                                                 : U16ToUtf8(UpperStr(Utf8ToU16(name.tok.text)));
            } else {
                HeadingText(item, heading);
            }
            item.push_back(MakeWord("AS"));
            item.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(heading)));
        }
        Seq named = JoinWith(items, MakeSym(","));
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(begin), seq.begin() + static_cast<std::ptrdiff_t>(end));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(begin), named.begin(), named.end());
    }
}

void RewriteActionStatement(Seq& seq) {
    if (seq.empty() || !(IsKw(seq[0], "DELETE") || IsKw(seq[0], "UPDATE"))) return;
    const bool del = IsKw(seq[0], "DELETE");
    std::size_t tableBegin = 1;
    if (del && tableBegin < seq.size() && IsKw(seq[tableBegin], "FROM")) ++tableBegin;
    std::size_t tableEnd = tableBegin;
    while (tableEnd < seq.size() && !IsKw(seq[tableEnd], del ? "WHERE" : "SET")) ++tableEnd;
    // "t e": SQLite wants "t AS e".
    if (tableEnd - tableBegin >= 2 && IsPlainName(seq[tableEnd - 1]) && IsName(seq[tableEnd - 2])) {
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(tableEnd - 1), MakeWord("AS"));
        ++tableEnd;
    }
    std::size_t where = seq.size();
    for (std::size_t k = tableEnd; k < seq.size(); ++k)
        if (IsKw(seq[k], "WHERE")) {
            where = k;
            break;
        }
    if (!del && tableEnd < seq.size()) {
        // SET e.col = ...: SQLite names the column alone.
        Seq set = Slice(seq, tableEnd + 1, where);
        std::vector<Seq> items = SplitCommas(set);
        for (Seq& item : items)
            if (item.size() >= 4 && IsPlainName(item[0]) && IsSym(item[1], ".") && IsName(item[2]) && IsSym(item[3], "="))
                item.erase(item.begin(), item.begin() + 2);
        const Seq joined = JoinWith(items, MakeSym(","));
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(tableEnd + 1), seq.begin() + static_cast<std::ptrdiff_t>(where));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(tableEnd + 1), joined.begin(), joined.end());
        where = tableEnd + 1 + joined.size();
    }
    if (where == seq.size() || tableEnd == tableBegin) return;
    std::size_t whereEnd = seq.size();
    if (whereEnd > where && IsSym(seq[whereEnd - 1], ";")) --whereEnd;
    std::vector<Seq> conds = SplitConjuncts(Slice(seq, where + 1, whereEnd));
    const bool any = std::any_of(conds.begin(), conds.end(), [](const Seq& c) {
        return ContainsDeep(c, [](const Node& n) { return IsKw(n, "ROWNUM"); });
    });
    if (!any) return;
    const std::optional<Seq> limit = TakeRowLimit(conds);
    const std::vector<Seq>& others = conds;
    Seq out = Slice(seq, 0, where);
    Seq inner{MakeWord("SELECT"), MakeWord("rowid"), MakeWord("FROM")};
    const Seq table = Slice(seq, tableBegin, tableEnd);
    inner.insert(inner.end(), table.begin(), table.end());
    if (!others.empty()) {
        inner.push_back(MakeWord("WHERE"));
        const Seq rest = JoinWith(others, MakeWord("AND"));
        inner.insert(inner.end(), rest.begin(), rest.end());
    }
    if (limit) {
        inner.push_back(MakeWord("LIMIT"));
        inner.insert(inner.end(), limit->begin(), limit->end());
    }
    out.push_back(MakeWord("WHERE"));
    out.push_back(MakeWord("rowid"));
    out.push_back(MakeWord("IN"));
    out.push_back(MakeGroup(std::move(inner)));
    seq = std::move(out);
}

void RewriteQueryBlocks(Seq& seq) {
    std::vector<Block> blocks = FindBlocks(seq);
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) {
        Seq block = RewriteBlock(seq, *it, blocks.size() > 1);
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(it->begin), seq.begin() + static_cast<std::ptrdiff_t>(it->end));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(it->begin), block.begin(), block.end());
    }
}

// The start of an analytic window frame: ROWS, RANGE or GROUPS followed by
// BETWEEN, UNBOUNDED, CURRENT or "n PRECEDING"; a column of that name is no
// frame.
bool IsFrameStart(const Seq& seq, std::size_t i) {
    if (seq[i].group || !(seq[i].tok.IsWord("ROWS") || seq[i].tok.IsWord("RANGE") || seq[i].tok.IsWord("GROUPS")))
        return false;
    if (i + 1 >= seq.size()) return false;
    const Node& next = seq[i + 1];
    return IsKw(next, "BETWEEN") || next.tok.IsWord("UNBOUNDED") || next.tok.IsWord("CURRENT") ||
           (i + 2 < seq.size() && seq[i + 2].tok.IsWord("PRECEDING"));
}

// SQLite sorts NULL first; Oracle last (first with DESC).
void AddOracleNullOrder(Seq& seq) {
    for (std::size_t i = 0; i + 1 < seq.size(); ++i) {
        if (!IsKw(seq[i], "ORDER") || !IsKw(seq[i + 1], "BY")) continue;
        std::size_t end = i + 2;
        while (end < seq.size() && !IsKw(seq[end], "LIMIT") && !IsKw(seq[end], "OFFSET") && !IsKw(seq[end], "FETCH") &&
               !IsKw(seq[end], "FOR") && !IsSetOperator(seq[end]) && !IsSym(seq[end], ";") && !IsFrameStart(seq, end))
            ++end;
        std::vector<Seq> items = SplitCommas(Slice(seq, i + 2, end));
        for (Seq& item : items) {
            if (item.empty() || (item.size() >= 2 && IsKw(item[item.size() - 2], "NULLS"))) continue;
            const bool desc = IsKw(item.back(), "DESC");
            item.push_back(MakeWord("NULLS"));
            item.push_back(MakeWord(desc ? "FIRST" : "LAST"));
        }
        const Seq joined = JoinWith(items, MakeSym(","));
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i + 2), seq.begin() + static_cast<std::ptrdiff_t>(end));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i + 2), joined.begin(), joined.end());
        i += 1 + joined.size();
    }
}

}  // namespace oradialect
