#include "orastore/OraDialect.h"

#include <algorithm>
#include <set>

#include "dbclient/DbProvider.h"
#include "orastore/OraDialectChecks.h"
#include "orastore/OraDialectFormat.h"
#include "orastore/OraDialectFrames.h"
#include "orastore/OraDialectGroups.h"
#include "orastore/OraDialectJsonCheck.h"
#include "orastore/OraDialectImplicit.h"
#include "orastore/OraDialectOrder.h"
#include "orastore/OraDialectQuery.h"
#include "orastore/OraErrors.h"
#include "orastore/OraSqlTokTree.h"

namespace {

using namespace oradialect;

// ---- word-level rewrites ----

// Oracle call forms SQLite lacks: seq[i] is a word followed by its argument group.
bool RewriteCallForm(Seq& seq, std::size_t i) {
    Node& name = seq[i];
    Seq& args = seq[i + 1].kids;
    if (name.tok.IsWord("CHR") || name.tok.IsWord("ASCII")) {
        name = MakeWord(name.tok.IsWord("CHR") ? "char" : "unicode");
        return true;
    }
    if (name.tok.IsWord("ABS")) {
        // exact where SQLite's is not: abs(-2^63), and a long NUMBER read as a double
        name = MakeWord("ora_abs");
        return true;
    }
    if (name.tok.IsWord("GREATEST") || name.tok.IsWord("LEAST")) {
        // SQLite's many-argument max/min: NULL when any argument is NULL, as on Oracle.
        name = MakeWord(name.tok.IsWord("GREATEST") ? "max" : "min");
        return true;
    }
    if (name.tok.IsWord("CAST")) {
        // CAST(x AS type) -> ora_cast(x, 'type'): Oracle's conversions, not SQLite's affinities
        const auto as = std::find_if(args.rbegin(), args.rend(), [](const Node& k) { return IsKw(k, "AS"); });
        if (as == args.rend() || as == std::prev(args.rend())) return false;
        const auto at = std::prev(as.base());
        std::string type;
        Emit(Seq(at + 1, args.end()), type);
        Seq call(args.begin(), at);
        call.push_back(MakeSym(","));
        call.push_back(MakeTok(TokKind::String, SqlQuoteText(type)));
        name = MakeWord("ora_cast");
        args = std::move(call);
        return true;
    }
    const auto from = std::find_if(args.begin(), args.end(), [](const Node& k) { return IsKw(k, "FROM"); });
    if (from == args.end()) return false;
    if (name.tok.IsWord("TRIM")) {
        // TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> ltrim/rtrim/trim(s [, c])
        std::string fn = "trim";
        auto first = args.begin();
        if (first != from && (IsKw(*first, "LEADING") || IsKw(*first, "TRAILING") || IsKw(*first, "BOTH"))) {
            if (IsKw(*first, "LEADING")) fn = "ltrim";
            if (IsKw(*first, "TRAILING")) fn = "rtrim";
            ++first;
        }
        Seq chars(first, from);
        Seq call(from + 1, args.end());
        if (call.empty()) return false;
        if (!chars.empty()) {
            call.push_back(MakeSym(","));
            call.insert(call.end(), chars.begin(), chars.end());
        }
        name = MakeWord(fn);
        args = std::move(call);
        return true;
    }
    if (name.tok.IsWord("EXTRACT") && from == args.begin() + 1 && IsName(args[0]) && from + 1 != args.end()) {
        // EXTRACT(YEAR FROM d) -> ora_extract('YEAR', d)
        Seq call{MakeTok(TokKind::String, SqlQuoteText(OraUpperAscii(args[0].tok.text))), MakeSym(",")};
        call.insert(call.end(), from + 1, args.end());
        name = MakeWord("ora_extract");
        args = std::move(call);
        return true;
    }
    return false;
}

// A "/" whose left operand no chain read (the chains send the others to
// ora_div): "* 1.0" before it keeps SQLite from dividing whole numbers as
// integers (7 / 2 is 3.5), and the divisor goes through ora_divisor, which
// fails on zero as Oracle does (SQLite gives NULL).
void RewriteDivisions(Seq& seq) {
    if (std::none_of(seq.begin(), seq.end(), [](const Node& n) { return IsSym(n, "/"); })) return;
    Seq out;
    out.reserve(seq.size() + 8);
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (!IsSym(seq[i], "/")) {
            out.push_back(std::move(seq[i]));
            continue;
        }
        out.push_back(MakeSym("*"));
        out.push_back(MakeTok(TokKind::Number, "1.0"));
        out.push_back(std::move(seq[i]));
        const std::size_t end = ParseTerm(seq, i + 1);
        if (end == i + 1) continue;
        out.push_back(MakeWord("ora_divisor"));
        out.push_back(MakeGroup(Slice(seq, i + 1, end)));
        i = end - 1;
    }
    seq = std::move(out);
}

