#include "orastore/OraDialectImplicit.h"

#include <algorithm>

#include "dbclient/DbProvider.h"

#include "orastore/OraDialectChecks.h"
#include "orastore/OraDialectOrder.h"
#include "orastore/OraDialectQuery.h"
#include "orastore/OraFunctionNames.h"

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

// The type of the scope's column (kind 'N', 'S', 'D', 'T', 'O'); kind 0 when none has it.
ExprType ColumnTypeOf(const ColumnRef& c, const TableScope& scope, const DialectContext& ctx) {
    for (auto level = scope.rbegin(); level != scope.rend(); ++level)
        for (const ScopeTable& t : *level) {
            if (!c.qualifier.empty() && c.qualifier != t.ref) continue;
            if (!c.schema.empty() && c.schema != t.schema) continue;
            if (t.derived) {
                for (const auto& [name, type] : t.columns) {
                    if (name != c.column) continue;
                    if (type.kind) return type;
                    // a row the store builds itself (VELMO$...: a CHECK's new row) has its table's types
                    if (std::string declared = ctx.columnType && t.ref.rfind("VELMO$", 0) == 0
                                                   ? ctx.columnType(t.schema, t.ref, c.column)
                                                   : std::string();
                        !declared.empty())
                        return ExprType{KindOfDeclaredType(declared), 6, std::move(declared)};
                    return ExprType{'O'};
                }
                continue;
            }
            if (!ctx.columnKind) {
                // a view's definition knows its TIMESTAMP columns by their precision alone
                if (const int fraction = ctx.columnFraction ? ctx.columnFraction(t.schema, t.table, c.column) : -1;
                    fraction >= 0)
                    return ExprType{'T', fraction};
                // and its numbers and texts by their declared types
                if (std::string declared = ctx.columnType ? ctx.columnType(t.schema, t.table, c.column) : std::string();
                    !declared.empty())
                    return ExprType{KindOfDeclaredType(declared), 6, std::move(declared)};
                continue;
            }
            if (const char kind = ctx.columnKind(t.schema, t.table, c.column)) {
                ExprType type{kind};
                if (kind == 'T' && ctx.columnFraction) type.fraction = ctx.columnFraction(t.schema, t.table, c.column);
                if (ctx.columnType) type.declared = ctx.columnType(t.schema, t.table, c.column);
                return type;
            }
        }
    return {};
}

// 'D' or 'T' when the column is a DATE or TIMESTAMP of the scope, else 0.
char DateKindOf(const ColumnRef& c, const TableScope& scope, const DialectContext& ctx) {
    const char kind = ColumnTypeOf(c, scope, ctx).kind;
    return kind == 'D' || kind == 'T' ? kind : 0;
}

// Whether the node at i is one operand of its own, not the start of a chain.
bool StandsAlone(const Seq& s, std::size_t i) {
    return !(i + 1 < s.size() && (IsSym(s[i + 1], "||") || IsSym(s[i + 1], "+") || IsSym(s[i + 1], "-") ||
                                  IsSym(s[i + 1], "*") || IsSym(s[i + 1], "/") || s[i + 1].group));
}

bool IsLoneText(const Seq& s, std::size_t i) {
    if (i >= s.size() || s[i].group || s[i].tok.kind != TokKind::String || s[i].tok.text == "''") return false;
    // DATE '...' and TIMESTAMP '...' are literals of their own
    if (i > 0 && (s[i - 1].tok.IsWord("DATE") || s[i - 1].tok.IsWord("TIMESTAMP") || s[i - 1].tok.IsWord("INTERVAL")))
        return false;
    return StandsAlone(s, i);
}

// A value stored into a column as a text: a text literal, or a bind variable
// (the session binds every value as text).
bool IsLoneStoredText(const Seq& s, std::size_t i) {
    if (i < s.size() && !s[i].group && s[i].tok.kind == TokKind::Bind) return StandsAlone(s, i);
    return IsLoneText(s, i);
}

// Replaces the text literal at i by a conversion call (two nodes).
void ConvertAt(Seq& s, std::size_t i, const char* fn) {
    Node lit = std::move(s[i]);
    s[i] = MakeWord(fn);
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(i + 1), MakeGroup(Seq{std::move(lit)}));
}
void ConvertAt(Seq& s, std::size_t i, char dateKind) { ConvertAt(s, i, dateKind == 'T' ? "to_timestamp" : "to_date"); }

// The conversion of a text (literal or bound) stored into the column: a date's by the
// session's format, a NUMBER's exact (SQLite's own would keep 15 digits, and
// make an infinity of '1e400'); none for other columns.
const char* StoredTextConversion(const DialectContext& ctx, const ScopeTable& t, const std::string& column) {
    const char kind = ctx.columnKind(t.schema, t.table, column);
    if (kind == 'D' || kind == 'T') return kind == 'T' ? "to_timestamp" : "to_date";
    if (kind != 'N' || !ctx.columnType) return nullptr;
    const std::string declared = OraUpperAscii(ctx.columnType(t.schema, t.table, column));
    return declared.rfind("NUMBER", 0) == 0 ? "to_number" : nullptr;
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
            if (!alone || columns[v].empty() || !IsLoneStoredText(values, k)) continue;
            if (const char* fn = StoredTextConversion(ctx, t, columns[v])) ConvertAt(values, k, fn);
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
                !IsSym(s[c.end], "=") || !IsLoneStoredText(s, c.end + 1) ||
                !(c.end + 2 == s.size() || IsSym(s[c.end + 2], ",") || IsKw(s[c.end + 2], "WHERE")))
                continue;
            if (const char* fn = StoredTextConversion(ctx, t, c.column)) ConvertAt(s, c.end + 1, fn);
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


// ---- the type of an expression ----

bool NameIn(const Node& n, std::initializer_list<std::string_view> names) {
    if (n.group || n.tok.kind != TokKind::Word) return false;
    return std::any_of(names.begin(), names.end(), [&](std::string_view w) { return n.tok.IsWord(w); });
}

