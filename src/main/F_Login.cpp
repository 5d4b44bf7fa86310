#include "main/F_Login.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>

#include <initializer_list>
#include <utility>
#include <vector>

#include "db/DB_Main.h"
#include "files/MyPath.h"
#include "platform/FormText.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr std::u16string_view kNewProjectRow = u"（新規プロジェクト）";

void SetLabelColor(QLabel& label, Qt::GlobalColor color) {
    QPalette pal = label.palette();
    pal.setColor(QPalette::WindowText, color);
    label.setPalette(pal);
}

// The password box masks each character with "*", whatever mark the
// platform's style would draw.
class AsteriskMaskStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter) return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Keeps the dialog's controls still while a connect runs: the login waits
// in an event loop, where a second click would start a second connect. Each
// control gets back the state it had.
class ControlsStill {
public:
    explicit ControlsStill(std::initializer_list<QWidget*> controls) {
        for (QWidget* w : controls) {
            if (w->hasFocus()) focus_ = w;
            kept_.emplace_back(w, w->isEnabled());
            w->setEnabled(false);
        }
    }
    ~ControlsStill() {
        for (const auto& [w, enabled] : kept_) w->setEnabled(enabled);
        if (focus_) focus_->setFocus();
    }
    ControlsStill(const ControlsStill&) = delete;
    ControlsStill& operator=(const ControlsStill&) = delete;

private:
    std::vector<std::pair<QWidget*, bool>> kept_;
    QWidget* focus_ = nullptr;  // the control that had the focus
};

}  // namespace

TfrmLogin::TfrmLogin(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"接続先の指定"));
    SetFormFont(*this, u"Tahoma", 11);
    SetFixedClientSize(*this, 518, 291);
    SetBorderIcons(*this, true);
    SetScreenCenter();

    Label5 = new QLabel(QStr(u"選択プロジェクト名"), this);
    Place(*Label5, 8, 8, 150, 16);
    lst_Project = new QListWidget(this);
    Place(*lst_Project, 8, 28, 200, 209);
    lbl_NewUp = new QLabel(QStr(u"新規"), this);
    Place(*lbl_NewUp, 460, 8, 50, 16);
    SetLabelColor(*lbl_NewUp, Qt::red);

    Label4 = new QLabel(QStr(u"プロジェクト名"), this);
    Place(*Label4, 224, 32, 110, 16);
    txt_Project = new QLineEdit(this);
    txt_Project->setMaxLength(15);
    Place(*txt_Project, 336, 28, 174, 22);
    Button1 = new QPushButton(QStr(u"新規"), this);
    Place(*Button1, 336, 56, 84, 26);
    cmd_NameChg = new QPushButton(QStr(u"名前変更"), this);
    Place(*cmd_NameChg, 426, 56, 84, 26);
    Label1 = new QLabel(QStr(u"ネットサービス名"), this);
    Place(*Label1, 224, 100, 110, 16);
    txt_DB = new QLineEdit(this);
    txt_DB->setMaxLength(30);
    Place(*txt_DB, 336, 96, 174, 22);
    Label2 = new QLabel(QStr(u"ユーザＩＤ"), this);
    Place(*Label2, 224, 132, 110, 16);
    txt_User = new QLineEdit(this);
    txt_User->setMaxLength(30);
    Place(*txt_User, 336, 128, 174, 22);
    Label3 = new QLabel(QStr(u"パスワード"), this);
    Place(*Label3, 224, 164, 110, 16);
    txt_Password = new QLineEdit(this);
    txt_Password->setMaxLength(30);
    txt_Password->setEchoMode(QLineEdit::Password);
    auto* mask = new AsteriskMaskStyle;
    mask->setParent(txt_Password);  // the box does not own its style
    txt_Password->setStyle(mask);
    Place(*txt_Password, 336, 160, 174, 22);
    chk_PasswordSave = new QCheckBox(QStr(u"パスワードを保持"), this);
    Place(*chk_PasswordSave, 336, 192, 174, 20);
    lbl_Msg = new QLabel(this);
    Place(*lbl_Msg, 8, 244, 300, 16);
    lbl_Msg->hide();
    cmd_Connect = new QPushButton(QStr(u"接続"), this);
    Place(*cmd_Connect, 320, 256, 92, 28);
    cmd_Cancel = new QPushButton(QStr(u"キャンセル(&C)"), this);
    Place(*cmd_Cancel, 418, 256, 92, 28);
    SetDefaultButton(cmd_Connect);
    SetCancelButton(cmd_Cancel);

    PopupMenu1 = new QMenu(this);
    mnu_Del = PopupMenu1->addAction(QStr(u"削除(&D)"));
    PopupMenu1->addSeparator();
    mnu_Up = PopupMenu1->addAction(QStr(u"上に移動"));
    mnu_Down = PopupMenu1->addAction(QStr(u"下に移動"));
    lst_Project->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(lst_Project, &QWidget::customContextMenuRequested, this,
                     [this](const QPoint& at) { PopupMenu1->popup(lst_Project->mapToGlobal(at)); });

    OnClick(lst_Project, [this] { lst_ProjectClick(); });
    OnClick(Button1, [this] { Button1Click(); });
    OnClick(cmd_NameChg, [this] { cmd_NameChgClick(); });
    OnClick(cmd_Connect, [this] { cmd_ConnectClick(); });
    OnClick(cmd_Cancel, [this] { cmd_CancelClick(); });
    QObject::connect(mnu_Del, &QAction::triggered, this, [this] { mnu_DelClick(); });
    QObject::connect(mnu_Up, &QAction::triggered, this, [this] { mnu_UpClick(-1); });
    QObject::connect(mnu_Down, &QAction::triggered, this, [this] { mnu_UpClick(1); });

    FormCreate();
}

