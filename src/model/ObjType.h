// Object kind numbers shared by every part of the program; they also pick the
// file-name prefix of definition and saved SQL files.
#pragma once

using OBJ_TYPE = int;

enum ObjKind : OBJ_TYPE {
    OBJ_TABLE = 0,
    OBJ_VIEW = 1,
    OBJ_SYNONYM = 2,
    OBJ_MYSQL = 9,        // the user's own saved SQL
    OBJ_PACKAGE = 30,
    OBJ_PACKAGEBODY = 31,
    OBJ_PROCEDURE = 32,
    OBJ_FUNCTION = 33,
    OBJ_PKG = 39,         // package with its body (definition files only)
    OBJ_INDEX = 40,
    OBJ_CLUSTER = 41,
    OBJ_SEQUENCE = 42,
    OBJ_DBLINK = 43,
    OBJ_TRIGGER = 44,
    OBJ_CTL = 70,         // file-name prefix only
    OBJ_TBSQL = 71,       // table definition SQL
    OBJ_VISQL = 72,       // view definition SQL
    OBJ_ETC = 99,         // other kinds
};