void RewriteWords(Seq& seq, const DialectContext& ctx) {
    for (std::size_t i = 0; i < seq.size(); ++i) {
        Node& n = seq[i];
        if (n.group) continue;
        const bool afterDot = i > 0 && IsSym(seq[i - 1], ".");
        const bool beforeDot = i + 1 < seq.size() && IsSym(seq[i + 1], ".");
        const bool beforeGroup = i + 1 < seq.size() && seq[i + 1].group;
        if (n.tok.kind == TokKind::String && n.tok.text == "''") {
            n = MakeWord("NULL");
        } else if (IsSym(n, "^=")) {
            n = MakeSym("!=");

        } else if (n.tok.kind == TokKind::Word) {
            if (n.tok.text.find('#') != std::string::npos) {
                n = MakeTok(TokKind::QuotedName, SqlQuoteName(OraUpperAscii(n.tok.text)));
                continue;
            }
            if (afterDot || beforeDot) {
                // seq.NEXTVAL, owner.seq.CURRVAL
                if (afterDot && (n.tok.IsWord("NEXTVAL") || n.tok.IsWord("CURRVAL")) && i >= 2 && IsName(seq[i - 2])) {
                    std::size_t first = i - 2;
                    std::string name = NameOf(seq[i - 2].tok);
                    if (first >= 2 && IsSym(seq[first - 1], ".") && IsName(seq[first - 2])) {
                        first -= 2;
                        name = NameOf(seq[first].tok) + "." + name;
                    }
                    const std::string fn = n.tok.IsWord("NEXTVAL") ? "ora_nextval" : "ora_currval";
                    Seq call{MakeWord(fn), MakeGroup(Seq{MakeTok(TokKind::String, SqlQuoteText(name))})};
                    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(first), seq.begin() + static_cast<std::ptrdiff_t>(i + 1));
                    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(first), call.begin(), call.end());
                    i = first + 1;
                    continue;
                }
                // dbms_metadata.get_ddl( -> ora_get_ddl(
                if (n.tok.IsWord("DBMS_METADATA") && i + 2 < seq.size() && seq[i + 2].tok.IsWord("GET_DDL")) {
                    std::size_t first = i;
                    if (first >= 2 && IsSym(seq[first - 1], ".") && seq[first - 2].tok.IsWord("SYS")) first -= 2;
                    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(first), seq.begin() + static_cast<std::ptrdiff_t>(i + 3));
                    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(first), MakeWord("ora_get_ddl"));
                    i = first;
                    continue;
                }
                // package.function(...) (SYS. before it dropped): the store's function of that name
                const bool afterSys = afterDot && i >= 2 && seq[i - 2].tok.IsWord("SYS") && !(i >= 3 && IsSym(seq[i - 3], "."));
                if ((!afterDot || afterSys) && beforeDot && i + 3 < seq.size() && IsName(seq[i + 2]) && seq[i + 3].group) {
                    std::size_t first = i;
                    if (first >= 2 && IsSym(seq[first - 1], ".") && seq[first - 2].tok.IsWord("SYS")) first -= 2;
                    // owner.table (columns) after INTO and the like is no call
                    const bool tablePlace = first > 0 && (IsKw(seq[first - 1], "INTO") || IsKw(seq[first - 1], "FROM") ||
                                                          IsKw(seq[first - 1], "JOIN") || IsKw(seq[first - 1], "UPDATE") ||
                                                          IsKw(seq[first - 1], "USING") || seq[first - 1].tok.IsWord("TABLE"));
                    if (tablePlace) continue;
                    const std::string fn = NameOf(seq[i].tok) + "." + NameOf(seq[i + 2].tok);
                    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(first), seq.begin() + static_cast<std::ptrdiff_t>(i + 3));
                    seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(first), MakeTok(TokKind::QuotedName, SqlQuoteName(fn)));
                    i = first;
                }
                continue;
            }
            if (beforeGroup && RewriteCallForm(seq, i)) continue;
            // SQLite's own CURRENT_DATE and CURRENT_TIMESTAMP are texts of the UTC day and time
            if ((n.tok.IsWord("SYSDATE") || n.tok.IsWord("CURRENT_DATE")) && !beforeGroup) {
                seq[i] = MakeWord("ora_sysdate");
                seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i + 1), MakeGroup({}));
                ++i;
            } else if ((n.tok.IsWord("SYSTIMESTAMP") || n.tok.IsWord("CURRENT_TIMESTAMP") || n.tok.IsWord("LOCALTIMESTAMP")) &&
                       !beforeGroup) {
                seq[i] = MakeWord("ora_systimestamp");
                seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i + 1), MakeGroup({}));
                ++i;
            } else if (n.tok.IsWord("USER") && !beforeGroup) {
                n = MakeTok(TokKind::String, SqlQuoteText(ctx.user));
            } else if (n.tok.IsWord("UNIQUE") && i > 0 && IsKw(seq[i - 1], "SELECT")) {
                n = MakeWord("DISTINCT");
            } else if (n.tok.IsWord("MINUS")) {
                n = MakeWord("EXCEPT");
            } else if ((n.tok.IsWord("DATE") || n.tok.IsWord("TIMESTAMP")) && i + 1 < seq.size() &&
                       seq[i + 1].tok.kind == TokKind::String && !seq[i + 1].group) {
                // DATE 'YYYY-MM-DD' / TIMESTAMP 'YYYY-MM-DD HH:MM:SS[.f]' literals, refused when malformed
                const std::string& lit = seq[i + 1].tok.text;
                OraDateTime dt;
                std::string error;
                const bool ts = n.tok.IsWord("TIMESTAMP");
                if (lit.size() < 2 || lit.front() != '\'' ||
                    !ParseDatetimeLiteral(std::string_view(lit).substr(1, lit.size() - 2), ts, dt, error))
                    throw DbProviderError(error.empty() ? "ORA-01861: literal does not match format string" : error);
                seq[i + 1] = MakeTok(TokKind::String, SqlQuoteText(StoredDateTimeText(dt, ts)));
                seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
}

