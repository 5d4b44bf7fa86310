// The object list's rules apart from the window: the dictionary query, the
// filter, removing a kind and matching a marks file.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "core/ObjList.h"
#include "files/TestFolder.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/Text.h"

namespace {

// Marks files written into a throw-away folder.
class TempFolderForMarks {
public:
    std::u16string Write(std::u16string_view records) {
        const std::u16string file = folder_.File(u"_OD_TAB1.od");
        WriteBytes(file, Utf16Le(records));
        return file;
    }

private:
    TestFolder folder_;
};

TEST(ObjListRules, DictionaryQueryIsBuiltPieceByPiece) {
    const int table[] = {0, 1, 2, -1};
    EXPECT_EQ(MakeObjListSql(table),
              u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE,'TABLE',0,'VIEW',1,'SYNONYM',2,99) as TYPE_NO  ,cm.COMMENTS  "
              u"from USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where ob.OBJECT_TYPE IN ('TABLE','VIEW','SYNONYM')   "
              u"and cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME ");
    // Database links are asked for as the dictionary spells them.
    const int links[] = {-1, 43, -1, -1};
    EXPECT_EQ(MakeObjListSql(links),
              u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE,'DATABASE LINK',43,99) as TYPE_NO  ,cm.COMMENTS  "
              u"from USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where ob.OBJECT_TYPE IN ('DATABASE LINK')   "
              u"and cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME ");
    const int none[] = {-1, -1, -1, -1};
    EXPECT_EQ(MakeObjListSql(none), u"");
    EXPECT_EQ(ObjTypeName(43), u"DBLINK");
    EXPECT_EQ(ObjTypeName(31), u"PACKAGE BODY");
    EXPECT_EQ(ObjTypeName(5), u"");
}

TEST(ObjListRules, FilterMatchesAnywhereWithTheTextsAsciiLettersUpperCased) {
    struct Case {
        std::u16string_view text, typed;
        bool match;
    } cases[] = {
        {u"EMP_HISTORY", u"", true},          {u"EMP_HISTORY", u"hist", true},  {u"EMP_HISTORY", u"_H", true},
        {u"emp_view", u"VIEW", true},          {u"EMP", u"EMPX", false},          {u"DEPT", u"emp", false},
        {u"EMP", u"ｅｍｐ", false},            // full-width letters are not ASCII
        {u"ｅｍｐ表", u"ｅｍｐ", false},        // the typed text is upper-cased, the text's full-width letters are not
        {u"ＥＭＰ表", u"ｅｍｐ", true},        {u"社員一覧", u"員一", true},      {u"AAB", u"AB", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMatch(c.text, UpperStr(c.typed)), c.match) << U16ToUtf8(c.text) << " / " << U16ToUtf8(c.typed);
}

OBJ_REC Obj(int type, std::u16string_view name) {
    OBJ_REC rec;
    rec.type = type;
    SetRecText(rec.name, name);
    return rec;
}

std::vector<std::u16string> ListNames(const CMyLine& list) {
    std::vector<std::u16string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(RecText(ObjAt(list, i)->name));
    return names;
}

TEST(ObjListRules, RemovingAKindKeepsTheOrderOfTheOthers) {
    CMyLine list;
    for (auto [type, name] : std::initializer_list<std::pair<int, std::u16string_view>>{
             {9, u"A"}, {0, u"B"}, {1, u"C"}, {0, u"D"}, {9, u"E"}, {0, u"F"}}) {
        const OBJ_REC rec = Obj(type, name);
        ASSERT_EQ(list.Add(&rec, sizeof rec), 1);
    }
    int bad = -1;
    EXPECT_EQ(RemoveObjType(list, 0, bad), 3);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(ListNames(list), (std::vector<std::u16string>{u"A", u"C", u"E"}));
    // An item that holds no record goes too.
    ASSERT_EQ(list.Add("x", 1), 1);
    EXPECT_EQ(RemoveObjType(list, 1, bad), 1);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(ListNames(list), (std::vector<std::u16string>{u"A", u"E"}));
}

TEST(ObjListRules, MarksFileMarksExactlyTheNamesThatExistInAnyOrder) {
    TempFolderForMarks folder;
    struct Case {
        const char16_t* file;
        std::vector<int> marked;  // indexes among the appended rows
    } cases[] = {
        {u"B\t1\r\nC\t1\r\n", {1, 2}},
        {u"D\t1\r\nA\t1\r\n", {0, 3}},              // out of order
        {u"GONE\t1\r\nC\t1\r\nZZ\t1\r\n", {2}},     // names that no longer exist
        {u"B\t0\r\nC\t1\r\nC\t1\r\n", {2}},         // only "1" marks
        {u"b\t1\r\nB \t1\r\n", {}},                 // exact comparison
        {u"", {}},
    };
    for (const Case& c : cases) {
        CMyLine list;
        const OBJ_REC own = Obj(9, u"B");  // not among the appended rows
        list.Add(&own, sizeof own);
        for (std::u16string_view name : {u"A", u"B", u"C", u"D"}) {
            const OBJ_REC rec = Obj(0, name);
            list.Add(&rec, sizeof rec);
        }
        const std::u16string path = folder.Write(c.file);
        CMyFile file;
        ASSERT_EQ(file.Open(path, CMyFile::kRead, CMyFile::kCodeUnicode), 0);
        MatchObjMarks(list, 1, file);
        file.Close();
        std::vector<int> marked;
        for (int i = 1; i < list.GetCount(); ++i)
            if (ObjAt(list, i)->mark == 1) marked.push_back(i - 1);
        EXPECT_EQ(marked, c.marked) << U16ToUtf8(c.file);
        EXPECT_EQ(ObjAt(list, 0)->mark, 0);
    }
}

TEST(ObjListRules, EqualNamesAreMarkedFromTheFirstOneOnAsTheFileGoes) {
    // A package and its body share a name and come next to each other.
    TempFolderForMarks folder;
    struct Case {
        const char16_t* file;
        std::vector<int> marked;
    } cases[] = {
        {u"P\t1\r\n", {1}},
        {u"P\t1\r\nP\t1\r\n", {1, 2}},
        {u"Q\t1\r\nP\t1\r\n", {1, 3}},  // after Q the expected row is past both P: the first P
    };
    for (const Case& c : cases) {
        CMyLine list;
        for (auto [type, name] : std::initializer_list<std::pair<int, std::u16string_view>>{
                 {30, u"A"}, {30, u"P"}, {31, u"P"}, {32, u"Q"}}) {
            const OBJ_REC rec = Obj(type, name);
            list.Add(&rec, sizeof rec);
        }
        CMyFile file;
        ASSERT_EQ(file.Open(folder.Write(c.file), CMyFile::kRead, CMyFile::kCodeUnicode), 0);
        MatchObjMarks(list, 0, file);
        file.Close();
        std::vector<int> marked;
        for (int i = 0; i < list.GetCount(); ++i)
            if (ObjAt(list, i)->mark == 1) marked.push_back(i);
        EXPECT_EQ(marked, c.marked) << U16ToUtf8(c.file);
    }
}

}  // namespace
