// JSON_TABLE in a FROM clause, over a literal or a column of a table before
// it (a text, CLOB or BLOB), as SQLite's json_each: a path ending in "[*]"
// gives one row per element of the array there (a lone value counts as an
// array of one), any other path one row. A NESTED [PATH] 'path' COLUMNS (...)
// joins the rows of its path under each row of the level above, that row kept
// once with NULL columns when the path finds nothing (an outer join, as on a
// server); two NESTED clauses side by side are refused. Each column reference
// (alias.COL or COL) becomes the column's value read from its level's row with
// its PATH ('$.name' when none is given), a text column as text; FOR
// ORDINALITY numbers the rows from 1. SELECT * and alias.* list the columns.
#include "orastore/OraDialectGroups.h"

#include "dbclient/DbProvider.h"
#include "orastore/OraLexer.h"

#include <string>
#include <vector>

namespace oradialect {
namespace {

bool IsString(const Node& n) { return !n.group && n.tok.kind == TokKind::String; }

std::string Unquoted(const std::string& literal) {
    std::string out;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        out += literal[i];
        if (literal[i] == '\'') ++i;
    }
    return out;
}

struct JsonColumn {
    std::string name;  // as Oracle names it
    std::string path;  // '$...' (quoted text literal)
    bool ordinality = false;
    bool text = false;  // VARCHAR2, CHAR, CLOB
    std::size_t level = 0;
};

// The row path of the table (level 0) or of a NESTED clause: its rows are the
// elements of the array there (each) or the one value there.
struct JsonLevel {
    std::string path;  // without a trailing [*]
    bool each = false;
};

struct JsonTable {
    std::string alias;
    std::vector<Node> other;  // the one other FROM item's name or alias, if there is exactly one
    std::vector<JsonColumn> columns;
    std::vector<JsonLevel> levels;
};

constexpr const char* kErrSiblings = "ORA-03001: unimplemented feature (JSON_TABLE with two NESTED PATH clauses side by side)";

// The name of a level's json_each: the table's alias, then alias$1, alias$2 for nested paths.
std::string LevelAlias(const JsonTable& t, std::size_t level) {
    return level == 0 ? t.alias : t.alias + "$" + std::to_string(level);
}

JsonLevel ReadLevel(const std::string& literal) {
    JsonLevel l;
    l.path = Unquoted(literal);
    l.each = l.path.size() >= 3 && l.path.compare(l.path.size() - 3, 3, "[*]") == 0;
    if (l.each) l.path.resize(l.path.size() - 3);
    return l;
}

// The column definitions of COLUMNS (...) of a level, its NESTED clauses
// as further levels; false for a form not read here (EXISTS).
bool ReadColumns(const Seq& defs, std::size_t level, JsonTable& t) {
    bool nested = false;
    for (const Seq& def : SplitCommas(defs)) {
        if (def.empty() || !IsName(def[0])) return false;
        if (def[0].tok.IsWord("NESTED")) {
            // NESTED [PATH] 'path' COLUMNS (...)
            std::size_t k = 1;
            if (k < def.size() && def[k].tok.IsWord("PATH")) ++k;
            if (k + 2 >= def.size() || !IsString(def[k]) || !def[k + 1].tok.IsWord("COLUMNS") || !def[k + 2].group ||
                k + 3 != def.size())
                return false;
            if (nested) throw DbProviderError(kErrSiblings);
            nested = true;
            t.levels.push_back(ReadLevel(def[k].tok.text));
            if (!ReadColumns(def[k + 2].kids, t.levels.size() - 1, t)) return false;
            continue;
        }
        JsonColumn c;
        c.name = NameOf(def[0].tok);
        c.level = level;
        std::size_t k = 1;
        if (k + 1 < def.size() && IsKw(def[k], "FOR") && def[k + 1].tok.IsWord("ORDINALITY")) {
            c.ordinality = true;
            t.columns.push_back(std::move(c));
            continue;
        }
        if (k < def.size() && !def[k].group && def[k].tok.kind == TokKind::Word) {
            c.text = def[k].tok.IsWord("VARCHAR2") || def[k].tok.IsWord("VARCHAR") || def[k].tok.IsWord("CHAR") ||
                     def[k].tok.IsWord("CLOB") || def[k].tok.IsWord("NVARCHAR2");
        }
        c.path = SqlQuoteText("$." + (def[0].tok.kind == TokKind::QuotedName ? c.name : def[0].tok.text));
        for (; k < def.size(); ++k) {
            if (def[k].tok.IsWord("EXISTS")) return false;
            if (def[k].tok.IsWord("PATH") && k + 1 < def.size() && IsString(def[k + 1])) c.path = def[k + 1].tok.text;
        }
        t.columns.push_back(std::move(c));
    }
    return !t.columns.empty();
}

// The value of a column in the row of the table's json_each.
Seq ColumnValue(const JsonTable& t, const JsonColumn& c) {
    const Node alias = MakeTok(TokKind::QuotedName, SqlQuoteName(LevelAlias(t, c.level)));
    auto field = [&](const char* name) { return Seq{alias, MakeSym("."), MakeWord(name)}; };
    Seq value;
    if (c.ordinality) {
        if (!t.levels[c.level].each) return Seq{MakeTok(TokKind::Number, "1")};
        value = field("key");
        value.push_back(MakeSym("+"));
        value.push_back(MakeTok(TokKind::Number, "1"));
        return Seq{MakeGroup(std::move(value))};
    }
    if (Unquoted(c.path) == "$") {
        value = field("value");
    } else {
        // Only an object or array element has members to read.
        Seq args = field("value");
        args.push_back(MakeSym(","));
        args.push_back(MakeTok(TokKind::String, c.path));
        Seq test = field("type");
        value = {MakeWord("CASE"), MakeWord("WHEN")};
        value.insert(value.end(), test.begin(), test.end());
        value.push_back(MakeWord("IN"));
        value.push_back(MakeGroup(JoinWith({Seq{MakeTok(TokKind::String, "'object'")}, Seq{MakeTok(TokKind::String, "'array'")}},
                                           MakeSym(","))));
        value.push_back(MakeWord("THEN"));
        value.push_back(MakeWord("json_extract"));
        value.push_back(MakeGroup(std::move(args)));
        value.push_back(MakeWord("END"));
    }
    if (c.text) return Seq{MakeWord("to_char"), MakeGroup({MakeGroup(std::move(value))})};
    return Seq{MakeGroup(std::move(value))};
}

// json_each's own columns, which a bare name of the other table must not meet.
bool IsEachColumn(const Node& name) {
    for (const char* c : {"KEY", "VALUE", "TYPE", "ATOM", "ID", "PARENT", "FULLKEY", "PATH"})
        if (NameOf(name.tok) == c) return true;
    return false;
}

const JsonColumn* FindColumn(const JsonTable& t, const Node& name) {
    if (!IsName(name)) return nullptr;
    const std::string n = NameOf(name.tok);
    for (const JsonColumn& c : t.columns)
        if (c.name == n) return &c;
    return nullptr;
}

// alias.COL anywhere in the level; a bare COL outside the FROM list's items.
void ReplaceReferences(Seq& seq, const JsonTable& t, bool top) {
    bool inFrom = false;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        Node& n = seq[i];
        if (n.group) {
            ReplaceReferences(n.kids, t, false);
            continue;
        }
        if (top && IsKw(n, "FROM")) inFrom = true;
        else if (top && (IsKw(n, "WHERE") || IsKw(n, "GROUP") || IsKw(n, "ORDER") || IsKw(n, "HAVING") || IsKw(n, "ON")))
            inFrom = false;
        if (i + 2 < seq.size() && IsName(n) && NameOf(n.tok) == t.alias && IsSym(seq[i + 1], ".")) {
            if (const JsonColumn* c = FindColumn(t, seq[i + 2])) {
                const Seq value = ColumnValue(t, *c);
                seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(i + 3));
                seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), value.begin(), value.end());
                i += value.size() - 1;
            }
            continue;
        }
        if (inFrom || !IsPlainName(n)) continue;
        const bool qualified = i > 0 && IsSym(seq[i - 1], ".");
        const bool called = i + 1 < seq.size() && (seq[i + 1].group || IsSym(seq[i + 1], "."));
        const bool named = i > 0 && IsKw(seq[i - 1], "AS");
        if (qualified || called || named) continue;
        if (const JsonColumn* c = FindColumn(t, n)) {
            const Seq value = ColumnValue(t, *c);
            seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i));
            seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), value.begin(), value.end());
            i += value.size() - 1;
        } else if (IsEachColumn(n) && t.other.size() == 1) {
            seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), {t.other[0], MakeSym(".")});
            i += 2;
        }
    }
}