// ---- a || b ----


// A term that is a whole number written in the statement, small enough that
// SQLite's own integer sums and differences of such numbers are exact.
bool IsSmallIntegerLiteral(const Seq& term) {
    std::size_t k = 0;
    while (k < term.size() && (IsSym(term[k], "-") || IsSym(term[k], "+"))) ++k;
    if (k + 1 != term.size() || term[k].group || term[k].tok.kind != TokKind::Number) return false;
    const std::string& t = term[k].tok.text;
    return t.size() <= 15 && t.find_first_not_of("0123456789") == std::string::npos;
}

// Oracle gives || the precedence of + and -, below * and /. NUMBER arithmetic
// is exact decimal: * and / call ora_mul and ora_div, + and - ora_date_arith
// (which also adds days to a date and subtracts dates), except + and -
// between whole literals, which SQLite adds exactly itself (a product of two
// such literals can leave 64 bits, where SQLite turns to binary doubles).
Seq FoldChain(const std::vector<Seq>& terms, const std::vector<std::string>& ops, bool nativeArith) {
    auto call = [](const char* fn, std::vector<Seq> args) {
        return Seq{MakeWord(fn), MakeGroup(JoinWith(args, MakeSym(",")))};
    };
    // factors joined by * and /
    std::vector<Seq> factors{terms[0]};
    std::vector<std::string> factorOps;
    for (std::size_t k = 0; k < ops.size(); ++k) {
        if (ops[k] == "*" || ops[k] == "/") {
            factors.back() = call(ops[k] == "*" ? "ora_mul" : "ora_div", {factors.back(), terms[k + 1]});
        } else {
            factorOps.push_back(ops[k]);
            factors.push_back(terms[k + 1]);
        }
    }
    Seq acc = factors[0];
    std::vector<Seq> concatArgs;
    bool inConcat = false;
    auto closeConcat = [&]() {
        if (!inConcat) return;
        acc = Seq{MakeWord("ora_concat"), MakeGroup(JoinWith(concatArgs, MakeSym(",")))};
        concatArgs.clear();
        inConcat = false;
    };
    for (std::size_t k = 0; k < factorOps.size(); ++k) {
        if (factorOps[k] == "||") {
            if (!inConcat) {
                concatArgs.push_back(acc);
                inConcat = true;
            }
            concatArgs.push_back(factors[k + 1]);
            continue;
        }
        closeConcat();
        if (!nativeArith) {
            acc = call("ora_date_arith", {acc, Seq{MakeTok(TokKind::String, SqlQuoteText(factorOps[k]))}, factors[k + 1]});
        } else {
            Seq next{MakeGroup(acc), MakeSym(factorOps[k])};
            next.insert(next.end(), factors[k + 1].begin(), factors[k + 1].end());
            acc = next;
        }
    }
    closeConcat();
    return acc;
}

