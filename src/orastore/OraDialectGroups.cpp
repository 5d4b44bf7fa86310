#include "orastore/OraDialectGroups.h"

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dbclient/DbProvider.h"

#include "orastore/OraDialectArgs.h"
#include "orastore/OraDialectChecks.h"
#include "orastore/OraNumberKey.h"

namespace oradialect {
namespace {

std::string Text(const Seq& seq) {
    std::string out;
    Emit(seq, out);
    return out;
}

Seq ParseSeq(const std::string& text) {
    auto toks = TokenizeOracleSql(text);
    if (!toks) return {};
    auto tree = BuildTree(*toks);
    return tree ? std::move(*tree) : Seq{};
}

// Clause positions of the one SELECT of a level; false when the level holds
// none or more than one (compound queries).
struct Clauses {
    std::size_t select = SIZE_MAX, from = SIZE_MAX, where = SIZE_MAX, start = SIZE_MAX, connect = SIZE_MAX,
                group = SIZE_MAX, having = SIZE_MAX, order = SIZE_MAX, end = 0;
};

bool IsSetOp(const Node& n) { return IsKw(n, "UNION") || IsKw(n, "INTERSECT") || IsKw(n, "MINUS") || IsKw(n, "EXCEPT"); }

bool FindClauses(const Seq& seq, Clauses& c) {
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        if (IsSetOp(n)) return false;
        if (IsKw(n, "SELECT")) {
            if (c.select != SIZE_MAX) return false;
            c.select = i;
            continue;
        }
        if (c.select == SIZE_MAX) continue;
        auto next = [&](std::string_view w) { return i + 1 < seq.size() && IsKw(seq[i + 1], w); };
        if (IsKw(n, "FROM") && c.from == SIZE_MAX) c.from = i;
        else if (IsKw(n, "WHERE") && c.where == SIZE_MAX) c.where = i;
        else if (IsKw(n, "START") && next("WITH")) c.start = i;
        else if (IsKw(n, "CONNECT") && next("BY")) c.connect = i;
        else if (IsKw(n, "GROUP") && next("BY")) c.group = i;
        else if (IsKw(n, "HAVING")) c.having = i;
        else if (IsKw(n, "ORDER") && (next("BY") || next("SIBLINGS"))) c.order = i;
    }
    c.end = seq.size();
    return c.select != SIZE_MAX;
}

// The end of the clause that starts at `at`: the next clause start after it.
std::size_t ClauseEnd(const Clauses& c, std::size_t at) {
    std::size_t end = c.end;
    for (std::size_t p : {c.from, c.where, c.start, c.connect, c.group, c.having, c.order})
        if (p != SIZE_MAX && p > at) end = std::min(end, p);
    return end;
}

Seq Part(const Seq& seq, std::size_t a, std::size_t b) { return a < b ? Slice(seq, a, b) : Seq{}; }

// ---- CONNECT BY ----

constexpr const char* kCte = "\"CB$\"";

bool IsColumnName(const Seq& s, std::size_t i) {
    return IsPlainName(s[i]) && !(i > 0 && IsSym(s[i - 1], ".")) && !(i + 1 < s.size() && (IsSym(s[i + 1], ".") || s[i + 1].group));
}

// A condition or expression of the recursive step: PRIOR x reads the parent
// row (the query so far), other columns the child row; LEVEL is the child's.
void ToStep(Seq& s, const std::string& alias, bool prior, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].group) {
            ToStep(s[i].kids, alias, prior, depth + 1);
            continue;
        }
        if (IsKw(s[i], "PRIOR") && i + 1 < s.size()) {
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
            if (s[i].group) {
                ToStep(s[i].kids, alias, true, depth + 1);
            } else if (IsName(s[i])) {
                // drop a qualifier: the parent's columns are the query's
                std::size_t last = i;
                while (last + 2 < s.size() && IsSym(s[last + 1], ".") && IsName(s[last + 2])) last += 2;
                Node col = s[last];
                s.erase(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(last + 1));
                Seq q = ParseSeq(std::string(kCte) + ".");
                q.push_back(col);
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), q.begin(), q.end());
                i += q.size() - 1;
            }
            continue;
        }
        if (s[i].tok.IsWord("LEVEL") && IsColumnName(s, i)) {
            Seq lvl = ParseSeq(prior ? std::string(kCte) + ".\"VELMO$LEVEL\"" : std::string("(") + kCte + ".\"VELMO$LEVEL\" + 1)");
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), lvl.begin(), lvl.end());
            i += lvl.size() - 1;
            continue;
        }
        if (IsColumnName(s, i)) {
            Seq q = ParseSeq((prior ? std::string(kCte) : alias) + ".");
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), q.begin(), q.end());
            i += q.size();
        }
    }
}

