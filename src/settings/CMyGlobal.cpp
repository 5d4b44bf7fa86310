#include "settings/CMyGlobal.h"

#include <algorithm>

#include "files/CMyIni.h"
#include "files/MyPath.h"
#include "platform/IniFile.h"
#include "platform/MsgBox.h"

std::unique_ptr<CMyGlobal> MyGlobal;

namespace {

constexpr std::u16string_view kIniName = u"Velmo.ini";
constexpr std::u16string_view kPrjName = u"ini.prj";
constexpr std::u16string_view kDefaultViewFlag = u"11100000001011000";

constexpr std::array<std::uint32_t, CMyGlobal::kColors> kDefaultColors = {13158600, 13172735, 16777060, 47360,
                                                                          15132390};
constexpr std::array<int, CMyGlobal::kFdColumns> kDefaultFdWidth = {32, 120, 95, 32, 250};
constexpr std::array<std::u16string_view, CMyGlobal::kFdColumns> kFdKeys = {u"NO", u"NAME", u"TYPE", u"SIZE",
                                                                            u"COMMENT"};
constexpr std::array<std::u16string_view, CMyGlobal::kFormSlots> kFormSections = {u"FORM0", u"FORM1", u"FORM2",
                                                                                  u"FORM3"};
constexpr std::array<std::u16string_view, CMyGlobal::kFdLists> kFdSections = {u"FD_WIDTH0", u"FD_WIDTH1"};
constexpr std::array<std::u16string_view, CMyGlobal::kColors> kColorKeys = {u"FMT-CR1", u"FMT-CR2", u"FMT-CR3",
                                                                            u"FMT-CR4", u"FMT-CR5"};

// Cuts a text to the capacity of its field without splitting a surrogate pair.
std::u16string Capped(std::u16string_view text, std::size_t max) {
    if (text.size() > max) {
        if (max > 0 && text[max - 1] >= 0xD800 && text[max - 1] <= 0xDBFF) --max;
        text = text.substr(0, max);
    }
    return std::u16string(text);
}

int NotNegative(int v) { return v < 0 ? 0 : v; }

}  // namespace

CMyGlobal::CMyGlobal() {
    fmtColor_ = kDefaultColors;
    for (auto& list : fdWidth_) list = kDefaultFdWidth;
}

CMyGlobal::~CMyGlobal() = default;

std::u16string CMyGlobal::IniPath() const {
    return appDataIni_ ? GetSpecialPath(7, kIniName) : GetExeFilePath(kIniName);
}

void CMyGlobal::LoadIni() {
    appDataIni_ = false;
    std::u16string path = GetExeFilePath(kIniName);
    if (CheckPath(path) != 1) {
        std::u16string user = GetSpecialPath(7, kIniName);
        if (!user.empty() && CheckPath(user) == 1) {
            path = user;
            appDataIni_ = true;
        }
    }
    IniFile ini(path);
    SetProjectName(ini.ReadString(u"APL", u"PROJECT_NAME", u""));
    basePos_ = ini.ReadInteger(u"APL", u"BASE_POS", 0);
    if (basePos_ == 2) SetBasePath(ini.ReadString(u"APL", u"BASE", u""));
    whereHeight_ = NotNegative(ini.ReadInteger(u"FORM", u"SPLIT", 0));
    for (int i = 0; i < kFormSlots; ++i) {
        FormRect& r = forms_[static_cast<std::size_t>(i)];
        std::u16string_view s = kFormSections[static_cast<std::size_t>(i)];
        r.left = NotNegative(ini.ReadInteger(s, u"LEFT", 0));
        r.top = NotNegative(ini.ReadInteger(s, u"TOP", 0));
        r.width = NotNegative(ini.ReadInteger(s, u"WIDTH", 0));
        r.height = NotNegative(ini.ReadInteger(s, u"HEIGHT", 0));
    }
    for (std::size_t l = 0; l < kFdLists; ++l)
        for (std::size_t c = 0; c < kFdColumns; ++c)
            fdWidth_[l][c] = ini.ReadInteger(kFdSections[l], kFdKeys[c], kDefaultFdWidth[c]);
}