TfrmLogin::~TfrmLogin() = default;

std::u16string TfrmLogin::ProjectFolder(std::u16string_view name) {
    return GetBaseFilePath(u"Project/" + std::u16string(name));
}

void TfrmLogin::SaveList() { projects_->Save(listPath_); }

void TfrmLogin::FormCreate() {
    listPath_ = GetBaseFilePath(u"Project/projct.lst");
    projects_ = std::make_unique<ProjectList>();
    projects_->Load(listPath_);

    lst_Project->clear();
    lst_Project->addItem(QStr(kNewProjectRow));
    int preselected = 0;
    const std::u16string current = MyGlobal ? MyGlobal->GetProjectName() : std::u16string();
    for (int i = 0; i < projects_->GetCount(); ++i) {
        const PROJECT_REC rec = projects_->Get(i);
        lst_Project->addItem(QStr(rec.projectName));
        if (preselected == 0 && !current.empty() && rec.projectName == current) {
            preselected = i + 1;
            ShowProject(rec);
        }
    }
    SetItemIndex(*lst_Project, preselected);
    SetNewUp();

    if (DB && DB->IsConnected()) {
        cmd_Connect->setEnabled(false);
        lbl_Msg->setText(QStr(u"接続の変更は一度閉じてください。"));
        lbl_Msg->show();
    }
}

void TfrmLogin::FormShow() {
    // A new project starts with its name; a project without a kept password
    // with the password; a complete one with the connect button.
    if (!cmd_Connect->isEnabled()) {
        cmd_Cancel->setFocus();
    } else if (lst_Project->currentRow() <= 0) {
        txt_Project->setFocus();
    } else if (txt_Password->text().isEmpty()) {
        txt_Password->setFocus();
    } else {
        cmd_Connect->setFocus();
    }
}

void TfrmLogin::ShowProject(const PROJECT_REC& rec) {
    txt_Project->setText(QStr(rec.projectName));
    txt_DB->setText(QStr(rec.netService));
    txt_User->setText(QStr(rec.userId));
    txt_Password->setText(QStr(rec.password));
    chk_PasswordSave->setChecked(!rec.password.empty());
}