// The expressions written after PRIOR (they name a row: its key for cycles).
void PriorTerms(const Seq& s, std::vector<Seq>& out, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].group) {
            PriorTerms(s[i].kids, out, depth + 1);
            continue;
        }
        if (!IsKw(s[i], "PRIOR") || i + 1 >= s.size()) continue;
        if (s[i + 1].group) {
            out.push_back(Seq{s[i + 1]});
        } else if (IsName(s[i + 1])) {
            std::size_t last = i + 1;
            while (last + 2 < s.size() && IsSym(s[last + 1], ".") && IsName(s[last + 2])) last += 2;
            out.push_back(Seq{s[last]});
        }
    }
}

void ReplaceLevel(Seq& s, const std::string& with, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].group) {
            // a subquery's LEVEL is its own hierarchy's
            if (!IsSubquery(s[i])) ReplaceLevel(s[i].kids, with, depth + 1);
        } else if (s[i].tok.IsWord("LEVEL") && IsColumnName(s, i)) {
            Seq r = ParseSeq(with);
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(i));
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), r.begin(), r.end());
            i += r.size() - 1;
        }
    }
}

struct Carried {
    std::vector<std::string> keys, base, step;  // column n: what it carries, its expression in the two parts

    static std::string Name(std::size_t n) { return "\"VELMO$C" + std::to_string(n) + "\""; }
    // The column that carries an expression: the same expression written in
    // several clauses (the select list and GROUP BY) is one column.
    std::string Column(const std::string& key, std::string baseExpr,
                       const std::function<std::string(const std::string&)>& stepExpr) {
        const auto found = std::find(keys.begin(), keys.end(), key);
        if (found != keys.end()) return Name(static_cast<std::size_t>(found - keys.begin()));
        const std::string col = Name(keys.size());
        keys.push_back(key);
        base.push_back(std::move(baseExpr));
        step.push_back(stepExpr(col));
        return col;
    }
};

// The operand of a prefix operator at i: a column, q.column, or a parenthesised expression.
std::size_t OperandEnd(const Seq& s, std::size_t i) {
    if (s[i].group) return i + 1;
    std::size_t last = i;
    while (last + 2 < s.size() && IsSym(s[last + 1], ".") && IsName(s[last + 2])) last += 2;
    return last + 1;
}

// SYS_CONNECT_BY_PATH(e, sep), CONNECT_BY_ROOT e and PRIOR e (the parent's e,
// NULL at a root) become columns carried down the hierarchy.
void CarryColumns(Seq& s, const std::string& alias, Carried& c, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].group) {
            // a subquery's own operators belong to its own hierarchy
            if (!IsSubquery(s[i])) CarryColumns(s[i].kids, alias, c, depth + 1);
            continue;
        }
        std::string col;
        std::size_t end = i + 1;  // the end of what the column replaces
        if (s[i].tok.IsWord("SYS_CONNECT_BY_PATH") && i + 1 < s.size() && s[i + 1].group) {
            std::vector<Seq> args = SplitCommas(s[i + 1].kids);
            if (args.size() != 2) continue;
            const std::string expr = Text(args[0]), sep = Text(args[1]);
            Seq step = args[0];
            ToStep(step, alias, false, 0);
            col = c.Column("PATH " + Text(s[i + 1].kids), sep + " || (" + expr + ")", [&](const std::string& self) {
                return std::string(kCte) + "." + self + " || " + sep + " || (" + Text(step) + ")";
            });
            end = i + 2;
        } else if ((s[i].tok.IsWord("CONNECT_BY_ROOT") || IsKw(s[i], "PRIOR")) && i + 1 < s.size()) {
            end = OperandEnd(s, i + 1);
            const std::string expr = Text(Part(s, i + 1, end));
            if (IsKw(s[i], "PRIOR")) {
                Seq step = Part(s, i, end);
                ToStep(step, alias, false, 0);
                col = c.Column("PRIOR " + expr, "NULL", [&](const std::string&) { return Text(step); });
            } else {
                col = c.Column("ROOT " + expr, expr, [](const std::string& self) { return std::string(kCte) + "." + self; });
            }
        } else {
            continue;
        }
        Seq ref = ParseSeq(alias + "." + col);
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(end));
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), ref.begin(), ref.end());
        i += ref.size() - 1;
    }
}

}  // namespace

