// The information queries of the selected columns of a table sheet: their
// grouping (with or without only the duplicates) and their minimum or
// maximum, opened as a new SQL in the SQL window.
#include <vector>

#include "dialogs/MainHost.h"
#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "core/DataCmdText.h"
#include "sheet/F_Data.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";

// The items of the selected columns, made by item from each column's name;
// nothing after the notice when the sheet is no table.
template <class MakeItem>
std::optional<InfoColumnList> SelectedColumnList(const TfrmData& w, bool hasTab, MakeItem&& makeItem) {
    const CMyDB* db = w.CurrentDB();
    if (!hasTab || !db || db->GetType() == 9 || !w.Painter()) {
        MsgBox(kCaution, u"テーブル以外は指定できません。");
        return std::nullopt;
    }
    int c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    w.Painter()->GetSelection(c1, r1, c2, r2);
    std::vector<std::u16string> items;
    for (int c = c1; c <= c2; ++c) items.push_back(makeItem(w.Painter()->GetFieldDef(c).Name()));
    InfoColumnList list = MakeInfoColumnList(items);
    if (list.cut) MsgBox(kCaution, u"指定フィールドが多いため有効分のみ使用します。");
    return list;
}

void OpenNewSql(MainHost* host, std::u16string_view text) {
    if (host) host->OpenSqlForm(u"", u"", SqlKind::Select, text, false, true);
}

}  // namespace

void TfrmData::mnusMakeSqlGroupClick(int tag) {
    const auto list = SelectedColumnList(*this, HasSelectedTab(), [](std::u16string_view name) {
        return InfoSqlName(name);
    });
    if (list) OpenNewSql(host_, MakeGroupSql(TabCaption(), list->text, tag == 1));
}

void TfrmData::mnusMakeSqlMinClick(int tag) {
    const std::u16string_view function = tag == 1 ? u"max" : u"min";
    const auto list = SelectedColumnList(*this, HasSelectedTab(), [function](std::u16string_view name) {
        return MakeMinMaxItem(function, name);
    });
    if (list) OpenNewSql(host_, MakeMinMaxSql(TabCaption(), list->text));
}
