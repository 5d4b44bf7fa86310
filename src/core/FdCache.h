// The detail pane's data, apart from the window: the column records of the
// detail cache (FD_REC, fixed-size items of a CMyLine), the text pool they
// point into (a CMyLine of texts; entry 0 is the empty text, 1-15 the lines of
// the current preview, appended texts from 16 on), the dictionary statements
// the loaders send, and the rules of the filter, the size column and copying.
//
// A cache record holds only integers and pool indexes: filtering and painting
// read the pool's texts in place and copy nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMyLine;

// One record of the detail cache.
struct FD_REC {
    std::int32_t name = 0;      // pool index of COLUMN_NAME
    std::int32_t dataType = 0;  // pool index of DATA_TYPE
    std::int32_t length = 0;    // DATA_LENGTH; DATA_PRECISION for NUMBER (0 for null)
    std::int32_t scale = 0;     // DATA_SCALE for NUMBER (0 for null), else 0
    std::int32_t comment = 0;   // pool index of the comment (0 none); a preview record's line
    std::int32_t alias = 0;     // pool index of the local alias, 0 none
    std::int32_t mark = 0;      // 0 unmarked; the user toggles 0 and 1; a file's positive value is kept
    std::int32_t key = 0;       // 1 primary-key column
};

inline constexpr int kFdPreviewRows = 15;       // cache records 0-14, pool entries 1-15
inline constexpr int kFdFirstPoolText = 16;     // appended texts start here
inline constexpr std::size_t kFdAliasChars = 199;
inline constexpr std::u16string_view kFdAliasRec = u"--&&ALIAS";
inline constexpr std::u16string_view kFdFavoriteRec = u"--&&FAVORITE";

// The record of a cache item; nullptr for a missing or short item.
const FD_REC* FdAt(const CMyLine& cache, int index);
FD_REC* FdAt(CMyLine& cache, int index);

// Empties cache and pool, then lays out the pool's entries 0-15 (empty) and
// the preview records 0-14 (record j shows pool entry j + 1). False when
// memory could not be had.
bool ResetFdCache(CMyLine& cache, CMyLine& pool);

// Appends a text to the pool; its index, or 0 (the empty text) when it could
// not be stored.
int AddPoolText(CMyLine& pool, std::u16string_view text);

// An alias as the cache keeps it: TAB, CR and LF dropped (they would shift
// the fields of the local file), at most 199 characters.
std::u16string CleanAlias(std::u16string_view text);
// Sets a column's alias: a non-empty text overwrites the alias's pool entry
// in place, or is appended when the column has none; an empty one clears it.
void SetPoolAlias(CMyLine& pool, FD_REC& rec, std::u16string_view text);

// ---- dictionary statements (names as literals with their quotes doubled) ----
// The target of a synonym with its OBJECT_TYPE, through the DBA views.
std::u16string MakeFdSynonymSql(std::u16string_view synonym);
// A table's columns with their comments in COLUMN_ID order: through the DBA
// views for the owner, else the user's own.
std::u16string MakeFdColumnSql(bool dba, std::u16string_view owner, std::u16string_view table);
// The columns of a table's primary key.
std::u16string MakeFdKeySql(bool dba, std::u16string_view owner, std::u16string_view table);
// The TYPE list of a source preview for an object kind ("'PACKAGE','PACKAGE BODY'"
// for a package with both halves); nothing for a kind without source.
std::optional<std::u16string> SourceTypeList(int type, bool bothParts);
// The source lines of a unit, both halves of a package in one result.
std::u16string MakeSourcePreviewSql(std::u16string_view name, std::u16string_view typeList);
// A source line as the preview shows it: without its line end.
std::u16string_view SourcePreviewLine(std::u16string_view text);

// ---- rules of the pane ----
// The size column: empty for a DATE or TIMESTAMP type and for length and
// scale both 0; "length,scale" when the scale is above 0; else "length".
std::u16string FdSizeText(std::u16string_view dataType, int length, int scale);

// What one filter of the columns shows.
struct FdFilter {
    std::u16string text;   // upper-cased
    bool byComment = false;
    bool byAlias = false;
};
// The cache indexes first..last whose name (or comment, or alias, as the
// filter says) matches, in order, into visible (reused: its capacity grows
// with 30 to spare).
void FilterFd(const CMyLine& cache, const CMyLine& pool, int first, int last, const FdFilter& filter,
              std::vector<int>& visible);

// The copied text of a column name: mode 0 the name; 1 "name_alias"; 2
// ", name" or ", name as name_alias". The alias counts only when not empty.
std::u16string FdCopyText(int mode, std::u16string_view name, std::u16string_view alias);
