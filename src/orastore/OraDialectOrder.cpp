#include "orastore/OraDialectOrder.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "dbclient/DbProvider.h"
#include "orastore/OraColumnText.h"
#include "orastore/OraDialectArgs.h"
#include "orastore/OraDialectChecks.h"
#include "orastore/OraDialectQuery.h"
#include "orastore/OraFunctionNames.h"
#include "orastore/OraValues.h"

namespace oradialect {
namespace {

// "NUMBER(10,2)" -> NUMBER, {10, 2}; "CHAR(3 CHAR)" -> CHAR, {"3 CHAR"}.
struct DeclaredParts {
    std::string name;
    std::vector<std::string> args;
};

DeclaredParts PartsOf(std::string_view declared) {
    DeclaredParts p;
    const std::string upper = OraUpperAscii(declared);
    const std::size_t open = upper.find('(');
    p.name = upper.substr(0, open);
    while (!p.name.empty() && p.name.back() == ' ') p.name.pop_back();
    if (open == std::string::npos) return p;
    const std::size_t close = upper.find(')', open);
    std::string_view inside = std::string_view(upper).substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    while (!inside.empty()) {
        const std::size_t comma = inside.find(',');
        std::string_view arg = inside.substr(0, comma);
        while (!arg.empty() && arg.front() == ' ') arg.remove_prefix(1);
        while (!arg.empty() && arg.back() == ' ') arg.remove_suffix(1);
        p.args.emplace_back(arg);
        if (comma == std::string_view::npos) break;
        inside.remove_prefix(comma + 1);
    }
    return p;
}

// A whole number at the start of the text; none for "*" and the like.
std::optional<long long> LeadingInteger(std::string_view s) {
    bool negative = false;
    if (!s.empty() && s[0] == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    long long v = 0;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc()) return std::nullopt;
    return negative ? -v : v;
}

// The blank-padded shape of a CHAR column: its length in bytes or characters.
struct CharShape {
    long long length = 0;  // 0: no CHAR
    bool chars = false;
    bool operator==(const CharShape&) const = default;
};

CharShape CharShapeOf(std::string_view declared) {
    const DeclaredParts p = PartsOf(declared);
    const bool national = p.name == "NCHAR";
    if (!(national || p.name == "CHAR" || p.name == "CHARACTER") || p.args.size() != 1) return {};
    const std::optional<long long> n = LeadingInteger(p.args[0]);
    if (!n || *n < 1) return {};
    const bool chars = national || p.args[0].find("CHAR") != std::string::npos;
    return {*n, chars};
}

enum class Width { None, Narrow, Wide };  // no number; a number SQLite orders itself; one it may keep as a BLOB

// What a comparison or an ordering needs to know of an operand.
struct Operand {
    Width width = Width::None;
    bool column = false;     // one column reference
    CharShape chars;         // of a CHAR column
};

bool IsCallOf(const Seq& expr, std::initializer_list<std::string_view> names) {
    if (expr.size() != 2 || !expr[1].group || expr[0].group || expr[0].tok.kind != TokKind::Word) return false;
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return expr[0].tok.IsWord(n); });
}

// Numbers SQLite keeps as INTEGER or REAL whatever their arguments.
bool IsNarrowCall(const Seq& expr) {
    return expr.size() == 2 && expr[1].group && !expr[0].group && expr[0].tok.kind == TokKind::Word &&
           FunctionHas(expr[0].tok.text, kNarrow);
}

bool IsColumnRef(const Seq& expr) {
    if (expr.empty() || !IsPlainName(expr[0])) return false;
    for (std::size_t k = 1; k < expr.size(); k += 2)
        if (k + 1 >= expr.size() || !IsSym(expr[k], ".") || !IsName(expr[k + 1])) return false;
    return true;
}

// ROWNUM and LEVEL have rewrites of their own (the level counter of a
// hierarchical query's recursive step, whose order SQLite needs as it is);
// ROWID is no number.
bool NamesPseudoColumn(const Seq& expr) {
    return ContainsDeep(expr, [](const Node& n) {
        return n.tok.IsWord("ROWNUM") || n.tok.IsWord("LEVEL") || n.tok.IsWord("ROWID") ||
               (n.tok.kind == TokKind::QuotedName && n.tok.text == "\"VELMO$LEVEL\"");
    });
}

Operand Classify(const Seq& expr, const TableScope& scope, const DialectContext& ctx) {
    Operand op;
    std::size_t i = 0;
    bool negative = false;
    while (i < expr.size() && (IsSym(expr[i], "-") || IsSym(expr[i], "+"))) negative ^= IsSym(expr[i++], "-");
    if (i == expr.size()) return op;
    if (i + 1 == expr.size() && !expr[i].group) {
        const Tok& t = expr[i].tok;
        if (t.kind == TokKind::String || t.kind == TokKind::Bind || IsKw(expr[i], "NULL")) return op;
        if (t.kind == TokKind::Number) {
            const std::optional<std::string> canon = CanonicalDecimal((negative ? "-" : "") + t.text);
            op.width = canon && SqliteHoldsExactly(*canon) ? Width::Narrow : Width::Wide;
            return op;
        }
    }
    const Seq rest = i ? Slice(expr, i, expr.size()) : expr;
    if (IsCallOf(rest, {"ora_nkey", "ora_nval"})) return op;  // ordered already
    const ExprType type = TypeOfExpr(rest, scope, ctx, 0);
    op.column = IsColumnRef(rest);
    switch (type.kind) {
        case 'S':
            // a CHAR column, or a subquery of one, pads
            if (op.column || (rest.size() == 1 && rest[0].group && IsSubquery(rest[0]))) op.chars = CharShapeOf(type.declared);
            return op;
        case 'D':
        case 'T':
        case 'O':
            return op;
        default:
            break;
    }
    if (NamesPseudoColumn(rest)) return op;
    // a binary number is a double whatever makes it (a column, a conversion, GREATEST of one)
    const bool binary = type.kind == 'N' && (type.declared.rfind("BINARY_", 0) == 0);
    const bool narrow = (op.column && type.kind == 'N' && IsNarrowNumberType(type.declared)) || IsNarrowCall(rest) || binary;
    op.width = narrow ? Width::Narrow : Width::Wide;
    return op;
}

