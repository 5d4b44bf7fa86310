#include "orastore/OraDialectChecks.h"

#include <algorithm>
#include <set>
#include <vector>

#include "dbclient/DbProvider.h"
#include "orastore/OraDialectArgs.h"
#include "orastore/OraDialectQuery.h"
#include "orastore/OraFunctionNames.h"
#include "orastore/OraLexer.h"

namespace oradialect {
namespace {

constexpr const char* kNotGroupBy = "ORA-00979: not a GROUP BY expression";
constexpr const char* kNotSingleGroup = "ORA-00937: not a single-group group function";
constexpr const char* kNoRelational = "ORA-00920: invalid relational operator";
constexpr const char* kNoFrom = "ORA-00923: FROM keyword not found where expected";
constexpr const char* kManyRows = "ORA-01427: single-row subquery returns more than one row";

bool IsWordIn(const Node& n, std::initializer_list<std::string_view> words) {
    if (n.group || n.tok.kind != TokKind::Word) return false;
    return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return n.tok.IsWord(w); });
}

bool IsSymIn(const Node& n, std::initializer_list<std::string_view> symbols) {
    return std::any_of(symbols.begin(), symbols.end(), [&](std::string_view s) { return IsSym(n, s); });
}

// Words in an expression that name no column: pseudo-columns, literals'
// prefixes, the fields of EXTRACT and TRIM.
bool IsNonColumnWord(const Node& n) {
    return IsKeyword(n) ||
           IsWordIn(n, {"NULL", "ROWNUM", "LEVEL", "ROWID", "SYSDATE", "SYSTIMESTAMP", "USER", "UID", "CURRENT_DATE",
                        "CURRENT_TIMESTAMP", "LOCALTIMESTAMP", "TRUE", "FALSE", "DBTIMEZONE", "SESSIONTIMEZONE", "NEXTVAL",
                        "CURRVAL", "YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "TIMEZONE_HOUR", "TIMEZONE_MINUTE",
                        "TIMEZONE_REGION", "TIMEZONE_ABBR", "LEADING", "TRAILING", "BOTH", "DATE", "TIMESTAMP", "INTERVAL",
                        "TO", "CONNECT_BY_ISLEAF", "CONNECT_BY_ISCYCLE", "CONNECT_BY_ROOT"});
}

// After an aggregate or analytic call: OVER (...), WITHIN GROUP (...), KEEP (...).
std::size_t SkipCallTails(const Seq& s, std::size_t j) {
    for (;;) {
        if (j + 1 < s.size() && (IsKw(s[j], "OVER") || s[j].tok.IsWord("KEEP")) && s[j + 1].group) j += 2;
        else if (j + 2 < s.size() && s[j].tok.IsWord("WITHIN") && IsKw(s[j + 1], "GROUP") && s[j + 2].group) j += 3;
        else return j;
    }
}

bool IsAnalyticAt(const Seq& s, std::size_t callGroup) {
    return callGroup + 2 < s.size() && IsKw(s[callGroup + 1], "OVER") && s[callGroup + 2].group;
}

// Names written at the top of a FROM clause (tables, owners, aliases): a
// qualifier among them names a row of this block, any other an outer row.
std::set<std::string> FromNames(const Seq& level, const Block& b) {
    std::set<std::string> names;
    if (b.from == SIZE_MAX) return names;
    const std::size_t end = std::min({b.where, b.rest, b.end});
    for (std::size_t i = b.from + 1; i < end && i < level.size(); ++i)
        if (IsName(level[i]) && !IsKeyword(level[i])) names.insert(NameOf(level[i].tok));
    return names;
}

