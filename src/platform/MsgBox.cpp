/*
 * Routes every message box and beep through one handler pointer held in an atomic, so any thread
 * may install it or call through it. Without a handler, a box goes to standard error and takes its
 * style's default button. ScriptedAnswerer installs itself on construction and restores the
 * handler it replaced on destruction. Answerers therefore have to be destroyed in the reverse
 * order of their creation.
 */
#include "platform/MsgBox.h"

#include <atomic>
#include <cstdio>

#include "platform/Text.h"

namespace {
std::atomic<MsgBoxHandler*> g_handler{nullptr};
std::atomic<int> g_beeps{0};
}  // namespace

int DefaultAnswer(MsgStyle style) {
    // YesNoExclamation answers No, so an unanswered careful question is declined.
    switch (style) {
        case MsgStyle::YesNoQuestion:
        case MsgStyle::YesNo:
            return IDYES;
        case MsgStyle::YesNoExclamation:
            return IDNO;
        default:
            return IDOK;
    }
}

int MsgBox(std::u16string_view caption, std::u16string_view text, MsgStyle style, QWidget* owner) {
    MsgRequest req{std::u16string(caption), std::u16string(text), style, owner};
    if (MsgBoxHandler* h = g_handler.load()) return h->Show(req);
    std::fprintf(stderr, "[%s] %s\n", U16ToUtf8(caption).c_str(), U16ToUtf8(text).c_str());
    return DefaultAnswer(style);
}

MsgBoxHandler* SetMsgBoxHandler(MsgBoxHandler* handler) { return g_handler.exchange(handler); }

void MsgBoxHandler::Beep() { std::fputc('\a', stderr); }

void Beep() {
    // The beep is counted before the handler runs, so a silent handler still shows up in
    // BeepCount.
    ++g_beeps;
    if (MsgBoxHandler* h = g_handler.load())
        h->Beep();
    else
        std::fputc('\a', stderr);
}

int BeepCount() { return g_beeps.load(); }

ScriptedAnswerer::ScriptedAnswerer() : previous_(SetMsgBoxHandler(this)) {}

ScriptedAnswerer::~ScriptedAnswerer() { SetMsgBoxHandler(previous_); }

int ScriptedAnswerer::Show(const MsgRequest& request) {
    std::lock_guard lock(mutex_);
    // Each box is recorded before it is answered, and queued answers are used first in, first out.
    // Example: after Queue(IDNO), the next box answers IDNO and later boxes answer with their
    // style's default.
    boxes_.push_back(request);
    if (!answers_.empty()) {
        int a = answers_.front();
        answers_.pop_front();
        return a;
    }
    return DefaultAnswer(request.style);
}

void ScriptedAnswerer::Queue(int answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<MsgRequest> ScriptedAnswerer::Boxes() const {
    std::lock_guard lock(mutex_);
    return boxes_;
}

std::size_t ScriptedAnswerer::Count() const {
    std::lock_guard lock(mutex_);
    return boxes_.size();
}

MsgRequest ScriptedAnswerer::Last() const {
    std::lock_guard lock(mutex_);
    return boxes_.empty() ? MsgRequest{} : boxes_.back();
}

void ScriptedAnswerer::Clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
    answers_.clear();
}
