// The one message-box entry point of the program. Core units call MsgBox();
// the Qt layer installs the real boxes, tests install a ScriptedAnswerer.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

enum class MsgStyle {
    Ok,                  // plain box with OK
    OkExclamation,       // notices and errors ("注意")
    OkInformation,       // information with OK
    YesNoQuestion,       // question icon, Yes is the default button
    YesNoExclamation,    // exclamation icon, No is the default button (careful questions)
    YesNo,               // no icon, Yes is the default button
};

// Answers as the Windows message box gives them.
enum MsgAnswer : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

struct MsgRequest {
    std::u16string caption;
    std::u16string text;
    MsgStyle style = MsgStyle::OkExclamation;
    QWidget* owner = nullptr;  // none unless the caller names an owner window
};

class MsgBoxHandler {
public:
    virtual ~MsgBoxHandler() = default;
    // Shows the box and returns the button pressed. May be called from any thread.
    virtual int Show(const MsgRequest& request) = 0;
    // Sounds the beep; the default is the terminal bell.
    virtual void Beep();
};

// Shows a box through the installed handler. Without a handler (a core test
// that installed none) the box is written to standard error and the default
// button of its style is taken.
int MsgBox(std::u16string_view caption, std::u16string_view text, MsgStyle style = MsgStyle::OkExclamation,
           QWidget* owner = nullptr);

// Installs a handler (nullptr restores the default); returns the previous one.
MsgBoxHandler* SetMsgBoxHandler(MsgBoxHandler* handler);

// The button a style takes by default.
int DefaultAnswer(MsgStyle style);

// The computer's beep (MessageBeep), through the installed handler.
void Beep();
// Counts beeps; tests read it to see that an action beeped.
int BeepCount();

// Test answerer: records every box and answers from a queue, then with each
// style's default button. Installs itself while it lives.
class ScriptedAnswerer : public MsgBoxHandler {
public:
    ScriptedAnswerer();
    ~ScriptedAnswerer() override;
    ScriptedAnswerer(const ScriptedAnswerer&) = delete;
    ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

    int Show(const MsgRequest& request) override;
    void Beep() override {}  // counted by BeepCount(), never sounded
    void Queue(int answer);  // the next box is answered with this
    std::vector<MsgRequest> Boxes() const;
    std::size_t Count() const;
    MsgRequest Last() const;  // empty request when there was none
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<MsgRequest> boxes_;
    std::deque<int> answers_;
    MsgBoxHandler* previous_;
};
