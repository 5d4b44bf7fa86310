#include "main/F_SimpleImp.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "db/DB_Main.h"
#include "dbclient/ToolLaunch.h"
#include "files/MyPath.h"
#include "main/F_Main.h"
#include "main/F_SimpleExp.h"
#include "platform/FormText.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/MsgBox.h"
#include "platform/Services.h"
#include "platform/Text.h"
#include "sheet/F_Input.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kConfirm = u"確認";
constexpr int kGroupLines = 4;  // file name, comment, date and time, empty

// Line i of the list, empty past its end.
std::u16string LineOf(const CMyLine& list, int i) {
    return i < list.GetCount() ? std::u16string(list.GetStr(i)) : std::u16string();
}

bool RemoveFile(const std::u16string& path) {
    std::error_code ec;
    return CheckPath(path) == 1 && std::filesystem::remove(U16ToUtf8(path), ec);
}

}  // namespace

TfrmSimpleImp::TfrmSimpleImp(TfrmMain* owner) : VelmoDialog(owner), main_(*owner) {
    setWindowTitle(QStr(u"インポート"));
    SetFixedClientSize(*this, 409, 253);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    Label1 = new QLabel(QStr(u"テーブル名："), this);
    Place(*Label1, 12, 12, 72, 16);
    lbl_Table = new QLabel(this);
    Place(*lbl_Table, 84, 12, 317, 16);
    Label2 = new QLabel(QStr(u"インポートするファイル"), this);
    Place(*Label2, 12, 36, 200, 16);
    lst_Data = new QListWidget(this);
    Place(*lst_Data, 12, 54, 385, 153);
    cmd_Comment = new QPushButton(QStr(u"コメント変更..."), this);
    Place(*cmd_Comment, 12, 216, 97, 28);
    cmd_Del = new QPushButton(QStr(u"削除"), this);
    Place(*cmd_Del, 116, 216, 65, 28);
    cmd_Ok = new QPushButton(QStr(u"インポート(&I)"), this);
    Place(*cmd_Ok, 216, 216, 89, 28);
    cmd_Close = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Close, 312, 216, 85, 28);
    SetCancelButton(cmd_Close);
    cmd_Comment->setProperty("Tag", 0);
    cmd_Del->setProperty("Tag", 1);

    OnClick(cmd_Ok, [this] { cmd_OkClick(); });
    OnClick(cmd_Close, [this] { cmd_CloseClick(); });
    for (QPushButton* b : {cmd_Comment, cmd_Del})
        OnClick(b, [this, b] { cmd_CommentClick(b->property("Tag").toInt()); });
    // The list makes a row current when it takes the focus (as on showing the
    // dialog), and draws it so, without selecting it; a row drawn as current
    // is the chosen one, and a Ctrl+click cannot leave it drawn but unchosen.
    QObject::connect(lst_Data, &QListWidget::currentRowChanged, this, [this](int) { KeepCurrentChosen(); });
    QObject::connect(lst_Data, &QListWidget::itemSelectionChanged, this, [this] { KeepCurrentChosen(); });
}

void TfrmSimpleImp::KeepCurrentChosen() {
    QListWidgetItem* item = lst_Data->currentItem();
    if (item && !item->isSelected()) item->setSelected(true);
}

TfrmSimpleImp::~TfrmSimpleImp() = default;

void TfrmSimpleImp::SetTableName(std::u16string_view name) {
    table_ = std::u16string(name);
    lbl_Table->setText(QStr(name));
}

std::u16string TfrmSimpleImp::ListPath() const { return MakeFileName(FK_DUMPLIST, OBJ_TABLE, table_); }

int TfrmSimpleImp::LoadDumpList() {
    lst_Data->clear();
    CMyLine list;
    if (list.LoadText(ListPath()) < 0) return 0;
    const int n = list.GetCount();
    for (int first = 0; first < n; first += kGroupLines) {
        const std::u16string row =
            LineOf(list, first + 2) + u"  " + LineOf(list, first + 1) + u"（" + LineOf(list, first) + u"）";
        lst_Data->addItem(QStr(row));
    }
    return n;
}

int TfrmSimpleImp::ChosenRow() const {
    const QListWidgetItem* item = lst_Data->currentItem();
    return item && item->isSelected() ? lst_Data->currentRow() : -1;
}