void RewriteConnectBy(Seq& seq) {
    Clauses c;
    if (!FindClauses(seq, c) || c.connect == SIZE_MAX || c.from == SIZE_MAX) return;
    // one FROM item: [owner.]table or (query), with an optional alias
    Seq from = Part(seq, c.from + 1, ClauseEnd(c, c.from));
    std::string alias, source;
    std::size_t k = 0;
    if (!from.empty() && from[0].group) {
        k = 1;
        alias = "\"CB$SRC\"";
    } else {
        if (from.empty() || !IsName(from[0])) return;
        k = 1;
        while (k + 1 < from.size() && IsSym(from[k], ".") && IsName(from[k + 1])) k += 2;
        alias = Text(Seq{from[k - 1]});
    }
    source = Text(Part(from, 0, k));
    if (k < from.size()) {
        if (k + 1 == from.size() && IsPlainName(from[k])) alias = Text(Seq{from[k]});
        else if (k + 2 == from.size() && IsKw(from[k], "AS") && IsPlainName(from[k + 1])) alias = Text(Seq{from[k + 1]});
        else return;  // joins: left as they are (SQLite refuses them)
    }

    std::size_t connectBody = c.connect + 2;
    const bool noCycle = connectBody < seq.size() && seq[connectBody].tok.IsWord("NOCYCLE");
    if (noCycle) ++connectBody;
    Seq cond = Part(seq, connectBody, ClauseEnd(c, c.connect));
    Seq start = c.start != SIZE_MAX ? Part(seq, c.start + 2, ClauseEnd(c, c.start)) : Seq{};
    Seq where = c.where != SIZE_MAX ? Part(seq, c.where + 1, ClauseEnd(c, c.where)) : Seq{};
    Seq siblings, tail;
    if (c.order != SIZE_MAX) {
        if (seq[c.order + 1].tok.IsWord("SIBLINGS")) siblings = Part(seq, c.order + 3, ClauseEnd(c, c.order));
        else tail = Part(seq, c.order, ClauseEnd(c, c.order));
    }
    Seq grouping;
    for (std::size_t p : {c.group, c.having})
        if (p != SIZE_MAX) {
            Seq part = Part(seq, p, ClauseEnd(c, p));
            grouping.insert(grouping.end(), part.begin(), part.end());
        }
    Seq list = Part(seq, c.select, c.from);  // SELECT ...
    if (cond.empty()) return;
    // the root and the path are known only once the hierarchy is built
    const auto named = [](std::string_view word) { return [word](const Node& n) { return !n.group && n.tok.IsWord(word); }; };
    if (ContainsDeep(cond, named("CONNECT_BY_ROOT")) || ContainsDeep(start, named("CONNECT_BY_ROOT")))
        throw DbProviderError("ORA-30007: CONNECT BY ROOT operator is not supported in the START WITH or in the CONNECT BY "
                              "condition");
    if (ContainsDeep(cond, named("SYS_CONNECT_BY_PATH")) || ContainsDeep(start, named("SYS_CONNECT_BY_PATH")))
        throw DbProviderError("ORA-30002: SYS_CONNECT_BY_PATH function is not allowed here");

    // the clauses read after the hierarchy is built may name the carried columns too
    Carried carried;
    for (Seq* part : {&list, &where, &grouping, &tail}) CarryColumns(*part, alias, carried, 0);
    ReplaceLevel(list, alias + ".\"VELMO$LEVEL\"", 0);
    ReplaceLevel(where, alias + ".\"VELMO$LEVEL\"", 0);
    ReplaceLevel(tail, alias + ".\"VELMO$LEVEL\"", 0);
    ReplaceLevel(grouping, alias + ".\"VELMO$LEVEL\"", 0);
    ReplaceLevel(start, "1", 0);

    std::vector<Seq> priors;
    PriorTerms(cond, priors, 0);
    Seq step = cond;
    ToStep(step, alias, false, 0);
    std::string baseKey, stepKey, loop;
    if (!priors.empty()) {
        // the path of row keys down to each row: a row met again is a loop
        std::string key;
        for (const Seq& p : priors) key += (key.empty() ? "" : " || ',' || ") + std::string("quote(") + alias + "." + Text(p) + ")";
        baseKey = ", '/' || " + key + " || '/' AS \"VELMO$K\"";
        stepKey = std::string(", ") + kCte + ".\"VELMO$K\" || " + key + " || '/' AS \"VELMO$K\"";
        const std::string seen = std::string("instr(") + kCte + ".\"VELMO$K\", '/' || " + key + " || '/')";
        loop = noCycle ? " AND " + seen + " = 0" : " AND ora_connect_by_loop(" + seen + ") = 0";
    }
    std::string carriedBase, carriedStep;
    for (std::size_t n = 0; n < carried.base.size(); ++n) {
        carriedBase += ", " + carried.base[n] + " AS " + Carried::Name(n);
        carriedStep += ", " + carried.step[n] + " AS " + Carried::Name(n);
    }
    std::string order = " ORDER BY \"VELMO$LEVEL\" DESC";
    if (!siblings.empty()) {
        Seq keys = siblings;
        // sibling keys name the query's own columns
        for (std::size_t i = 0; i + 2 < keys.size(); ++i)
            if (IsName(keys[i]) && IsSym(keys[i + 1], ".") && IsName(keys[i + 2]) && !(i > 0 && IsSym(keys[i - 1], ".")))
                keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(i), keys.begin() + static_cast<std::ptrdiff_t>(i + 2));
        order += ", " + Text(keys);
    }
    const std::string text =
        Text(list) + " FROM (WITH RECURSIVE " + kCte + " AS (SELECT " + alias + ".*, 1 AS \"VELMO$LEVEL\"" + carriedBase + baseKey +
        " FROM " + source + " " + alias + (start.empty() ? "" : " WHERE " + Text(start)) + " UNION ALL SELECT " + alias +
        ".*, " + kCte + ".\"VELMO$LEVEL\" + 1 AS \"VELMO$LEVEL\"" + carriedStep + stepKey + " FROM " + kCte + " JOIN " + source + " " +
        alias + " ON (" + Text(step) + ")" + loop + " AND " + kCte + ".\"VELMO$LEVEL\" < 1000000" + order + ") SELECT * FROM " +
        kCte + ") " + alias + (where.empty() ? "" : " WHERE " + Text(where)) + (grouping.empty() ? "" : " " + Text(grouping)) +
        (tail.empty() ? "" : " " + Text(tail));
    Seq out = ParseSeq(text);
    if (out.empty()) return;
    Seq before = Part(seq, 0, c.select);
    before.insert(before.end(), out.begin(), out.end());
    seq = std::move(before);
}