Seq ColumnList(const JsonTable& t) {
    std::vector<Seq> items;
    for (const JsonColumn& c : t.columns) {
        Seq item = ColumnValue(t, c);
        item.push_back(MakeWord("AS"));
        item.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(c.name)));
        items.push_back(std::move(item));
    }
    return JoinWith(items, MakeSym(","));
}

// SELECT * lists every FROM item: a table as name.*, the JSON table's
// columns; alias.* the JSON table's columns.
void ExpandStars(Seq& seq, const JsonTable& t, std::size_t select, std::size_t from, std::size_t fromEnd) {
    std::vector<Seq> fromItems = SplitCommas(Slice(seq, from + 1, fromEnd));
    for (std::size_t i = select + 1; i < from; ++i) {
        if (i + 2 < from && IsName(seq[i]) && NameOf(seq[i].tok) == t.alias && IsSym(seq[i + 1], ".") &&
            IsSym(seq[i + 2], "*")) {
            const Seq list = ColumnList(t);
            seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(i + 3));
            seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), list.begin(), list.end());
            return;
        }
        const bool star = IsSym(seq[i], "*") && (i == select + 1 || IsSym(seq[i - 1], ","));
        if (!star) continue;
        std::vector<Seq> parts;
        for (const Seq& item : fromItems) {
            if (item.empty()) continue;
            if (item[0].tok.IsWord("json_each")) {
                parts.push_back(ColumnList(t));
                continue;
            }
            // [owner.]table [alias]: the alias or the table's name
            const Node& last = item.back();
            if (!IsName(last)) return;  // a join or a subquery without alias: left as it is
            parts.push_back(Seq{last, MakeSym("."), MakeSym("*")});
        }
        const Seq list = JoinWith(parts, MakeSym(","));
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i), list.begin(), list.end());
        return;
    }
}