// The expression with every column of an outer row (a qualifier that is no
// name of this block) as a constant, and the qualifiers of the rest dropped.
Seq LocalForm(const Seq& s, const std::set<std::string>& local, int depth) {
    Seq out;
    if (depth > kMaxDepth) return out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Node& n = s[i];
        if (n.group) {
            Node g = n;
            if (!IsSubquery(n)) g.kids = LocalForm(n.kids, local, depth + 1);
            out.push_back(std::move(g));
            continue;
        }
        const bool qualifier = IsName(n) && i + 2 < s.size() && IsSym(s[i + 1], ".") && IsName(s[i + 2]) &&
                               !(i > 0 && IsSym(s[i - 1], "."));
        if (!qualifier) {
            out.push_back(n);
            continue;
        }
        if (!local.count(NameOf(n.tok)) && !(i + 3 < s.size() && s[i + 3].group)) {
            // an outer row's column is one value for the whole group
            std::size_t j = i + 2;
            while (j + 2 < s.size() && IsSym(s[j + 1], ".") && IsName(s[j + 2])) j += 2;
            out.push_back(MakeTok(TokKind::Number, "0"));
            i = j;
            continue;
        }
        i += 1;  // drop "q." and keep the name
    }
    return out;
}

struct GroupKeys {
    std::vector<std::pair<std::size_t, std::string>> keys;  // length in nodes, key
};

void AddKey(GroupKeys& g, const Seq& e) {
    if (!e.empty()) g.keys.emplace_back(e.size(), ExprKey(e, false));
}

// The expressions of GROUP BY a, ROLLUP(b, (c, d)), CUBE(...), GROUPING SETS(...).
void FlattenGroupBy(const Seq& body, GroupKeys& g, int depth) {
    if (depth > kMaxDepth) return;
    for (const Seq& item : SplitCommas(body)) {
        if (item.size() == 2 && item[1].group && IsWordIn(item[0], {"ROLLUP", "CUBE"})) {
            FlattenGroupBy(item[1].kids, g, depth + 1);
        } else if (item.size() == 3 && item[0].tok.IsWord("GROUPING") && item[1].tok.IsWord("SETS") && item[2].group) {
            FlattenGroupBy(item[2].kids, g, depth + 1);
        } else if (item.size() == 1 && item[0].group && !IsSubquery(item[0])) {
            FlattenGroupBy(item[0].kids, g, depth + 1);
        } else {
            AddKey(g, item);
        }
    }
}

// Whether every column the expression reads is a grouping expression or
// inside an aggregate (both forms already without qualifiers).
bool Covered(const Seq& s, const GroupKeys& g, int depth) {
    if (depth > kMaxDepth) return true;
    std::size_t i = 0;
    while (i < s.size()) {
        bool matched = false;
        for (const auto& [len, key] : g.keys) {
            if (i + len > s.size() || ExprKey(Slice(s, i, i + len), false) != key) continue;
            if (i + len < s.size() && (s[i + len].group || IsSym(s[i + len], "."))) continue;  // part of a longer name or call
            i += len;
            matched = true;
            break;
        }
        if (matched) continue;
        const Node& n = s[i];
        if (n.group) {
            if (!IsSubquery(n) && !Covered(n.kids, g, depth + 1)) return false;
            ++i;
            continue;
        }
        if (IsKw(n, "AS")) return true;  // CAST(x AS type): the rest names a type
        if (!IsName(n)) {
            ++i;
            continue;
        }
        const bool call = i + 1 < s.size() && s[i + 1].group;
        if (call && (IsAggregateName(n) || IsAnalyticAt(s, i + 1))) {
            i = SkipCallTails(s, i + 2);
            continue;
        }
        if (call || (n.tok.kind == TokKind::Word && IsNonColumnWord(n)) ||
            (i + 1 < s.size() && IsSym(s[i + 1], "=>")) || (i > 0 && IsSym(s[i - 1], "."))) {
            ++i;
            continue;
        }
        return false;
    }
    return true;
}

bool HasAggregate(const Seq& s, int depth) {
    if (depth > kMaxDepth) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].group) {
            if (!IsSubquery(s[i]) && HasAggregate(s[i].kids, depth + 1)) return true;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1].group && IsAggregateName(s[i]) && !IsAnalyticAt(s, i + 1)) return true;
    }
    return false;
}

std::size_t FindAt(const Seq& s, std::size_t from, std::size_t to, std::string_view first, std::string_view second) {
    for (std::size_t i = from; i + 1 < to && i + 1 < s.size(); ++i)
        if (IsKw(s[i], first) && IsKw(s[i + 1], second)) return i;
    return SIZE_MAX;
}

