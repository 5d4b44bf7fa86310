#include "orastore/OraCompound.h"

#include "dbclient/DbProvider.h"

namespace {

[[noreturn]] void Fail(const std::string& text) { throw DbProviderError(text); }

constexpr const char* kUnsupported = "ORA-03001: unimplemented feature";

// The significant tokens of a statement with their place in the text.
class TokenList {
public:
    explicit TokenList(std::string_view sql) : sql_(sql), t_(OraLexSignificant(sql)) {}
    TokenList(std::string_view sql, std::vector<OraToken> significant) : sql_(sql), t_(std::move(significant)) {}
    std::size_t Size() const { return t_.size(); }
    const OraToken& operator[](std::size_t i) const { return t_[i]; }
    bool Word(std::size_t i, std::string_view w) const { return i < t_.size() && OraIsWord(t_[i], w); }
    bool Sym(std::size_t i, std::string_view s) const { return i < t_.size() && OraIsSymbol(t_[i], s); }
    // Text of tokens [a, b).
    std::string Span(std::size_t a, std::size_t b) const {
        if (a >= b || a >= t_.size()) return {};
        const char* from = t_[a].text.data();
        const char* to = t_[b - 1].text.data() + t_[b - 1].text.size();
        return std::string(from, static_cast<std::size_t>(to - from));
    }
    // The index after the group that opens at i ("(" ... ")").
    std::size_t GroupEnd(std::size_t i) const {
        int depth = 0;
        for (; i < t_.size(); ++i) {
            if (Sym(i, "(")) ++depth;
            if (Sym(i, ")") && --depth == 0) return i + 1;
        }
        Fail("ORA-00907: missing right parenthesis");
    }
    // The next index at depth 0 (from i) where pred holds, or Size().
    template <typename Pred>
    std::size_t Find(std::size_t i, const Pred& pred) const {
        int depth = 0;
        for (; i < t_.size(); ++i) {
            if (depth == 0 && pred(i)) return i;
            if (Sym(i, "(")) ++depth;
            if (Sym(i, ")")) --depth;
        }
        return t_.size();
    }

private:
    std::string_view sql_;
    std::vector<OraToken> t_;
};

bool IsNameToken(const OraToken& t) { return t.kind == OraTokKind::Word || t.kind == OraTokKind::Quoted; }

// ---- blocks ----

class BlockParser {
public:
    BlockParser(std::string_view sql, std::vector<OraToken> significant) : t_(sql, std::move(significant)) {}

    OraBlock Parse() {
        OraBlock b = Block();
        if (t_.Sym(i_, ";")) ++i_;
        if (i_ < t_.Size() && !t_.Sym(i_, "/")) Fail("ORA-06550: PLS-00103: Encountered the symbol \"" +
                                                      std::string(t_[i_].text) + "\"");
        return b;
    }

private:
    // [DECLARE ...] BEGIN items [EXCEPTION handlers] END [name]
    OraBlock Block() {
        if (t_.Word(i_, "DECLARE")) {
            while (i_ < t_.Size() && !t_.Word(i_, "BEGIN")) ++i_;  // declarations are not used
        }
        if (!t_.Word(i_, "BEGIN")) Fail("ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\"");
        ++i_;
        OraBlock b;
        b.body = Items();
        if (b.body.empty()) Fail("ORA-06550: PLS-00103: Encountered the symbol \"END\"");
        if (t_.Word(i_, "EXCEPTION")) {
            ++i_;
            while (t_.Word(i_, "WHEN")) {
                ++i_;
                OraBlockHandler h;
                bool others = false;
                for (;;) {
                    if (i_ >= t_.Size() || !IsNameToken(t_[i_])) Fail(kUnsupported);
                    const std::string name = OraNameOf(t_[i_++]);
                    if (name == "OTHERS") others = true;
                    else h.errors.push_back(ErrorOfException(name));
                    if (!t_.Word(i_, "OR")) break;
                    ++i_;
                }
                if (others) h.errors.clear();
                if (!t_.Word(i_, "THEN")) Fail("ORA-06550: PLS-00103: Encountered the symbol \"THEN\"");
                ++i_;
                h.body = Items();
                b.handlers.push_back(std::move(h));
            }
        }
        if (!t_.Word(i_, "END")) Fail("ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\"");
        ++i_;
        if (i_ < t_.Size() && IsNameToken(t_[i_]) && !t_.Sym(i_, ";")) ++i_;  // END name
        return b;
    }

