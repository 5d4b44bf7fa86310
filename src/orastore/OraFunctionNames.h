// The functions the store knows by name, one row each in one table: whether
// Oracle has it (and as an aggregate), whether the store runs it (on every
// connection, or a session's own helper), the kind of its result, whether
// that number is one SQLite keeps as INTEGER or REAL whatever its arguments
// (narrow), and whether its first argument is read as a text. A function the
// store adds is a row here; a test walks the functions a connection has
// against the rows, and the table's own rules are checked as it compiles.
//
// For the errors of calls the store cannot run: a built-in function of Oracle
// that the store does not implement is "not supported" (a server would run
// it), a function only SQLite or the store itself has is an unknown name (a
// server has none).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace oradialect {

// The kind of a call's result.
enum class FnResult : std::uint8_t {
    Unknown,        // none the store tells (a RAW, a condition, a helper's)
    Text,
    Number,
    Date,
    Timestamp,      // TIMESTAMP(6)
    Timestamp9,     // TIMESTAMP(9)
    FromArguments,  // that of an argument (NVL, DECODE, ROUND, CAST ...)
};

// What else a row says.
enum FnTrait : std::uint8_t {
    kOracle = 1,            // one of Oracle's built-in SQL functions
    kAggregate = 2,         // one of Oracle's aggregates (also taken with OVER)
    kGroups = 4,            // makes its query a grouped one in the store's checks
    kSqliteOnly = 8,        // SQLite's own, unknown to a server
    kNarrow = 16,           // a number SQLite keeps as INTEGER or REAL
    kTakesText = 32,        // its first argument is read as a text (a DATE by the NLS format)
    kOnConnection = 64,     // the store registers it on every connection
    kOnSession = 128,       // a session's own helper, registered with the session
};

struct StoreFunction {
    std::string_view name;  // upper-case
    FnResult result;
    unsigned traits;
    constexpr bool Has(unsigned trait) const { return (traits & trait) == trait; }
};