// Where a clause body that starts at `from` ends.
bool EndsClause(const Seq& s, std::size_t i) {
    const Node& n = s[i];
    auto next = [&](std::string_view w) { return i + 1 < s.size() && IsKw(s[i + 1], w); };
    return IsSym(n, ";") || IsSetOperator(n) || IsKw(n, "WHERE") || IsKw(n, "HAVING") || IsKw(n, "JOIN") ||
           IsKw(n, "LEFT") || IsKw(n, "RIGHT") || IsKw(n, "INNER") || IsKw(n, "FULL") || IsKw(n, "CROSS") ||
           IsKw(n, "NATURAL") || IsKw(n, "FETCH") || IsKw(n, "OFFSET") || IsKw(n, "LIMIT") || IsKw(n, "ON") ||
           IsKw(n, "USING") || n.tok.IsWord("RETURNING") || n.tok.IsWord("RETURN") || n.tok.IsWord("LOG") ||
           n.tok.IsWord("WINDOW") || n.tok.IsWord("MODEL") ||
           ((IsKw(n, "GROUP") || IsKw(n, "ORDER") || IsKw(n, "CONNECT")) && next("BY")) ||
           (IsKw(n, "START") && next("WITH")) || (IsKw(n, "FOR") && next("UPDATE"));
}

bool IsRelational(const Node& n) {
    return IsSymIn(n, {"=", "<", ">", "<=", ">=", "<>", "!=", "^="}) ||
           IsWordIn(n, {"IS", "IN", "LIKE", "LIKEC", "LIKE2", "LIKE4", "BETWEEN", "EXISTS", "MEMBER", "SUBMULTISET", "OF"});
}

void CheckCondition(const Seq& cond, int depth) {
    if (depth > kMaxDepth || cond.empty()) return;
    std::vector<Seq> parts(1);
    int between = 0;
    for (const Node& n : cond) {
        if (IsKw(n, "BETWEEN")) ++between;
        if (IsKw(n, "OR") || (IsKw(n, "AND") && between == 0)) {
            parts.emplace_back();
            continue;
        }
        if (IsKw(n, "AND")) --between;
        parts.back().push_back(n);
    }
    for (Seq& p : parts) {
        std::size_t k = 0;
        while (k < p.size() && IsKw(p[k], "NOT")) ++k;
        if (k == p.size()) continue;  // a missing operand is another error
        if (k + 1 == p.size() && p[k].group && !IsSubquery(p[k])) {
            CheckCondition(p[k].kids, depth + 1);
            continue;
        }
        if (std::any_of(p.begin() + static_cast<std::ptrdiff_t>(k), p.end(), IsRelational)) continue;
        // a call of a function that is itself a condition (the store's own ora_ hooks too)
        if (k + 2 == p.size() && p[k + 1].group && p[k].tok.kind == TokKind::Word &&
            (OraUpperAscii(p[k].tok.text).rfind("ORA_", 0) == 0 || IsWordIn(p[k], {"REGEXP_LIKE", "LNNVL", "JSON_EXISTS", "XMLEXISTS", "JSON_TEXTCONTAINS", "UPDATING",
                            "INSERTING", "DELETING"})))
            continue;
        if (std::any_of(p.begin(), p.end(), [](const Node& n) { return n.tok.kind == TokKind::OuterJoin; })) continue;
        throw DbProviderError(kNoRelational);
    }
}

// ---- reading a select list (for the error of a query SQLite could not read) ----