ExprType TypeOfTypeName(const Seq& type) {
    if (type.empty()) return {};
    if (NameIn(type[0], {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR2", "NCHAR", "CLOB", "NCLOB", "LONG"})) return {'S'};
    if (NameIn(type[0], {"BINARY_DOUBLE", "BINARY_FLOAT"})) return {'N', 6, NameOf(type[0].tok)};
    if (NameIn(type[0], {"NUMBER", "INTEGER", "INT", "SMALLINT", "FLOAT", "DECIMAL", "NUMERIC", "REAL"})) return {'N'};
    if (NameIn(type[0], {"DATE"})) return {'D'};
    if (NameIn(type[0], {"TIMESTAMP"})) {
        // TIMESTAMP(n): a lone digit in the parentheses
        const bool digits = type.size() > 1 && type[1].group && type[1].kids.size() == 1 &&
                            type[1].kids[0].tok.kind == TokKind::Number && type[1].kids[0].tok.text.size() == 1;
        return {'T', digits ? type[1].kids[0].tok.text[0] - '0' : 6};
    }
    return {};
}

// The first of the expressions whose type is known.
ExprType FirstKnown(const std::vector<Seq>& exprs, std::size_t from, std::size_t step, const TableScope& scope,
                    const DialectContext& ctx, int depth) {
    for (std::size_t k = from; k < exprs.size(); k += step)
        if (const ExprType type = TypeOfExpr(exprs[k], scope, ctx, depth + 1); type.kind) return type;
    return {};
}

// The function's row, for a name that is a plain word.
const StoreFunction* FunctionOf(const Node& n) {
    return n.group || n.tok.kind != TokKind::Word ? nullptr : FindStoreFunction(n.tok.text);
}

// How a call whose result is of an argument's kind finds that argument.
// HighestNumber: the first argument's, and when that is a number the highest
// number type among them (GREATEST and LEAST convert their arguments to it).
enum class FromArgument { Cast, AnyArgument, FirstArgument, HighestNumber, RoundOrTrunc, AfterTheFirst, DecodeResult };
struct ArgumentRule {
    std::string_view name;
    FromArgument how;
};
constexpr ArgumentRule kArgumentRules[] = {
    {"ANY_VALUE", FromArgument::FirstArgument}, {"CAST", FromArgument::Cast},
    {"COALESCE", FromArgument::AnyArgument},    {"DECODE", FromArgument::DecodeResult},
    {"FIRST_VALUE", FromArgument::FirstArgument}, {"GREATEST", FromArgument::HighestNumber},
    {"LAG", FromArgument::FirstArgument},       {"LAST_VALUE", FromArgument::FirstArgument},
    {"LEAD", FromArgument::FirstArgument},      {"LEAST", FromArgument::HighestNumber},
    {"MAX", FromArgument::FirstArgument},       {"MIN", FromArgument::FirstArgument},
    {"NTH_VALUE", FromArgument::FirstArgument}, {"NULLIF", FromArgument::FirstArgument},
    {"NVL", FromArgument::AnyArgument},         {"NVL2", FromArgument::AfterTheFirst},
    {"ROUND", FromArgument::RoundOrTrunc},      {"TRUNC", FromArgument::RoundOrTrunc},
};
// A rule for every function whose result the table gives as an argument's, and no other.
static_assert(std::adjacent_find(std::begin(kArgumentRules), std::end(kArgumentRules), [](const ArgumentRule& a,
                                 const ArgumentRule& b) { return a.name >= b.name; }) == std::end(kArgumentRules));
static_assert(std::all_of(std::begin(kArgumentRules), std::end(kArgumentRules), [](const ArgumentRule& r) {
    const std::size_t at = FunctionIndex(r.name);
    return at < std::size(functions::kTable) && functions::kTable[at].result == FnResult::FromArguments;
}));
static_assert(std::count_if(std::begin(functions::kTable), std::end(functions::kTable), [](const StoreFunction& f) {
                  return f.result == FnResult::FromArguments;
              }) == std::ssize(kArgumentRules));

ExprType CallType(const Node& name, const Seq& args, const TableScope& scope, const DialectContext& ctx, int depth) {
    const StoreFunction* fn = FunctionOf(name);
    switch (fn ? fn->result : FnResult::Unknown) {
        case FnResult::Unknown: return {};
        case FnResult::Text: return {'S'};
        case FnResult::Number: return {'N'};
        case FnResult::Date: return {'D'};
        case FnResult::Timestamp: return {'T'};
        case FnResult::Timestamp9: return {'T', 9};  // to_timestamp's
        case FnResult::FromArguments: break;
    }
    const auto rule = std::find_if(std::begin(kArgumentRules), std::end(kArgumentRules),
                                   [&](const ArgumentRule& r) { return r.name == fn->name; });
    const std::vector<Seq> parts = SplitCommas(args);
    switch (rule->how) {
        case FromArgument::Cast: {
            const auto as = std::find_if(args.begin(), args.end(), [](const Node& k) { return IsKw(k, "AS"); });
            return as == args.end() ? ExprType{} : TypeOfTypeName(Seq(as + 1, args.end()));
        }
        case FromArgument::AnyArgument: return FirstKnown(parts, 0, 1, scope, ctx, depth);
        case FromArgument::FirstArgument: return FirstKnown(parts, 0, parts.size() + 1, scope, ctx, depth);
        case FromArgument::HighestNumber: {
            // a DATE among TIMESTAMPs is one too
            const auto dated = [](char kind) { return kind == 'D' || kind == 'T'; };
            ExprType type = FirstKnown(parts, 0, parts.size() + 1, scope, ctx, depth);
            if (type.kind != 'N' && !dated(type.kind)) return type;
            for (std::size_t k = 1; k < parts.size(); ++k)
                if (const ExprType other = TypeOfExpr(parts[k], scope, ctx, depth + 1);
                    other.kind == type.kind || (dated(type.kind) && dated(other.kind)))
                    type = CommonType(type, other);
            return type;
        }
        case FromArgument::RoundOrTrunc: {
            const ExprType type = FirstKnown(parts, 0, parts.size() + 1, scope, ctx, depth);
            return type.kind == 'T' ? ExprType{'D'} : type;
        }
        case FromArgument::AfterTheFirst: return FirstKnown(parts, 1, 1, scope, ctx, depth);
        case FromArgument::DecodeResult: {
            // the results: every second argument after the first, then the default;
            // a number search and result: the highest number type among all
            std::vector<Seq> results;
            for (std::size_t k = 2; k < parts.size(); k += 2) results.push_back(parts[k]);
            if (parts.size() >= 4 && parts.size() % 2 == 0) results.push_back(parts.back());
            ExprType type = FirstKnown(results, 0, 1, scope, ctx, depth);
            if (type.kind != 'N' || parts.size() < 3 || TypeOfExpr(parts[1], scope, ctx, depth + 1).kind != 'N') return type;
            for (const Seq& part : parts)
                if (const ExprType other = TypeOfExpr(part, scope, ctx, depth + 1); other.kind == 'N') type = CommonType(type, other);
            return type;
        }
    }
    return {};
}

// Where a call's KEEP (...) and OVER (...) clauses after its arguments end.
std::size_t CallClausesEnd(const Seq& s, std::size_t at) {
    for (std::string_view clause : {"KEEP", "OVER"})
        if (at + 1 < s.size() && IsKw(s[at], clause) && s[at + 1].group) at += 2;
    return at;
}

ExprType TermType(const Seq& s, std::size_t i, std::size_t end, const TableScope& scope, const DialectContext& ctx,
                  int depth) {
    if (i >= end) return {};
    const Node& n = s[i];
    if (n.group) {
        if (!IsSubquery(n)) return end == i + 1 ? TypeOfExpr(n.kids, scope, ctx, depth + 1) : ExprType{};
        TableScope inner = scope;
        inner.push_back(LevelTables(n.kids, scope, ctx));
        const std::vector<Block> blocks = FindBlocks(n.kids);
        if (blocks.empty()) return {};
        const std::vector<Seq> items = SplitCommas(Slice(n.kids, blocks[0].listBegin, ListEnd(blocks[0])));
        return items.size() == 1 ? TypeOfExpr(items[0], inner, ctx, depth + 1) : ExprType{};
    }
    if (n.tok.kind == TokKind::String) return {end == i + 1 ? 'S' : '\0'};
    if (n.tok.kind == TokKind::Number) return {end == i + 1 ? 'N' : '\0'};
    if (IsKw(n, "CASE")) {
        // the first THEN or ELSE result whose type is known
        for (std::size_t k = i + 1; k < end; ++k) {
            if (!IsKw(s[k], "THEN") && !IsKw(s[k], "ELSE")) continue;
            std::size_t e = k + 1;
            int nested = 0;
            for (; e < end; ++e) {
                if (IsKw(s[e], "CASE")) ++nested;
                if (nested == 0 && (IsKw(s[e], "WHEN") || IsKw(s[e], "ELSE") || IsKw(s[e], "END"))) break;
                if (IsKw(s[e], "END")) --nested;
            }
            if (const ExprType type = TypeOfExpr(Slice(s, k + 1, e), scope, ctx, depth + 1); type.kind) return type;
        }
        return {};
    }
    if (end == i + 2 && s[i + 1].tok.kind == TokKind::String && NameIn(n, {"DATE"})) return {'D'};
    if (end == i + 2 && s[i + 1].tok.kind == TokKind::String && NameIn(n, {"TIMESTAMP"})) return {'T', 9};
    if (i + 2 <= end && s[i + 1].group && IsName(n) && CallClausesEnd(s, i + 2) == end)
        return CallType(n, s[i + 1].kids, scope, ctx, depth);
    if (end == i + 1 && NameIn(n, {"SYSDATE", "CURRENT_DATE"})) return {'D'};
    if (end == i + 1 && NameIn(n, {"SYSTIMESTAMP", "CURRENT_TIMESTAMP", "LOCALTIMESTAMP"})) return {'T'};
    if (end == i + 1 && NameIn(n, {"USER"})) return {'S'};
    if (end == i + 1 && NameIn(n, {"ROWNUM", "LEVEL"})) return {'N'};
    if (end == i + 3 && IsSym(s[i + 1], ".") && NameIn(s[i + 2], {"NEXTVAL", "CURRVAL"})) return {'N'};
    ColumnRef c;
    if (ReadColumn(s, i, c) && c.end == end) {
        const ExprType type = ColumnTypeOf(c, scope, ctx);
        return type.kind == 'O' ? ExprType{} : type;
    }
    return {};
}

}  // namespace

ExprType TypeOfExpr(const Seq& expr, const TableScope& scope, const DialectContext& ctx, int depth) {
    if (depth > kMaxDepth || expr.empty()) return {};
    // terms joined by + - * / ||, each with its unary signs
    std::vector<std::pair<std::size_t, std::size_t>> terms;
    std::vector<std::string> ops;
    std::size_t i = 0;
    while (i < expr.size()) {
        std::size_t start = i;
        while (start < expr.size() && (IsSym(expr[start], "-") || IsSym(expr[start], "+"))) ++start;
        std::size_t end = start;
        int nested = 0;
        for (; end < expr.size(); ++end) {
            if (IsKw(expr[end], "CASE")) ++nested;
            if (IsKw(expr[end], "END")) --nested;
            if (nested == 0 && end > start &&
                (IsSym(expr[end], "+") || IsSym(expr[end], "-") || IsSym(expr[end], "*") || IsSym(expr[end], "/") ||
                 IsSym(expr[end], "||")))
                break;
        }
        terms.emplace_back(start, end);
        if (end < expr.size()) ops.push_back(expr[end].tok.text);
        i = end + 1;
    }
    if (std::find(ops.begin(), ops.end(), "||") != ops.end()) return {'S'};
    if (terms.size() == 1) return TermType(expr, terms[0].first, terms[0].second, scope, ctx, depth);
    // factors joined by * and / bind first: numbers give a number, anything else an unknown
    std::vector<char> kinds;
    std::vector<std::string> addOps;
    for (std::size_t k = 0; k < terms.size(); ++k) {
        const char kind = TermType(expr, terms[k].first, terms[k].second, scope, ctx, depth).kind;
        if (k > 0 && (ops[k - 1] == "*" || ops[k - 1] == "/")) {
            kinds.back() = kinds.back() == 'N' && kind == 'N' ? 'N' : 0;
            continue;
        }
        if (k > 0) addOps.push_back(ops[k - 1]);
        kinds.push_back(kind);
    }
    ops = std::move(addOps);
    if (std::all_of(kinds.begin(), kinds.end(), [](char k) { return k == 'N'; })) return {'N'};
    // date +/- days and days + date are a date, date - date a number of days
    auto dated = [](char k) { return k == 'D' || k == 'T'; };
    if (kinds.size() == 2 && ops[0] == "-" && dated(kinds[0]) && dated(kinds[1])) return {'N'};
    const auto date = std::find_if(kinds.begin(), kinds.end(), dated);
    if (date == kinds.end() || std::count(kinds.begin(), kinds.end(), 'N') + 1 != static_cast<std::ptrdiff_t>(kinds.size()))
        return {};
    const std::size_t at = static_cast<std::size_t>(date - kinds.begin());
    return at == 0 || ops[at - 1] == "+" ? ExprType{'D'} : ExprType{};
}

std::vector<char> SelectKinds(const Seq& level, const TableScope& scope, const DialectContext& ctx) {
    const std::vector<Block> blocks = FindBlocks(level);
    if (blocks.empty()) return {};
    std::vector<char> kinds;
    for (const Seq& item : SplitCommas(Slice(level, blocks[0].listBegin, ListEnd(blocks[0])))) {
        if (item.empty() || IsSym(item.back(), "*")) return {};
        kinds.push_back(TypeOfExpr(WithoutAlias(item), scope, ctx, 0).kind);
    }
    return kinds;
}

namespace {

// The name a select item is known by outside its query, before the dialect
// names it: its alias, else the name of the column it is; empty otherwise.
std::string ItemName(const Seq& item) {
    const std::size_t n = item.size();
    if (n == 0 || !IsName(item.back())) return {};
    if (n == 1) return NameOf(item[0].tok);
    const Node& before = item[n - 2];
    if (IsSym(before, ".")) return NameOf(item.back().tok);
    if (IsKw(before, "AS") || before.group || IsKw(before, "END") || IsName(before) ||
        before.tok.kind == TokKind::String || before.tok.kind == TokKind::Number)
        return NameOf(item.back().tok);
    return {};
}

// A block whose select list holds a * or q.* item.
bool HasStarItem(const Seq& query, const Block& b) {
    const std::vector<Seq> items = SplitCommas(Slice(query, b.listBegin, ListEnd(b)));
    return std::any_of(items.begin(), items.end(), [](const Seq& item) { return item.empty() || IsSym(item.back(), "*"); });
}

bool StarColumns(const Seq& item, const Seq& block, const TableScope& inner, const DialectContext& ctx,
                 std::vector<std::pair<std::string, ExprType>>& out);

// A derived table: the query's first block's items, named and typed; a * or
// q.* item stands for its columns where they are known.
ScopeTable DerivedTable(const Seq& query, std::string ref, const TableScope& outer, const DialectContext& ctx) {
    ScopeTable t{{}, ref, ref, true};
    const std::vector<Block> blocks = FindBlocks(query);
    if (blocks.empty()) return t;
    // a compound query's columns have the type its branches meet in, named by the first branch
    const std::vector<ExprType> common = blocks.size() > 1 ? CompoundTypes(query, outer, ctx) : std::vector<ExprType>{};
    const Seq first = Slice(query, blocks[0].begin, blocks[0].end);
    TableScope inner = outer;
    const bool star = HasStarItem(query, blocks[0]);
    if (common.empty() || star) inner.push_back(LevelTables(blocks.size() > 1 ? first : query, outer, ctx));
    for (const Seq& item : SplitCommas(Slice(query, blocks[0].listBegin, ListEnd(blocks[0])))) {
        if (!item.empty() && IsSym(item.back(), "*")) {
            std::vector<std::pair<std::string, ExprType>> columns;
            if (StarColumns(item, first, inner, ctx, columns))
                t.columns.insert(t.columns.end(), std::make_move_iterator(columns.begin()), std::make_move_iterator(columns.end()));
            else
                t.columns.emplace_back("*", ExprType{});  // kept in its place, so that the columns keep their positions
            continue;
        }
        std::string name = ItemName(item);
        if (name.empty()) {
            t.columns.emplace_back("", ExprType{});
            continue;
        }
        if (!common.empty()) {
            t.columns.emplace_back(std::move(name), ExprType{});
            continue;
        }
        // an alias is dropped; a column (name or q.name) is its own expression
        Seq expr = item;
        if (item.size() >= 2 && !IsSym(item[item.size() - 2], ".")) {
            expr.pop_back();
            if (IsKw(expr.back(), "AS")) expr.pop_back();
        }
        t.columns.emplace_back(std::move(name), TypeOfExpr(expr, inner, ctx, 1));
    }
    if (!common.empty() && common.size() == t.columns.size())
        for (std::size_t k = 0; k < common.size(); ++k) t.columns[k].second = common[k];
    return t;
}

}  // namespace

std::vector<ScopeTable> LevelTables(const Seq& s, const TableScope& outer, const DialectContext& ctx) {
    std::vector<ScopeTable> out, queries;
    ScopeTable t;
    bool inFrom = false;
    auto readAt = [&](std::size_t i) {
        if (i >= s.size()) return;
        if (IsSubquery(s[i])) {
            std::size_t a = i + 1;
            if (a < s.size() && IsKw(s[a], "AS")) ++a;
            const bool alias = a < s.size() && IsPlainName(s[a]);
            out.push_back(DerivedTable(s[i].kids, alias ? NameOf(s[a].tok) : std::string(), outer, ctx));
            return;
        }
        if (!ReadTable(s, i, t)) return;
        if (t.schema.empty())
            for (const ScopeTable& q : queries)
                if (q.table == t.table) {
                    ScopeTable named = q;
                    named.ref = t.ref;
                    out.push_back(std::move(named));
                    return;
                }
        out.push_back(t);
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Node& n = s[i];
        // WITH name AS (query), name AS (query) ...
        if (IsPlainName(n) && i + 2 < s.size() && IsKw(s[i + 1], "AS") && IsSubquery(s[i + 2]) &&
            (i == 1 || (i > 0 && IsSym(s[i - 1], ","))) && IsKw(s[0], "WITH")) {
            queries.push_back(DerivedTable(s[i + 2].kids, NameOf(n.tok), outer, ctx));
        } else if (IsKw(n, "FROM")) {
            inFrom = true;
            readAt(i + 1);
        } else if (inFrom && EndsFrom(n)) {
            inFrom = false;
        } else if (inFrom && (IsSym(n, ",") || IsKw(n, "JOIN"))) {
            readAt(i + 1);
        } else if (i == 0 && IsKw(n, "UPDATE")) {
            if (ReadTable(s, 1, t)) out.push_back(t);
        } else if (i == 1 && IsKw(n, "INTO") && IsKw(s[0], "INSERT")) {
            if (ReadTable(s, 2, t, true)) out.push_back(t);
        }
    }
    return out;
}

void PassTimestampFractions(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    if (!ctx.columnFraction) return;
    for (std::size_t i = 0; i + 1 < level.size(); ++i) {
        if (!NameIn(level[i], {"TO_CHAR"}) || !level[i + 1].group || (i > 0 && IsSym(level[i - 1], "."))) continue;
        Seq& args = level[i + 1].kids;
        const std::vector<Seq> parts = SplitCommas(args);
        if (parts.empty() || parts[0].empty()) continue;
        const ExprType type = TypeOfExpr(parts[0], scope, ctx, 0);
        if (type.kind != 'T' || type.fraction < 0 || type.fraction == 6) continue;
        level[i] = MakeWord("ora_to_char");
        args.insert(args.begin(), {MakeTok(TokKind::Number, std::to_string(type.fraction)), MakeSym(",")});
    }
}

void ConvertDateTexts(Seq& level, const TableScope& scope, const DialectContext& ctx, bool statementLevel) {
    if (!ctx.columnKind) return;
    if (statementLevel) ConvertStoredValues(level, ctx);
    ConvertComparisons(level, scope, ctx, 0);
}

namespace {

// An operand [from, to) of the level that stands alone: no + - * / || chain
// reaches into it, and it names no ROWNUM, LEVEL or PRIOR, whose forms other
// rewrites read.
bool LoneOperand(const Seq& s, std::size_t from, std::size_t to, bool chainOfTexts = false) {
    if (from >= to) return false;
    auto chained = [&](const Node& n) { return IsArith(n) && !(chainOfTexts && IsSym(n, "||")); };
    if ((from > 0 && (chained(s[from - 1]) || IsKw(s[from - 1], "PRIOR"))) || (to < s.size() && chained(s[to])))
        return false;
    for (std::size_t k = from; k < to; ++k)
        if (IsKw(s[k], "ROWNUM") || IsKw(s[k], "LEVEL") || IsKw(s[k], "PRIOR") ||
            (s[k].group && !IsSubquery(s[k]) && SplitCommas(s[k].kids).size() > 1 && k == from))
            return false;
    return true;
}

// Where the chain of + - * / || terms that ends at `end` starts: || has the
// precedence of + and -, so the left operand of a || is all of the chain
// before it (d + 1 || 'x' is (d + 1) || 'x').
std::size_t ChainStartBefore(const Seq& s, std::size_t end) {
    std::size_t from = TermStartBefore(s, end);
    while (from > 1 && from < end && IsArith(s[from - 1])) {
        const std::size_t before = TermStartBefore(s, from - 1);
        if (before >= from - 1) break;
        end = from - 1;
        from = before;
    }
    return from;
}

// Where the chain of + - * / || terms that starts at `start` ends (`start`
// itself when no term starts there).
std::size_t ChainEndAfter(const Seq& s, std::size_t start) {
    std::size_t to = ParseTerm(s, start);
    while (to > start && to < s.size() && IsArith(s[to])) {
        const std::size_t next = ParseTerm(s, to + 1);
        if (next == to + 1) break;
        to = next;
    }
    return to;
}

char KindOf(const Seq& s, std::size_t from, std::size_t to, const TableScope& scope, const DialectContext& ctx) {
    return TypeOfExpr(Slice(s, from, to), scope, ctx, 0).kind;
}

// [from, to) becomes fn([from, to)).
void Wrap(Seq& s, std::size_t from, std::size_t to, const char* fn) {
    Node call = MakeGroup(Slice(s, from, to));
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to));
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(from), {MakeWord(fn), std::move(call)});
}