    static std::string ErrorOfException(const std::string& name) {
        static const std::pair<const char*, const char*> kNames[] = {
            {"DUP_VAL_ON_INDEX", "ORA-00001"}, {"NO_DATA_FOUND", "ORA-01403"}, {"ZERO_DIVIDE", "ORA-01476"},
            {"INVALID_NUMBER", "ORA-01722"},   {"VALUE_ERROR", "ORA-06502"},   {"TOO_MANY_ROWS", "ORA-01422"},
        };
        for (const auto& [n, code] : kNames)
            if (name == n) return code;
        Fail(kUnsupported);
    }

    // Statements up to EXCEPTION, END or the next handler.
    std::vector<OraBlockItem> Items() {
        std::vector<OraBlockItem> items;
        while (i_ < t_.Size() && !t_.Word(i_, "END") && !t_.Word(i_, "EXCEPTION") && !t_.Word(i_, "WHEN")) {
            OraBlockItem item;
            if (t_.Word(i_, "BEGIN") || t_.Word(i_, "DECLARE")) {
                item.nested.push_back(Block());
            } else {
                const std::size_t end = t_.Find(i_, [&](std::size_t k) { return t_.Sym(k, ";"); });
                item.sql = Statement(i_, end);
                i_ = end;
            }
            if (!t_.Sym(i_, ";")) Fail("ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\"");
            ++i_;
            items.push_back(std::move(item));
        }
        return items;
    }

    // The text to run for the statement [a, b); empty for NULL.
    std::string Statement(std::size_t a, std::size_t b) const {
        if (a >= b) Fail("ORA-06550: PLS-00103: Encountered the symbol \";\"");
        if (t_.Word(a, "NULL") && b == a + 1) return {};
        for (std::string_view w : {"INSERT", "UPDATE", "DELETE", "MERGE", "COMMIT", "ROLLBACK"})
            if (t_.Word(a, w)) return t_.Span(a, b);
        if (t_.Word(a, "EXECUTE") && t_.Word(a + 1, "IMMEDIATE")) {
            // a text made of literals: 'a' || 'b'
            std::string text;
            for (std::size_t k = a + 2; k < b; ++k) {
                if (t_[k].kind == OraTokKind::String) text += OraStringValue(t_[k]);
                else if (!t_.Sym(k, "||")) Fail(kUnsupported);
            }
            if (text.empty()) Fail(kUnsupported);
            return text;
        }
        if (t_.Word(a, "DBMS_OUTPUT") && t_.Sym(a + 1, ".")) return {};  // output goes nowhere here
        Fail(kUnsupported);
    }

    TokenList t_;
    std::size_t i_ = 0;
};

// ---- MERGE ----

struct Source {
    std::string text;   // table name or (query)
    std::string alias;  // may be empty
};

// [owner.]name or (query), then an optional alias (not the word stopAt).
Source ReadSource(const TokenList& t, std::size_t& i, std::string_view stopAt) {
    Source s;
    const std::size_t start = i;
    if (t.Sym(i, "(")) {
        i = t.GroupEnd(i);
    } else {
        if (i >= t.Size() || !IsNameToken(t[i])) Fail("ORA-00903: invalid table name");
        ++i;
        if (t.Sym(i, ".") && i + 1 < t.Size() && IsNameToken(t[i + 1])) i += 2;
    }
    s.text = t.Span(start, i);
    if (i < t.Size() && IsNameToken(t[i]) && !t.Word(i, stopAt)) s.alias = std::string(t[i++].text);
    return s;
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
    std::string out;
    for (std::size_t k = 0; k < parts.size(); ++k) out += (k ? std::string(sep) : std::string()) + parts[k];
    return out;
}

}  // namespace

OraCompoundKind OraCompoundKindOf(const std::vector<OraToken>& t) {
    if (t.empty()) return OraCompoundKind::None;
    if (OraIsWord(t[0], "BEGIN") || OraIsWord(t[0], "DECLARE")) return OraCompoundKind::Block;
    if (OraIsWord(t[0], "MERGE")) return OraCompoundKind::Merge;
    if (OraIsWord(t[0], "INSERT") && t.size() > 1 && (OraIsWord(t[1], "ALL") || OraIsWord(t[1], "FIRST")))
        return OraCompoundKind::InsertAll;
    return OraCompoundKind::None;
}

OraBlock ParseOraBlock(std::string_view sql, std::vector<OraToken> significant) {
    return BlockParser(sql, std::move(significant)).Parse();
}