Seq Call(const char* fn, Seq args) { return Seq{MakeWord(fn), MakeGroup(std::move(args))}; }

void Replace(Seq& seq, std::size_t from, std::size_t to, Seq with) {
    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(from), seq.begin() + static_cast<std::ptrdiff_t>(to));
    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(from), std::make_move_iterator(with.begin()),
               std::make_move_iterator(with.end()));
}

// ---- ORDER BY ----

// A RANGE frame with an offset measures distances on the order key itself,
// which must stay a number.
bool FramesByDistance(const Seq& seq, std::size_t at) {
    if (at >= seq.size() || !seq[at].tok.IsWord("RANGE")) return false;
    for (std::size_t k = at + 1; k < seq.size(); ++k)
        if (seq[k].tok.IsWord("PRECEDING") || seq[k].tok.IsWord("FOLLOWING"))
            if (!seq[k - 1].tok.IsWord("UNBOUNDED")) return true;
    return false;
}

bool IsStar(const Seq& item) { return !item.empty() && IsSym(item.back(), "*"); }

// The columns of a table of the scope in order, qualified by its name when
// the level names several; none when unknown.
std::vector<Seq> ColumnsOf(const ScopeTable& t, bool qualify, const DialectContext& ctx) {
    std::vector<std::string> names;
    if (t.derived) {
        for (const auto& [name, type] : t.columns) names.push_back(name);
    } else if (ctx.columnNames) {
        names = ctx.columnNames(t.schema, t.table);
    }
    std::vector<Seq> columns;
    for (const std::string& name : names) {
        if (name.empty() || name == "*" || (qualify && t.ref.empty())) return {};
        Seq column{MakeTok(TokKind::QuotedName, SqlQuoteName(name))};
        if (qualify) column.insert(column.begin(), {MakeTok(TokKind::QuotedName, SqlQuoteName(t.ref)), MakeSym(".")});
        columns.push_back(std::move(column));
    }
    return columns;
}

// The column a position names in a select list with * or q.* items (empty
// when unknown: a table whose columns the store cannot tell, or a join that
// merges columns, USING or NATURAL).
Seq StarColumn(std::size_t k, const std::vector<Seq>& items, const TableScope& scope, const DialectContext& ctx,
               bool mergesColumns) {
    if (scope.empty() || mergesColumns || k < 1) return {};
    const std::vector<ScopeTable>& tables = scope.back();
    const bool qualify = tables.size() > 1;
    std::vector<Seq> columns;
    for (const Seq& item : items) {
        std::vector<Seq> part;
        if (item.size() == 1 && IsSym(item[0], "*")) {
            for (const ScopeTable& t : tables) {
                std::vector<Seq> of = ColumnsOf(t, qualify, ctx);
                if (of.empty()) return {};
                part.insert(part.end(), of.begin(), of.end());
            }
        } else if (item.size() == 3 && IsName(item[0]) && IsSym(item[1], ".") && IsSym(item[2], "*")) {
            const auto t = std::find_if(tables.begin(), tables.end(), [&](const ScopeTable& x) { return x.ref == NameOf(item[0].tok); });
            if (t == tables.end()) return {};
            part = ColumnsOf(*t, true, ctx);
            if (part.empty()) return {};
        } else {
            part.push_back(item);
        }
        columns.insert(columns.end(), part.begin(), part.end());
        if (columns.size() >= k) return columns[k - 1];
    }
    return {};
}

// The select item an ORDER BY item names by position or alias (empty when none).
Seq NamedItem(const Seq& expr, const std::vector<Seq>& items, const TableScope& scope, const DialectContext& ctx,
              bool mergesColumns) {
    if (expr.size() != 1 || expr[0].group) return {};
    const Tok& t = expr[0].tok;
    if (t.kind == TokKind::Number) {
        if (t.text.find_first_not_of("0123456789") != std::string::npos || t.text.size() > 4) return {};
        const std::size_t k = static_cast<std::size_t>(std::stoi(t.text));
        if (std::any_of(items.begin(), items.end(), IsStar)) return StarColumn(k, items, scope, ctx, mergesColumns);
        return k >= 1 && k <= items.size() ? items[k - 1] : Seq{};
    }
    if (!IsName(expr[0])) return {};
    const std::string name = NameOf(t);
    for (const Seq& item : items)
        if (item.size() >= 2 && IsName(item.back()) && NameOf(item.back().tok) == name) return item;
    return {};
}