// The end of the term that starts at i (i when there is none).
std::size_t TermEnd(const Seq& s, std::size_t i) {
    while (i < s.size() && (IsSymIn(s[i], {"-", "+"}) || IsWordIn(s[i], {"PRIOR", "CONNECT_BY_ROOT", "DISTINCT"}))) ++i;
    if (i >= s.size()) return i;
    const Node& n = s[i];
    if (IsKw(n, "CASE")) {
        int depth = 0;
        for (std::size_t j = i; j < s.size(); ++j) {
            if (IsKw(s[j], "CASE")) ++depth;
            if (IsKw(s[j], "END") && --depth == 0) return j + 1;
        }
        return i;
    }
    if (IsWordIn(n, {"DATE", "TIMESTAMP"}) && i + 1 < s.size() && s[i + 1].tok.kind == TokKind::String) return i + 2;
    if (n.tok.IsWord("INTERVAL") && i + 1 < s.size() && s[i + 1].tok.kind == TokKind::String) {
        std::size_t j = i + 2;
        while (j < s.size() && (IsWordIn(s[j], {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND", "TO"}) || s[j].group))
            ++j;
        return j;
    }
    if (n.group || n.tok.kind == TokKind::String || n.tok.kind == TokKind::Number || n.tok.kind == TokKind::Bind ||
        IsSym(n, "*"))
        return i + 1;
    if (!IsName(n) || (IsKeyword(n) && !IsKw(n, "PRIOR"))) return i;
    std::size_t j = i + 1;
    while (j + 1 < s.size() && IsSym(s[j], ".") && (IsName(s[j + 1]) || IsSym(s[j + 1], "*"))) j += 2;
    if (j < s.size() && s[j].group) j = SkipCallTails(s, j + 1);
    return j;
}

// expression [[AS] alias], and nothing after it.
bool IsSoundSelectItem(const Seq& item) {
    std::size_t i = TermEnd(item, 0);
    if (i == 0) return false;
    while (i < item.size() && IsSymIn(item[i], {"+", "-", "*", "/", "||"})) {
        const std::size_t next = TermEnd(item, i + 1);
        if (next == i + 1) return false;
        i = next;
    }
    if (i < item.size() && IsKw(item[i], "AS")) ++i;
    if (i < item.size() && IsName(item[i]) && (!IsKeyword(item[i]) || item[i].tok.kind == TokKind::QuotedName)) ++i;
    return i == item.size();
}

bool SelectListsSound(const Seq& level, int depth) {
    if (depth > kMaxDepth) return true;
    for (const Block& b : FindBlocks(level)) {
        if (b.from == SIZE_MAX) return false;
        for (const Seq& item : SplitCommas(Slice(level, b.listBegin, ListEnd(b))))
            if (!IsSoundSelectItem(item)) return false;
    }
    for (const Node& n : level)
        if (n.group && !SelectListsSound(n.kids, depth + 1)) return false;
    return true;
}

// ---- ora_scalar ----

struct ScalarState {
    sqlite3_value* value = nullptr;
    bool seen = false;
};

void ScalarStep(sqlite3_context* ctx, int, sqlite3_value** argv) {
    auto* st = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, sizeof(ScalarState)));
    if (!st) return sqlite3_result_error_nomem(ctx);
    if (st->seen) return ResultError(ctx, kManyRows);
    st->seen = true;
    st->value = sqlite3_value_dup(argv[0]);
}

void ScalarFinal(sqlite3_context* ctx) {
    auto* st = static_cast<ScalarState*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || !st->value) return sqlite3_result_null(ctx);
    sqlite3_result_value(ctx, st->value);
    sqlite3_value_free(st->value);
    st->value = nullptr;
}

}  // namespace

bool IsSubquery(const Node& n) {
    return n.group && !n.kids.empty() && (IsKw(n.kids[0], "SELECT") || IsKw(n.kids[0], "WITH"));
}

bool IsAggregateName(const Node& n) {
    return !n.group && n.tok.kind == TokKind::Word && FunctionHas(n.tok.text, kGroups);
}

Seq WithoutAlias(const Seq& item) {
    if (item.size() >= 3 && IsKw(item[item.size() - 2], "AS")) return Slice(item, 0, item.size() - 2);
    if (item.size() >= 2 && IsName(item.back()) && !IsSym(item[item.size() - 2], ".")) return Slice(item, 0, item.size() - 1);
    return item;
}

std::string ExprKey(const Seq& expr, bool withQualifiers) {
    std::string out;
    for (std::size_t i = 0; i < expr.size(); ++i) {
        const Node& n = expr[i];
        if (!withQualifiers && IsName(n) && i + 2 < expr.size() && IsSym(expr[i + 1], ".") && IsName(expr[i + 2]) &&
            !(i > 0 && IsSym(expr[i - 1], "."))) {
            ++i;  // "q." dropped
            continue;
        }
        if (n.group) {
            out += '(';
            out += ExprKey(n.kids, withQualifiers);
            out += ')';
        } else if (IsName(n)) {
            out += '"' + NameOf(n.tok) + '"';
        } else {
            out += n.tok.text;
        }
        out += ' ';
    }
    return out;
}

