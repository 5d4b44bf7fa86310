// The one settings object of the program (`MyGlobal`): the values of the
// application ini file "Velmo.ini", the project options of "ini.prj" and the
// run-time values the windows share (run stamp, temporary counter, data-window
// slots in use, search text and mode).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// A form rectangle.
struct FormRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

class CMyGlobal {
public:
    static constexpr int kFormSlots = 4;  // 0 main, 1 filter, 2 SQL, 3 data window
    static constexpr int kWinSlots = 5;   // data-window slots
    static constexpr int kFdLists = 2;
    static constexpr int kFdColumns = 5;
    static constexpr int kColors = 5;

    // Capacities of the text values, in UTF-16 units; longer values are cut.
    static constexpr std::size_t kStartTimeMax = 8;
    static constexpr std::size_t kProjectNameMax = 31;
    static constexpr std::size_t kViewFlagMax = 41;
    static constexpr std::size_t kToolPathMax = 260;
    static constexpr std::size_t kFindTextMax = 63;

    CMyGlobal();
    ~CMyGlobal();
    CMyGlobal(const CMyGlobal&) = delete;
    CMyGlobal& operator=(const CMyGlobal&) = delete;

    // "Velmo.ini": beside the program, else the per-user copy (kind-7 folder).
    void LoadIni();
    // Writes "Velmo.ini" where it was found; false when it could not be written
    // (the old file is left whole; callers show nothing).
    bool SaveIni();
    // "ini.prj" of the project folder.
    void LoadPrj();
    bool SavePrj();

    // Path "Velmo.ini" is read from or written to, by the per-user flag.
    std::u16string IniPath() const;

    int TmpCount(int increment);

    void SetFormPos(int slot, int left, int top, int width, int height);
    FormRect GetFormPos(int slot) const;  // all 0 for a slot outside 0..3
    // Moves a window to the stored rectangle of the slot when a width and a
    // height are stored and a window is given (the forms pass a function that
    // sets their geometry).
    using FormMover = std::function<void(const FormRect&)>;
    void MoveForm(int slot, const FormMover& window) const;

    void SetFdWidth(int list, int column, int width);
    int GetFdWidth(int list, int column) const;

    void SetWhereHeight(int height) { whereHeight_ = height; }
    int GetWhereHeight() const { return whereHeight_; }

    void SetWinUse(int slot, bool use);
    bool GetWinUse(int slot) const;

    void SetStartTime(std::u16string_view text);
    const std::u16string& GetStartTime() const { return startTime_; }

    void SetProjectName(std::u16string_view text);
    const std::u16string& GetProjectName() const { return projectName_; }

    void SetBasePos(int mode) { basePos_ = mode; }
    int GetBasePos() const { return basePos_; }

    void SetAppDataIni(bool on) { appDataIni_ = on; }
    bool GetAppDataIni() const { return appDataIni_; }

    void SetFindText(std::u16string_view text);
    const std::u16string& GetFindText() const { return findText_; }
    int GetFindMode() const { return findMode_; }
    bool GetFindInSel() const { return findInSel_; }

    // Project options.
    bool GetViewFlag(int pos) const;
    void SetViewFlag(std::u16string_view flags);
    const std::u16string& GetViewFlags() const { return viewFlag_; }