namespace functions {

constexpr FnResult _ = FnResult::Unknown, S = FnResult::Text, N = FnResult::Number, D = FnResult::Date,
                   T = FnResult::Timestamp, T9 = FnResult::Timestamp9, A = FnResult::FromArguments;

// Sorted by name (std::string_view order).
inline constexpr StoreFunction kTable[] = {
    {"ABS", N, kOracle},
    {"ACOS", _, kOracle},
    {"ACOSH", _, kSqliteOnly},
    {"ADD_MONTHS", D, kOracle | kOnConnection},
    {"ANY_VALUE", A, kOracle | kAggregate | kGroups},
    {"APPENDCHILDXML", _, kOracle},
    {"APPROX_COUNT", _, kOracle | kAggregate},
    {"APPROX_COUNT_DISTINCT", _, kOracle | kAggregate | kGroups},
    {"APPROX_COUNT_DISTINCT_AGG", _, kOracle},
    {"APPROX_COUNT_DISTINCT_DETAIL", _, kOracle},
    {"APPROX_MEDIAN", _, kOracle | kAggregate},
    {"APPROX_PERCENTILE", _, kOracle | kAggregate},
    {"APPROX_PERCENTILE_AGG", _, kOracle},
    {"APPROX_PERCENTILE_DETAIL", _, kOracle},
    {"APPROX_RANK", _, kOracle},
    {"APPROX_SUM", _, kOracle | kAggregate},
    {"ASCII", N, kOracle | kNarrow},
    {"ASCIISTR", S, kOracle},
    {"ASIN", _, kOracle},
    {"ASINH", _, kSqliteOnly},
    {"ATAN", _, kOracle},
    {"ATAN2", _, kOracle},
    {"ATANH", _, kSqliteOnly},
    {"AVG", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"BFILENAME", _, kOracle},
    {"BIN_TO_NUM", _, kOracle},
    {"BITAND", N, kOracle},
    {"BIT_AND_AGG", _, kOracle | kAggregate | kGroups},
    {"BIT_OR_AGG", _, kOracle | kAggregate | kGroups},
    {"BIT_XOR_AGG", _, kOracle | kAggregate | kGroups},
    {"CARDINALITY", _, kOracle},
    {"CAST", A, kOracle},
    {"CEIL", N, kOracle},
    {"CEILING", _, kSqliteOnly},
    {"CHANGES", _, kSqliteOnly},
    {"CHARTOROWID", _, kOracle},
    {"CHECKSUM", _, kOracle | kAggregate},
    {"CHR", S, kOracle},
    {"CLUSTER_DETAILS", _, kOracle},
    {"CLUSTER_DISTANCE", _, kOracle},
    {"CLUSTER_ID", _, kOracle},
    {"CLUSTER_PROBABILITY", _, kOracle},
    {"CLUSTER_SET", _, kOracle},
    {"COALESCE", A, kOracle},
    {"COLLATION", _, kOracle},
    {"COLLECT", _, kOracle | kAggregate | kGroups},
    {"COMPOSE", _, kOracle},
    {"CONCAT", S, kOracle | kTakesText | kOnConnection},
    {"CONVERT", _, kOracle},
    {"CON_DBID_TO_ID", _, kOracle},
    {"CON_GUID_TO_ID", _, kOracle},
    {"CON_NAME_TO_ID", _, kOracle},
    {"CON_UID_TO_ID", _, kOracle},
    {"CORR", _, kOracle | kAggregate | kGroups},
    {"CORR_K", _, kOracle | kAggregate},
    {"CORR_S", _, kOracle | kAggregate},
    {"COS", _, kOracle},
    {"COSH", _, kOracle},
    {"COUNT", N, kOracle | kAggregate | kGroups | kNarrow},
    {"COVAR_POP", _, kOracle | kAggregate | kGroups},
    {"COVAR_SAMP", _, kOracle | kAggregate | kGroups},
    {"CUBE_TABLE", _, kOracle},
    {"CUME_DIST", N, kOracle | kAggregate},
    {"CURRENT_DATE", _, kOracle},
    {"CURRENT_TIMESTAMP", _, kOracle},
    {"CV", _, kOracle},
    {"DATETIME", _, kSqliteOnly},
    {"DBTIMEZONE", _, kOracle},
    {"DECODE", A, kOracle | kOnConnection},
    {"DECOMPOSE", _, kOracle},
    {"DEGREES", _, kSqliteOnly},
    {"DELETEXML", _, kOracle},
    {"DENSE_RANK", N, kOracle | kAggregate | kNarrow},
    {"DEPTH", _, kOracle},
    {"DEREF", _, kOracle},
    {"DUMP", S, kOracle},
    {"EMPTY_BLOB", _, kOracle},
    {"EMPTY_CLOB", _, kOracle},
    {"EXISTSNODE", _, kOracle},
    {"EXP", N, kOracle},
    {"EXTRACT", N, kOracle | kNarrow},
    {"EXTRACTVALUE", _, kOracle},
    {"FEATURE_COMPARE", _, kOracle},
    {"FEATURE_DETAILS", _, kOracle},
    {"FEATURE_ID", _, kOracle},
    {"FEATURE_SET", _, kOracle},
    {"FEATURE_VALUE", _, kOracle},
    {"FIRST", _, kOracle | kAggregate},
    {"FIRST_VALUE", A, kOracle},
    {"FLOOR", N, kOracle},
    {"FORMAT", _, kSqliteOnly},
    {"FROM_TZ", _, kOracle},
    {"GLOB", _, kSqliteOnly},
    {"GREATEST", A, kOracle},
    {"GROUPING", N, kOracle | kAggregate | kGroups | kNarrow},
    {"GROUPING_ID", N, kOracle | kAggregate | kGroups | kNarrow},
    {"GROUP_CONCAT", _, kSqliteOnly},
    {"GROUP_ID", _, kOracle | kAggregate | kGroups},
    {"HEX", _, kSqliteOnly},
    {"HEXTORAW", _, kOracle | kOnConnection},
    {"IFNULL", _, kSqliteOnly},
    {"IIF", _, kSqliteOnly},
    {"INITCAP", S, kOracle | kTakesText | kOnConnection},
    {"INSERTCHILDXML", _, kOracle},
    {"INSERTCHILDXMLAFTER", _, kOracle},
    {"INSERTCHILDXMLBEFORE", _, kOracle},
    {"INSERTXMLAFTER", _, kOracle},
    {"INSERTXMLBEFORE", _, kOracle},
    {"INSTR", N, kOracle | kNarrow | kTakesText | kOnConnection},
    {"INSTR2", _, kOracle},
    {"INSTR4", _, kOracle},
    {"INSTRB", N, kOracle | kNarrow | kTakesText | kOnConnection},
    {"INSTRC", _, kOracle},
    {"ITERATION_NUMBER", _, kOracle},
    {"JSON_ARRAY", _, kOracle},
    {"JSON_ARRAYAGG", _, kOracle | kAggregate | kGroups},
    {"JSON_ARRAY_LENGTH", _, kSqliteOnly},
    {"JSON_DATAGUIDE", _, kOracle},
    {"JSON_EACH", _, kSqliteOnly},
    {"JSON_EXTRACT", _, kSqliteOnly},
    {"JSON_GROUP_ARRAY", _, kSqliteOnly},
    {"JSON_GROUP_OBJECT", _, kSqliteOnly},
    {"JSON_INSERT", _, kSqliteOnly},
    {"JSON_MERGEPATCH", _, kOracle},
    {"JSON_OBJECT", _, kOracle},
    {"JSON_OBJECTAGG", _, kOracle | kAggregate | kGroups},
    {"JSON_PATCH", _, kSqliteOnly},
    {"JSON_QUERY", _, kOracle},
    {"JSON_QUOTE", _, kSqliteOnly},
    {"JSON_REMOVE", _, kSqliteOnly},
    {"JSON_REPLACE", _, kSqliteOnly},
    {"JSON_SCALAR", _, kOracle},
    {"JSON_SERIALIZE", _, kOracle},
    {"JSON_SET", _, kSqliteOnly},
    {"JSON_TABLE", _, kOracle},
    {"JSON_TRANSFORM", _, kOracle},
    {"JSON_TREE", _, kSqliteOnly},
    {"JSON_TYPE", _, kSqliteOnly},
    {"JSON_VALID", _, kSqliteOnly},
    {"JSON_VALUE", _, kOracle},
    {"JULIANDAY", _, kSqliteOnly},
    {"KURTOSIS_POP", _, kOracle | kAggregate},
    {"KURTOSIS_SAMP", _, kOracle | kAggregate},
    {"LAG", A, kOracle},
    {"LAST", _, kOracle | kAggregate},
    {"LAST_DAY", D, kOracle | kOnConnection},
    {"LAST_INSERT_ROWID", _, kSqliteOnly},
    {"LAST_VALUE", A, kOracle},
    {"LEAD", A, kOracle},
    {"LEAST", A, kOracle},
    {"LENGTH", N, kOracle | kNarrow | kTakesText},
    {"LENGTH2", _, kOracle},
    {"LENGTH4", _, kOracle},
    {"LENGTHB", N, kOracle | kNarrow | kTakesText | kOnConnection},
    {"LENGTHC", _, kOracle},
    {"LIKE", _, kOnConnection},  // the condition, made case-sensitive
    {"LIKELIHOOD", _, kSqliteOnly},
    {"LIKELY", _, kSqliteOnly},
    {"LISTAGG", S, kOracle | kAggregate | kGroups},
    {"LN", N, kOracle},
    {"LNNVL", _, kOracle},
    {"LOAD_EXTENSION", _, kSqliteOnly},
    {"LOCALTIMESTAMP", _, kOracle},
    {"LOG", N, kOracle},
    {"LOG10", _, kSqliteOnly},
    {"LOG2", _, kSqliteOnly},
    {"LOWER", S, kOracle | kTakesText},
    {"LPAD", S, kOracle | kTakesText | kOnConnection},
    {"LTRIM", S, kOracle | kTakesText | kOnConnection},
    {"MAKE_REF", _, kOracle},
    {"MAX", A, kOracle | kAggregate | kGroups},
    {"MEDIAN", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"MIN", A, kOracle | kAggregate | kGroups},
    {"MOD", N, kOracle | kOnConnection},
    {"MONTHS_BETWEEN", N, kOracle | kOnConnection},
    {"NANVL", _, kOracle},
    {"NCHR", S, kOracle},
    {"NEW_TIME", _, kOracle},
    {"NEXT_DAY", D, kOracle | kOnConnection},
    {"NLSSORT", _, kOracle},
    {"NLS_CHARSET_DECL_LEN", _, kOracle},
    {"NLS_CHARSET_ID", _, kOracle},
    {"NLS_CHARSET_NAME", _, kOracle},
    {"NLS_COLLATION_ID", _, kOracle},
    {"NLS_COLLATION_NAME", _, kOracle},
    {"NLS_INITCAP", S, kOracle},
    {"NLS_LOWER", S, kOracle},
    {"NLS_UPPER", S, kOracle},
    {"NTH_VALUE", A, kOracle},
    {"NTILE", N, kOracle | kNarrow},
    {"NULLIF", A, kOracle},
    {"NUMTODSINTERVAL", _, kOracle},
    {"NUMTOYMINTERVAL", _, kOracle},
    {"NVL", A, kOracle | kOnConnection},
    {"NVL2", A, kOracle | kOnConnection},
    {"ORA_ABS", _, kOnConnection},
    {"ORA_BINARY_FLOAT", _, kOnConnection},  // a BINARY_FLOAT column's shape
    {"ORA_CAST", _, kOnConnection},
    {"ORA_CMP", N, kNarrow | kOnConnection},
    {"ORA_CONCAT", _, kOnConnection},
    {"ORA_CONNECT_BY_LOOP", _, kOnConnection},
    {"ORA_CURRVAL", _, kOnSession},
    {"ORA_DATE_ARITH", _, kOnConnection},
    {"ORA_DIV", _, kOnConnection},
    {"ORA_DIVISOR", _, kOnConnection},
    {"ORA_DM_PARTITION_NAME", _, kOracle},
    {"ORA_DST_AFFECTED", _, kOracle},
    {"ORA_DST_CONVERT", _, kOracle},
    {"ORA_DST_ERROR", _, kOracle},
    {"ORA_EXTRACT", _, kOnConnection},
    {"ORA_GET_DDL", _, kOnSession},
    {"ORA_HASH", N, kOracle | kNarrow},
    {"ORA_IDENTITY_DEFAULTED", _, kOnSession},
    {"ORA_IDENTITY_NEXTVAL", _, kOnSession},
    {"ORA_INVOKING_USER", _, kOracle},
    {"ORA_INVOKING_USERID", _, kOracle},
    {"ORA_IS_JSON", _, kOnConnection},
    {"ORA_JSON_TEXT", _, kOnConnection},
    {"ORA_KEEP", _, kOnConnection},
    {"ORA_LISTAGG", _, kGroups | kOnConnection},
    {"ORA_MERGE_MARK", _, kOnSession},
    {"ORA_MERGE_MARKED", _, kOnSession},
    {"ORA_MUL", _, kOnConnection},
    {"ORA_NEG", _, kOnConnection},
    {"ORA_NEXTVAL", _, kOnSession},
    {"ORA_NKEY", _, kOnConnection},
    {"ORA_NUMBER_FIT", _, kOnConnection},  // a number column's shape
    {"ORA_NUMBER_FITS", _, kOnConnection},
    {"ORA_NVAL", _, kOnConnection},
    {"ORA_RANGE_KEY", _, kOnConnection},
    {"ORA_ROWNUM_LIMIT", _, kOnConnection},
    {"ORA_SCALAR", _, kOnConnection},
    {"ORA_SYSDATE", _, kOnConnection},
    {"ORA_SYSTIMESTAMP", _, kOnConnection},
    {"ORA_TEXT_FITS", _, kOnConnection},
    {"ORA_TIMESTAMP_FIT", _, kOnConnection},
    {"ORA_TO_CHAR", _, kOnConnection},
    {"PATH", _, kOracle},
    {"PERCENTILE_CONT", _, kOracle | kAggregate | kGroups},
    {"PERCENTILE_DISC", _, kOracle | kAggregate | kGroups},
    {"PERCENT_RANK", N, kOracle | kAggregate},
    {"PI", _, kSqliteOnly},
    {"POW", _, kSqliteOnly},
    {"POWER", N, kOracle | kOnConnection},
    {"POWERMULTISET", _, kOracle},
    {"POWERMULTISET_BY_CARDINALITY", _, kOracle},
    {"PREDICTION", _, kOracle},
    {"PREDICTION_BOUNDS", _, kOracle},
    {"PREDICTION_COST", _, kOracle},
    {"PREDICTION_DETAILS", _, kOracle},
    {"PREDICTION_PROBABILITY", _, kOracle},
    {"PREDICTION_SET", _, kOracle},
    {"PRESENTNNV", _, kOracle},
    {"PRESENTV", _, kOracle},
    {"PREVIOUS", _, kOracle},
    {"PRINTF", _, kSqliteOnly},
    {"QUOTE", _, kSqliteOnly},
    {"RADIANS", _, kSqliteOnly},
    {"RANDOM", _, kSqliteOnly},
    {"RANDOMBLOB", _, kSqliteOnly},
    {"RANK", N, kOracle | kAggregate | kNarrow},
    {"RATIO_TO_REPORT", N, kOracle},
    {"RAWTOHEX", S, kOracle | kOnConnection},
    {"RAWTONHEX", _, kOracle},
    {"REFTOHEX", _, kOracle},
    {"REGEXP_COUNT", N, kOracle | kNarrow | kTakesText | kOnConnection},
    {"REGEXP_INSTR", N, kOracle | kNarrow | kTakesText | kOnConnection},
    {"REGEXP_LIKE", _, kTakesText | kOnConnection},
    {"REGEXP_REPLACE", S, kOracle | kTakesText | kOnConnection},
    {"REGEXP_SUBSTR", S, kOracle | kTakesText | kOnConnection},
    {"REGR_AVGX", _, kOracle | kAggregate | kGroups},
    {"REGR_AVGY", _, kOracle | kAggregate | kGroups},
    {"REGR_COUNT", _, kOracle | kAggregate | kGroups},
    {"REGR_INTERCEPT", _, kOracle | kAggregate | kGroups},
    {"REGR_R2", _, kOracle | kAggregate | kGroups},
    {"REGR_SLOPE", _, kOracle | kAggregate | kGroups},
    {"REGR_SXX", _, kOracle | kAggregate | kGroups},
    {"REGR_SXY", _, kOracle | kAggregate | kGroups},
    {"REGR_SYY", _, kOracle | kAggregate | kGroups},
    {"REMAINDER", N, kOracle | kOnConnection},
    {"REPLACE", S, kOracle | kTakesText | kOnConnection},
    {"ROUND", A, kOracle | kOnConnection},
    {"ROUND_TIES_TO_EVEN", _, kOracle},
    {"ROWIDTOCHAR", _, kOracle},
    {"ROWIDTONCHAR", _, kOracle},
    {"ROW_NUMBER", N, kOracle | kNarrow},
    {"RPAD", S, kOracle | kTakesText | kOnConnection},
    {"RTRIM", S, kOracle | kTakesText | kOnConnection},
    {"SCN_TO_TIMESTAMP", _, kOracle},
    {"SESSIONTIMEZONE", _, kOracle},
    {"SIGN", N, kOracle | kNarrow},
    {"SIN", _, kOracle},
    {"SINH", _, kOracle},
    {"SKEWNESS_POP", _, kOracle | kAggregate},
    {"SKEWNESS_SAMP", _, kOracle | kAggregate},
    {"SOUNDEX", S, kOracle},
    {"SQRT", N, kOracle},
    {"STANDARD_HASH", _, kOracle},
    {"STATS_BINOMIAL_TEST", _, kOracle},
    {"STATS_CROSSTAB", _, kOracle},
    {"STATS_F_TEST", _, kOracle},
    {"STATS_KS_TEST", _, kOracle},
    {"STATS_MODE", _, kOracle | kAggregate | kGroups},
    {"STATS_MW_TEST", _, kOracle},
    {"STATS_ONE_WAY_ANOVA", _, kOracle},
    {"STATS_T_TEST_INDEP", _, kOracle},
    {"STATS_T_TEST_INDEPU", _, kOracle},
    {"STATS_T_TEST_ONE", _, kOracle},
    {"STATS_T_TEST_PAIRED", _, kOracle},
    {"STATS_WSR_TEST", _, kOracle},
    {"STDDEV", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"STDDEV_POP", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"STDDEV_SAMP", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"STRFTIME", _, kSqliteOnly},
    {"SUBSTR", S, kOracle | kTakesText | kOnConnection},
    {"SUBSTR2", _, kOracle},
    {"SUBSTR4", _, kOracle},
    {"SUBSTRB", S, kOracle | kTakesText | kOnConnection},
    {"SUBSTRC", _, kOracle},
    {"SUBSTRING", _, kSqliteOnly},
    {"SUM", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"SYSDATE", _, kOracle},
    {"SYSTIMESTAMP", T, kOracle},
    {"SYS_CONNECT_BY_PATH", _, kOracle},
    {"SYS_CONTEXT", S, kOracle | kOnConnection},
    {"SYS_DBURIGEN", _, kOracle},
    {"SYS_EXTRACT_UTC", _, kOracle},
    {"SYS_GUID", _, kOracle | kOnConnection},
    {"SYS_TYPEID", _, kOracle},
    {"SYS_XMLAGG", _, kOracle | kAggregate},
    {"SYS_XMLGEN", _, kOracle},
    {"TAN", _, kOracle},
    {"TANH", _, kOracle},
    {"TIME", _, kSqliteOnly},
    {"TIMESTAMP_TO_SCN", _, kOracle},
    {"TOTAL", _, kSqliteOnly},
    {"TOTAL_CHANGES", _, kSqliteOnly},
    {"TO_BINARY_DOUBLE", _, kOracle},
    {"TO_BINARY_FLOAT", _, kOracle},
    {"TO_BLOB", _, kOracle},
    {"TO_CHAR", S, kOracle | kOnConnection},
    {"TO_CLOB", S, kOracle},
    {"TO_DATE", D, kOracle | kOnConnection},
    {"TO_DSINTERVAL", _, kOracle},
    {"TO_LOB", _, kOracle},
    {"TO_MULTI_BYTE", _, kOracle},
    {"TO_NCHAR", S, kOracle},
    {"TO_NCLOB", _, kOracle},
    {"TO_NUMBER", N, kOracle | kOnConnection},
    {"TO_SINGLE_BYTE", _, kOracle},
    {"TO_TIMESTAMP", T9, kOracle | kOnConnection},
    {"TO_TIMESTAMP_TZ", _, kOracle},
    {"TO_YMINTERVAL", _, kOracle},
    {"TRANSLATE", S, kOracle | kTakesText | kOnConnection},
    {"TREAT", _, kOracle},
    {"TRIM", S, kOracle | kOnConnection},
    {"TRUNC", A, kOracle | kOnConnection},
    {"TYPEOF", _, kSqliteOnly},
    {"TZ_OFFSET", _, kOracle},
    {"UID", _, kOracle},
    {"UNICODE", _, kSqliteOnly},
    {"UNISTR", S, kOracle},
    {"UNIXEPOCH", _, kSqliteOnly},
    {"UNLIKELY", _, kSqliteOnly},
    {"UPDATEXML", _, kOracle},
    {"UPPER", S, kOracle | kTakesText | kOnConnection},
    {"USER", _, kOracle},
    {"USERENV", S, kOracle | kOnConnection},
    {"UTL_RAW.CAST_TO_RAW", _, kOnConnection},
    {"UTL_RAW.CAST_TO_VARCHAR2", _, kOnConnection},
    {"VALIDATE_CONVERSION", _, kOracle},
    {"VALUE", _, kOracle},
    {"VARIANCE", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"VAR_POP", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"VAR_SAMP", N, kOracle | kAggregate | kGroups | kOnConnection},
    {"VSIZE", N, kOracle | kNarrow},
    {"WIDTH_BUCKET", _, kOracle},
    {"XMLAGG", _, kOracle | kAggregate | kGroups},
    {"XMLCAST", _, kOracle},
    {"XMLCDATA", _, kOracle},
    {"XMLCOLATTVAL", _, kOracle},
    {"XMLCOMMENT", _, kOracle},
    {"XMLCONCAT", _, kOracle},
    {"XMLDIFF", _, kOracle},
    {"XMLELEMENT", _, kOracle},
    {"XMLEXISTS", _, kOracle},
    {"XMLFOREST", _, kOracle},
    {"XMLISVALID", _, kOracle},
    {"XMLPARSE", _, kOracle},
    {"XMLPATCH", _, kOracle},
    {"XMLPI", _, kOracle},
    {"XMLQUERY", _, kOracle},
    {"XMLROOT", _, kOracle},
    {"XMLSEQUENCE", _, kOracle},
    {"XMLSERIALIZE", _, kOracle},
    {"XMLTABLE", _, kOracle},
    {"XMLTRANSFORM", _, kOracle},
    {"ZEROBLOB", _, kSqliteOnly},
};

constexpr bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$' || c == '.';
}