bool CMyGlobal::SaveIni() {
    IniFile ini(IniPath());
    ini.WriteString(u"APL", u"PROJECT_NAME", projectName_);
    ini.WriteInteger(u"APL", u"BASE_POS", basePos_);
    ini.WriteString(u"APL", u"BASE", basePos_ == 2 ? GetBasePath() : std::u16string());
    ini.WriteInteger(u"FORM", u"SPLIT", whereHeight_);
    for (int i = 0; i < kFormSlots; ++i) {
        const FormRect& r = forms_[static_cast<std::size_t>(i)];
        std::u16string_view s = kFormSections[static_cast<std::size_t>(i)];
        ini.WriteInteger(s, u"LEFT", r.left);
        ini.WriteInteger(s, u"TOP", r.top);
        ini.WriteInteger(s, u"WIDTH", r.width);
        ini.WriteInteger(s, u"HEIGHT", r.height);
    }
    for (std::size_t l = 0; l < kFdLists; ++l)
        for (std::size_t c = 0; c < kFdColumns; ++c) ini.WriteInteger(kFdSections[l], kFdKeys[c], fdWidth_[l][c]);
    return ini.UpdateFile();
}

void CMyGlobal::LoadPrj() {
    CMyIni ini;
    ini.OpenRead(MakeFileName(FK_PLAIN, 0, kPrjName));
    SetViewFlag(ini.ReadString(u"VIEW-VIEW_FLAG", kDefaultViewFlag));
    filterObjCom_ = ini.ReadBool(u"FILTER-OBJ_COM", true);
    filterFdCom_ = ini.ReadBool(u"FILTER-FD_COM", true);
    filterFdAlias_ = ini.ReadBool(u"FILTER-FD_ALIAS", true);
    limitCu_ = ini.ReadInt(u"LIMIT-CU", 15000);
    limitView_ = ini.ReadInt(u"LIMIT-VIEW", 1000);
    lineCursor_ = ini.ReadBool(u"EDIT-LINE_CUR", true);
    editModeKB_ = ini.ReadInt(u"EDIT-MODE_KB", 0);
    editModeOff_ = ini.ReadBool(u"EDIT-MODE_OFF", false);
    editMoveRet_ = ini.ReadInt(u"EDIT-MOVE_RET", 0);
    editHTextRet_ = ini.ReadBool(u"EDIT-H_TEXTRET", true);
    editHAliasCopy_ = ini.ReadInt(u"EDIT-H_ALIAS_COPY", 1);
    expMoziCode_ = ini.ReadInt(u"EXP-MOZI_CODE", 10);
    toolOn_ = ini.ReadInt(u"TOOL-ON", 0);
    SetToolPath(ini.ReadString(u"TOOL-PATH", u""));
    toolFmtUser_ = ini.ReadBool(u"TOOL-FMT_USER", true);
    toolFmtFdDbl_ = ini.ReadBool(u"TOOL-FMT_FD_DBL", true);
    toolFmtDdlTable_ = ini.ReadBool(u"TOOL-FMT_DDL_TABLE", false);
    toolFmtDdlView_ = ini.ReadBool(u"TOOL-FMT_DDL_VIEW", true);
    toolFmtDdlEtc_ = ini.ReadBool(u"TOOL-FMT_DDL_ETC", false);
    toolFmtKanmaPos_ = ini.ReadInt(u"TOOL-FMT_KANMA_POS", 0);
    for (std::size_t i = 0; i < kColors; ++i)
        fmtColor_[i] =
            static_cast<std::uint32_t>(ini.ReadInt(kColorKeys[i], static_cast<int>(kDefaultColors[i])));
    tabSpcSu_ = ini.ReadInt(u"TAB_SPC_SU", 4);
    ini.Close();
}