void RewriteChains(Seq& seq);

// A unary minus before anything but a number written in the statement calls
// ora_neg, which is exact where SQLite's own is not: -(-2^63) leaves 64 bits,
// and SQLite reads a long NUMBER's stored form as a double.
void RewriteNegation(Seq& term) {
    std::size_t k = 0, minus = 0;
    for (; k < term.size() && (IsSym(term[k], "-") || IsSym(term[k], "+")); ++k) minus += IsSym(term[k], "-") ? 1 : 0;
    if (minus % 2 == 0 || k == term.size()) return;
    if (k + 1 == term.size() && !term[k].group && term[k].tok.kind == TokKind::Number) return;
    term = Seq{MakeWord("ora_neg"), MakeGroup(Slice(term, k, term.size()))};
}

// The chains inside a CASE ... END term (its parts are no group of their own).
void RewriteCaseTerm(Seq& term) {
    std::size_t k = 0;
    while (k < term.size() && (IsSym(term[k], "-") || IsSym(term[k], "+"))) ++k;
    if (k + 2 > term.size() || !IsKw(term[k], "CASE") || !IsKw(term.back(), "END")) return;
    Seq inner = Slice(term, k + 1, term.size() - 1);
    RewriteChains(inner);
    Seq out = Slice(term, 0, k + 1);
    for (Node& n : inner) out.push_back(std::move(n));
    out.push_back(std::move(term.back()));
    term = std::move(out);
}

void RewriteChains(Seq& seq) {
    if (!std::any_of(seq.begin(), seq.end(), IsArith)) return;
    Seq out;
    out.reserve(seq.size());
    std::size_t i = 0;
    while (i < seq.size()) {
        std::size_t e = ParseTerm(seq, i);
        if (e == i) {
            out.push_back(std::move(seq[i++]));
            continue;
        }
        std::vector<Seq> terms{Slice(seq, i, e)};
        std::vector<std::string> ops;
        while (e < seq.size() && IsArith(seq[e])) {
            const std::size_t next = ParseTerm(seq, e + 1);
            if (next == e + 1) break;
            ops.push_back(seq[e].tok.text);
            terms.push_back(Slice(seq, e + 1, next));
            e = next;
        }
        for (Seq& term : terms) {
            RewriteCaseTerm(term);
            RewriteNegation(term);
        }
        if (ops.empty()) {
            for (Node& n : terms[0]) out.push_back(std::move(n));
            i = e;
            continue;
        }
        const bool nativeArith = std::none_of(ops.begin(), ops.end(), [](const std::string& op) { return op == "*" || op == "/"; }) &&
                                 std::all_of(terms.begin(), terms.end(), [](const Seq& t) {
                                     return IsSmallIntegerLiteral(t) || IsKw(t.back(), "NULL");
                                 });
        Seq folded = FoldChain(terms, ops, nativeArith);
        for (Node& n : folded) out.push_back(std::move(n));
        i = e;
    }
    seq = std::move(out);
}

