// How the data module reaches its user without knowing any window: the row
// writers and the background jobs hand their notices and questions to a
// notice sink, and a job hands its counter to a progress sink. The window
// layer implements both (a box owned by the window that asked for the work,
// the progress window's counter); tests may put a plain double in their place.
#pragma once

#include <string_view>

#include "platform/MsgBox.h"

class NoticeSink {
public:
    virtual ~NoticeSink() = default;
    // Shows a notice or a question and returns the button pressed (MsgAnswer).
    // Called from the GUI thread or from a job's worker.
    virtual int Show(std::u16string_view caption, std::u16string_view text, MsgStyle style) = 0;
};

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // The counter's new text. Called in the GUI thread only.
    virtual void ShowCount(std::u16string_view text) = 0;
};

// The box through the sink, or a box of no window when there is none.
int ShowNotice(NoticeSink* sink, std::u16string_view caption, std::u16string_view text, MsgStyle style);