// A compound query with a branch that is itself a compound query in
// parentheses: its items are not brought to the common type, so where the
// branches' types differ (a NUMBER beside a BINARY_DOUBLE, a DATE beside a
// TIMESTAMP) the query is refused rather than compared as SQLite would.
void RefuseParenthesizedBranchOfOtherTypes(const Seq& level, const TableScope& outer, const DialectContext& ctx) {
    std::vector<std::vector<ExprType>> branches;
    bool parenthesized = false, compound = false;
    for (std::size_t i = 0; i < level.size(); ++i) {
        compound = compound || IsSetOperator(level[i]);
        const bool branchStart = i == 0 || IsSetOperator(level[i - 1]) || (i > 1 && IsKw(level[i - 1], "ALL") && IsSetOperator(level[i - 2]));
        if (branchStart && level[i].group && IsSubquery(level[i])) {
            parenthesized = true;
            branches.push_back(CompoundTypes(level[i].kids, outer, ctx));
        }
    }
    if (!parenthesized || !compound) return;
    for (std::vector<ExprType>& b : BlockItemTypes(level, outer, ctx)) branches.push_back(std::move(b));
    std::vector<char> ranks;
    for (const std::vector<ExprType>& b : branches) {
        if (b.empty()) continue;  // unknown: as SQLite compares it
        if (ranks.empty()) ranks.assign(b.size(), 0);
        if (b.size() != ranks.size()) return;
        for (std::size_t k = 0; k < b.size(); ++k) ranks[k] = HigherRank(ranks[k], ComparisonRank(b[k]));
    }
    for (const std::vector<ExprType>& b : branches)
        for (std::size_t k = 0; k < b.size(); ++k)
            if (ComparisonRank(b[k]) != 'S' && CommonCast(ComparisonRank(b[k]), ranks[k]))
                throw DbProviderError("ORA-03001: unimplemented feature (a compound query in parentheses as a branch "
                                      "beside branches of other column types)");
}

// The branches of a compound query meet in their common type: a NUMBER item
// beside a BINARY_DOUBLE one becomes a BINARY_DOUBLE, a DATE beside a
// TIMESTAMP a TIMESTAMP, so that UNION, INTERSECT, MINUS and the ORDER BY
// compare them as a server does.
void CastToCompoundTypes(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    const std::vector<Block> blocks = FindBlocks(level);
    TableScope outer = scope;
    if (!outer.empty()) outer.pop_back();
    RefuseParenthesizedBranchOfOtherTypes(level, outer, ctx);
    if (blocks.size() < 2) return;
    const std::vector<std::vector<ExprType>> types = BlockItemTypes(level, outer, ctx);
    if (types.size() != blocks.size()) return;
    bool distinct = false;  // a set operator other than UNION ALL compares the rows
    for (std::size_t i = 0; i + 1 < level.size(); ++i) distinct = distinct || (IsSetOperator(level[i]) && !IsKw(level[i + 1], "ALL"));
    if (distinct)
        for (const std::vector<ExprType>& b : types)
            for (const ExprType& t : b) RefuseLob(t);
    std::vector<ExprType> common = types[0];
    for (const std::vector<ExprType>& b : types) {
        if (b.size() != common.size()) return;
        for (std::size_t k = 0; k < b.size(); ++k) {
            // a text, a number and a date have no common type
            const auto family = [](char kind) { return kind == 'T' ? 'D' : kind; };
            if (common[k].kind && b[k].kind && family(common[k].kind) != family(b[k].kind) &&
                std::string_view("NSD").find(family(common[k].kind)) != std::string_view::npos &&
                std::string_view("NSD").find(family(b[k].kind)) != std::string_view::npos)
                throw DbProviderError("ORA-01790: expression must have same datatype as corresponding expression");
            common[k] = CommonType(common[k], b[k]);
        }
    }
    std::vector<char> ranks;
    for (const ExprType& t : common) ranks.push_back(ComparisonRank(t));
    // a branch whose * stands for a column to convert names its columns instead
    for (std::size_t b = blocks.size(); b-- > 0;) {
        const std::vector<Seq> items = SplitCommas(Slice(level, blocks[b].listBegin, ListEnd(blocks[b])));
        if (!std::any_of(items.begin(), items.end(), IsStar)) continue;
        bool converts = false;
        for (std::size_t k = 0; k < ranks.size(); ++k) converts = converts || CommonCast(ComparisonRank(types[b][k]), ranks[k]);
        if (!converts) continue;
        TableScope inner = outer;
        inner.push_back(LevelTables(Slice(level, blocks[b].begin, blocks[b].end), outer, ctx));
        std::vector<Seq> columns;
        for (std::size_t k = 1; k <= ranks.size(); ++k) {
            Seq column = StarColumn(k, items, inner, ctx, false);
            if (column.empty()) return;  // unknown: left as SQLite compares it
            columns.push_back(std::move(column));
        }
        Replace(level, blocks[b].listBegin, ListEnd(blocks[b]), JoinWith(columns, MakeSym(",")));
    }
    CastBlockItems(level, types, ranks);
}

// The width of a compound query's column k: wide when any branch's item is.
Width CompoundWidth(const Seq& level, std::size_t k, const TableScope& scope, const DialectContext& ctx) {
    TableScope outer = scope;
    if (!outer.empty()) outer.pop_back();
    Width width = Width::None;
    for (const Block& b : FindBlocks(level)) {
        const std::vector<Seq> items = SplitCommas(Slice(level, b.listBegin, ListEnd(b)));
        if (k >= items.size()) return Width::Wide;
        TableScope inner = outer;
        inner.push_back(LevelTables(Slice(level, b.begin, b.end), outer, ctx));
        const Width w = Classify(WithoutAlias(items[k]), inner, ctx).width;
        if (w == Width::Wide || (w == Width::Narrow && width == Width::None)) width = w;
    }
    return width;
}