    bool GetFilterObjCom() const { return filterObjCom_; }
    void SetFilterObjCom(bool v) { filterObjCom_ = v; }
    bool GetFilterFdCom() const { return filterFdCom_; }
    void SetFilterFdCom(bool v) { filterFdCom_ = v; }
    bool GetFilterFdAlias() const { return filterFdAlias_; }
    void SetFilterFdAlias(bool v) { filterFdAlias_ = v; }
    int GetLimitCu() const { return limitCu_; }
    void SetLimitCu(int v) { limitCu_ = v; }
    int GetLimitView() const { return limitView_; }
    void SetLimitView(int v) { limitView_ = v; }
    bool GetLineCursor() const { return lineCursor_; }
    void SetLineCursor(bool v) { lineCursor_ = v; }
    int GetEditModeKB() const { return editModeKB_; }
    void SetEditModeKB(int v) { editModeKB_ = v; }
    bool GetEditModeOff() const { return editModeOff_; }
    void SetEditModeOff(bool v) { editModeOff_ = v; }
    int GetEditMoveRet() const { return editMoveRet_; }
    void SetEditMoveRet(int v) { editMoveRet_ = v; }
    bool GetEditHTextRet() const { return editHTextRet_; }
    void SetEditHTextRet(bool v) { editHTextRet_ = v; }
    int GetEditHAliasCopy() const { return editHAliasCopy_; }
    void SetEditHAliasCopy(int v) { editHAliasCopy_ = v; }
    int GetExpMoziCode() const { return expMoziCode_; }
    void SetExpMoziCode(int v) { expMoziCode_ = v; }
    int GetTabSpcSu() const { return tabSpcSu_; }
    void SetTabSpcSu(int v) { tabSpcSu_ = v; }
    int GetToolOn() const { return toolOn_; }
    void SetToolOn(int v) { toolOn_ = v; }
    const std::u16string& GetToolPath() const { return toolPath_; }
    void SetToolPath(std::u16string_view v);
    bool GetToolFmtUser() const { return toolFmtUser_; }
    void SetToolFmtUser(bool v) { toolFmtUser_ = v; }
    bool GetToolFmtFdDbl() const { return toolFmtFdDbl_; }
    void SetToolFmtFdDbl(bool v) { toolFmtFdDbl_ = v; }
    bool GetToolFmtDdlTable() const { return toolFmtDdlTable_; }
    void SetToolFmtDdlTable(bool v) { toolFmtDdlTable_ = v; }
    bool GetToolFmtDdlView() const { return toolFmtDdlView_; }
    void SetToolFmtDdlView(bool v) { toolFmtDdlView_ = v; }
    bool GetToolFmtDdlEtc() const { return toolFmtDdlEtc_; }
    void SetToolFmtDdlEtc(bool v) { toolFmtDdlEtc_ = v; }
    int GetToolFmtKanmaPos() const { return toolFmtKanmaPos_; }
    void SetToolFmtKanmaPos(int v) { toolFmtKanmaPos_ = v; }
    // Colour 0x00BBGGRR of FMT-CR1..FMT-CR5 (index 0..4); 0 outside.
    std::uint32_t GetFmtColor(int index) const;
    void SetFmtColor(int index, std::uint32_t color);

private:
    int basePos_ = 0;
    bool appDataIni_ = false;
    std::u16string startTime_;
    int tmpCount_ = 0;
    std::array<bool, kWinSlots> winUse_{};
    std::array<FormRect, kFormSlots> forms_{};
    int whereHeight_ = 0;
    std::array<std::array<int, kFdColumns>, kFdLists> fdWidth_{};
    std::u16string projectName_;

    std::u16string viewFlag_;
    bool filterObjCom_ = true;
    bool filterFdCom_ = true;
    bool filterFdAlias_ = true;
    int limitCu_ = 15000;
    int limitView_ = 1000;
    bool lineCursor_ = true;
    int editModeKB_ = 0;
    bool editModeOff_ = false;
    int editMoveRet_ = 0;
    bool editHTextRet_ = true;
    int expMoziCode_ = 10;
    int editHAliasCopy_ = 1;
    int tabSpcSu_ = 4;
    int toolOn_ = 0;
    std::u16string toolPath_;
    bool toolFmtUser_ = true;
    bool toolFmtFdDbl_ = true;
    bool toolFmtDdlTable_ = false;
    bool toolFmtDdlView_ = true;
    bool toolFmtDdlEtc_ = false;
    int toolFmtKanmaPos_ = 0;
    std::array<std::uint32_t, kColors> fmtColor_{};

    std::u16string findText_;
    bool findInSel_ = true;
    int findMode_ = 3;
};

// The settings object of the run: made first by the main window, released last.
extern std::unique_ptr<CMyGlobal> MyGlobal;