bool IsDated(char kind) { return kind == 'D' || kind == 'T'; }

// [from, to) becomes ConvertedTo([from, to), type).
void WrapCast(Seq& s, std::size_t from, std::size_t to, const char* type) {
    Seq with = ConvertedTo(Slice(s, from, to), type);
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to));
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
}

// An operand of type `self` against operands whose highest rank is `common`
// (ComparisonRank): brought to that type, as a server converts the lower one;
// a text against a number is read as a number; a date against a number is a
// server's ORA-00932.
void MatchOperand(Seq& s, std::size_t from, std::size_t to, const ExprType& self, char common) {
    const char rank = ComparisonRank(self);
    if (const char* type = CommonCast(rank, common)) return WrapCast(s, from, to, type);
    const char other = common == 'd' || common == 'f' || common == 'n' ? 'N' : common;
    if (self.kind == 'S' && other == 'N') Wrap(s, from, to, "to_number");
    if (IsDated(self.kind) && other == 'N')
        throw DbProviderError(std::string("ORA-00932: inconsistent datatypes: expected ") +
                              (self.kind == 'D' ? "DATE" : "TIMESTAMP") + " got NUMBER");
}

// Values of several number types (a NUMBER and a BINARY_DOUBLE) among the
// bounds of a BETWEEN or the items of an IN list: each meets x in its own
// pair's type, so the condition is spelt out pair by pair.
bool MixedNumbers(const std::vector<ExprType>& types) {
    char seen = 0;
    for (const ExprType& t : types) {
        const char rank = ComparisonRank(t);
        if (rank != 'n' && rank != 'f' && rank != 'd') continue;
        if (seen && seen != rank) return true;
        seen = rank;
    }
    return false;
}