// ---- statements Oracle refuses ----

// A clause word that can never start an expression.
bool EndsExpression(const Node& n) {
    static constexpr std::string_view kWords[] = {"FROM",  "WHERE", "GROUP", "ORDER", "HAVING", "UNION",
                                                  "MINUS", "INTERSECT", "THEN", "ELSE", "AND", "OR"};
    if (n.group || n.tok.kind != TokKind::Word) return false;
    for (std::string_view w : kWords)
        if (n.tok.IsWord(w)) return true;
    return false;
}

bool NeedsOperand(const Node& n) {
    if (n.group) return false;
    for (std::string_view s : {",", "=", "<>", "!=", "^=", "<", ">", "<=", ">=", "||", "/"})
        if (IsSym(n, s)) return true;
    return IsKw(n, "AND") || IsKw(n, "OR") || IsKw(n, "WHERE") || IsKw(n, "HAVING") || IsKw(n, "SELECT") ||
           IsKw(n, "LIKE") || IsKw(n, "BETWEEN") || IsKw(n, "THEN") || IsKw(n, "ELSE") || IsKw(n, "WHEN") ||
           IsKw(n, "SET");
}

// An operator, separator or clause with nothing after it (a WHERE at the
// end, "a, FROM", "x = AND", "IN ()"): Oracle's "missing expression".
void CheckExpressions(const Seq& seq, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        const Node& n = seq[i];
        if (n.group) {
            if (n.kids.empty() && i > 0 && IsKw(seq[i - 1], "IN"))
                throw DbProviderError("ORA-00936: missing expression");
            CheckExpressions(n.kids, depth + 1);
            continue;
        }
        const bool byEnd = IsKw(n, "BY") && i > 0 && (IsKw(seq[i - 1], "GROUP") || IsKw(seq[i - 1], "ORDER"));
        if (!NeedsOperand(n) && !byEnd) continue;
        if (i + 1 == seq.size() || EndsExpression(seq[i + 1]) || IsSym(seq[i + 1], ",") || IsSym(seq[i + 1], ";"))
            throw DbProviderError("ORA-00936: missing expression");
    }
}

// ---- owners ----

bool IsDictionaryName(const std::string& name) {
    return name == "DUAL" || name.rfind("USER_", 0) == 0 || name.rfind("DBA_", 0) == 0 || name.rfind("ALL_", 0) == 0 ||
           name.rfind("V$", 0) == 0 || name.rfind("GV$", 0) == 0 || name.rfind("VELMO$", 0) == 0;
}

// Names the statement uses on their own (aliases, tables, columns, query names
// of WITH): a qualifier spelled like one of them is no owner.
void CollectStandaloneNames(const Seq& seq, std::set<std::string>& names, int depth) {
    if (depth > kMaxDepth) return;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (seq[i].group) {
            CollectStandaloneNames(seq[i].kids, names, depth + 1);
            continue;
        }
        if (!IsName(seq[i])) continue;
        const bool dotted = (i > 0 && IsSym(seq[i - 1], ".")) || (i + 1 < seq.size() && IsSym(seq[i + 1], "."));
        if (!dotted) names.insert(NameOf(seq[i].tok));
    }
}

// Query names of WITH: never qualified.
void CollectQueryNames(const Seq& seq, std::set<std::string>& names) {
    for (std::size_t i = 0; i + 2 < seq.size(); ++i)
        if (IsPlainName(seq[i]) && IsKw(seq[i + 1], "AS") && seq[i + 2].group) names.insert(NameOf(seq[i].tok));
}