// ---- GROUP BY ROLLUP / CUBE / GROUPING SETS ----

namespace {

using Set = std::vector<Seq>;

std::vector<Set> Cross(const std::vector<Set>& a, const std::vector<Set>& b) {
    std::vector<Set> out;
    for (const Set& x : a)
        for (const Set& y : b) {
            Set s = x;
            s.insert(s.end(), y.begin(), y.end());
            out.push_back(std::move(s));
        }
    return out;
}

// The expressions of an element of a set list: (a, b) or a.
Set Elements(const Seq& item) {
    if (item.size() == 1 && item[0].group) {
        Set s;
        for (Seq& e : SplitCommas(item[0].kids))
            if (!e.empty()) s.push_back(e);
        return s;
    }
    return Set{item};
}

// The same expression, however its columns are qualified: GROUPING(store_name)
// names the s.store_name of GROUP BY.
bool SameExpr(const Seq& a, const Seq& b) {
    return ExprKey(a, true) == ExprKey(b, true) || ExprKey(a, false) == ExprKey(b, false);
}

bool InSet(const Set& s, const Seq& e) {
    return std::any_of(s.begin(), s.end(), [&](const Seq& x) { return SameExpr(x, e); });
}

// The grouping expressions outside the set become NULL; GROUPING(e) and
// GROUPING_ID(e, ...) their constants.
void ForSet(Seq& s, const Set& all, const Set& set, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((s[i].tok.IsWord("GROUPING") || s[i].tok.IsWord("GROUPING_ID")) && !s[i].group && i + 1 < s.size() && s[i + 1].group) {
            long long bits = 0;
            for (const Seq& arg : SplitCommas(s[i + 1].kids)) bits = bits * 2 + (InSet(set, arg) ? 0 : 1);
            s.erase(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + 2));
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), MakeTok(TokKind::Number, std::to_string(bits)));
            continue;
        }
        bool replaced = false;
        // a name chain here (q.col) may be the grouping expression written otherwise
        std::size_t chain = i;
        if (IsName(s[i]))
            while (chain + 2 < s.size() && IsSym(s[chain + 1], ".") && IsName(s[chain + 2])) chain += 2;
        for (const Seq& e : all) {
            if (InSet(set, e) || (i > 0 && IsSym(s[i - 1], "."))) continue;
            for (const std::size_t len : {e.size(), chain + 1 - i}) {
                if (i + len > s.size()) continue;
                if (!SameExpr(Slice(s, i, i + len), e) || (i + len < s.size() && (IsSym(s[i + len], ".") || s[i + len].group)))
                    continue;
                s.erase(s.begin() + static_cast<std::ptrdiff_t>(i), s.begin() + static_cast<std::ptrdiff_t>(i + len));
                s.insert(s.begin() + static_cast<std::ptrdiff_t>(i), MakeWord("NULL"));
                replaced = true;
                break;
            }
            if (replaced) break;
        }
        if (!replaced && s[i].group) ForSet(s[i].kids, all, set, depth + 1);
    }
}