Seq TreeOf(const std::string& sql) {
    auto toks = TokenizeOracleSql(sql);
    if (!toks) return {};
    auto tree = BuildTree(*toks);
    return tree ? std::move(*tree) : Seq{};
}

// json_each over the rows a level's path finds in value: the elements of an
// array there (each), else the one value there; none where the path finds
// nothing or the guard (when given) fails.
std::string RowsOf(const std::string& value, const JsonLevel& level, const std::string& guard) {
    const std::string path = SqlQuoteText(level.path.empty() ? "$" : level.path);
    const std::string at = "json_extract(" + value + ", " + path + ")";
    const std::string type = "json_type(" + value + ", " + path + ")";
    std::string rows = "CASE";
    if (!guard.empty()) rows += " WHEN NOT (" + guard + ") THEN NULL";
    if (level.each) rows += " WHEN " + type + " = 'array' THEN " + at;
    // json_extract marks an object or array as JSON, so that json_array keeps it one
    rows += " WHEN " + type + " IS NOT NULL THEN json_array(" + at + ") END";
    return "json_each(" + rows + ")";
}

// The NESTED levels, each joined under the row of the level above, at the end
// of the FROM clause (after any ON of the table's own join).
void AddNestedLevels(Seq& seq, const JsonTable& t) {
    if (t.levels.size() < 2) return;
    const std::string alias = SqlQuoteName(t.alias);
    std::size_t at = 0;
    while (at + 3 < seq.size() && !(seq[at].tok.IsWord("json_each") && IsKw(seq[at + 2], "AS") && seq[at + 3].tok.text == alias))
        ++at;
    if (at + 3 >= seq.size()) return;
    while (at < seq.size() && !IsKw(seq[at], "WHERE") && !IsKw(seq[at], "GROUP") && !IsKw(seq[at], "ORDER") &&
           !IsKw(seq[at], "HAVING") && !IsKw(seq[at], "UNION") && !IsKw(seq[at], "CONNECT") && !IsKw(seq[at], "START") &&
           !IsSym(seq[at], ";"))
        ++at;
    std::string joins;
    for (std::size_t l = 1; l < t.levels.size(); ++l) {
        const std::string parent = SqlQuoteName(LevelAlias(t, l - 1));
        joins += " LEFT JOIN " + RowsOf(parent + ".value", t.levels[l], parent + ".type IN ('object', 'array')") + " AS " +
                 SqlQuoteName(LevelAlias(t, l)) + " ON 1 = 1";
    }
    const Seq tree = TreeOf(joins);
    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(at), tree.begin(), tree.end());
}

}  // namespace