// [from, to) becomes [NOT] (condition); the comparisons in it are converted
// when the parenthesised level is rewritten.
void Expand(Seq& s, std::size_t from, std::size_t to, bool negated, Seq condition) {
    Seq with;
    if (negated) with.push_back(MakeWord("NOT"));
    with.push_back(MakeGroup(std::move(condition)));
    s.erase(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to));
    s.insert(s.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(with.begin()), std::make_move_iterator(with.end()));
}

ExprType TypeAt(const Seq& s, std::size_t from, std::size_t to, const TableScope& scope, const DialectContext& ctx) {
    ExprType type = TypeOfExpr(Slice(s, from, to), scope, ctx, 0);
    RefuseLob(type);
    return type;
}

// The character functions whose first argument a server reads as a text.
bool TakesText(const Node& n) {
    const StoreFunction* fn = FunctionOf(n);
    return fn && fn->Has(kTakesText);
}

void FormatDateArgs(Node& name, Node& args, const TableScope& scope, const DialectContext& ctx) {
    std::vector<Seq> parts = SplitCommas(args.kids);
    const std::size_t count = NameIn(name, {"CONCAT"}) ? parts.size() : 1;
    bool changed = false;
    for (std::size_t k = 0; k < count && k < parts.size(); ++k)
        if (!parts[k].empty() && IsDated(KindOf(parts[k], 0, parts[k].size(), scope, ctx))) {
            Wrap(parts[k], 0, parts[k].size(), "to_char");
            changed = true;
        }
    if (changed) args.kids = JoinWith(parts, MakeSym(","));
}

}  // namespace