void TfrmSimpleImp::cmd_CloseClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}

// ---- the import ----------------------------------------------------------------------------

void TfrmSimpleImp::cmd_OkClick() {
    const int row = ChosenRow();
    if (row < 0) {
        MsgBox(kCaution, u"インポートするファイルを選択してください。");
        return;
    }
    if (MsgBox(kConfirm, u"指定のテーブルの内容を削除して入れ直されます。\nよろしいですか？", MsgStyle::YesNoQuestion) !=
        IDYES)
        return;
    CMyLine list;
    if (list.LoadText(ListPath()) <= 0) {
        MsgBox(kCaution, u"エクスポートされたファイルが存在しません。");
        return;
    }
    const std::u16string name = LineOf(list, row * kGroupLines);
    const std::u16string dump = name.empty() ? std::u16string() : MakeFileName(FK_DUMPFILE, OBJ_TABLE, name);
    const std::u16string log = MakeFileName(FK_DUMPLOG, OBJ_TABLE, table_);

    // The table is emptied only when the dump can give it back.
    if (const std::u16string refusal = main_.DumpRefusal(dump.empty() ? name : dump, table_, this); !refusal.empty()) {
        MsgBox(kCaution, refusal);
        return;
    }
    // The embedded store's tool empties the table in the transaction of its
    // load, so a failed or stopped import leaves the rows as they were; a real
    // server's tool only adds rows, so the table is emptied here first.
    const bool toolEmpties = main_.DumpToolEmptiesTable();
    std::u16string failure;
    const std::optional<std::vector<std::u16string>> parameters =
        DB ? ImportParameters(dump, DB->GetUserId(), table_, log, toolEmpties) : std::nullopt;
    std::optional<Launch> launch;
    if (!parameters) {
        failure = u"パラメータファイルに書けない名前です。";
    } else {
        launch = main_.PrepareDumpTool(ConsoleTool::Import, *parameters, failure);
    }
    if (!launch) {
        MsgBox(kCaution, u"インポートツールを起動できません。インポートを中止しました。\n" + failure);
        return;
    }
    int truncated = 0;
    if (!toolEmpties) {
        HourglassCursor hourglass;
        truncated = DB->ExecSQL(u"truncate table " + QuotedName(table_));
    }
    if (truncated < 0) {
        MsgBox(kCaution, u"削除に失敗しました。");
        return;
    }
    RemoveFile(log);
    if (!main_.StartDumpTool(*launch, failure)) {
        MsgBox(kCaution, u"インポートツールを起動できません。\n" + failure);
        return;
    }
    result_ = 1;
    SetModalResult(mrOk);
}

// ---- comment and delete ----------------------------------------------------------------------

void TfrmSimpleImp::cmd_CommentClick(int tag) {
    const int row = ChosenRow();
    if (row < 0) {
        MsgBox(kCaution, u"ファイルを選択してください。");
        return;
    }
    const std::u16string path = ListPath();
    CMyLine list;
    if (CheckPath(path) != 1 || list.LoadText(path) <= 0) {
        MsgBox(kCaution, u"ファイルが存在しません。");
        return;
    }
    const int first = row * kGroupLines;
    if (tag == 0) {
        TfrmInput input(this);
        input.SetCaption(u"コメントの入力");
        input.SetData(LineOf(list, first + 1), TfrmSimpleExp::kCommentMax);
        input.ShowModal();
        if (input.GetResult() == 0) return;
        // A short last group gets its missing lines first.
        while (list.GetCount() < first + kGroupLines) list.SetStr(list.GetCount(), u"");
        list.SetStr(first + 1, DumpCommentLine(input.GetData()));
    } else {
        if (MsgBox(kConfirm, u"ファイルを削除します。よろしいですか？", MsgStyle::YesNoExclamation) != IDYES) return;
        const std::u16string name = LineOf(list, first);
        if (!name.empty()) RemoveFile(MakeFileName(FK_DUMPFILE, OBJ_TABLE, name));
        for (int i = std::min(list.GetCount(), first + kGroupLines) - 1; i >= first; --i) list.Delete(i);
    }
    if (list.GetCount() == 0) {
        RemoveFile(path);
    } else if (list.SaveText(path) < 0) {
        MsgBox(kCaution, u"一覧の保存に失敗しました。");
    }
    LoadDumpList();
}
