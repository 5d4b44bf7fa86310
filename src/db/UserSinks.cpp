#include "db/UserSinks.h"

int ShowNotice(NoticeSink* sink, std::u16string_view caption, std::u16string_view text, MsgStyle style) {
    return sink ? sink->Show(caption, text, style) : MsgBox(caption, text, style);
}