// The session's own schema written as owner ("HR.EMPLOYEES", "HR"."EMP".COL)
// is dropped where it is the current schema, else named as SQLite's main;
// an unqualified table in a FROM, JOIN, INTO, UPDATE, DELETE or USING
// position gets the current schema when that is another user's.
void QualifyNames(Seq& seq, const DialectContext& ctx, const std::set<std::string>& standalone,
                  const std::set<std::string>& queries, int depth) {
    if (depth > kMaxDepth) return;
    const std::string& current = ctx.schema.empty() ? ctx.user : ctx.schema;
    const bool otherCurrent = current != ctx.user;
    for (std::size_t i = 0; i < seq.size(); ++i) {
        Node& n = seq[i];
        if (n.group) {
            QualifyNames(n.kids, ctx, standalone, queries, depth + 1);
            continue;
        }
        // the owner of a dotted name
        if (IsName(n) && i + 2 < seq.size() && IsSym(seq[i + 1], ".") && IsName(seq[i + 2]) &&
            !(i > 0 && IsSym(seq[i - 1], ".")) && NameOf(n.tok) == ctx.user) {
            const bool threeParts = i + 3 < seq.size() && IsSym(seq[i + 3], ".");
            const bool sequence = threeParts && i + 4 < seq.size() &&
                                  (IsKw(seq[i + 4], "NEXTVAL") || seq[i + 4].tok.IsWord("CURRVAL") || seq[i + 4].tok.IsWord("NEXTVAL"));
            if (!sequence && (threeParts || !standalone.count(ctx.user))) {
                if (otherCurrent) {
                    n = MakeWord("main");
                } else {
                    seq.erase(seq.begin() + static_cast<std::ptrdiff_t>(i), seq.begin() + static_cast<std::ptrdiff_t>(i + 2));
                }
                continue;
            }
        }
        if (n.tok.kind != TokKind::Word || !otherCurrent) continue;
        // Read n's kind now: inserting an owner below moves the sequence, and n with it.
        const bool isFrom = IsKw(n, "FROM");
        const bool tablePosition = isFrom || IsKw(n, "JOIN") || IsKw(n, "INTO") || IsKw(n, "USING") ||
                                   (IsKw(n, "UPDATE") && i == 0) || (IsKw(n, "DELETE") && i == 0);
        if (!tablePosition) continue;
        std::size_t at = i + 1;
        if (at < seq.size() && IsKw(seq[at], "FROM") && IsKw(n, "DELETE")) ++at;
        for (;;) {
            if (at < seq.size() && IsPlainName(seq[at]) &&
                !(at + 1 < seq.size() && (IsSym(seq[at + 1], ".") || seq[at + 1].group)) &&
                !IsDictionaryName(NameOf(seq[at].tok)) && !queries.count(NameOf(seq[at].tok))) {
                seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(at),
                           {MakeTok(TokKind::QuotedName, SqlQuoteName(current)), MakeSym(".")});
            }
            if (!isFrom) break;
            // the further items of a FROM list
            std::size_t k = at;
            while (k < seq.size() && !IsSym(seq[k], ",") && !(IsKeyword(seq[k]) && !IsKw(seq[k], "AS"))) ++k;
            if (k >= seq.size() || !IsSym(seq[k], ",")) break;
            at = k + 1;
        }
    }
}

// ---- levels ----

// The tables a level names, in the scope of its inner levels while it is rewritten.
class ScopeLevel {
public:
    ScopeLevel(TableScope& scope, std::vector<ScopeTable> tables) : scope_(scope) { scope_.push_back(std::move(tables)); }
    ~ScopeLevel() { scope_.pop_back(); }
    ScopeLevel(const ScopeLevel&) = delete;
    ScopeLevel& operator=(const ScopeLevel&) = delete;

private:
    TableScope& scope_;
};