template <typename Pred>
bool ContainsCall(const Seq& s, const Pred& name) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i].group && !IsSubquery(s[i]) && ContainsCall(s[i].kids, name)) return true;
        if (!s[i].group && s[i + 1].group && name(s[i]) && !(i + 2 < s.size() && IsKw(s[i + 2], "OVER"))) return true;
    }
    return !s.empty() && s.back().group && !IsSubquery(s.back()) && ContainsCall(s.back().kids, name);
}

// The select list of a grouping query: SELECT [DISTINCT], its named items, and
// the columns the query around the branches shows (the items' names, later
// the hidden sort columns left out).
struct SelectList {
    Seq head;
    std::vector<Seq> items;
    std::string outerColumns = "*";
};

SelectList ReadSelectList(const Seq& list) {
    SelectList out;
    std::size_t at = 1;
    if (at < list.size() && (IsKw(list[at], "DISTINCT") || IsKw(list[at], "UNIQUE") || IsKw(list[at], "ALL"))) ++at;
    out.head = Part(list, 0, at);
    out.items = SplitCommas(Part(list, at, list.size()));
    return out;
}

// ORDER BY over the branches: an item of the list by its name, a number as it
// is, anything else (GROUPING(col), an unlisted aggregate) as a hidden column
// each branch computes for itself.
std::string OrderOverBranches(const Seq& order, SelectList& list) {
    if (order.size() < 3) return order.empty() ? std::string() : " " + Text(order);
    std::string names;
    for (const Seq& item : list.items) {
        if (item.empty() || IsSym(item.back(), "*") || !IsName(item.back())) return " " + Text(order);
        names += (names.empty() ? "" : ", ") + Text(Seq{item.back()});
    }
    std::string out;
    int hidden = 0;
    for (Seq key : SplitCommas(Part(order, 2, order.size()))) {
        std::size_t end = key.size();
        while (end > 0 && (IsKw(key[end - 1], "ASC") || IsKw(key[end - 1], "DESC") || key[end - 1].tok.IsWord("FIRST") ||
                           key[end - 1].tok.IsWord("LAST") || IsKw(key[end - 1], "NULLS")))
            --end;
        const Seq expr = Part(key, 0, end), dir = Part(key, end, key.size());
        std::string ref;
        if (expr.size() == 1 && expr[0].tok.kind == TokKind::Number) ref = Text(expr);
        for (const Seq& item : list.items) {
            if (!ref.empty()) break;
            const bool byName = expr.size() == 1 && IsName(expr[0]) && NameOf(expr[0].tok) == NameOf(item.back().tok);
            if (byName || SameExpr(expr, WithoutAlias(item))) ref = Text(Seq{item.back()});
        }
        if (ref.empty()) {
            ref = "\"VELMO$ORDER" + std::to_string(++hidden) + "\"";
            Seq column = expr;
            column.push_back(MakeWord("AS"));
            column.push_back(MakeTok(TokKind::QuotedName, ref));
            list.items.push_back(std::move(column));
        }
        out += (out.empty() ? " ORDER BY " : ", ") + ref + (dir.empty() ? "" : " " + Text(dir));
    }
    if (hidden) list.outerColumns = names;
    return out;
}

}  // namespace

