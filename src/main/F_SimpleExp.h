// The export dialog: shows the table to dump and takes the dump's comment.
// The opener sets the table, shows it, and on result 1 takes the comment.
#pragma once

#include <string>
#include <string_view>

#include "platform/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmSimpleExp : public VelmoDialog {
public:
    static constexpr int kCommentMax = 30;

    explicit TfrmSimpleExp(QWidget* owner = nullptr);

    void SetTableName(std::u16string_view name);
    // 1 after "エクスポート(&E)", 0 otherwise.
    int GetResult() const { return result_; }
    // The comment as one line (line breaks become blanks: the dump list is
    // read line by line).
    std::u16string GetComment() const;

    // Handlers.
    void cmd_OkClick();
    void cmd_CloseClick();

    // Components.
    QLabel* Label1;
    QLabel* lbl_TableName;
    QLabel* Label2;
    QLineEdit* txt_Comment;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Close;

private:
    int result_ = 0;  // 1 export, 0 cancelled
};

// A comment as the dump list keeps it: one line, line breaks as blanks.
std::u16string DumpCommentLine(std::u16string_view text);