void CheckGroupedBlocks(const Seq& level) {
    for (const Block& b : FindBlocks(level)) {
        const std::size_t group = FindAt(level, b.listBegin, b.end, "GROUP", "BY");
        std::size_t having = SIZE_MAX;
        for (std::size_t i = b.listBegin; i < b.end && i < level.size(); ++i)
            if (IsKw(level[i], "HAVING")) having = i;
        std::vector<Seq> items;
        for (const Seq& item : SplitCommas(Slice(level, b.listBegin, ListEnd(b)))) {
            if (item.empty() || IsSym(item.back(), "*")) return;  // SELECT *: nothing to check by name
            items.push_back(WithoutAlias(item));
        }
        const std::set<std::string> local = FromNames(level, b);
        GroupKeys keys;
        const char* error = kNotGroupBy;
        if (group != SIZE_MAX) {
            std::size_t end = b.end;
            for (std::size_t i = group + 2; i < b.end; ++i)
                if (EndsClause(level, i)) {
                    end = i;
                    break;
                }
            const Seq body = LocalForm(Slice(level, group + 2, end), local, 0);
            if (HasAggregate(body, 0)) continue;  // a group function there is an error of its own
            FlattenGroupBy(body, keys, 0);
            // A column alias of the select list grouped by name groups its expression.
            const std::vector<Seq> named = SplitCommas(Slice(level, b.listBegin, ListEnd(b)));
            for (const Seq& e : SplitCommas(body))
                for (const Seq& item : named)
                    if (e.size() == 1 && IsName(e[0]) && item.size() >= 2 && IsName(item.back()) &&
                        NameOf(item.back().tok) == NameOf(e[0].tok))
                        AddKey(keys, LocalForm(WithoutAlias(item), local, 0));
        } else {
            const bool aggregates = std::any_of(items.begin(), items.end(), [](const Seq& s) { return HasAggregate(s, 0); });
            if (!aggregates) continue;
            error = kNotSingleGroup;
        }
        for (const Seq& item : items)
            if (!Covered(LocalForm(item, local, 0), keys, 0)) throw DbProviderError(error);
        if (having != SIZE_MAX) {
            std::size_t end = b.end;
            for (std::size_t i = having + 1; i < b.end; ++i)
                if (EndsClause(level, i)) {
                    end = i;
                    break;
                }
            if (!Covered(LocalForm(Slice(level, having + 1, end), local, 0), keys, 0)) throw DbProviderError(error);
        }
    }
}

void CheckCalledNames(const Seq& seq, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        if (n.group) {
            CheckCalledNames(n.kids, depth + 1);
            continue;
        }
        // name(...), not a package's function nor an INSERT's column list
        if (!IsName(n) || i + 1 >= seq.size() || !seq[i + 1].group || (i > 0 && (IsSym(seq[i - 1], ".") || IsKw(seq[i - 1], "INTO"))))
            continue;
        const std::string name = NameOf(n.tok);
        if (IsStoreOnlyFunction(OraUpperAscii(name))) throw DbProviderError("ORA-00904: \"" + name + "\": invalid identifier");
        // an ordered-set aggregate: the store reads LISTAGG's alone
        if (i + 2 < seq.size() && IsKw(seq[i + 2], "WITHIN") && !n.tok.IsWord("LISTAGG"))
            throw DbProviderError("ORA-03001: unimplemented feature (" + name + " ... WITHIN GROUP)");
    }
}

void CheckConditions(const Seq& level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (!IsKw(level[i], "WHERE") && !IsKw(level[i], "HAVING") && !IsKw(level[i], "ON")) continue;
        // ON OVERFLOW, NULL ON NULL, DEFAULT ... ON ERROR: no join condition
        if (IsKw(level[i], "ON") && i + 1 < level.size() &&
            IsWordIn(level[i + 1], {"OVERFLOW", "ERROR", "EMPTY", "NULL", "MISMATCH", "CONVERSION", "COMMIT"}))
            continue;
        // a WHERE with no FROM before it: the select list's error comes first
        if (IsKw(level[i], "WHERE")) {
            std::size_t k = i;
            while (k > 0 && !IsKw(level[k - 1], "FROM") && !IsKw(level[k - 1], "SELECT")) --k;
            if (k > 0 && IsKw(level[k - 1], "SELECT")) continue;
        }
        std::size_t end = i + 1;
        while (end < level.size() && !EndsClause(level, end)) ++end;
        CheckCondition(Slice(level, i + 1, end), 0);
        i = end - 1;
    }
}