void RewriteGroupingSets(Seq& seq) {
    Clauses c;
    if (!FindClauses(seq, c) || c.group == SIZE_MAX) return;
    const std::size_t groupEnd = ClauseEnd(c, c.group);
    const Seq body = Part(seq, c.group + 2, groupEnd);
    bool special = false;
    std::vector<Set> sets{Set{}};
    Set all;
    for (const Seq& item : SplitCommas(body)) {
        if (item.empty()) return;
        std::vector<Set> mine;
        const bool call = item.size() == 2 && item[1].group;
        const bool gs = item.size() == 3 && item[0].tok.IsWord("GROUPING") && item[1].tok.IsWord("SETS") && item[2].group;
        if (call && item[0].tok.IsWord("ROLLUP")) {
            const std::vector<Seq> parts = SplitCommas(item[1].kids);
            for (std::size_t n = parts.size() + 1; n-- > 0;) {
                Set s;
                for (std::size_t k = 0; k < n; ++k) {
                    const Set e = Elements(parts[k]);
                    s.insert(s.end(), e.begin(), e.end());
                }
                mine.push_back(s);
            }
            special = true;
        } else if (call && item[0].tok.IsWord("CUBE")) {
            const std::vector<Seq> parts = SplitCommas(item[1].kids);
            if (parts.size() > 12) return;
            for (std::size_t mask = (std::size_t{1} << parts.size()); mask-- > 0;) {
                Set s;
                for (std::size_t k = 0; k < parts.size(); ++k)
                    if (mask & (std::size_t{1} << (parts.size() - 1 - k))) {
                        const Set e = Elements(parts[k]);
                        s.insert(s.end(), e.begin(), e.end());
                    }
                mine.push_back(s);
            }
            special = true;
        } else if (gs) {
            for (const Seq& part : SplitCommas(item[2].kids)) mine.push_back(Elements(part));
            special = true;
        } else {
            mine.push_back(Set{item});
        }
        for (const Set& s : mine)
            for (const Seq& e : s)
                if (!InSet(all, e)) all.push_back(e);
        sets = Cross(sets, mine);
        if (sets.size() > 4096) return;
    }
    if (!special) return;
    const Seq list = Part(seq, c.select, c.from == SIZE_MAX ? groupEnd : c.from);
    const Seq middle = Part(seq, c.from == SIZE_MAX ? c.select : c.from, c.group);  // FROM ... WHERE ...
    const Seq having = c.having != SIZE_MAX ? Part(seq, c.having, ClauseEnd(c, c.having)) : Seq{};
    const Seq order = c.order != SIZE_MAX ? Part(seq, c.order, ClauseEnd(c, c.order)) : Seq{};
    SelectList items = ReadSelectList(list);
    const std::string outerOrder = OrderOverBranches(order, items);
    std::string text;
    for (const Set& s : sets) {
        Seq h = having;
        std::vector<Seq> l = items.items;
        for (Seq& item : l) {
            // the item's name stays its own, even where it names a grouping column
            Seq expr = WithoutAlias(item);
            const Seq alias = Slice(item, expr.size(), item.size());
            ForSet(expr, all, s, 0);
            expr.insert(expr.end(), alias.begin(), alias.end());
            item = std::move(expr);
        }
        ForSet(h, all, s, 0);
        // The grand total is one row, aggregated or not (GROUPING() is a
        // constant by now, so it aggregates nothing).
        const bool aggregates = std::any_of(l.begin(), l.end(), [](const Seq& e) { return ContainsCall(e, IsAggregateName); }) ||
                                ContainsCall(h, IsAggregateName);
        if (s.empty() && !aggregates && !l.empty() && !IsSym(l[0].back(), "*")) {
            Seq wrapped{MakeWord("coalesce"), MakeGroup(Seq{})};
            Seq& args = wrapped[1].kids;
            args = WithoutAlias(l[0]);
            for (const char* t : {",", "min"}) args.push_back(t[0] == ',' ? MakeSym(t) : MakeWord(t));
            args.push_back(MakeGroup({MakeWord("NULL")}));
            const Seq alias = Slice(l[0], WithoutAlias(l[0]).size(), l[0].size());
            wrapped.insert(wrapped.end(), alias.begin(), alias.end());
            l[0] = std::move(wrapped);
        }
        std::string groupBy;
        for (const Seq& e : s) groupBy += (groupBy.empty() ? " GROUP BY " : ", ") + Text(e);
        if (!text.empty()) text += " UNION ALL ";
        text += Text(items.head) + " " + Text(JoinWith(l, MakeSym(","))) + " " + Text(middle) + groupBy +
                (h.empty() ? "" : " " + Text(h));
    }
    Seq out = ParseSeq("SELECT " + items.outerColumns + " FROM (" + text + ")" + outerOrder);
    if (out.empty()) return;
    Seq before = Part(seq, 0, c.select);
    before.insert(before.end(), out.begin(), out.end());
    seq = std::move(before);
}