// argList: the level is the argument list of a call or a VALUES list; kinds:
// where the statement's column types go (nullptr: not wanted).
bool RewriteLevel(Seq& seq, const DialectContext& ctx, int depth, bool argList, TableScope& scope,
                  std::vector<char>* kinds) {
    if (depth > kMaxDepth) return false;
    const bool hasSelect = std::any_of(seq.begin(), seq.end(), [](const Node& n) { return IsKw(n, "SELECT"); });
    CheckConditions(seq);
    const ScopeLevel tables(scope, LevelTables(seq, scope, ctx));
    if (hasSelect) {
        NameSelectItems(seq);
        CheckGroupedBlocks(seq);
        if (depth == 0 && kinds) *kinds = SelectKinds(seq, scope, ctx);
    }
    RewriteIsJson(seq);  // after the select items took their names from the text as written
    SpellOutSimpleCase(seq);
    ConvertDateTexts(seq, scope, ctx, depth == 0);
    ConvertMixedOperands(seq, scope, ctx);
    PassTimestampFractions(seq, scope, ctx);
    RewriteRangeFrames(seq, scope, ctx);
    if (hasSelect) {
        RewriteJsonTable(seq);
        RewriteConnectBy(seq);
        RewriteGroupingSets(seq);
    }
    RewriteListagg(seq);
    RewriteRatioToReport(seq);
    RewriteKeep(seq);
    RewriteValueOrder(seq, scope, ctx);
    // Scalar subqueries are found in the level as written, and guarded once rewritten.
    std::vector<std::pair<std::size_t, bool>> scalars;
    for (std::size_t i = 0; i < seq.size(); ++i)
        if (IsScalarSubqueryAt(seq, i, argList)) scalars.emplace_back(i, IsSingleRowQuery(seq[i].kids));
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (!seq[i].group) continue;
        const bool args = i > 0 && !IsSubquery(seq[i]) && (IsPlainName(seq[i - 1]) || IsKw(seq[i - 1], "VALUES"));
        if (!RewriteLevel(seq[i].kids, ctx, depth + 1, args, scope, nullptr)) return false;
    }
    for (const auto& [i, single] : scalars) GuardScalarSubquery(seq[i], single);
    RewriteWords(seq, ctx);
    RewriteChains(seq);
    RewriteDivisions(seq);  // a / that no chain took (its left operand unread)
    RewriteNumberComparisons(seq, scope, ctx);
    // SQLite takes no parenthesised query as a statement or as a member of
    // UNION/MINUS/INTERSECT: (SELECT ...) becomes SELECT * FROM (SELECT ...).
    for (std::size_t i = 0; i < seq.size(); ++i) {
        if (!seq[i].group || seq[i].kids.empty() || !(IsKw(seq[i].kids[0], "SELECT") || IsKw(seq[i].kids[0], "WITH")))
            continue;
        const bool statement = depth == 0 && i == 0;
        const bool member = i > 0 && (IsSetOperator(seq[i - 1]) ||
                                      (IsKw(seq[i - 1], "ALL") && i > 1 && IsSetOperator(seq[i - 2])));
        const bool subqueryStart = i == 0 && seq.size() > 1 && IsSetOperator(seq[1]);
        // INSERT INTO [owner.]name [(columns)] (SELECT ...): only the query right after the target.
        const bool insertSource = depth == 0 && i >= 3 && IsKw(seq[0], "INSERT") && IsKw(seq[1], "INTO") &&
                                  (i == 3 || (i == 5 && IsSym(seq[3], ".")) ||
                                   (seq[i - 1].group && (i == 4 || (i == 6 && IsSym(seq[3], ".")))));
        if (!statement && !member && !subqueryStart && !insertSource) continue;
        Node query = std::move(seq[i]);
        seq[i] = MakeWord("SELECT");
        seq.insert(seq.begin() + static_cast<std::ptrdiff_t>(i + 1), {MakeSym("*"), MakeWord("FROM"), std::move(query)});
        i += 3;
    }
    if (hasSelect) RewriteQueryBlocks(seq);
    if (depth == 0) {
        // DELETE t WHERE ...: Oracle's FROM is optional, SQLite's is not.
        if (seq.size() > 1 && IsKw(seq[0], "DELETE") && !IsKw(seq[1], "FROM"))
            seq.insert(seq.begin() + 1, MakeWord("FROM"));
        RewriteActionStatement(seq);
    }
    AddOracleNullOrder(seq);
    return true;
}