// The table's rules: names upper-case and in order, once each; a narrow call
// gives a number; an aggregate is one of Oracle's functions; a function SQLite
// alone has says nothing more; the store registers a function in one place.
constexpr bool RowIsSound(const StoreFunction& f) {
    return !f.name.empty() && std::all_of(f.name.begin(), f.name.end(), IsNameChar) &&
           (!f.Has(kNarrow) || f.result == FnResult::Number) && (!f.Has(kAggregate) || f.Has(kOracle)) &&
           (!f.Has(kSqliteOnly) || (f.traits == kSqliteOnly && f.result == FnResult::Unknown)) &&
           !(f.Has(kOnConnection) && f.Has(kOnSession));
}
static_assert(std::all_of(std::begin(kTable), std::end(kTable), RowIsSound));
static_assert(std::adjacent_find(std::begin(kTable), std::end(kTable), [](const StoreFunction& a, const StoreFunction& b) {
                  return a.name >= b.name;
              }) == std::end(kTable));

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// a (any case) against an upper-case name: <0, 0, >0.
constexpr int CompareName(std::string_view a, std::string_view upper) {
    const std::size_t n = std::min(a.size(), upper.size());
    for (std::size_t i = 0; i < n; ++i) {
        const char x = UpperAscii(a[i]);
        if (x != upper[i]) return static_cast<unsigned char>(x) < static_cast<unsigned char>(upper[i]) ? -1 : 1;
    }
    return a.size() < upper.size() ? -1 : a.size() > upper.size() ? 1 : 0;
}

}  // namespace functions