// GREATEST / LEAST whose first argument is a number: every argument is
// converted to the highest number type among them before they are compared;
// whose first is a DATE or TIMESTAMP: the DATEs among TIMESTAMPs are TIMESTAMPs.
void ConvertExtremeArgs(Node& args, const TableScope& scope, const DialectContext& ctx) {
    std::vector<Seq> parts = SplitCommas(args.kids);
    if (parts.size() < 2 || parts[0].empty()) return;
    std::vector<char> ranks;
    for (const Seq& part : parts) {
        const ExprType type = part.empty() ? ExprType{} : TypeOfExpr(part, scope, ctx, 0);
        RefuseLob(type);
        ranks.push_back(ComparisonRank(type));
    }
    const auto isNumber = [](char rank) { return rank == 'n' || rank == 'f' || rank == 'd'; };
    const bool numbers = isNumber(ranks[0]);
    if (!numbers && !IsDated(ranks[0])) return;
    char common = 0;
    for (char rank : ranks)
        if (numbers ? isNumber(rank) : IsDated(rank)) common = HigherRank(common, rank);
    bool changed = false;
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (const char* type = parts[i].empty() ? nullptr : CommonCast(ranks[i], common)) {
            parts[i] = ConvertedTo(parts[i], type);
            changed = true;
        }
    if (changed) args.kids = JoinWith(parts, MakeSym(","));
}

// NULLIF(a, b): a and b meet in their common type, as a comparison's two
// sides do (CHARs of other lengths blank-padded); a text and a number do not
// meet (ORA-00932).
void ConvertNullifArgs(Node& args, const TableScope& scope, const DialectContext& ctx) {
    std::vector<Seq> parts = SplitCommas(args.kids);
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return;
    const ExprType a = TypeAt(parts[0], 0, parts[0].size(), scope, ctx), b = TypeAt(parts[1], 0, parts[1].size(), scope, ctx);
    // a number beside a text is no comparison NULLIF makes
    if ((a.kind == 'N' && b.kind == 'S') || (a.kind == 'S' && b.kind == 'N'))
        throw DbProviderError(std::string("ORA-00932: inconsistent datatypes: expected ") + (a.kind == 'N' ? "NUMBER" : "CHAR") +
                              " got " + (b.kind == 'N' ? "NUMBER" : "CHAR"));
    MatchOperand(parts[1], 0, parts[1].size(), b, ComparisonRank(a));
    MatchOperand(parts[0], 0, parts[0].size(), a, ComparisonRank(b));
    // SQLite's nullif compares by its first argument's collation
    if (CharsOfOtherLengths(a, b))
        parts[0] = Joined({Seq{MakeGroup(std::move(parts[0]))}, {MakeWord("COLLATE"), MakeWord(kBlankPaddedCollation)}});
    args.kids = JoinWith(parts, MakeSym(","));
}

