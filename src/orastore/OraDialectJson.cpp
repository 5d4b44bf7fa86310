// JSON_TABLE in a FROM clause, over a literal or a column of a table before
// it, as SQLite's json_each: the row path's array (path ending in "[*]") gives
// one row per element, any other row path one row. Each column reference
// (alias.COL or COL) becomes the column's value read from the row with its
// PATH ('$.name' when none is given), a text column as text; FOR ORDINALITY
// numbers the rows from 1. SELECT * and alias.* list the columns.
#include "orastore/OraDialectGroups.h"

#include "orastore/OraLexer.h"

#include <string>
#include <vector>

namespace oradialect {
namespace {

struct JsonColumn {
    std::string name;  // as Oracle names it
    std::string path;  // '$...' (quoted text literal)
    bool ordinality = false;
    bool text = false;  // VARCHAR2, CHAR, CLOB
};

struct JsonTable {
    std::string alias;
    std::vector<Node> other;  // the one other FROM item's name or alias, if there is exactly one
    std::vector<JsonColumn> columns;
    bool each = false;  // one row per array element
};

bool IsString(const Node& n) { return !n.group && n.tok.kind == TokKind::String; }

std::string Unquoted(const std::string& literal) {
    std::string out;
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        out += literal[i];
        if (literal[i] == '\'') ++i;
    }
    return out;
}

// The column definitions of COLUMNS (...); false for a form not read here
// (NESTED PATH).
bool ReadColumns(const Seq& defs, std::vector<JsonColumn>& out) {
    for (const Seq& def : SplitCommas(defs)) {
        if (def.empty() || !IsName(def[0])) return false;
        JsonColumn c;
        c.name = NameOf(def[0].tok);
        if (def[0].tok.IsWord("NESTED")) return false;
        std::size_t k = 1;
        if (k + 1 < def.size() && IsKw(def[k], "FOR") && def[k + 1].tok.IsWord("ORDINALITY")) {
            c.ordinality = true;
            out.push_back(std::move(c));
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
        out.push_back(std::move(c));
    }
    return !out.empty();
}

// The value of a column in the row of the table's json_each.
Seq ColumnValue(const JsonTable& t, const JsonColumn& c) {
    const Node alias = MakeTok(TokKind::QuotedName, SqlQuoteName(t.alias));
    auto field = [&](const char* name) { return Seq{alias, MakeSym("."), MakeWord(name)}; };
    Seq value;
    if (c.ordinality) {
        if (!t.each) return Seq{MakeTok(TokKind::Number, "1")};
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
        std::size_t k = 1;
        while (k < args[1].size() && !args[1][k].tok.IsWord("COLUMNS")) ++k;
        if (k + 1 >= args[1].size() || !args[1][k + 1].group || !ReadColumns(args[1][k + 1].kids, t.columns)) return;
        std::string rowPath = Unquoted(args[1][0].tok.text);
        t.each = rowPath.size() >= 3 && rowPath.compare(rowPath.size() - 3, 3, "[*]") == 0;
        if (t.each) rowPath.resize(rowPath.size() - 3);
        // [AS] alias
        std::size_t end = j + 2;
        if (end < seq.size() && IsKw(seq[end], "AS")) ++end;
        if (end < seq.size() && IsPlainName(seq[end])) {
            t.alias = NameOf(seq[end].tok);
            ++end;
        } else {
            t.alias = "ORA$JSON_TABLE" + std::to_string(serial);
        }
        Seq source;
        Seq rowArgs = doc;
        if (t.each) {
            rowArgs.push_back(MakeSym(","));
            rowArgs.push_back(MakeTok(TokKind::String, SqlQuoteText(rowPath)));
            source = {MakeWord("json_each"), MakeGroup(std::move(rowArgs))};
        } else {
            // one row: the value at the path (json_extract marks an object
            // or array as JSON, so that json_array keeps it one)
            Seq at = doc;
            at.push_back(MakeSym(","));
            at.push_back(MakeTok(TokKind::String, SqlQuoteText(rowPath)));
            Seq one{MakeWord("json_array"), MakeGroup({MakeWord("json_extract"), MakeGroup(std::move(at))})};
            source = {MakeWord("json_each"), MakeGroup(std::move(one))};
        }
        source.push_back(MakeWord("AS"));
        source.push_back(MakeTok(TokKind::QuotedName, SqlQuoteName(t.alias)));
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
    }
}

}  // namespace oradialect