// ---- LISTAGG ----

void RewriteListagg(Seq& seq) {
    for (std::size_t i = 0; i + 4 < seq.size(); ++i) {
        if (!seq[i].tok.IsWord("LISTAGG") || seq[i].group || !seq[i + 1].group || !seq[i + 2].tok.IsWord("WITHIN") ||
            !IsKw(seq[i + 3], "GROUP") || !seq[i + 4].group)
            continue;
        Seq args = seq[i + 1].kids;
        std::string flags = "A";
        if (!args.empty() && IsKw(args[0], "DISTINCT")) {
            flags = "D";
            args.erase(args.begin());
        } else if (!args.empty() && IsKw(args[0], "ALL")) {
            args.erase(args.begin());
        }
        // ON OVERFLOW ERROR | TRUNCATE ['filler'] [WITH|WITHOUT COUNT]
        std::string filler = "'...'";
        char overflow = 'E', count = 'C';
        for (std::size_t k = 0; k + 2 < args.size(); ++k) {
            if (!IsKw(args[k], "ON") || !args[k + 1].tok.IsWord("OVERFLOW")) continue;
            if (args[k + 2].tok.IsWord("TRUNCATE")) {
                overflow = 'T';
                for (std::size_t m = k + 3; m < args.size(); ++m) {
                    if (args[m].tok.kind == TokKind::String) filler = args[m].tok.text;
                    if (args[m].tok.IsWord("WITHOUT")) count = 'N';
                }
            }
            args.resize(k);
            break;
        }
        std::vector<Seq> parts = SplitCommas(args);
        if (parts.empty() || parts.size() > 2) continue;
        const std::string sep = parts.size() == 2 ? Text(parts[1]) : "NULL";
        Seq order = seq[i + 4].kids;
        if (order.size() < 3 || !IsKw(order[0], "ORDER") || !IsKw(order[1], "BY")) continue;
        std::string dirs, keys;
        for (Seq key : SplitCommas(Part(order, 2, order.size()))) {
            char dir = 'A';
            while (!key.empty() && (IsKw(key.back(), "ASC") || IsKw(key.back(), "DESC") || IsKw(key.back(), "NULLS") ||
                                    key.back().tok.IsWord("FIRST") || key.back().tok.IsWord("LAST"))) {
                if (IsKw(key.back(), "DESC")) dir = 'D';
                key.pop_back();
            }
            dirs += dir;
            keys += ", " + Text(key);
        }
        const std::string call = "ora_listagg(" + Text(parts[0]) + ", " + sep + ", '" + flags + overflow + count + dirs +
                                 "', " + filler + keys + ")";
        Seq repl = ParseSeq(call);
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(i + 5));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), repl.begin(), repl.end());
    }
}