void TfrmLogin::ClearEdits() {
    txt_Project->clear();
    txt_DB->clear();
    txt_User->clear();
    txt_Password->clear();
}

void TfrmLogin::lst_ProjectClick() {
    const int row = lst_Project->currentRow();
    if (row < 0) {
        MsgBox(u"注意", u"選択してください。");
        return;
    }
    chk_PasswordSave->setChecked(false);
    if (row >= 1 && row - 1 < projects_->GetCount()) {
        ShowProject(projects_->Get(row - 1));
    } else {
        ClearEdits();
    }
    SetNewUp();
}

void TfrmLogin::SetNewUp() {
    const bool update = lst_Project->currentRow() != 0;
    lbl_NewUp->setText(QStr(update ? u"更新" : u"新規"));
    SetLabelColor(*lbl_NewUp, update ? Qt::darkBlue : Qt::red);
    mnu_Del->setEnabled(update);
    mnu_Up->setEnabled(update);
    mnu_Down->setEnabled(update);
    txt_Project->setEnabled(!update);
    cmd_NameChg->setEnabled(update);
}

void TfrmLogin::Button1Click() {
    if (MsgBox(u"確認", u"新規プロジェクトを作成します。\nよろしいですか？", MsgStyle::YesNoQuestion) == IDNO) return;
    txt_Project->clear();
    SetItemIndex(*lst_Project, 0);
    SetNewUp();
    txt_Project->setFocus();
}

void TfrmLogin::cmd_NameChgClick() {
    txt_Project->setEnabled(true);
    txt_Project->setFocus();
    cmd_NameChg->setEnabled(false);
}

void TfrmLogin::mnu_DelClick() {
    const int i = lst_Project->currentRow() - 1;
    if (i == -1) {
        MsgBox(u"注意", u"新規プロジェクトは削除できません。");
        return;
    }
    if (i < 0 || i >= projects_->GetCount()) {
        MsgBox(u"注意", u"プロジェクト名を選択してください。");
        return;
    }
    if (MsgBox(u"確認", u"削除します。よろしいですか？", MsgStyle::YesNoQuestion) == IDNO) return;
    // The project's folder and its files stay on disk.
    projects_->Delete(i);
    SaveList();
    std::unique_ptr<QListWidgetItem> removed(lst_Project->takeItem(i + 1));
    SetItemIndex(*lst_Project, 0);
    SetNewUp();
    ClearEdits();
    chk_PasswordSave->setChecked(false);
}

void TfrmLogin::mnu_UpClick(int tag) {
    const int i = lst_Project->currentRow() - 1;
    if (i == -1) {
        MsgBox(u"注意", u"移動できない項目です。");
        return;
    }
    const int count = projects_->GetCount();
    if (i < 0 || i >= count) {
        MsgBox(u"注意", u"選択してください。");
        return;
    }
    if (tag >= 0 && i == count - 1) {
        MsgBox(u"注意", u"下に移動できません。");
        return;
    }
    if (tag < 0 && i == 0) {
        MsgBox(u"注意", u"上に移動できません。");
        return;
    }
    const int d = tag >= 0 ? 1 : -1;
    projects_->Swap(i, i + d);
    QListWidgetItem* a = lst_Project->item(i + 1);
    QListWidgetItem* b = lst_Project->item(i + 1 + d);
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
    SetItemIndex(*lst_Project, i + 1 + d);
    SaveList();
}

