// The one-line text input: the opener sets the caption, the text and its
// limit, shows it, and on result 1 takes the text.
#pragma once

#include <string>
#include <string_view>

#include "platform/Form.h"

class QLineEdit;
class QPushButton;

class TfrmInput : public VelmoDialog {
public:
    explicit TfrmInput(QWidget* owner = nullptr);

    // 1 after OK, 0 otherwise.
    int GetResult() const { return result_; }

    void SetCaption(std::u16string_view caption);
    // The edit's text and its limit in UTF-16 units (0: no limit).
    void SetData(std::u16string_view text, int maxLength = 0);
    std::u16string GetData() const;

    // Handlers.
    void cmd_OkClick();
    void cmd_CancelClick();

    // Components.
    QLineEdit* txt_Data;
    QPushButton* cmd_Ok;
    QPushButton* cmd_Cancel;

private:
    int result_ = 0;  // 1 OK, 0 otherwise
};