bool CMyGlobal::SavePrj() {
    CMyIni ini;
    if (ini.OpenWrite(MakeFileName(FK_PLAIN, 0, kPrjName)) != 0) return false;
    ini.WriteString(u"VIEW-VIEW_FLAG", viewFlag_);
    ini.WriteBool(u"FILTER-OBJ_COM", filterObjCom_);
    ini.WriteBool(u"FILTER-FD_COM", filterFdCom_);
    ini.WriteBool(u"FILTER-FD_ALIAS", filterFdAlias_);
    ini.WriteInt(u"LIMIT-CU", limitCu_);
    ini.WriteInt(u"LIMIT-VIEW", limitView_);
    ini.WriteBool(u"EDIT-LINE_CUR", lineCursor_);
    ini.WriteInt(u"EDIT-MODE_KB", editModeKB_);
    ini.WriteBool(u"EDIT-MODE_OFF", editModeOff_);
    ini.WriteInt(u"EDIT-MOVE_RET", editMoveRet_);
    ini.WriteBool(u"EDIT-H_TEXTRET", editHTextRet_);
    ini.WriteInt(u"EDIT-H_ALIAS_COPY", editHAliasCopy_);
    ini.WriteInt(u"EXP-MOZI_CODE", expMoziCode_);
    ini.WriteInt(u"TOOL-ON", toolOn_);
    ini.WriteString(u"TOOL-PATH", toolPath_);
    ini.WriteBool(u"TOOL-FMT_USER", toolFmtUser_);
    ini.WriteBool(u"TOOL-FMT_FD_DBL", toolFmtFdDbl_);
    ini.WriteBool(u"TOOL-FMT_DDL_TABLE", toolFmtDdlTable_);
    ini.WriteBool(u"TOOL-FMT_DDL_VIEW", toolFmtDdlView_);
    ini.WriteBool(u"TOOL-FMT_DDL_ETC", toolFmtDdlEtc_);
    ini.WriteInt(u"TOOL-FMT_KANMA_POS", toolFmtKanmaPos_);
    for (std::size_t i = 0; i < kColors; ++i) ini.WriteInt(kColorKeys[i], static_cast<int>(fmtColor_[i]));
    ini.WriteInt(u"TAB_SPC_SU", tabSpcSu_);
    return ini.CloseWrite();
}

int CMyGlobal::TmpCount(int increment) {
    if (increment == 1) ++tmpCount_;
    return tmpCount_;
}

void CMyGlobal::SetFormPos(int slot, int left, int top, int width, int height) {
    if (slot < 0 || slot >= kFormSlots) return;
    forms_[static_cast<std::size_t>(slot)] = FormRect{left, top, width, height};
}

FormRect CMyGlobal::GetFormPos(int slot) const {
    if (slot < 0 || slot >= kFormSlots) return {};
    return forms_[static_cast<std::size_t>(slot)];
}

void CMyGlobal::MoveForm(int slot, const FormMover& window) const {
    if (!window) return;
    FormRect r = GetFormPos(slot);
    if (r.width == 0 || r.height == 0) return;
    window(r);
}

void CMyGlobal::SetFdWidth(int list, int column, int width) {
    if (list < 0 || list >= kFdLists) {
        MsgBox(u"注意", u"SetFdWidth:kbが不正", MsgStyle::OkExclamation);
        return;
    }
    if (column < 0 || column >= kFdColumns) {
        MsgBox(u"注意", u"SetFdWidth:posが不正", MsgStyle::OkExclamation);
        return;
    }
    fdWidth_[static_cast<std::size_t>(list)][static_cast<std::size_t>(column)] = std::clamp(width, 5, 1000);
}

int CMyGlobal::GetFdWidth(int list, int column) const {
    if (list < 0 || list >= kFdLists || column < 0 || column >= kFdColumns) return 64;
    return std::clamp(fdWidth_[static_cast<std::size_t>(list)][static_cast<std::size_t>(column)], 5, 1000);
}

void CMyGlobal::SetWinUse(int slot, bool use) {
    if (slot >= 0 && slot < kWinSlots) winUse_[static_cast<std::size_t>(slot)] = use;
}

bool CMyGlobal::GetWinUse(int slot) const {
    return slot >= 0 && slot < kWinSlots && winUse_[static_cast<std::size_t>(slot)];
}

void CMyGlobal::SetStartTime(std::u16string_view text) { startTime_ = Capped(text, kStartTimeMax); }
void CMyGlobal::SetProjectName(std::u16string_view text) { projectName_ = Capped(text, kProjectNameMax); }
void CMyGlobal::SetFindText(std::u16string_view text) { findText_ = Capped(text, kFindTextMax); }
void CMyGlobal::SetViewFlag(std::u16string_view flags) { viewFlag_ = Capped(flags, kViewFlagMax); }
void CMyGlobal::SetToolPath(std::u16string_view v) { toolPath_ = Capped(v, kToolPathMax); }

bool CMyGlobal::GetViewFlag(int pos) const {
    return pos >= 0 && static_cast<std::size_t>(pos) < viewFlag_.size() && viewFlag_[static_cast<std::size_t>(pos)] == u'1';
}

std::uint32_t CMyGlobal::GetFmtColor(int index) const {
    if (index < 0 || index >= kColors) return 0;
    return fmtColor_[static_cast<std::size_t>(index)];
}

void CMyGlobal::SetFmtColor(int index, std::uint32_t color) {
    if (index >= 0 && index < kColors) fmtColor_[static_cast<std::size_t>(index)] = color;
}
