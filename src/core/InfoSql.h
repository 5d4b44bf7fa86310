// The ready-made dictionary queries of the main window: the "情報(&D)" lists,
// and the dependency and column-list queries of one object. Each is handed to
// the SQL window as a temporary SQL; lines end with CR LF.
#pragma once

#include <string>
#include <string_view>

// The query of a "情報(&D)" item by its tag; empty for a tag without one.
std::u16string MakeInfoSql(int tag);
// What the object refers to (SYS objects left out) and what refers to it.
std::u16string MakeDependSql(std::u16string_view name);
// The columns of a table or view; of a synonym's table when viaDba (the DBA
// views are readable and the object is a synonym).
std::u16string MakeFieldListSql(std::u16string_view name, bool viaDba);