// DECODE(x, s1, r1, s2, r2, ..., d): x and every search meet in the first
// search's type, and every result takes the first result's; where the first
// search and result are numbers, all of them take the highest number type
// among all the arguments. A text stays a text (compared unpadded), a number
// or date result beside a first text one is its TO_CHAR, and NULL still
// matches NULL (the call's own rule).
void ConvertDecodeArgs(Node& args, const TableScope& scope, const DialectContext& ctx) {
    std::vector<Seq> parts = SplitCommas(args.kids);
    if (parts.size() < 3 || std::any_of(parts.begin(), parts.end(), [](const Seq& p) { return p.empty(); })) return;
    std::vector<char> ranks;
    for (const Seq& part : parts) {
        const ExprType type = TypeOfExpr(part, scope, ctx, 0);
        RefuseLob(type);
        ranks.push_back(ComparisonRank(type));
    }
    const auto isNumber = [](char rank) { return rank == 'n' || rank == 'f' || rank == 'd'; };
    // x and the searches; the results: each after its search, then a default
    std::vector<std::size_t> compared{0}, results;
    for (std::size_t k = 1; k + 1 < parts.size(); k += 2) {
        compared.push_back(k);
        results.push_back(k + 1);
    }
    if (parts.size() % 2 == 0) results.push_back(parts.size() - 1);
    char highest = 0;
    for (char rank : ranks)
        if (isNumber(rank)) highest = HigherRank(highest, rank);
    const auto datedCast = [](char rank, char target) -> const char* {
        return IsDated(rank) && IsDated(target) && rank != target ? (target == 'T' ? "TIMESTAMP" : "DATE") : nullptr;
    };
    bool changed = false;
    const auto convert = [&](std::size_t k, char target) {
        if (isNumber(target)) {
            if (const char* type = CommonCast(ranks[k], target)) parts[k] = ConvertedTo(parts[k], type);
            else return;
        } else if (IsDated(target)) {
            if (const char* type = datedCast(ranks[k], target)) parts[k] = ConvertedTo(parts[k], type);
            else return;
        } else if (target == 'S' && (isNumber(ranks[k]) || IsDated(ranks[k]))) {
            parts[k] = Seq{MakeWord("to_char"), MakeGroup(std::move(parts[k]))};
        } else {
            return;
        }
        changed = true;
    };
    const char search = isNumber(ranks[1]) ? highest : ranks[1];
    if (isNumber(search) || IsDated(search))
        for (std::size_t k : compared) convert(k, search);
    const char result = isNumber(ranks[1]) && isNumber(ranks[2]) ? highest : ranks[2];
    for (std::size_t k : results) convert(k, result);
    if (changed) args.kids = JoinWith(parts, MakeSym(","));
}

// (x1, x2) [NOT] IN (SELECT q1, q2 ...): each xi and qi meet in their common type.
void ConvertRowIn(Node& row, Node& query, const TableScope& scope, const DialectContext& ctx) {
    std::vector<Seq> xs = SplitCommas(row.kids);
    const std::vector<std::vector<ExprType>> types = BlockItemTypes(query.kids, scope, ctx);
    if (types.empty()) return;
    std::vector<ExprType> own;
    std::vector<char> common;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        own.push_back(xs[i].empty() ? ExprType{} : TypeOfExpr(xs[i], scope, ctx, 0));
        RefuseLob(own.back());
        char rank = ComparisonRank(own.back());
        for (const std::vector<ExprType>& b : types) {
            if (b.size() != xs.size()) return;
            RefuseLob(b[i]);
            rank = HigherRank(rank, ComparisonRank(b[i]));
        }
        common.push_back(rank);
    }
    CastBlockItems(query.kids, types, common);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        if (const char* type = CommonCast(ComparisonRank(own[i]), common[i])) xs[i] = ConvertedTo(xs[i], type);
        if (std::any_of(types.begin(), types.end(), [&](const std::vector<ExprType>& b) { return CharsOfOtherLengths(own[i], b[i]); }))
            xs[i] = Joined({xs[i], {MakeWord("COLLATE"), MakeWord(kBlankPaddedCollation)}});
    }
    row.kids = JoinWith(xs, MakeSym(","));
}