void RewriteJsonTable(Seq& seq) {
    for (int serial = 1;; ++serial) {
        std::size_t j = 0;
        for (; j + 1 < seq.size(); ++j)
            if (!seq[j].group && seq[j].tok.IsWord("JSON_TABLE") && seq[j + 1].group && j > 0 &&
                (IsKw(seq[j - 1], "FROM") || IsSym(seq[j - 1], ",") || IsKw(seq[j - 1], "JOIN")))
                break;
        if (j + 1 >= seq.size()) return;
        std::vector<Seq> args = SplitCommas(seq[j + 1].kids);
        if (args.size() != 2 || args[0].empty() || args[1].empty() || !IsString(args[1][0])) return;
        Seq doc = args[0];
        if (doc.size() > 2 && doc[doc.size() - 2].tok.IsWord("FORMAT") && doc.back().tok.IsWord("JSON")) doc.resize(doc.size() - 2);
        JsonTable t;
        t.levels.push_back(ReadLevel(args[1][0].tok.text));
        std::size_t k = 1;
        while (k < args[1].size() && !args[1][k].tok.IsWord("COLUMNS")) ++k;
        if (k + 1 >= args[1].size() || !args[1][k + 1].group || !ReadColumns(args[1][k + 1].kids, 0, t)) return;
        // [AS] alias
        std::size_t end = j + 2;
        if (end < seq.size() && IsKw(seq[end], "AS")) ++end;
        if (end < seq.size() && IsPlainName(seq[end])) {
            t.alias = NameOf(seq[end].tok);
            ++end;
        } else {
            t.alias = "ORA$JSON_TABLE" + std::to_string(serial);
        }
        // the document in strict syntax, also from a BLOB; NULL (no rows) when malformed
        std::string docText;
        Emit(doc, docText);
        const std::string text = "ora_json_text(" + docText + ")";
        Seq source = TreeOf(RowsOf(text, t.levels[0], "") + " AS " + SqlQuoteName(t.alias));
        if (source.empty()) return;
        seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(j), seq.begin() + static_cast<std::ptrdiff_t>(end));
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(j), source.begin(), source.end());

        // The level's SELECT and FROM around it.
        std::size_t select = j, from = j;
        while (select > 0 && !IsKw(seq[select], "SELECT")) --select;
        while (from > 0 && !IsKw(seq[from], "FROM")) --from;
        std::size_t fromEnd = from + 1;
        while (fromEnd < seq.size() && !IsKw(seq[fromEnd], "WHERE") && !IsKw(seq[fromEnd], "GROUP") &&
               !IsKw(seq[fromEnd], "ORDER") && !IsKw(seq[fromEnd], "HAVING") && !IsKw(seq[fromEnd], "UNION") &&
               !IsKw(seq[fromEnd], "CONNECT") && !IsKw(seq[fromEnd], "START") && !IsSym(seq[fromEnd], ";"))
            ++fromEnd;
        std::vector<Node> others;
        for (const Seq& item : SplitCommas(Slice(seq, from + 1, fromEnd)))
            if (!item.empty() && !item[0].tok.IsWord("json_each") && IsName(item.back())) others.push_back(item.back());
        if (others.size() == 1) t.other = others;
        if (IsKw(seq[select], "SELECT") && select < from) ExpandStars(seq, t, select, from, fromEnd);
        ReplaceReferences(seq, t, true);
        AddNestedLevels(seq, t);
    }
}

}  // namespace oradialect
