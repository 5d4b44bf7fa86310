#include "orastore/OraColumnText.h"

#include "orastore/OraLexer.h"

DbFieldKind KindOfDeclared(const char* decl) {
    if (!decl) return DbFieldKind::Other;
    const std::string t = OraUpperAscii(decl);
    auto starts = [&](std::string_view p) { return t.rfind(p, 0) == 0; };
    if (starts("NUMBER") || starts("FLOAT") || starts("BINARY_DOUBLE") || starts("BINARY_FLOAT") || starts("INTEGER") ||
        starts("INT") || starts("REAL") || starts("NUMERIC") || starts("DOUBLE"))
        return DbFieldKind::Number;
    if (starts("DATE")) return DbFieldKind::Date;
    if (starts("TIMESTAMP")) return DbFieldKind::Timestamp;
    if (starts("VARCHAR") || starts("NVARCHAR") || starts("CHAR") || starts("NCHAR") || starts("CLOB") ||
        starts("NCLOB") || starts("LONG_TEXT") || starts("TEXT"))
        return DbFieldKind::Text;
    return DbFieldKind::Other;
}