void ConvertMixedOperands(Seq& s, const TableScope& scope, const DialectContext& ctx) {
    // from the end, so that a rewrite leaves the positions before it in place
    for (std::size_t k = s.size(); k-- > 0;) {
        const Node& n = s[k];
        if (k + 1 < s.size() && s[k + 1].group && !IsSubquery(s[k + 1]) && TakesText(n) && !(k > 0 && IsSym(s[k - 1], "."))) {
            FormatDateArgs(s[k], s[k + 1], scope, ctx);
            continue;
        }
        if (k + 1 < s.size() && s[k + 1].group && !IsSubquery(s[k + 1]) && NameIn(n, {"GREATEST", "LEAST"}) &&
            !(k > 0 && IsSym(s[k - 1], "."))) {
            ConvertExtremeArgs(s[k + 1], scope, ctx);
            continue;
        }
        if (k + 1 < s.size() && s[k + 1].group && !IsSubquery(s[k + 1]) && NameIn(n, {"DECODE", "NULLIF"}) &&
            !(k > 0 && IsSym(s[k - 1], "."))) {
            if (NameIn(n, {"DECODE"})) ConvertDecodeArgs(s[k + 1], scope, ctx);
            else ConvertNullifArgs(s[k + 1], scope, ctx);
            continue;
        }
        if (IsSym(n, "||")) {
            const std::size_t to = ParseTerm(s, k + 1);
            if (LoneOperand(s, k + 1, to, true) && IsDated(KindOf(s, k + 1, to, scope, ctx))) Wrap(s, k + 1, to, "to_char");
            const std::size_t from = ChainStartBefore(s, k);
            if (LoneOperand(s, from, k, true) && IsDated(KindOf(s, from, k, scope, ctx))) Wrap(s, from, k, "to_char");
            continue;
        }
        if (!IsComparison(n) && !IsKw(n, "LIKE") && !IsKw(n, "BETWEEN") && !IsKw(n, "IN")) continue;
        const std::size_t end = k > 0 && IsKw(s[k - 1], "NOT") ? k - 1 : k;  // x NOT LIKE, x NOT IN, x NOT BETWEEN
        // the operands are whole chains of + - * / ||, which bind closer
        const std::size_t from = IsKw(n, "LIKE") ? TermStartBefore(s, end) : ChainStartBefore(s, end);
        if (IsKw(n, "IN") && k + 1 < s.size() && IsSubquery(s[k + 1]) && from + 1 == end && s[from].group &&
            !IsSubquery(s[from]) && SplitCommas(s[from].kids).size() > 1) {
            ConvertRowIn(s[from], s[k + 1], scope, ctx);
            continue;
        }
        // UPDATE ... SET c = v, d = w assigns
        if (!LoneOperand(s, from, end) || (from > 0 && (IsKw(s[from - 1], "SET") || IsSym(s[from - 1], ",")))) continue;
        if (IsKw(n, "LIKE")) {
            if (IsDated(KindOf(s, from, end, scope, ctx))) Wrap(s, from, end, "to_char");
        } else if (IsComparison(n)) {
            const std::size_t to = ChainEndAfter(s, k + 1);
            if (!LoneOperand(s, k + 1, to)) continue;
            const ExprType left = TypeAt(s, from, end, scope, ctx), right = TypeAt(s, k + 1, to, scope, ctx);
            MatchOperand(s, k + 1, to, right, ComparisonRank(left));
            MatchOperand(s, from, end, left, ComparisonRank(right));
        } else if (IsKw(n, "BETWEEN")) {
            const std::size_t low = ChainEndAfter(s, k + 1);
            if (!LoneOperand(s, k + 1, low) || low >= s.size() || !IsKw(s[low], "AND")) continue;
            const std::size_t high = ChainEndAfter(s, low + 1);
            if (!LoneOperand(s, low + 1, high)) continue;
            const ExprType left = TypeAt(s, from, end, scope, ctx);
            const ExprType a = TypeAt(s, k + 1, low, scope, ctx), b = TypeAt(s, low + 1, high, scope, ctx);
            if (MixedNumbers({a, b})) {
                const Seq x = Slice(s, from, end);
                Expand(s, from, high, end < k, Joined({x, {MakeSym(">=")}, Slice(s, k + 1, low), {MakeWord("AND")}, x,
                                                       {MakeSym("<=")}, Slice(s, low + 1, high)}));
                continue;
            }
            const char bounds = HigherRank(ComparisonRank(a), ComparisonRank(b));
            const char common = HigherRank(ComparisonRank(left), bounds);
            // each bound meets x; a DATE among TIMESTAMPs meets them all as one
            const char target = common == 'T' ? common : ComparisonRank(left);
            MatchOperand(s, low + 1, high, b, target);
            MatchOperand(s, k + 1, low, a, target);
            MatchOperand(s, from, end, left, bounds);
        } else if (IsKw(n, "IN") && k + 1 < s.size() && s[k + 1].group && IsSubquery(s[k + 1])) {
            const ExprType left = TypeAt(s, from, end, scope, ctx);
            const std::vector<std::vector<ExprType>> types = BlockItemTypes(s[k + 1].kids, scope, ctx);
            char common = ComparisonRank(left);
            for (const std::vector<ExprType>& b : types) {
                if (b.size() != 1) continue;
                RefuseLob(b[0]);
                common = HigherRank(common, ComparisonRank(b[0]));
            }
            CastBlockItems(s[k + 1].kids, types, {common});
            if (const char* type = CommonCast(ComparisonRank(left), common)) WrapCast(s, from, end, type);
        } else if (IsKw(n, "IN") && k + 1 < s.size() && s[k + 1].group) {
            const ExprType left = TypeAt(s, from, end, scope, ctx);
            std::vector<Seq> items = SplitCommas(s[k + 1].kids);
            std::vector<ExprType> types;
            char common = 0;
            for (const Seq& item : items) {
                types.push_back(item.empty() ? ExprType{} : TypeAt(item, 0, item.size(), scope, ctx));
                common = HigherRank(common, ComparisonRank(types.back()));
            }
            if (MixedNumbers(types)) {
                const Seq x = Slice(s, from, end);
                Seq either;
                for (const Seq& item : items) {
                    if (!either.empty()) either.push_back(MakeWord("OR"));
                    either.insert(either.end(), x.begin(), x.end());
                    either.push_back(MakeSym("="));
                    either.insert(either.end(), item.begin(), item.end());
                }
                Expand(s, from, k + 2, end < k, std::move(either));
                continue;
            }
            for (std::size_t i = 0; i < items.size(); ++i)
                if (!items[i].empty()) MatchOperand(items[i], 0, items[i].size(), types[i], HigherRank(ComparisonRank(left), common));
            s[k + 1].kids = JoinWith(items, MakeSym(","));
            MatchOperand(s, from, end, left, common);
        }
    }
}

void SpellOutSimpleCase(Seq& s) {
    for (std::size_t i = 0; i + 1 < s.size(); ++i) {
        if (!IsKw(s[i], "CASE") || IsKw(s[i + 1], "WHEN")) continue;
        // x runs to this CASE's first WHEN
        std::size_t j = i + 1;
        int depth = 0;
        for (; j < s.size(); ++j) {
            if (IsKw(s[j], "CASE")) ++depth;
            if (IsKw(s[j], "END") && --depth < 0) break;
            if (depth == 0 && IsKw(s[j], "WHEN")) break;
        }
        if (j >= s.size() || !IsKw(s[j], "WHEN")) continue;
        // x is repeated in each WHEN, a subquery too: each match then meets x in
        // their common type
        Seq x = Slice(s, i + 1, j);
        if (!(x.size() == 1 || (x.size() == 3 && IsSym(x[1], ".")))) x = Seq{MakeGroup(std::move(x))};
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(i + 1), s.begin() + static_cast<std::ptrdiff_t>(j));
        depth = 0;
        for (std::size_t k = i + 1; k < s.size(); ++k) {
            if (IsKw(s[k], "CASE")) ++depth;
            if (IsKw(s[k], "END") && depth-- == 0) break;
            if (depth != 0 || !IsKw(s[k], "WHEN")) continue;
            Seq match = x;
            match.push_back(MakeSym("="));
            s.insert(s.begin() + static_cast<std::ptrdiff_t>(k + 1), match.begin(), match.end());
            k += match.size();
        }
    }
}

ExprType CommonType(const ExprType& a, const ExprType& b) {
    if (!a.kind) return b;
    if (!b.kind) return a;
    const char ra = ComparisonRank(a), rb = ComparisonRank(b);
    if (ra != rb) return HigherRank(ra, rb) == rb ? b : a;
    if (a.declared == b.declared && a.fraction == b.fraction) return a;
    // NUMBER(5,2) with NUMBER is a NUMBER, CHAR(3) with CHAR(5) a VARCHAR2
    ExprType out{a.kind, std::max(a.fraction, b.fraction)};
    if (ra == 'd' || ra == 'f') out.declared = a.declared;
    return out;
}