// The terms of the ORDER BY that ends the statement; none when another clause
// follows it or a term has no value before its direction.
std::vector<RewrittenOrderTerm> EndingOrderTerms(const Seq& seq) {
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < seq.size(); ++i)
        if (IsKw(seq[i], "ORDER") && IsKw(seq[i + 1], "BY")) at = i + 2;
    if (at == 0) return {};
    std::vector<RewrittenOrderTerm> terms;
    for (const Seq& item : SplitCommas(Slice(seq, at, seq.size()))) {
        const bool clause = std::any_of(item.begin(), item.end(), [](const Node& n) {
            return IsSym(n, ";") || IsSetOperator(n) || IsKw(n, "LIMIT") || IsKw(n, "OFFSET") || IsKw(n, "FETCH") ||
                   IsKw(n, "FOR");
        });
        std::size_t valueEnd = item.size();
        while (valueEnd > 0 && (IsKw(item[valueEnd - 1], "ASC") || IsKw(item[valueEnd - 1], "DESC") ||
                                IsKw(item[valueEnd - 1], "NULLS") || IsKw(item[valueEnd - 1], "FIRST") ||
                                IsKw(item[valueEnd - 1], "LAST")))
            --valueEnd;
        if (clause || valueEnd == 0) return {};
        RewrittenOrderTerm term;
        const Seq value = Slice(item, 0, valueEnd);
        Emit(value, term.value);
        Emit(Slice(item, valueEnd, item.size()), term.direction);
        if (value.size() == 2 && IsKw(value[0], "ORA_NKEY") && value[1].group && value[1].kids.size() == 1 &&
            IsName(value[1].kids[0]))
            Emit(value[1].kids, term.keyColumn);
        terms.push_back(std::move(term));
    }
    return terms;
}

}  // namespace

void RefuseStoreOnlyCalls(std::string_view oracleSql) {
    auto toks = TokenizeOracleSql(oracleSql);
    if (!toks) return;
    if (auto tree = BuildTree(*toks)) CheckCalledNames(*tree, 0);
}

std::string RewriteOracleSql(std::string_view oracleSql, const DialectContext& context, std::vector<char>* columnKinds,
                             std::vector<RewrittenOrderTerm>* order) {
    if (order) order->clear();
    try {
        auto toks = TokenizeOracleSql(oracleSql);
        if (!toks || toks->empty()) return std::string(oracleSql);
        const Tok& first = toks->front();
        if (first.IsWord("TRUNCATE")) {
            // TRUNCATE TABLE name -> DELETE FROM name
            if (toks->size() < 3 || !(*toks)[1].IsWord("TABLE")) return std::string(oracleSql);
            std::string out = "DELETE FROM";
            for (std::size_t i = 2; i < toks->size(); ++i) {
                const Tok& t = (*toks)[i];
                if (t.Is(";")) break;
                if (!(t.kind == TokKind::Word || t.kind == TokKind::QuotedName || t.Is("."))) return std::string(oracleSql);
                if (!t.Is(".") && !(i > 2 && (*toks)[i - 1].Is("."))) out += ' ';
                out += t.text;
            }
            return out;
        }
        const bool rewritable = first.IsWord("SELECT") || first.IsWord("WITH") || first.IsWord("INSERT") ||
                                first.IsWord("UPDATE") || first.IsWord("DELETE") || first.Is("(");
        if (!rewritable) return std::string(oracleSql);
        auto tree = BuildTree(*toks);
        if (!tree) return std::string(oracleSql);
        CheckExpressions(*tree, 0);
        if (context.clientText) CheckCalledNames(*tree, 0);
        std::set<std::string> standalone, queries;
        CollectStandaloneNames(*tree, standalone, 0);
        CollectQueryNames(*tree, queries);
        QualifyNames(*tree, context, standalone, queries, 0);
        TableScope scope;
        if (!RewriteLevel(*tree, context, 0, false, scope, columnKinds)) return std::string(oracleSql);
        if (order) *order = EndingOrderTerms(*tree);
        std::string out;
        out.reserve(oracleSql.size() + 64);
        Emit(*tree, out);
        return out;
    } catch (const DbProviderError&) {
        throw;
    } catch (const std::exception& e) {
        // Sent unrewritten, the statement could run with another meaning
        // (names not qualified, Oracle forms read otherwise): it fails instead.
        throw DbProviderError(OraErrorOf(e, "rewrite"));
    }
}