namespace {

struct ListaggRow {
    std::vector<std::string> keyText;  // a number's sort key (OraNumberKey.h), a text's bytes
    std::vector<int> keyType;          // 0 NULL, 1 number, 2 text
    std::string value;
};

struct ListaggState {
    std::vector<ListaggRow> rows;
    std::string sep, flags, filler;
    bool started = false;
};

void ListaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 4) return ResultError(ctx, kErrArgCount);
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, sizeof(ListaggState*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new ListaggState;
    ListaggState& st = **slot;
    if (!st.started) {
        st.sep = std::string(TextOf(argv[1]));
        st.flags = std::string(TextOf(argv[2]));
        st.filler = std::string(TextOf(argv[3]));
        st.started = true;
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    ListaggRow row;
    row.value = ImplicitText(argv[0]);
    for (int k = 4; k < argc; ++k) {
        const int t = sqlite3_value_type(argv[k]);
        std::string key;
        if (t == SQLITE_NULL) {
            row.keyType.push_back(0);
        } else if (AppendNumberKey(key, argv[k])) {
            row.keyType.push_back(1);
        } else {
            row.keyType.push_back(2);
            key = TextOf(argv[k]);
        }
        row.keyText.push_back(std::move(key));
    }
    st.rows.push_back(std::move(row));
}

void ListaggFinal(sqlite3_context* ctx) {
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, 0));
    std::unique_ptr<ListaggState> st(slot ? *slot : nullptr);
    if (!st || st->rows.empty()) return sqlite3_result_null(ctx);
    const std::string& f = st->flags;  // [A|D][E|T][C|N] then A|D per key
    std::stable_sort(st->rows.begin(), st->rows.end(), [&](const ListaggRow& a, const ListaggRow& b) {
        for (std::size_t k = 0; k < a.keyType.size() && k < b.keyType.size(); ++k) {
            const bool desc = k + 3 < f.size() && f[k + 3] == 'D';
            const int ta = a.keyType[k], tb = b.keyType[k];
            if (ta == 0 || tb == 0) {  // NULL sorts last ascending, first descending
                if (ta == tb) continue;
                return desc ? ta == 0 : tb == 0;
            }
            int cmp = 0;
            if (ta != tb) cmp = ta < tb ? -1 : 1;
            else cmp = a.keyText[k].compare(b.keyText[k]);
            if (cmp != 0) return desc ? cmp > 0 : cmp < 0;
        }
        return false;
    });
    std::vector<const std::string*> values;
    for (const ListaggRow& r : st->rows) {
        if (!f.empty() && f[0] == 'D' &&
            std::any_of(values.begin(), values.end(), [&](const std::string* v) { return *v == r.value; }))
            continue;
        values.push_back(&r.value);
    }
    constexpr std::size_t kLimit = 4000;
    std::string out;
    std::size_t used = 0;
    for (; used < values.size(); ++used) {
        const std::size_t more = (used ? st->sep.size() : 0) + values[used]->size();
        if (out.size() + more > kLimit) break;
        if (used) out += st->sep;
        out += *values[used];
    }
    if (used < values.size()) {
        if (f.size() < 2 || f[1] != 'T') return ResultError(ctx, "ORA-01489: result of string concatenation is too large");
        // whole values only, then the filler and the count of those left out
        for (;;) {
            const std::string tail = st->sep + st->filler + (f.size() > 2 && f[2] == 'C' ? "(" + std::to_string(values.size() - used) + ")" : "");
            if (out.size() + tail.size() <= kLimit || used == 0) {
                out += tail;
                break;
            }
            --used;
            const std::size_t cut = out.rfind(st->sep);
            out.resize(used == 0 || cut == std::string::npos ? 0 : cut);
        }
    }
    ResultText(ctx, out);
}

void FnConnectByLoop(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_int64(argv[0]) > 0) return ResultError(ctx, "ORA-01436: CONNECT BY loop in user data");
    sqlite3_result_int64(ctx, 0);
}

}  // namespace

void RegisterGroupFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "ora_listagg", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, ListaggStep,
                               ListaggFinal, nullptr);
    sqlite3_create_function_v2(db, "ora_connect_by_loop", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               FnConnectByLoop, nullptr, nullptr, nullptr);
}

}  // namespace oradialect