// ORDER BY items on the keys of wide numbers. In a query, an item that names a
// select item (by position or alias) sorts on that item's expression; a
// compound query, whose ORDER BY can only name its columns, is wrapped in
// SELECT * FROM (...) so that it can sort on the keys of its columns.
void KeyOrderItems(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    for (std::size_t i = 0; i + 1 < level.size(); ++i) {
        if (!IsKw(level[i], "ORDER") || !IsKw(level[i + 1], "BY")) continue;
        std::size_t end = i + 2;
        while (end < level.size() && !IsKw(level[end], "LIMIT") && !IsKw(level[end], "OFFSET") &&
               !IsKw(level[end], "FETCH") && !IsKw(level[end], "FOR") && !IsSetOperator(level[end]) &&
               !IsSym(level[end], ";") && !IsFrameStart(level, end))
            ++end;
        if (FramesByDistance(level, end)) continue;
        const std::vector<Block> blocks = FindBlocks(level);
        const bool query = !blocks.empty() && blocks[0].begin < i;
        const bool compound = query && blocks.size() > 1 && blocks.back().end <= i;
        std::vector<Seq> selectItems;
        if (query) selectItems = SplitCommas(Slice(level, blocks[0].listBegin, ListEnd(blocks[0])));
        const bool mergesColumns =
            std::any_of(level.begin(), level.end(), [](const Node& n) { return IsKw(n, "USING") || n.tok.IsWord("NATURAL"); });
        std::vector<Seq> items = SplitCommas(Slice(level, i + 2, end));
        bool changed = false, wrap = false;
        for (Seq& item : items) {
            std::size_t exprEnd = item.size();
            if (exprEnd >= 2 && IsKw(item[exprEnd - 2], "NULLS")) exprEnd -= 2;
            if (exprEnd >= 1 && (IsKw(item[exprEnd - 1], "ASC") || IsKw(item[exprEnd - 1], "DESC"))) --exprEnd;
            const Seq expr = Slice(item, 0, exprEnd);
            if (expr.empty()) continue;
            const Seq named = query ? NamedItem(expr, selectItems, scope, ctx, mergesColumns) : Seq{};
            const bool position = expr.size() == 1 && expr[0].tok.kind == TokKind::Number;
            if (position && named.empty()) continue;  // a position the store cannot tell: as SQLite sorts it
            const Seq value = named.empty() ? expr : WithoutAlias(named);
            if (value.empty() || IsStar(value)) continue;
            RefuseLob(TypeOfExpr(value, scope, ctx, 0));
            if (compound) {
                const std::string key = ExprKey(named, true);
                const auto at = std::find_if(selectItems.begin(), selectItems.end(),
                                             [&](const Seq& s) { return ExprKey(s, true) == key; });
                if (at == selectItems.end() ||
                    CompoundWidth(level, static_cast<std::size_t>(at - selectItems.begin()), scope, ctx) != Width::Wide)
                    continue;
            } else if (Classify(value, scope, ctx).width != Width::Wide) {
                continue;
            }
            // a compound query sorts on its columns by their names (its items are named "expr AS alias")
            if (compound && (named.size() < 3 || !IsKw(named[named.size() - 2], "AS"))) continue;
            Seq key = Call("ora_nkey", compound ? Seq{named.back()} : value);
            Replace(item, 0, exprEnd, std::move(key));
            changed = true;
            wrap = wrap || compound;
        }
        if (!changed) continue;
        Seq order{MakeWord("ORDER"), MakeWord("BY")};
        const Seq joined = JoinWith(items, MakeSym(","));
        order.insert(order.end(), joined.begin(), joined.end());
        if (wrap) {
            const std::size_t start = blocks[0].begin;
            Seq wrapped{MakeWord("SELECT"), MakeSym("*"), MakeWord("FROM"), MakeGroup(Slice(level, start, i))};
            wrapped.insert(wrapped.end(), order.begin(), order.end());
            const std::size_t size = wrapped.size();
            Replace(level, start, end, std::move(wrapped));
            i = start + size - 1;
        } else {
            const std::size_t size = order.size();
            Replace(level, i, end, std::move(order));
            i += size - 1;
        }
    }
}

// ---- MIN, MAX, GREATEST, LEAST ----

