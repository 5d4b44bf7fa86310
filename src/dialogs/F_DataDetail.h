// The read-only text viewer: a cell's whole value for the data window, and
// for the main window a definition file, the last error's log or a dump log
// under the opener's caption.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Form.h"

class QPlainTextEdit;

// A text file's bytes as text: UTF-16LE after its byte-order mark, UTF-8
// (with or without its mark) when the bytes are valid UTF-8, else CP932, so
// the program's own UTF-16 logs and CP932 definition files read alike.
// false when the file cannot be read (text left empty).
bool ReadTextFileAnyCode(std::u16string_view path, std::u16string& text);

class TfrmDataDetail : public VelmoDialog {
public:
    static constexpr int kClientWidth = 585;
    static constexpr int kClientHeight = 400;
    static constexpr std::uint32_t kMemoColor = 0x99FFFF;

    explicit TfrmDataDetail(QWidget* owner = nullptr);

    void SetCaption(std::u16string_view caption);
    // The memo's whole text (CR LF, CR or LF end a line).
    void SetText(std::u16string_view text);
    std::u16string GetText() const;
    // A cell's value: parts separated by bare line feeds become memo lines, a
    // text with CR LF breaks is shown unchanged.
    void SetCellValue(std::u16string_view value);
    // The file's text into the memo; false (memo emptied) when it cannot be read.
    bool LoadFromFile(std::u16string_view path);

    // Handlers.
    void mem_MainKeyDown(int& key, int shift);

    // Components.
    QPlainTextEdit* mem_Main;
};
