#include "orastore/OraDialectImplicit.h"

#include <algorithm>

#include "orastore/OraDialectChecks.h"
#include "orastore/OraDialectQuery.h"

namespace oradialect {
namespace {

bool IsComparison(const Node& n) {
    for (std::string_view s : {"=", "<", ">", "<=", ">=", "<>", "!=", "^="})
        if (IsSym(n, s)) return true;
    return false;
}

bool EndsFrom(const Node& n) {
    return IsKw(n, "WHERE") || IsKw(n, "GROUP") || IsKw(n, "ORDER") || IsKw(n, "HAVING") || IsKw(n, "CONNECT") ||
           IsKw(n, "START") || IsSetOperator(n) || IsKw(n, "FETCH") || IsKw(n, "OFFSET") || IsKw(n, "FOR") ||
           IsKw(n, "SET") || IsKw(n, "VALUES") || IsKw(n, "SELECT") || IsSym(n, ";");
}

// [schema.]table [[AS] alias] at i; false when no table is named there.
// columnList: INSERT's target, which a list of columns may follow.
bool ReadTable(const Seq& s, std::size_t i, ScopeTable& t, bool columnList = false) {
    if (i >= s.size() || !IsPlainName(s[i]) || (!columnList && i + 1 < s.size() && s[i + 1].group)) return false;
    std::size_t j = i;
    t.schema.clear();
    t.table = NameOf(s[i].tok);
    if (j + 2 < s.size() && IsSym(s[j + 1], ".") && IsName(s[j + 2])) {
        t.schema = t.table;
        t.table = NameOf(s[j + 2].tok);
        j += 2;
        if (!columnList && j + 1 < s.size() && s[j + 1].group) return false;  // pkg.fn(...)
    }
    t.ref = t.table;
    ++j;
    if (j < s.size() && IsKw(s[j], "AS")) ++j;
    if (j < s.size() && IsPlainName(s[j])) t.ref = NameOf(s[j].tok);
    return true;
}

struct ColumnRef {
    std::size_t end = 0;
    std::string qualifier, schema, column;
};

// name, q.name or schema.table.name at i (no call), not itself after a dot.
bool ReadColumn(const Seq& s, std::size_t i, ColumnRef& c) {
    if (i >= s.size() || !IsPlainName(s[i]) || (i > 0 && IsSym(s[i - 1], "."))) return false;
    std::vector<std::string> parts{NameOf(s[i].tok)};
    std::size_t j = i + 1;
    while (j + 1 < s.size() && IsSym(s[j], ".") && IsName(s[j + 1])) {
        parts.push_back(NameOf(s[j + 1].tok));
        j += 2;
    }
    if (parts.size() > 3 || (j < s.size() && (s[j].group || IsSym(s[j], ".")))) return false;
    c.end = j;
    c.column = parts.back();
    c.qualifier = parts.size() >= 2 ? parts[parts.size() - 2] : std::string();
    c.schema = parts.size() == 3 ? parts[0] : std::string();
    return true;
}

// 'D' or 'T' when the column is a DATE or TIMESTAMP of the scope, else 0.
char DateKindOf(const ColumnRef& c, const TableScope& scope, const DialectContext& ctx) {
    for (auto level = scope.rbegin(); level != scope.rend(); ++level)
        for (const ScopeTable& t : *level) {
            if (!c.qualifier.empty() && c.qualifier != t.ref) continue;
            if (!c.schema.empty() && c.schema != t.schema) continue;
            const char kind = ctx.columnKind(t.schema, t.table, c.column);
            if (kind) return kind == 'D' || kind == 'T' ? kind : 0;
        }
    return 0;
}

bool IsLoneText(const Seq& s, std::size_t i) {
    if (i >= s.size() || s[i].group || s[i].tok.kind != TokKind::String || s[i].tok.text == "''") return false;
    // DATE '...' and TIMESTAMP '...' are literals of their own
    if (i > 0 && (s[i - 1].tok.IsWord("DATE") || s[i - 1].tok.IsWord("TIMESTAMP") || s[i - 1].tok.IsWord("INTERVAL")))
        return false;
    return !(i + 1 < s.size() && (IsSym(s[i + 1], "||") || IsSym(s[i + 1], "+") || IsSym(s[i + 1], "-") ||
                                  IsSym(s[i + 1], "*") || IsSym(s[i + 1], "/") || s[i + 1].group));
}

// Replaces the text literal at i by a conversion call (two nodes).
void ConvertAt(Seq& s, std::size_t i, char kind) {
    Node lit = std::move(s[i]);
    s[i] = MakeWord(kind == 'T' ? "to_timestamp" : "to_date");
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(i + 1), MakeGroup(Seq{std::move(lit)}));
}

void ConvertStoredValues(Seq& s, const DialectContext& ctx) {
    if (s.size() < 3) return;
    if (IsKw(s[0], "INSERT") && IsKw(s[1], "INTO")) {
        ScopeTable t;
        if (!ReadTable(s, 2, t, true)) return;
        std::size_t at = 3 + (t.schema.empty() ? 0 : 2);
        std::vector<std::string> columns;
        if (at < s.size() && s[at].group && !IsSubquery(s[at])) {
            for (const Seq& c : SplitCommas(s[at].kids)) columns.push_back(c.size() == 1 && IsName(c[0]) ? NameOf(c[0].tok) : "");
            ++at;
        }
        if (at + 1 >= s.size() || !IsKw(s[at], "VALUES") || !s[at + 1].group) return;
        Seq& values = s[at + 1].kids;
        std::vector<std::size_t> starts{0};
        for (std::size_t k = 0; k < values.size(); ++k)
            if (IsSym(values[k], ",")) starts.push_back(k + 1);
        if (columns.empty() && ctx.columnNames) columns = ctx.columnNames(t.schema, t.table);
        // from the last, so that earlier positions stay where they are
        for (std::size_t v = std::min(starts.size(), columns.size()); v-- > 0;) {
            const std::size_t k = starts[v];
            const bool alone = k < values.size() && (k + 1 == values.size() || IsSym(values[k + 1], ","));
            if (!alone || columns[v].empty() || !IsLoneText(values, k)) continue;
            const char kind = ctx.columnKind(t.schema, t.table, columns[v]);
            if (kind == 'D' || kind == 'T') ConvertAt(values, k, kind);
        }
        return;
    }
    if (IsKw(s[0], "UPDATE")) {
        ScopeTable t;
        if (!ReadTable(s, 1, t)) return;
        std::size_t set = 2;
        while (set < s.size() && !IsKw(s[set], "SET")) ++set;
        for (std::size_t k = set + 1; k + 2 < s.size() && !IsKw(s[k], "WHERE"); ++k) {
            ColumnRef c;
            if (!(k == set + 1 || IsSym(s[k - 1], ",")) || !ReadColumn(s, k, c) || c.end + 1 >= s.size() ||
                !IsSym(s[c.end], "=") || !IsLoneText(s, c.end + 1) ||
                !(c.end + 2 == s.size() || IsSym(s[c.end + 2], ",") || IsKw(s[c.end + 2], "WHERE")))
                continue;
            const char kind = ctx.columnKind(t.schema, t.table, c.column);
            if (kind == 'D' || kind == 'T') ConvertAt(s, c.end + 1, kind);
        }
    }
}

void ConvertComparisons(Seq& s, const TableScope& scope, const DialectContext& ctx, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i].group) {
            if (!IsSubquery(s[i])) ConvertComparisons(s[i].kids, scope, ctx, depth + 1);
            continue;
        }
        ColumnRef c;
        if (ReadColumn(s, i, c)) {
            std::size_t op = c.end;
            const bool notted = op < s.size() && IsKw(s[op], "NOT");
            if (notted) ++op;
            if (op + 1 >= s.size()) continue;
            if (!notted && IsComparison(s[op]) && IsLoneText(s, op + 1)) {
                if (const char kind = DateKindOf(c, scope, ctx)) ConvertAt(s, op + 1, kind);
            } else if (IsKw(s[op], "BETWEEN") && op + 3 < s.size() && IsKw(s[op + 2], "AND")) {
                const char kind = DateKindOf(c, scope, ctx);
                if (kind && IsLoneText(s, op + 3)) ConvertAt(s, op + 3, kind);
                if (kind && IsLoneText(s, op + 1)) ConvertAt(s, op + 1, kind);
            } else if (IsKw(s[op], "IN") && s[op + 1].group && !IsSubquery(s[op + 1])) {
                const char kind = DateKindOf(c, scope, ctx);
                Seq& list = s[op + 1].kids;
                for (std::size_t k = list.size(); kind && k-- > 0;)
                    if ((k == 0 || IsSym(list[k - 1], ",")) && (k + 1 == list.size() || IsSym(list[k + 1], ",")) &&
                        IsLoneText(list, k))
                        ConvertAt(list, k, kind);
            }
            continue;
        }
        // 'text' op column
        if (IsLoneText(s, i) && i + 2 < s.size() && IsComparison(s[i + 1]) && ReadColumn(s, i + 2, c) &&
            !(i > 0 && (IsComparison(s[i - 1]) || IsSym(s[i - 1], "||")))) {
            if (const char kind = DateKindOf(c, scope, ctx)) ConvertAt(s, i, kind);
        }
    }
}

}  // namespace

std::vector<ScopeTable> LevelTables(const Seq& s) {
    std::vector<ScopeTable> out;
    ScopeTable t;
    bool inFrom = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Node& n = s[i];
        if (IsKw(n, "FROM")) {
            inFrom = true;
            if (ReadTable(s, i + 1, t)) out.push_back(t);
        } else if (inFrom && EndsFrom(n)) {
            inFrom = false;
        } else if (inFrom && (IsSym(n, ",") || IsKw(n, "JOIN"))) {
            if (ReadTable(s, i + 1, t)) out.push_back(t);
        } else if (i == 0 && IsKw(n, "UPDATE")) {
            if (ReadTable(s, 1, t)) out.push_back(t);
        } else if (i == 1 && IsKw(n, "INTO") && IsKw(s[0], "INSERT")) {
            if (ReadTable(s, 2, t, true)) out.push_back(t);
        }
    }
    return out;
}

void ConvertDateTexts(Seq& level, const TableScope& scope, const DialectContext& ctx, bool statementLevel) {
    if (!ctx.columnKind) return;
    if (statementLevel) ConvertStoredValues(level, ctx);
    ConvertComparisons(level, scope, ctx, 0);
}

}  // namespace oradialect