// min(x) / max(x) [OVER (...)] of a wide number: ora_nval(min(ora_nkey(x)) ...);
// greatest / least of several: ora_nval(greatest(ora_nkey(a), ...)).
void KeyExtremes(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    for (std::size_t i = 0; i + 1 < level.size(); ++i) {
        const Node& name = level[i];
        if (name.group || name.tok.kind != TokKind::Word || !level[i + 1].group || (i > 0 && IsSym(level[i - 1], ".")))
            continue;
        const bool aggregate = name.tok.IsWord("MIN") || name.tok.IsWord("MAX");
        if (!aggregate && !name.tok.IsWord("GREATEST") && !name.tok.IsWord("LEAST")) continue;
        std::size_t end = i + 2;
        if (aggregate && end < level.size() && level[end].tok.IsWord("KEEP")) continue;
        if (aggregate && end + 1 < level.size() && IsKw(level[end], "OVER") && level[end + 1].group) end += 2;
        std::vector<Seq> args = SplitCommas(level[i + 1].kids);
        if (args.empty() || (aggregate && args.size() != 1)) continue;
        bool numbers = true, wide = false;
        for (Seq& arg : args) {
            std::size_t from = 0;
            if (aggregate && !arg.empty() && (IsKw(arg[0], "DISTINCT") || IsKw(arg[0], "ALL"))) from = 1;
            const Seq value = Slice(arg, from, arg.size());
            const Width width = value.empty() ? Width::None : Classify(value, scope, ctx).width;
            numbers = numbers && width != Width::None;  // a text, a date: as SQLite compares them
            wide = wide || width == Width::Wide;
            Replace(arg, from, arg.size(), Call("ora_nkey", value));
        }
        if (!numbers || !wide) continue;
        Seq call{std::move(level[i]), MakeGroup(JoinWith(args, MakeSym(",")))};
        for (std::size_t k = i + 2; k < end; ++k) call.push_back(std::move(level[k]));
        Replace(level, i, end, Call("ora_nval", std::move(call)));
        ++i;
    }
}

// ---- CHAR blank-padded ----

// The text of an SQL text literal ('it''s' -> it's).
std::string LiteralText(const std::string& quoted) {
    std::string out;
    for (std::size_t k = 1; k + 1 < quoted.size(); ++k) {
        out += quoted[k];
        if (quoted[k] == '\'') ++k;
    }
    return out;
}

// The literal as the column stores it: without trailing blanks, then padded
// with blanks to the column's length (a longer one stays longer: it equals
// no value of the column).
void PadLiteral(Node& literal, const CharShape& shape) {
    std::string text = LiteralText(literal.tok.text);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const std::size_t size = shape.chars ? CharCount(text) : text.size();
    if (size < static_cast<std::size_t>(shape.length)) text.append(static_cast<std::size_t>(shape.length) - size, ' ');
    literal.tok.text = SqlQuoteText(text);
}

void TrimLiteral(Node& literal) {
    std::string text = LiteralText(literal.tok.text);
    while (text.size() > 1 && text.back() == ' ') text.pop_back();
    literal.tok.text = SqlQuoteText(text);
}

bool IsLiteralAt(const Seq& seq, std::size_t from, std::size_t to) {
    return to == from + 1 && !seq[from].group && seq[from].tok.kind == TokKind::String && seq[from].tok.text != "''";
}

bool IsComparisonSymbol(const Node& n) {
    for (std::string_view s : {"=", "<>", "!=", "^=", "<", ">", "<=", ">="})
        if (IsSym(n, s)) return true;
    return false;
}

// A term that an operator chain continues is no operand of its own.
bool StandsAlone(const Seq& seq, std::size_t from, std::size_t to) {
    return !(from > 0 && IsArith(seq[from - 1])) && !(to < seq.size() && (IsArith(seq[to]) || seq[to].tok.kind == TokKind::OuterJoin));
}

void PadAgainst(Seq& seq, std::size_t from, std::size_t to, const Operand& other) {
    if (other.chars.length && IsLiteralAt(seq, from, to)) PadLiteral(seq[from], other.chars);
}

bool HasTextLiteral(const Seq& list) {
    return std::any_of(list.begin(), list.end(), [](const Node& n) {
        return !n.group && n.tok.kind == TokKind::String && n.tok.text != "''";
    });
}

// The CHAR shape of a subquery's one column (none when it is no CHAR column);
// a text literal pads as a CHAR of its own length.
CharShape QueryChars(const Node& query, const TableScope& scope, const DialectContext& ctx) {
    const std::vector<Block> blocks = FindBlocks(query.kids);
    if (blocks.size() != 1) return {};
    const std::vector<Seq> items = SplitCommas(Slice(query.kids, blocks[0].listBegin, ListEnd(blocks[0])));
    if (items.size() != 1) return {};
    const Seq item = WithoutAlias(items[0]);
    if (IsLiteralAt(item, 0, item.size())) return {static_cast<long long>(LiteralText(item[0].tok.text).size()), false};
    if (!IsColumnRef(item)) return {};
    TableScope inner = scope;
    inner.push_back(LevelTables(query.kids, scope, ctx));
    return Classify(item, inner, ctx).chars;
}

// CHAR values of different lengths meet: x COLLATE ora_pad op y, x COLLATE
// ora_pad [NOT] IN (...), with `at` right after x.
void InsertPadding(Seq& level, std::size_t at) {
    level.insert(level.begin() + static_cast<std::ptrdiff_t>(at), {MakeWord("COLLATE"), MakeWord(kBlankPaddedCollation)});
}

