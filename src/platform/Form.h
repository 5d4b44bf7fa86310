// Forms written the way the design writes them, on Qt. A form is a
// VelmoDialog or VelmoMainWindow subclass named as the design names it
// (TfrmLogin), with its components as members under their design names
// (cmd_Ok, lst_Project), placed with Place() at the design's positions, and
// its handlers as methods under their design names (cmd_OkClick), bound with
// the On...() helpers below. Qt's differences from the class library are
// handled here once:
//  - change handlers: OnChange(QLineEdit/QPlainTextEdit/QScrollBar) and
//    OnClick(QCheckBox/QRadioButton) also run when code sets the value;
//    OnChange(QComboBox) and OnClick(QListWidget) only for the user's choice
//    (a click on a list's selected row included; code sets a list's index
//    with SetItemIndex, which raises nothing);
//  - a tab bar (TabControl) asks OnChanging before the user's switch and
//    raises OnChange after it; code switching with SetTabIndex raises neither;
//  - dialogs: ShowModal() returns the modal result; a button with a modal
//    result closes the dialog with it; Esc clicks the cancel button and does
//    nothing without one; the close box closes with mrCancel; FormCloseQuery
//    can refuse any close;
//  - the main window's FormShow runs once, after the window first appears;
//    a window that asks for it (SetShowEachTime) runs it on every show;
//  - a TabControl can draw its own tabs (OnDrawTab) and drag a tab within
//    itself (BeginDrag, OnDragOver, OnDragDrop, OnEndDrag);
//  - a StatusBar has panels of fixed widths;
//  - fixed borders, no border icons, stay-on-top and screen-centred placing.
// The forms keep their own guard flags; GuardFlag sets one for a scope:
//
//   { GuardFlag g(m_scrollSetting); scr_Right->setValue(0); }  // handler sees the flag
#pragma once

#include <QDialog>
#include <QMainWindow>
#include <QTabBar>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class Canvas;

// The class library's modal results.
enum ModalResultValue : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Sets a guard flag while it lives and puts back the previous value.
class GuardFlag {
public:
    explicit GuardFlag(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~GuardFlag() { flag_ = previous_; }
    GuardFlag(const GuardFlag&) = delete;
    GuardFlag& operator=(const GuardFlag&) = delete;

private:
    bool& flag_;
    bool previous_;
};

// ---- placing and window style ----------------------------------------------
// Left, Top, Width, Height of a component in its parent's client area.
void Place(QWidget& widget, int left, int top, int width, int height);
// The form's font by the design's face and height ("Tahoma", -11).
void SetFormFont(QWidget& form, std::u16string_view face, int height);
// A group box whose title is wider than the box in its font (the face the
// system falls back to may be wider than the design's) shows the title in a
// smaller size of that font; its controls keep their font and places.
void FitGroupTitle(QGroupBox& group);
// The horizontal room a group box's title takes: its text in the box's
// font and the style's inset before and after it.
int GroupTitleRoom(const QGroupBox& group);
// A fixed border (bsSingle, bsDialog): the client area has this size and
// the user cannot resize it.
void SetFixedClientSize(QWidget& form, int width, int height);
// A sizeable window whose design gives its client size: the client area lies
// below the menu bar (as on Windows, where the bar is no part of it), so the
// window is that much higher. Call it once the menus are in the bar: an empty
// bar is lower than a filled one.
void SetClientSize(QWidget& form, int width, int height, const QMenuBar* menu);
// Border icons: with none the title bar has no close box (the form then
// closes only through its own buttons or code).
void SetBorderIcons(QWidget& form, bool systemMenu, bool minimize = false, bool maximize = false);
void SetStayOnTop(QWidget& form);
// Centres the window on the screen it is on (poScreenCenter).
void CenterOnScreen(QWidget& form);

// ---- event binding -----------------------------------------------------------
void OnClick(QPushButton* button, std::function<void()> handler);
void OnClick(QCheckBox* box, std::function<void()> handler);        // also when code sets Checked
void OnClick(QRadioButton* button, std::function<void()> handler);  // when it becomes checked, by code too
void OnClick(QListWidget* list, std::function<void()> handler);     // the user's selection change or row click
void OnDblClick(QListWidget* list, std::function<void()> handler);
void OnChange(QLineEdit* edit, std::function<void()> handler);       // also when code sets the text
void OnChange(QPlainTextEdit* memo, std::function<void()> handler);  // also when code sets the text
void OnChange(QScrollBar* bar, std::function<void()> handler);       // also when code sets the position
void OnChange(QComboBox* combo, std::function<void()> handler);      // the user's choice or typing only
// Sets a list's selected row from code without raising its OnClick (-1: none).
void SetItemIndex(QListWidget& list, int index);
// Key handlers on any component (OnKeyDown, OnKeyPress), key-down first.
// keyDown may set the key to 0: the component then does not act on the key
// (its typed characters still go to keyPress and, when left, are typed).
// keyPress may set the character to 0 to drop it, or change it. Text
// committed by the input method reaches keyPress too, one unit at a time
// (there it can only be watched).
void OnKeyDown(QWidget* widget, std::function<void(int& key, int shift)> handler);
void OnKeyPress(QWidget* widget, std::function<void(char16_t& ch)> handler);
// A key let go on the component (OnKeyUp): its virtual key and shift state;
// held keys that repeat raise it once, when they are let go.
void OnKeyUp(QWidget* widget, std::function<void(int key, int shift)> handler);
// A left click on a memo (OnClick), after the caret has moved to the click.
void OnClick(QPlainTextEdit* memo, std::function<void()> handler);
// The focus leaves the component (OnExit); the reason tells whether Tab or
// Shift+Tab took it away.
void OnExit(QWidget* widget, std::function<void(Qt::FocusReason reason)> handler);

// ---- tab bar ---------------------------------------------------------------
class TabControl : public QTabBar {
public:
    explicit TabControl(QWidget* parent = nullptr);
    ~TabControl() override;
    // Before the user's switch, with the old tab still current; false refuses it.
    std::function<void(bool& allowChange)> OnChanging;
    // After the user's switch.
    std::function<void()> OnChange;
    int TabIndex() const { return currentIndex(); }
    // From code: no handler runs.
    void SetTabIndex(int index);
    // The user's switch to a tab, as a click does (OnChanging, switch, OnChange).
    bool UserSelect(int index);

