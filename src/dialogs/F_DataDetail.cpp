#include "dialogs/F_DataDetail.h"

#include <QPalette>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <fstream>
#include <iterator>

#include "platform/FormText.h"
#include "platform/FileIo.h"
#include "platform/IniFile.h"
#include "platform/Input.h"
#include "platform/Paint.h"

bool ReadTextFileAnyCode(std::u16string_view path, std::u16string& text) {
    text.clear();
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    // The ini reader's rule is the program's one rule for text of unknown code.
    text = IniFile::DecodeBytes(bytes);
    return true;
}

TfrmDataDetail::TfrmDataDetail(QWidget* owner) : VelmoDialog(owner) {
    setWindowTitle(QStr(u"データ詳細"));
    resize(kClientWidth, kClientHeight);
    SetScreenCenter();

    mem_Main = new QPlainTextEdit(this);
    mem_Main->setReadOnly(true);
    // Read-only still lets the user select and copy with keys.
    mem_Main->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    mem_Main->setLineWrapMode(QPlainTextEdit::NoWrap);
    mem_Main->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mem_Main->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette pal = mem_Main->palette();
    pal.setColor(QPalette::Base, ColorFromRef(kMemoColor));
    mem_Main->setPalette(pal);
    auto* layout = new QVBoxLayout(this);  // the memo fills the form
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mem_Main);

    OnKeyDown(mem_Main, [this](int& key, int shift) { mem_MainKeyDown(key, shift); });
}

void TfrmDataDetail::SetCaption(std::u16string_view caption) { setWindowTitle(QStr(caption)); }

void TfrmDataDetail::SetText(std::u16string_view text) { mem_Main->setPlainText(QStr(text)); }

std::u16string TfrmDataDetail::GetText() const { return U16(mem_Main->toPlainText()); }

void TfrmDataDetail::SetCellValue(std::u16string_view value) {
    // A value of bare line feeds shows one memo line per part, one with CR LF
    // breaks shows its text unchanged; the memo takes either as line ends, so
    // the value goes in as it stands.
    SetText(value);
}

bool TfrmDataDetail::LoadFromFile(std::u16string_view path) {
    std::u16string text;
    const bool read = ReadTextFileAnyCode(path, text);
    SetText(text);
    return read;
}

void TfrmDataDetail::mem_MainKeyDown(int& key, int shift) {
    if (key == 'A' && (shift & ssCtrl) && !(shift & (ssShift | ssAlt))) {
        mem_Main->selectAll();
        key = 0;
    }
}