std::vector<OraPlanStep> PlanOraMerge(std::string_view sql) {
    const TokenList t(sql);
    std::size_t i = 0;
    if (!t.Word(i++, "MERGE") || !t.Word(i++, "INTO")) Fail("ORA-00925: missing INTO keyword");
    const Source target = ReadSource(t, i, "USING");
    if (!t.Word(i++, "USING")) Fail("ORA-00969: missing ON keyword");
    const Source source = ReadSource(t, i, "ON");
    if (!t.Word(i++, "ON") || !t.Sym(i, "(")) Fail("ORA-00969: missing ON keyword");
    const std::size_t onEnd = t.GroupEnd(i);
    const std::string on = t.Span(i, onEnd);
    i = onEnd;
    const std::string src = source.text + (source.alias.empty() ? "" : " " + source.alias);
    const std::string tgt = target.text + (target.alias.empty() ? "" : " " + target.alias);
    std::vector<std::string> sets;
    std::string updateWhere, deleteWhere, insertColumns, insertValues, insertWhere;
    bool matched = false, notMatched = false;
    auto clauseEnd = [&](std::size_t from) {
        return t.Find(from, [&](std::size_t k) { return t.Word(k, "WHEN") || t.Word(k, "WHERE") || t.Word(k, "DELETE"); });
    };
    while (i < t.Size()) {
        if (!t.Word(i++, "WHEN")) Fail("ORA-00905: missing keyword");
        const bool no = t.Word(i, "NOT");
        if (no) ++i;
        if (!t.Word(i++, "MATCHED") || !t.Word(i++, "THEN")) Fail("ORA-00905: missing keyword");
        if (!no) {
            if (matched || !t.Word(i++, "UPDATE") || !t.Word(i++, "SET")) Fail("ORA-00905: missing keyword");
            matched = true;
            const std::size_t end = clauseEnd(i);
            // col = expr, ... at depth 0
            std::size_t a = i;
            while (a < end) {
                const std::size_t comma = t.Find(a, [&](std::size_t k) { return k >= end || t.Sym(k, ","); });
                const std::size_t eq = t.Find(a, [&](std::size_t k) { return k >= comma || t.Sym(k, "="); });
                if (eq >= comma || eq == a) Fail("ORA-00927: missing equal sign");
                std::size_t col = a;
                if (eq - a == 3 && t.Sym(a + 1, ".")) col = a + 2;  // alias.col
                else if (eq - a != 1) Fail("ORA-01747: invalid user.table.column, table.column, or column specification");
                sets.push_back(std::string(t[col].text) + " = (SELECT " + t.Span(eq + 1, std::min(comma, end)));
                a = std::min(comma, end) + 1;
            }
            i = end;
            if (t.Word(i, "WHERE")) {
                const std::size_t e = clauseEnd(i + 1);
                updateWhere = t.Span(i + 1, e);
                i = e;
            }
            if (t.Word(i, "DELETE") && t.Word(i + 1, "WHERE")) {
                const std::size_t e = clauseEnd(i + 2);
                deleteWhere = t.Span(i + 2, e);
                i = e;
            }
        } else {
            if (notMatched || !t.Word(i++, "INSERT")) Fail("ORA-00905: missing keyword");
            notMatched = true;
            if (t.Sym(i, "(")) {
                const std::size_t e = t.GroupEnd(i);
                insertColumns = t.Span(i, e);
                i = e;
            }
            if (!t.Word(i++, "VALUES") || !t.Sym(i, "(")) Fail("ORA-00926: missing VALUES keyword");
            const std::size_t e = t.GroupEnd(i);
            insertValues = t.Span(i + 1, e - 1);
            i = e;
            if (t.Word(i, "WHERE")) {
                const std::size_t we = clauseEnd(i + 1);
                insertWhere = t.Span(i + 1, we);
                i = we;
            }
        }
    }
    if (!matched && !notMatched) Fail("ORA-00905: missing keyword");
    std::vector<OraPlanStep> plan;
    // The source rows a target row matches, under the update's condition: its
    // values come from that one row; ora_merge_mark fails for several
    // (ORA-30926) and keeps the rows it updates for DELETE WHERE.
    const std::string matching = " FROM " + src + " WHERE " + on + (updateWhere.empty() ? "" : " AND (" + updateWhere + ")");
    for (std::string& set : sets) set += matching + ")";
    if (matched)
        plan.push_back({"UPDATE " + tgt + " SET " + Join(sets, ", ") + " WHERE ora_merge_mark(rowid, (SELECT count(*)" +
                        matching + "))"});
    // Source rows that matched stay out of the INSERT even when DELETE WHERE
    // takes their row, so the DELETE comes last, and only over updated rows.
    if (notMatched)
        plan.push_back({"INSERT INTO " + target.text + (insertColumns.empty() ? "" : " " + insertColumns) + " SELECT " +
                       insertValues + " FROM " + src + " WHERE NOT EXISTS (SELECT 1 FROM " + tgt + " WHERE " + on + ")" +
                           (insertWhere.empty() ? "" : " AND (" + insertWhere + ")")});
    if (!deleteWhere.empty())
        plan.push_back({"DELETE FROM " + tgt + " WHERE ora_merge_marked(rowid) AND EXISTS (SELECT 1 FROM " + src + " WHERE " +
                            on + " AND (" + deleteWhere + "))",
                        false});
    return plan;
}

