// The object list's rules, apart from the window: kind names, the kinds each
// tab reads and shows, the dictionary query, the filter test and the refilter,
// the removal of a kind, and the matching of a marks file.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/ObjRec.h"

class CMyFile;
class CMyGlobal;
class CMyLine;

// The tabs of the object list.
enum ObjTab : int { kTabMy = 0, kTabTable = 1, kTabSource = 2, kTabEtc = 3, kObjTabs = 4 };

// "TABLE", "VIEW", ..., "MY", "DBLINK"; "" for any other number.
std::u16string_view ObjTypeName(int type);
// The dictionary's OBJECT_TYPE of a kind: the type name, except that database
// links are 'DATABASE LINK' in USER_OBJECTS.
std::u16string_view ObjDictTypeName(int type);

// The SELECT that reads the objects of the given kinds (-1 places unused)
// from USER_OBJECTS with their USER_TAB_COMMENTS comment; empty when no kind
// is given.
std::u16string MakeObjListSql(std::span<const int> types);

// The items of the kind box cbo_Etc of a tab (none for tab 0).
std::span<const std::u16string_view> EtcItems(int tab);
// The kinds a tab reads from the dictionary (tab 3: the one kind of its kind box).
std::vector<int> TabLoadKinds(int tab, int etcIndex);

// The filter test: an empty filter matches; otherwise the (upper-cased)
// filter must occur anywhere in the text, the text's a-z taken as A-Z.
bool IsMatch(std::u16string_view text, std::u16string_view filter);

// What one refilter shows.
struct ObjFilter {
    std::bitset<100> kinds;       // object kinds shown
    bool marksOnly = false;       // only marked objects
    bool byComment = false;       // a match in the comment also shows the object
    std::u16string filter;        // upper-cased
};
// The refilter's settings for a tab: its kinds under the kind box index and
// the project's VIEW-VIEW_FLAG positions, the marks-only switch (tab 1 only),
// FILTER-OBJ_COM, and the filter text upper-cased.
ObjFilter MakeObjFilter(int tab, int etcIndex, const CMyGlobal* global, bool marksChecked, std::u16string_view text);

// A compact copy of what the filter tests (names and comments, their a-z as
// A-Z, one after another), made by a full refilter and read by the refilters
// of the filter edit, so that typing reads a few bytes per object instead of
// its whole record. It holds as long as the list is unchanged.
class ObjSearchIndex {
public:
    void Build(const CMyLine& list);
    // The list indexes the filter shows, in list order, for the list the
    // index was built from; the marks are read from the list.
    void Filter(const CMyLine& list, const ObjFilter& filter, std::vector<int>& visible) const;
    int Count() const { return static_cast<int>(items_.size()); }

private:
    struct Item {
        int index;
        int type;
        std::uint32_t name, nameLen, comment, commentLen;  // places in text_
    };
    std::vector<Item> items_;
    std::u16string text_;
};

// The record of a list item; nullptr for a missing or short item.
const OBJ_REC* ObjAt(const CMyLine& list, int index);
OBJ_REC* ObjAt(CMyLine& list, int index);

// Removes every object of the type, keeping the order of the others; an item
// without a record is removed too and counted in badItems. Linear in the list.
int RemoveObjType(CMyLine& list, int type, int& badItems);

// Applies a marks file (records: name, "1") to the items first .. end of the
// list: a record is matched at the expected position first, else searched
// from the first of these items; a found object is marked when field 2 reads
// as 1. The file is open for reading.
void MatchObjMarks(CMyLine& list, int first, CMyFile& file);