void PadCharComparisons(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    for (std::size_t k = 1; k + 1 < level.size(); ++k) {
        const bool in = IsKw(level[k], "IN") && level[k + 1].group;
        const bool between = IsKw(level[k], "BETWEEN");
        if (!IsComparisonSymbol(level[k]) && !in && !between) continue;
        const std::size_t before = (in || between) && IsKw(level[k - 1], "NOT") ? k - 1 : k;
        const std::size_t from = TermStartBefore(level, before);
        if (from == before || !StandsAlone(level, from, before)) continue;
        const Seq x = Slice(level, from, before);
        const bool xLiteral = IsLiteralAt(level, from, before);
        // Only a CHAR column or a text literal on each side is compared blank-padded:
        // look up no column's type unless the other side could be one.
        if (in && IsSubquery(level[k + 1])) {
            if (!IsColumnRef(x) && !xLiteral) continue;
            const CharShape inner = QueryChars(level[k + 1], scope, ctx);
            if (!inner.length) continue;
            const CharShape chars = xLiteral ? CharShape{static_cast<long long>(LiteralText(level[from].tok.text).size()), false}
                                             : Classify(x, scope, ctx).chars;
            if (!chars.length || chars == inner) continue;
            InsertPadding(level, before);
            k += 2;
            continue;
        }
        if (in) {
            if (!IsColumnRef(x)) continue;
            const std::vector<Seq> items = SplitCommas(level[k + 1].kids);
            const bool columns = std::any_of(items.begin(), items.end(), IsColumnRef);
            if (!HasTextLiteral(level[k + 1].kids) && !columns) continue;
            const CharShape chars = Classify(x, scope, ctx).chars;
            if (!chars.length) continue;
            for (Node& n : level[k + 1].kids)
                if (!n.group && n.tok.kind == TokKind::String && n.tok.text != "''") PadLiteral(n, chars);
            // CHAR columns of other lengths in the list: padded when every column there is a CHAR
            bool otherLength = false, allChars = true;
            for (const Seq& item : items) {
                if (!IsColumnRef(item)) continue;
                const CharShape shape = Classify(item, scope, ctx).chars;
                allChars = allChars && shape.length;
                otherLength = otherLength || (shape.length && shape != chars);
            }
            if (otherLength && allChars) {
                InsertPadding(level, before);
                k += 2;
            }
            continue;
        }
        const std::size_t to = ParseTerm(level, k + 1);
        if (to == k + 1 || !StandsAlone(level, k + 1, to)) continue;
        if (between) {
            const std::size_t high = to + 1 < level.size() && IsKw(level[to], "AND") ? ParseTerm(level, to + 1) : to + 1;
            if (high == to + 1 || !IsColumnRef(x)) continue;
            const Seq low = Slice(level, k + 1, to), top = Slice(level, to + 1, high);
            const bool literals = IsLiteralAt(level, k + 1, to) || IsLiteralAt(level, to + 1, high);
            if (!literals && !IsColumnRef(low) && !IsColumnRef(top)) continue;
            const Operand op = Classify(x, scope, ctx);
            if (!op.chars.length) continue;
            PadAgainst(level, k + 1, to, op);
            PadAgainst(level, to + 1, high, op);
            // a bound that is a CHAR column of another length: both compared padded
            const auto otherChars = [&](const Seq& bound) {
                if (!IsColumnRef(bound)) return false;
                const CharShape shape = Classify(bound, scope, ctx).chars;
                return shape.length && shape != op.chars;
            };
            if (otherChars(low) || otherChars(top)) {
                InsertPadding(level, before);
                k = high + 1;
            }
            continue;
        }
        const Seq y = Slice(level, k + 1, to);
        const bool yLiteral = IsLiteralAt(level, k + 1, to);
        if (xLiteral && yLiteral) {
            TrimLiteral(level[from]);
            TrimLiteral(level[k + 1]);
            continue;
        }
        // a subquery of one value stands for its column (CASE (SELECT c ...) WHEN d)
        const auto scalarQuery = [](const Seq& e) { return e.size() == 1 && e[0].group && IsSubquery(e[0]); };
        const bool xColumn = IsColumnRef(x) || scalarQuery(x), yColumn = IsColumnRef(y) || scalarQuery(y);
        if (!((xColumn && (yColumn || yLiteral)) || (yColumn && xLiteral))) continue;
        const Operand left = xColumn ? Classify(x, scope, ctx) : Operand{};
        const Operand right = yColumn ? Classify(y, scope, ctx) : Operand{};
        if (left.chars.length && right.chars.length && left.chars != right.chars) {
            // two CHAR columns of different lengths: the shorter padded with blanks.
            // An equality is kept from SQLite's automatic index, which would
            // match it under the index's own (binary) collation.
            InsertPadding(level, before);
            if (IsSym(level[k + 2], "=")) {
                Seq with{MakeSym("+"), MakeGroup(Slice(level, from, to + 2))};
                Replace(level, from, to + 2, std::move(with));
                k = from + 1;
            } else {
                k = to + 1;
            }
        } else {
            PadAgainst(level, from, before, right);
            PadAgainst(level, k + 1, to, left);
        }
    }
}

// ---- comparisons ----

const char* Flipped(const std::string& op) {
    if (op == "<") return ">";
    if (op == ">") return "<";
    if (op == "<=") return ">=";
    return "<=";
}

Node EmptyBlob() { return MakeTok(TokKind::Number, "x''"); }

Seq Compare(const Seq& a, const std::string& op, const Seq& b) {
    return Joined({Call("ora_cmp", Joined({a, Seq{MakeSym(",")}, b})), Seq{MakeSym(op), MakeTok(TokKind::Number, "0")}});
}

// ((x op c AND x < x'') OR (x >= x'' AND ora_cmp(x, c) op 0)): the index of x
// serves both parts.
Seq SplitByStorage(const Seq& x, const Seq& nativeTest, const Seq& exactTest) {
    const Seq numbers = Joined({nativeTest, Seq{MakeWord("AND")}, x, Seq{MakeSym("<"), EmptyBlob()}});
    const Seq blobs = Joined({x, Seq{MakeSym(">="), EmptyBlob(), MakeWord("AND")}, exactTest});
    return Seq{MakeGroup(Joined({Seq{MakeGroup(numbers), MakeWord("OR"), MakeGroup(blobs)}}))};
}

