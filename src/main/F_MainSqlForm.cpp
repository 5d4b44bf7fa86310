// Opening the SQL window for a stored or a new SQL.
#include "main/F_Main.h"

void TfrmMain::OpenSqlForm(std::u16string_view name, std::u16string_view fileName, int kind,
                           std::optional<std::u16string_view> text, bool saveDefault, bool isNew) {
    // Filled with the own-SQL list, which proposes names and fills the SQL
    // window; until then nothing opens.
    (void)name;
    (void)fileName;
    (void)kind;
    (void)text;
    (void)saveDefault;
    (void)isNew;
}