    // Owner drawing: when set, the strip is cleared to the button face and
    // each tab is drawn by it (strip coordinates), then the drop line.
    std::function<void(Canvas& dc, int index, const QRect& rect, bool active)> OnDrawTab;
    // A press, after the switch a left click on another tab makes.
    std::function<void(Qt::MouseButton button, int shift, int x, int y)> OnMouseDown;
    // Dragging inside the strip. BeginDrag (from OnMouseDown) arms a drag that
    // starts once the mouse has moved threshold pixels with the button held;
    // then each move over the strip asks OnDragOver, a release over the strip
    // where the last OnDragOver accepted raises OnDragDrop, and every started
    // drag ends with OnEndDrag. A drag never leaves the strip.
    void BeginDrag(int threshold);
    bool Dragging() const { return dragState_ == 2; }
    std::function<void(int x, int y, bool& accept)> OnDragOver;
    std::function<void(int x, int y)> OnDragDrop;
    std::function<void()> OnEndDrag;
    // A 2-pixel black line over the tabs' height at x (-1: none), drawn over
    // the owner-drawn tabs until it is taken away.
    void SetDropLine(int x);
    int DropLine() const { return dropLine_; }
    // Repaints the strip (Invalidate).
    void Invalidate() { update(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void EndDrag();
    int dragState_ = 0;  // 0 none, 1 armed, 2 dragging
    int dragThreshold_ = 0;
    QPoint dragStart_;
    bool dragAccepted_ = false;
    int dropLine_ = -1;
};

// ---- status bar --------------------------------------------------------------
// A status bar of panels with fixed widths, left to right; the last panel
// also takes what is left of the width.
class StatusBar : public QWidget {
public:
    static constexpr int kHeight = 19;
    explicit StatusBar(QWidget* parent = nullptr);
    void SetPanels(std::initializer_list<int> widths);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    void SetPanelText(int index, std::u16string_view text);
    std::u16string PanelText(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Panel {
        int width;
        std::u16string text;
    };
    std::vector<Panel> panels_;
};

// ---- dialogs ---------------------------------------------------------------
class VelmoDialog : public QDialog {
public:
    explicit VelmoDialog(QWidget* parent = nullptr);

    // Shows the dialog modally; returns its modal result (mrCancel when it was
    // closed by the close box).
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // A non-zero result closes the dialog (after FormCloseQuery agrees).
    void SetModalResult(int result);
    // The button's click sets this modal result (Button.ModalResult).
    void SetButtonResult(QAbstractButton* button, int result);
    // Esc clicks this button (Cancel = true); without one Esc does nothing.
    void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }
    // Enter clicks this button (Default = true).
    void SetDefaultButton(QPushButton* button);
    // Centre on the screen each time the dialog is shown.
    void SetScreenCenter(bool on = true) { screenCenter_ = on; }

    void accept() override;  // mrOk
    void reject() override;  // as the close box

protected:
    virtual void FormShow() {}                    // each time the dialog is shown
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    virtual void FormClose() {}                   // the dialog is closing

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int modalResult_ = mrNone;
    QAbstractButton* cancelButton_ = nullptr;
    bool screenCenter_ = false;
    bool closing_ = false;
};

// ---- main window -------------------------------------------------------------
class VelmoMainWindow : public QMainWindow {
public:
    explicit VelmoMainWindow(QWidget* parent = nullptr);
    void SetScreenCenter(bool on = true) { screenCenter_ = on; }
    // FormShow on every show, at once inside the show, as a form's OnShow
    // (a window shown again after a close runs it again).
    void SetShowEachTime(bool on = true) { showEachTime_ = on; }

protected:
    // Runs once, from the event loop, after the window has first appeared
    // (so boxes and dialogs it opens lie over the shown window); with
    // SetShowEachTime on every show.
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    virtual void FormClose() {}
    virtual void FormResize() {}

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool shown_ = false;
    bool screenCenter_ = false;
    bool showEachTime_ = false;
};