bool IsScalarSubqueryAt(const Seq& level, std::size_t i, bool argList) {
    if (!IsSubquery(level[i])) return false;
    // one column; (a, b) = (SELECT x, y ...) is left as it is
    const std::vector<Block> blocks = FindBlocks(level[i].kids);
    if (blocks.empty()) return false;
    const std::vector<Seq> items = SplitCommas(Slice(level[i].kids, blocks[0].listBegin, ListEnd(blocks[0])));
    if (items.size() != 1 || items[0].empty() || IsSym(items[0].back(), "*")) return false;
    if (i + 1 < level.size() && IsSetOperator(level[i + 1])) return false;
    if (i > 0) {
        const Node& prev = level[i - 1];
        if (IsSymIn(prev, {"=", "<", ">", "<=", ">=", "<>", "!=", "^=", "+", "-", "*", "/", "||"}))
            return !(i > 1 && IsWordIn(level[i - 2], {"ANY", "SOME", "ALL"}));
        if (IsWordIn(prev, {"THEN", "ELSE", "WHEN", "WHERE", "AND", "OR", "NOT", "HAVING", "ON", "CASE", "RETURN"}))
            return true;
        if (IsKw(prev, "SELECT") || IsKw(prev, "DISTINCT")) return true;
        if (!IsSym(prev, ",")) return false;
    }
    if (argList) return true;
    // a select item: the nearest clause word before it is SELECT
    for (std::size_t k = i; k-- > 0;) {
        if (level[k].group || level[k].tok.kind != TokKind::Word) continue;
        if (IsKw(level[k], "SELECT")) return true;
        if (IsKeyword(level[k]) && !IsWordIn(level[k], {"AS", "CASE", "WHEN", "THEN", "ELSE", "END", "AND", "OR", "NOT",
                                                         "IS", "IN", "LIKE", "BETWEEN", "DISTINCT", "OVER", "PARTITION",
                                                         "BY", "ORDER", "ASC", "DESC", "NULLS"}))
            return false;
    }
    return false;
}

bool IsSingleRowQuery(const Seq& query) {
    const std::vector<Block> blocks = FindBlocks(query);
    if (blocks.size() != 1 || !IsKw(query[0], "SELECT")) return false;
    const Block& b = blocks[0];
    if (FindAt(query, b.listBegin, b.end, "GROUP", "BY") != SIZE_MAX) return false;
    const std::vector<Seq> items = SplitCommas(Slice(query, b.listBegin, ListEnd(b)));
    return items.size() == 1 && HasAggregate(items[0], 0);
}

void GuardScalarSubquery(Node& group, bool singleRow) {
    if (singleRow) return;
    // The query's one column under a name of ours, however the query names it.
    Seq guarded{MakeWord("WITH"), MakeTok(TokKind::QuotedName, "\"VELMO$S\""),
                MakeGroup({MakeTok(TokKind::QuotedName, "\"VELMO$V\"")}), MakeWord("AS"), MakeGroup(std::move(group.kids)),
                MakeWord("SELECT"), MakeWord("ora_scalar"), MakeGroup({MakeTok(TokKind::QuotedName, "\"VELMO$V\"")}),
                MakeWord("FROM"), MakeTok(TokKind::QuotedName, "\"VELMO$S\"")};
    group.kids = std::move(guarded);
}

void RegisterCheckFunctions(sqlite3* db) {
    sqlite3_create_function_v2(db, "ora_scalar", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               nullptr, ScalarStep, ScalarFinal, nullptr);
}

std::string SelectListError(std::string_view oracleSql) {
    auto toks = TokenizeOracleSql(oracleSql);
    if (!toks) return {};
    auto tree = BuildTree(*toks);
    if (!tree) return {};
    return SelectListsSound(*tree, 0) ? std::string() : kNoFrom;
}

}  // namespace oradialect