// The place of a function named in any case in the table; the table's size
// when the store knows none. (An index, not a pointer: a pointer compared in a
// constant expression is refused under the sanitizers.)
constexpr std::size_t FunctionIndex(std::string_view name) {
    std::size_t low = 0, high = std::size(functions::kTable);
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (functions::CompareName(name, functions::kTable[mid].name) > 0)
            low = mid + 1;
        else
            high = mid;
    }
    return low < std::size(functions::kTable) && functions::CompareName(name, functions::kTable[low].name) == 0
               ? low
               : std::size(functions::kTable);
}

// The row of a function named in any case; null when the store knows none.
inline const StoreFunction* FindStoreFunction(std::string_view name) {
    const std::size_t at = FunctionIndex(name);
    return at < std::size(functions::kTable) ? &functions::kTable[at] : nullptr;
}

// The function's row has every trait given (false for a name without one).
constexpr bool FunctionHas(std::string_view name, unsigned traits) {
    const std::size_t at = FunctionIndex(name);
    return at < std::size(functions::kTable) && functions::kTable[at].Has(traits);
}

// A built-in SQL function of Oracle (name upper-case).
bool IsOracleBuiltinFunction(std::string_view upperName);
// One of Oracle's aggregate functions, which a server also takes with OVER.
bool IsOracleAggregateFunction(std::string_view upperName);
// A function SQLite or the store defines that Oracle does not have (name
// upper-case): SQLite's own such as TYPEOF or PRINTF, and the store's helpers
// (ORA_CMP, ...). A statement calling one fails as on a server.
bool IsStoreOnlyFunction(std::string_view upperName);

}  // namespace oradialect