// A column, a literal or a bind (with signs): no call, subquery or CASE.
bool IsSimple(const Seq& expr) {
    std::size_t i = 0;
    while (i < expr.size() && (IsSym(expr[i], "-") || IsSym(expr[i], "+"))) ++i;
    return std::none_of(expr.begin() + static_cast<std::ptrdiff_t>(i), expr.end(),
                        [](const Node& n) { return n.group || IsKw(n, "CASE"); });
}

bool NeedsExact(const Operand& a, const Operand& b) {
    if (a.width == Width::None || b.width == Width::None) return false;
    return a.width == Width::Wide || b.width == Width::Wide;
}

}  // namespace

bool CharsOfOtherLengths(const ExprType& a, const ExprType& b) {
    const CharShape x = CharShapeOf(a.declared), y = CharShapeOf(b.declared);
    return x.length && y.length && x != y;
}

int CompareBlankPadded(void*, int sizeA, const void* a, int sizeB, const void* b) {
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    const int common = std::min(sizeA, sizeB);
    if (common > 0)
        if (const int c = std::memcmp(x, y, static_cast<std::size_t>(common))) return c;
    // the longer one's rest against the blanks the shorter is padded with
    for (int k = common; k < sizeA; ++k)
        if (x[k] != ' ') return x[k] < ' ' ? -1 : 1;
    for (int k = common; k < sizeB; ++k)
        if (y[k] != ' ') return y[k] < ' ' ? 1 : -1;
    return 0;
}

char KindOfDeclaredType(std::string_view declared) {
    switch (KindOfDeclared(std::string(declared).c_str())) {
        case DbFieldKind::Number: return 'N';
        case DbFieldKind::Text: return 'S';
        case DbFieldKind::Date: return 'D';
        case DbFieldKind::Timestamp: return 'T';
        default: return 'O';
    }
}

bool IsNarrowNumberType(std::string_view declared) {
    const DeclaredParts p = PartsOf(declared);
    if (p.name == "BINARY_DOUBLE" || p.name == "BINARY_FLOAT") return true;
    std::vector<long long> n;
    for (const std::string& a : p.args) {
        const std::optional<long long> v = LeadingInteger(a);
        if (!v) return false;
        n.push_back(*v);
    }
    // FLOAT(p) (NUMBER_BITS(p), or FLOAT(p) in a file made before): p bits
    // keep ceil(p * log10(2)) digits, up to 49 bits 15, which a double holds
    if (p.name == "NUMBER_BITS" || p.name == "FLOAT") return n.size() == 1 && n[0] <= 49;
    if (p.name != "NUMBER") return false;
    if (n.size() == 1) return n[0] <= 18;
    return n.size() == 2 && (n[0] <= 15 || (n[1] <= 0 && n[0] - n[1] <= 18));
}

namespace {

// GROUP BY items and the items of SELECT DISTINCT: no LOB among them.
void RefuseLobGroups(const Seq& level, const TableScope& scope, const DialectContext& ctx) {
    for (std::size_t i = 0; i + 1 < level.size(); ++i) {
        std::vector<Seq> items;
        if (IsKw(level[i], "GROUP") && IsKw(level[i + 1], "BY")) {
            std::size_t end = i + 2;
            while (end < level.size() && !IsKw(level[end], "HAVING") && !IsKw(level[end], "ORDER") &&
                   !IsSetOperator(level[end]) && !IsSym(level[end], ";"))
                ++end;
            items = SplitCommas(Slice(level, i + 2, end));
        } else if (IsKw(level[i], "SELECT") && (IsKw(level[i + 1], "DISTINCT") || IsKw(level[i + 1], "UNIQUE"))) {
            for (const Block& b : FindBlocks(level))
                if (b.begin == i) items = SplitCommas(Slice(level, b.listBegin, ListEnd(b)));
            for (Seq& item : items) item = WithoutAlias(item);
        }
        for (const Seq& item : items)
            if (!item.empty() && !item[0].group && !IsStar(item)) RefuseLob(TypeOfExpr(item, scope, ctx, 0));
    }
}

// The columns a JOIN ... USING (c, ...) or a NATURAL JOIN at i joins on.
std::vector<std::string> JoinedColumns(const Seq& level, std::size_t i, const std::vector<ScopeTable>& tables,
                                       const DialectContext& ctx) {
    std::vector<std::string> columns;
    if (IsKw(level[i], "USING")) {
        if (i + 1 >= level.size() || !level[i + 1].group || IsSubquery(level[i + 1])) return {};
        for (const Seq& c : SplitCommas(level[i + 1].kids))
            if (c.size() == 1 && IsName(c[0])) columns.push_back(NameOf(c[0].tok));
        return columns;
    }
    std::vector<std::string> seen;
    for (const ScopeTable& t : tables)
        for (const Seq& c : ColumnsOf(t, false, ctx)) {
            const std::string name = NameOf(c[0].tok);
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) columns.push_back(name);
            else seen.push_back(name);
        }
    return columns;
}