void TfrmLogin::cmd_ConnectClick() {
    const int count = projects_->GetCount();
    int i = lst_Project->currentRow() - 1;
    if (i < 0 || i >= count) i = count;

    struct Required {
        QLineEdit* edit;
        std::u16string_view notice;
    };
    for (const Required& r : {Required{txt_Project, u"プロジェクト名を入力してください。"},
                              Required{txt_DB, u"ネットサービス名を入力してください。"},
                              Required{txt_User, u"ユーザＩＤを入力してください。"},
                              Required{txt_Password, u"パスワードを入力してください。"}}) {
        if (r.edit->text().isEmpty()) {
            MsgBox(u"注意", r.notice);
            r.edit->setFocus();
            return;
        }
    }
    const std::u16string name = U16(txt_Project->text());
    // The name becomes a folder inside "Project": it may not leave it.
    if (!IsValidProjectName(name)) {
        MsgBox(u"注意", u"不正なプロジェクト名です。");
        txt_Project->setFocus();
        return;
    }
    for (int k = 0; k < count; ++k) {
        if (k != i && projects_->Get(k).projectName == name) {
            MsgBox(u"注意", u"既に登録されたプロジェクト名です。");
            txt_Project->setFocus();
            return;
        }
    }
    const std::u16string storedName = i < count ? projects_->Get(i).projectName : std::u16string();
    const bool rename = i < count && storedName != name;

    MakeFolder(GetBaseFilePath(u"Project"));
    const std::u16string folder = ProjectFolder(name);
    const std::u16string oldFolder = rename ? ProjectFolder(storedName) : std::u16string();
    bool renamed = false;
    if (!rename) {
        MakeFolder(folder);
    } else {
        if (CheckPath(folder) != 0) {
            MsgBox(u"注意", u"変更先のプロジェクト名と同じフォルダが既に存在します。");
            txt_Project->setFocus();
            return;
        }
        if (CheckPath(oldFolder) == 2) {
            // The project's files move with it; a folder that cannot be moved
            // stops the connect rather than leave them behind the old name.
            if (!RenamePath(oldFolder, folder)) {
                MsgBox(u"注意", u"フォルダの名前を変更できません。");
                txt_Project->setFocus();
                return;
            }
            renamed = true;
        } else {
            MakeFolder(folder);
        }
    }
    const std::u16string previousProject = GetProjectPath();
    SetProjectPath(folder);

    lbl_Msg->setText(QStr(u"接続中です・・・　　　　"));
    lbl_Msg->show();
    lbl_Msg->repaint();

    const std::u16string password = U16(txt_Password->text());
    bool connected = false;
    {
        const GuardFlag busy(connecting_);
        const ControlsStill still{lst_Project, txt_Project, Button1,          cmd_NameChg, txt_DB,
                                  txt_User,    txt_Password, chk_PasswordSave, cmd_Connect, cmd_Cancel};
        connected = DB && DB->Connect(U16(txt_DB->text()), U16(txt_User->text()), password);
    }
    if (!connected) {
        lbl_Msg->setText(QStr(u"接続に失敗しました。"));
        // The list still names the old project: its files go back under it.
        if (renamed && RenamePath(folder, oldFolder)) SetProjectPath(previousProject);
        return;
    }

    MyGlobal->SetProjectName(name);
    PROJECT_REC rec;
    rec.projectName = name;
    rec.netService = U16(txt_DB->text());
    rec.userId = U16(txt_User->text());
    if (chk_PasswordSave->isChecked()) {
        rec.password = password;
    } else if (i < count) {
        // A kept password that could not be opened (its key away) was never
        // shown, so leaving the box unticked is no choice about it: it stays
        // for the same login, to open again once the key is back.
        const PROJECT_REC stored = projects_->Get(i);
        if (stored.netService == rec.netService && stored.userId == rec.userId) rec.unopened = stored.unopened;
    }
    projects_->Set(i, rec);
    SaveList();
    lbl_Msg->setText(QStr(u"接続に完了しました。"));
    result_ = 1;
    SetModalResult(mrOk);
}

void TfrmLogin::FormCloseQuery(bool& canClose) {
    // The connect cannot be called back: the dialog waits for its end.
    if (connecting_) canClose = false;
}

void TfrmLogin::cmd_CancelClick() {
    result_ = 0;
    SetModalResult(mrCancel);
}
