// The connection projects of "projct.lst" (a ListBinFile of PROJECT_REC items
// in the order of the login dialog's list).
//
// An item keeps the project name, the net service name and the user ID in
// three 32-unit NUL-padded fields. A kept password never lies in the item in
// the clear: it follows the fourth (zeroed) 32-unit field as sealed text, so
// the item grows beyond 256 bytes. An item of exactly 256 bytes is the older
// form whose fourth field holds the password in the clear; it is still read,
// and the next save writes it sealed. A kept password that cannot be opened
// (the key file missing or another key, another program's protection) stays
// in the item as it is, so that it opens again once the key is back.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class CMyLine;

// One project.
struct PROJECT_REC {
    static constexpr std::size_t kFieldUnits = 32;  // each field, with its NUL
    std::u16string projectName;
    std::u16string netService;
    std::u16string userId;
    std::u16string password;  // empty: none kept
    // A kept password that could not be opened, in the form it was kept;
    // written back unchanged while password is empty.
    std::u16string unopened;
};

// Item bytes of a record. The password is sealed under the key of keyFolder
// (empty: the user's own); when it cannot be sealed it is not kept. Without a
// password, a value kept unopened is written as it was read.
std::string EncodeProjectRec(const PROJECT_REC& rec, std::u16string_view keyFolder = {});
// The record of item bytes: the old clear-text field is read; a password that
// cannot be opened (a missing or another key, a foreign protected form) reads
// as none kept, and is kept in `unopened`.
PROJECT_REC DecodeProjectRec(std::string_view bytes, std::u16string_view keyFolder = {});

// A project name that can name a folder inside "Project": not empty, no
// separator, no control character, not "." or "..".
bool IsValidProjectName(std::u16string_view name);

class ProjectList {
public:
    explicit ProjectList(std::u16string_view keyFolder = {});
    ~ProjectList();
    ProjectList(const ProjectList&) = delete;
    ProjectList& operator=(const ProjectList&) = delete;

    // A missing or unreadable file gives the empty list.
    void Load(std::u16string_view path);
    // Rewrites the file whole (old clear-text passwords written sealed).
    bool Save(std::u16string_view path) const;

    int GetCount() const;
    PROJECT_REC Get(int index) const;  // an empty record outside the list
    // Replaces the project at index, or appends it when index is the count.
    bool Set(int index, const PROJECT_REC& rec);
    void Delete(int index);
    void Swap(int i, int j);

private:
    std::u16string keyFolder_;
    std::unique_ptr<CMyLine> list_;
};