std::vector<OraPlanStep> PlanOraInsertAll(std::string_view sql) {
    const TokenList t(sql);
    std::size_t i = 1;
    const bool first = t.Word(i++, "FIRST");
    struct Into {
        std::string table, columns, values;
        int condition = -1;  // index into conditions; -1: always; -2: ELSE
    };
    std::vector<Into> intos;
    std::vector<std::string> conditions;
    int current = -1;
    bool conditional = false;
    auto isQueryStart = [&](std::size_t k) { return t.Word(k, "SELECT") || t.Word(k, "WITH") || t.Sym(k, "("); };
    while (i < t.Size() && !isQueryStart(i)) {
        if (t.Word(i, "WHEN")) {
            conditional = true;
            const std::size_t then = t.Find(i + 1, [&](std::size_t k) { return t.Word(k, "THEN"); });
            if (then >= t.Size()) Fail("ORA-00905: missing keyword");
            conditions.push_back(t.Span(i + 1, then));
            current = static_cast<int>(conditions.size()) - 1;
            i = then + 1;
            continue;
        }
        if (t.Word(i, "ELSE")) {
            current = -2;
            ++i;
            continue;
        }
        if (!t.Word(i++, "INTO")) Fail("ORA-00926: missing VALUES keyword");
        Into into;
        into.condition = current;
        const std::size_t start = i;
        if (i >= t.Size() || !IsNameToken(t[i])) Fail("ORA-00903: invalid table name");
        ++i;
        if (t.Sym(i, ".") && i + 1 < t.Size() && IsNameToken(t[i + 1])) i += 2;
        into.table = t.Span(start, i);
        if (i < t.Size() && IsNameToken(t[i]) && !t.Word(i, "VALUES") && !t.Word(i, "INTO") && !t.Word(i, "WHEN") &&
            !t.Word(i, "ELSE") && !isQueryStart(i))
            ++i;  // a table alias
        if (t.Sym(i, "(")) {
            const std::size_t e = t.GroupEnd(i);
            into.columns = t.Span(i, e);
            i = e;
        }
        if (t.Word(i, "VALUES")) {
            if (!t.Sym(++i, "(")) Fail("ORA-00906: missing left parenthesis");
            const std::size_t e = t.GroupEnd(i);
            into.values = t.Span(i + 1, e - 1);
            i = e;
        }
        intos.push_back(std::move(into));
    }
    if (intos.empty() || i >= t.Size()) Fail("ORA-00928: missing SELECT keyword");
    if (first && !conditional) Fail("ORA-00905: missing keyword");
    const std::string query = t.Span(i, t.Size());
    std::vector<OraPlanStep> plan;
    auto notTrue = [](const std::string& c) { return "CASE WHEN (" + c + ") THEN 1 ELSE 0 END = 0"; };
    for (const Into& into : intos) {
        std::vector<std::string> where;
        if (into.condition >= 0) {
            where.push_back("(" + conditions[static_cast<std::size_t>(into.condition)] + ")");
            if (first)
                for (int k = 0; k < into.condition; ++k) where.push_back(notTrue(conditions[static_cast<std::size_t>(k)]));
        } else if (into.condition == -2) {
            const std::size_t upTo = conditions.size();
            for (std::size_t k = 0; k < upTo; ++k) where.push_back(notTrue(conditions[k]));
        }
        plan.push_back({"INSERT INTO " + into.table + (into.columns.empty() ? "" : " " + into.columns) + " SELECT " +
                        (into.values.empty() ? std::string("*") : into.values) + " FROM (" + query + ")" +
                        (where.empty() ? "" : " WHERE " + Join(where, " AND "))});
    }
    return plan;
}