// A join USING its columns, or a NATURAL join, compares them as SQLite does:
// where two of their types would meet in a server's conversion (a NUMBER and a
// BINARY_DOUBLE, a DATE and a TIMESTAMP, CHARs of different lengths, a text and
// a number), the store refuses it rather than answer otherwise.
void RefuseConvertingJoins(const Seq& level, const TableScope& scope, const DialectContext& ctx) {
    if (scope.empty()) return;
    const std::vector<ScopeTable>& tables = scope.back();
    for (std::size_t i = 0; i < level.size(); ++i) {
        if (!IsKw(level[i], "USING") && !level[i].tok.IsWord("NATURAL")) continue;
        for (const std::string& column : JoinedColumns(level, i, tables, ctx)) {
            std::vector<ExprType> types;
            for (const ScopeTable& t : tables) {
                if (t.ref.empty()) continue;
                const Seq ref{MakeTok(TokKind::QuotedName, SqlQuoteName(t.ref)), MakeSym("."),
                              MakeTok(TokKind::QuotedName, SqlQuoteName(column))};
                const ExprType type = TypeOfExpr(ref, scope, ctx, 0);
                if (type.kind && type.kind != 'O') types.push_back(type);
            }
            for (const ExprType& a : types)
                for (const ExprType& b : types) {
                    const char ra = ComparisonRank(a), rb = ComparisonRank(b);
                    const bool textAndNumber = ra == 'S' && (rb == 'n' || rb == 'f' || rb == 'd');
                    const CharShape ca = CharShapeOf(a.declared), cb = CharShapeOf(b.declared);
                    if (CommonCast(ra, rb) || textAndNumber || (ca.length && cb.length && ca != cb))
                        throw DbProviderError("ORA-03001: unimplemented feature (a join on the column " + column +
                                              " of two types a server converts: write it with ON)");
                }
        }
    }
}

}  // namespace

void RewriteValueOrder(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    // the tables the level names now (the rewrites of grouping sets and the like wrap its parts in subqueries)
    TableScope now = scope;
    if (!now.empty()) {
        now.pop_back();
        std::vector<ScopeTable> tables = LevelTables(level, now, ctx);
        now.push_back(std::move(tables));
    }
    RefuseLobGroups(level, now, ctx);
    RefuseConvertingJoins(level, now, ctx);
    CastToCompoundTypes(level, now, ctx);
    KeyOrderItems(level, now, ctx);
    KeyExtremes(level, now, ctx);
    PadCharComparisons(level, now, ctx);
}

void RewriteNumberComparisons(Seq& level, const TableScope& scope, const DialectContext& ctx) {
    for (std::size_t k = 1; k + 1 < level.size(); ++k) {
        const bool between = IsKw(level[k], "BETWEEN");
        if (!between && !(IsSym(level[k], "<") || IsSym(level[k], ">") || IsSym(level[k], "<=") || IsSym(level[k], ">=")))
            continue;
        const bool negated = between && IsKw(level[k - 1], "NOT");
        const std::size_t before = negated ? k - 1 : k;
        if (before == 0) continue;
        if (between && (level[before - 1].tok.IsWord("ROWS") || level[before - 1].tok.IsWord("RANGE") ||
                        level[before - 1].tok.IsWord("GROUPS")))
            continue;
        const std::size_t from = TermStartBefore(level, before);
        const std::size_t to = ParseTerm(level, k + 1);
        if (from == before || to == k + 1 || !StandsAlone(level, from, before)) continue;
        std::size_t end = to, high = to;
        if (between) {
            if (to + 1 >= level.size() || !IsKw(level[to], "AND")) continue;
            high = ParseTerm(level, to + 1);
            if (high == to + 1) continue;
            end = high;
        }
        if (!StandsAlone(level, k + 1, end) || (between && !StandsAlone(level, to + 1, high))) continue;
        const Seq x = Slice(level, from, before), a = Slice(level, k + 1, to);
        const Seq b = between ? Slice(level, to + 1, high) : Seq{};
        if (NamesPseudoColumn(x) || NamesPseudoColumn(a) || NamesPseudoColumn(b)) continue;
        const Operand ox = Classify(x, scope, ctx), oa = Classify(a, scope, ctx);
        const Operand ob = between ? Classify(b, scope, ctx) : oa;
        // A computed side is compared by value whatever its type (a text that
        // is no number beside a number fails as on a server); columns and
        // literals only when a number may be kept as a BLOB.
        const bool simple = IsSimple(x) && IsSimple(a) && IsSimple(b);
        if (simple && !NeedsExact(ox, oa) && !NeedsExact(ox, ob)) continue;
        Seq with;
        if (between) {
            const Seq exact = Joined({Compare(x, ">=", a), Seq{MakeWord("AND")}, Compare(x, "<=", b)});
            if (ox.column && ox.width == Width::Wide && oa.width == Width::Narrow && ob.width == Width::Narrow)
                with = SplitByStorage(x, Joined({x, Seq{MakeWord("BETWEEN")}, a, Seq{MakeWord("AND")}, b}), exact);
            else
                with = Seq{MakeGroup(exact)};
            if (negated) with.insert(with.begin(), MakeWord("NOT"));
        } else {
            const std::string op = level[k].tok.text;
            if (ox.column && ox.width == Width::Wide && oa.width == Width::Narrow)
                with = SplitByStorage(x, Joined({x, Seq{MakeSym(op)}, a}), Compare(x, op, a));
            else if (oa.column && oa.width == Width::Wide && ox.width == Width::Narrow)
                with = SplitByStorage(a, Joined({a, Seq{MakeSym(Flipped(op))}, x}), Compare(a, Flipped(op), x));
            else
                with = Compare(x, op, a);
        }
        const std::size_t size = with.size();
        Replace(level, from, end, std::move(with));
        k = from + size - 1;
    }
}

}  // namespace oradialect
