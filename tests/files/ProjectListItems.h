// "projct.lst" files written byte by byte, as an older program left them.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "model/CMyLine.h"
#include "support/TestFiles.h"

// An item of the older form: four 32-unit fields, the password in the clear.
inline std::string OldProjectItem(std::u16string_view name, std::u16string_view service, std::u16string_view user,
                                  std::u16string_view password) {
    std::string item;
    for (std::u16string_view field : {name, service, user, password}) {
        std::string bytes = Utf16LeBytes(field);
        bytes.resize(64, '\0');
        item += bytes;
    }
    return item;
}

inline void WriteProjectList(const std::u16string& path, const std::vector<std::string>& items) {
    CMyLine list;
    for (const std::string& item : items) list.Add(item.data(), static_cast<int>(item.size()));
    ASSERT_GE(list.SaveBinFile(path), 0);
}