namespace {

// The types of a block's * or q.* item: its tables' columns in order; false
// when they are unknown (a table's columns, a join that merges them).
// The columns a * or q.* item stands for, named and typed; false when they
// are unknown (a table whose columns the store cannot tell, a derived table
// whose own * is unknown, a join that merges columns: USING, NATURAL).
bool StarColumns(const Seq& item, const Seq& block, const TableScope& inner, const DialectContext& ctx,
                 std::vector<std::pair<std::string, ExprType>>& out) {
    const bool all = item.size() == 1;
    if (!all && !(item.size() == 3 && IsName(item[0]) && IsSym(item[1], "."))) return false;
    if (std::any_of(block.begin(), block.end(), [](const Node& n) { return IsKw(n, "USING") || n.tok.IsWord("NATURAL"); }))
        return false;
    const std::string qualifier = all ? std::string() : NameOf(item[0].tok);
    for (const ScopeTable& t : inner.back()) {
        if (!all && t.ref != qualifier) continue;
        if (t.derived) {
            for (const auto& [name, type] : t.columns) {
                if (name == "*" || name.empty()) return false;
                out.emplace_back(name, type);
            }
            continue;
        }
        const std::vector<std::string> names = ctx.columnNames ? ctx.columnNames(t.schema, t.table) : std::vector<std::string>{};
        if (names.empty() || t.ref.empty()) return false;
        for (const std::string& name : names)
            out.emplace_back(name, TypeOfExpr(Seq{MakeTok(TokKind::QuotedName, SqlQuoteName(t.ref)), MakeSym("."),
                                                  MakeTok(TokKind::QuotedName, SqlQuoteName(name))},
                                              inner, ctx, 1));
    }
    return true;
}

bool StarTypes(const Seq& item, const Seq& block, const TableScope& inner, const DialectContext& ctx,
               std::vector<ExprType>& out) {
    std::vector<std::pair<std::string, ExprType>> columns;
    if (!StarColumns(item, block, inner, ctx, columns)) return false;
    for (auto& [name, type] : columns) out.push_back(std::move(type));
    return true;
}

}  // namespace

std::vector<std::vector<ExprType>> BlockItemTypes(const Seq& query, const TableScope& outer, const DialectContext& ctx) {
    std::vector<std::vector<ExprType>> out;
    for (const Block& b : FindBlocks(query)) {
        const Seq block = Slice(query, b.begin, b.end);
        TableScope inner = outer;
        inner.push_back(LevelTables(block, outer, ctx));
        std::vector<ExprType> types;
        for (const Seq& item : SplitCommas(Slice(query, b.listBegin, ListEnd(b)))) {
            if (item.empty()) return {};
            if (!IsSym(item.back(), "*")) types.push_back(TypeOfExpr(WithoutAlias(item), inner, ctx, 1));
            else if (!StarTypes(item, block, inner, ctx, types)) return {};
        }
        out.push_back(std::move(types));
    }
    return out;
}

std::vector<ExprType> CompoundTypes(const Seq& query, const TableScope& outer, const DialectContext& ctx) {
    const std::vector<std::vector<ExprType>> blocks = BlockItemTypes(query, outer, ctx);
    if (blocks.empty()) return {};
    std::vector<ExprType> common = blocks[0];
    for (const std::vector<ExprType>& b : blocks) {
        if (b.size() != common.size()) return {};
        for (std::size_t k = 0; k < b.size(); ++k) common[k] = CommonType(common[k], b[k]);
    }
    return common;
}

Seq ConvertedTo(const Seq& expr, const char* type) {
    Seq inner = expr;
    inner.push_back(MakeWord("AS"));
    inner.push_back(MakeWord(type));
    return Seq{MakeWord("CAST"), MakeGroup(std::move(inner))};
}

void RefuseLob(const ExprType& type) {
    const std::string_view declared = type.declared;
    for (std::string_view lob : {"CLOB", "NCLOB", "BLOB"})
        if (declared == lob)
            throw DbProviderError("ORA-00932: inconsistent datatypes: expected - got " + std::string(lob));
}

void CastBlockItems(Seq& query, const std::vector<std::vector<ExprType>>& types, const std::vector<char>& common) {
    const std::vector<Block> blocks = FindBlocks(query);
    if (blocks.size() != types.size()) return;
    for (std::size_t b = blocks.size(); b-- > 0;) {
        std::vector<Seq> items = SplitCommas(Slice(query, blocks[b].listBegin, ListEnd(blocks[b])));
        if (items.size() != types[b].size() || items.size() != common.size()) return;
        bool changed = false;
        for (std::size_t k = 0; k < items.size(); ++k) {
            const char* type = CommonCast(ComparisonRank(types[b][k]), common[k]);
            if (!type || IsSym(items[k].back(), "*")) continue;
            const Seq expr = WithoutAlias(items[k]);
            Seq cast = ConvertedTo(expr, type);
            cast.insert(cast.end(), items[k].begin() + static_cast<std::ptrdiff_t>(expr.size()), items[k].end());
            items[k] = std::move(cast);
            changed = true;
        }
        if (!changed) continue;
        Seq list = JoinWith(items, MakeSym(","));
        query.erase(query.begin() + static_cast<std::ptrdiff_t>(blocks[b].listBegin),
                    query.begin() + static_cast<std::ptrdiff_t>(ListEnd(blocks[b])));
        query.insert(query.begin() + static_cast<std::ptrdiff_t>(blocks[b].listBegin), std::make_move_iterator(list.begin()),
                     std::make_move_iterator(list.end()));
    }
}

char ComparisonRank(const ExprType& type) {
    if (type.kind != 'N') return type.kind;
    const std::string_view declared = type.declared;
    if (declared.substr(0, 13) == "BINARY_DOUBLE") return 'd';
    if (declared.substr(0, 12) == "BINARY_FLOAT") return 'f';
    return 'n';
}

char HigherRank(char a, char b) {
    static constexpr std::string_view kOrder = "nfdDT";  // numbers, then datetimes, each lowest first
    const std::size_t x = kOrder.find(a), y = kOrder.find(b);
    if (x == std::string_view::npos) return y == std::string_view::npos ? (a ? a : b) : b;
    if (y == std::string_view::npos) return a;
    const bool numbers = x < 3, otherNumbers = y < 3;
    if (numbers != otherNumbers) return a;  // no common type: each keeps its own
    return x < y ? b : a;
}

const char* CommonCast(char self, char common) {
    if (self == common) return nullptr;
    if (common == 'd' && (self == 'n' || self == 'S')) return "BINARY_DOUBLE";
    if (common == 'f' && (self == 'n' || self == 'S')) return "BINARY_FLOAT";
    if (common == 'n' && self == 'S') return "NUMBER";  // ORA-01722 for a text that is none
    if (common == 'T' && self == 'D') return "TIMESTAMP";
    return nullptr;
}

}  // namespace oradialect

int TimestampFraction(std::string_view declared) {
    constexpr std::string_view head = "TIMESTAMP";
    if (declared.size() < head.size()) return -1;
    for (std::size_t k = 0; k < head.size(); ++k)
        if ((declared[k] & ~0x20) != head[k]) return -1;
    declared.remove_prefix(head.size());
    if (declared.size() >= 3 && declared[0] == '(' && declared[1] >= '0' && declared[1] <= '9' && declared[2] == ')')
        return declared[1] - '0';
    return 6;
}
