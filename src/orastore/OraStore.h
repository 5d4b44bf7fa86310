// An embedded store on disk: a folder holding "store.db" (the catalog and the
// users, OraCatalog.h) and one "<SCHEMA>.db" per user with that schema's data.
// Passwords are kept only as libsodium password hashes (crypto_pwhash_str).
#pragma once

#include "orastore/SqliteUtil.h"

#include <string>
#include <string_view>
#include <vector>

// Cost of the password hash: Interactive for real stores; Minimal only for
// throw-away stores of tests, where hashing time matters.
enum class PasswordCost { Interactive, Minimal };

// An Oracle user name that the store takes: unquoted-identifier letters
// (A-Z, 0-9, _, $, #), starting with a letter, at most 30 characters, upper case.
bool IsValidStoreUserName(std::string_view name);

std::string StoreCatalogPath(const std::string& folder);
std::string StoreSchemaPath(const std::string& folder, std::string_view user);
bool StoreExists(const std::string& folder);

// The make of a schema file, kept as its user_version: 1 before the tables'
// CHECK constraints, foreign keys and column shapes had their triggers, 2
// while the names of those triggers could coincide for two tables, 3 before
// NUMBER values were compared and checked by value everywhere, 4 while a
// TIMESTAMP kept microseconds, 5 while an identity column's NOT NULL was no
// constraint of its own, 6 while an index's SQLite index had the index's
// name, 7 while FLOAT columns had REAL affinity and NUMBER values were not
// kept within a NUMBER's range and scale, 8 while an n CHAR column took
// more bytes than its type holds, 9 since.
inline constexpr int kSchemaFileFormat = 9;

// Creates the folder (and its parents) and an empty store. Throws
// DbProviderError when the store exists or cannot be made.
void CreateStore(const std::string& folder);

// Adds a user and its schema file. The name is upper-cased; throws when it is
// invalid or taken, or the store is missing.
void AddStoreUser(const std::string& folder, std::string_view user, std::string_view password, bool dbaViews,
                  PasswordCost cost = PasswordCost::Interactive);

// A handle whose "VELMO$CAT" is the store's catalog (main is in memory).
SqliteHandle OpenStoreCatalog(const std::string& folder);

// True when the password matches the kept hash.
bool CheckStorePassword(const std::string& hash, std::string_view password);
