#include "files/ProjectList.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "model/CMyLine.h"
#include "platform/Secret.h"

namespace {

constexpr std::size_t kFieldBytes = PROJECT_REC::kFieldUnits * 2;
constexpr std::size_t kOldItemBytes = kFieldBytes * 4;  // the form with the clear-text password

void PutField(std::string& out, std::size_t at, std::u16string_view text) {
    // At most 31 units, so the field always keeps its NUL.
    const std::size_t n = std::min(text.size(), PROJECT_REC::kFieldUnits - 1);
    for (std::size_t i = 0; i < n; ++i) {
        out[at + 2 * i] = static_cast<char>(text[i] & 0xFF);
        out[at + 2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
}

// UTF-16LE units from `at` up to the first NUL or `units` units.
std::u16string GetUnits(std::string_view bytes, std::size_t at, std::size_t units) {
    std::u16string text;
    for (std::size_t i = 0; i < units && at + 2 * i + 1 < bytes.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes[at + 2 * i]);
        const auto hi = static_cast<unsigned char>(bytes[at + 2 * i + 1]);
        const char16_t ch = static_cast<char16_t>(lo | (hi << 8));
        if (ch == 0) break;
        text.push_back(ch);
    }
    return text;
}

}  // namespace

std::string EncodeProjectRec(const PROJECT_REC& rec, std::u16string_view keyFolder) {
    std::string out(kOldItemBytes, '\0');
    PutField(out, 0, rec.projectName);
    PutField(out, kFieldBytes, rec.netService);
    PutField(out, 2 * kFieldBytes, rec.userId);
    std::optional<std::u16string> tail;
    if (!rec.password.empty()) {
        tail = SealSecretText(rec.password, keyFolder);
    } else if (!rec.unopened.empty()) {
        tail = rec.unopened;
    }
    if (tail) {
        std::string bytes((tail->size() + 1) * 2, '\0');
        for (std::size_t i = 0; i < tail->size(); ++i) {
            bytes[2 * i] = static_cast<char>((*tail)[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<char>((*tail)[i] >> 8);
        }
        out += bytes;
    }
    return out;
}

PROJECT_REC DecodeProjectRec(std::string_view bytes, std::u16string_view keyFolder) {
    PROJECT_REC rec;
    // A field is read as it is written: at most 31 units before its NUL. A
    // damaged field without one would otherwise come back one unit shorter
    // from the next save, and its project name would name another folder.
    constexpr std::size_t kUnits = PROJECT_REC::kFieldUnits - 1;
    rec.projectName = GetUnits(bytes, 0, kUnits);
    rec.netService = GetUnits(bytes, kFieldBytes, kUnits);
    rec.userId = GetUnits(bytes, 2 * kFieldBytes, kUnits);
    if (bytes.size() == kOldItemBytes) {
        rec.password = GetUnits(bytes, 3 * kFieldBytes, kUnits);
    } else if (bytes.size() > kOldItemBytes) {
        std::u16string tail = GetUnits(bytes, kOldItemBytes, (bytes.size() - kOldItemBytes) / 2);
        std::optional<std::u16string> opened;
        if (IsSealedText(tail)) opened = OpenSealedText(tail, keyFolder);
        if (opened) {
            rec.password = std::move(*opened);
        } else {
            rec.unopened = std::move(tail);
        }
    }
    return rec;
}

bool IsValidProjectName(std::u16string_view name) {
    if (name.empty() || name == u"." || name == u"..") return false;
    return std::none_of(name.begin(), name.end(),
                        [](char16_t c) { return c < 0x20 || c == 0x7F || c == u'/' || c == u'\\'; });
}

ProjectList::ProjectList(std::u16string_view keyFolder)
    : keyFolder_(keyFolder), list_(std::make_unique<CMyLine>(CMyLine::kDefaultBlock)) {}

ProjectList::~ProjectList() = default;

void ProjectList::Load(std::u16string_view path) {
    list_->Clear();
    if (list_->LoadBinFile(path) < 0) list_->Clear();
}

bool ProjectList::Save(std::u16string_view path) const {
    CMyLine out(CMyLine::kDefaultBlock);
    for (int i = 0; i < GetCount(); ++i) {
        const std::string bytes = EncodeProjectRec(Get(i), keyFolder_);
        if (!out.Add(bytes.data(), static_cast<int>(bytes.size()))) return false;
    }
    return out.SaveBinFile(path) >= 0;
}

int ProjectList::GetCount() const { return list_->GetCount(); }

PROJECT_REC ProjectList::Get(int index) const {
    const LINE_ENTRY* entry = list_->GetEntry(index);
    if (!entry || !entry->ptr || entry->len <= 0) return {};
    return DecodeProjectRec(
        std::string_view(reinterpret_cast<const char*>(entry->ptr), static_cast<std::size_t>(entry->len)), keyFolder_);
}

bool ProjectList::Set(int index, const PROJECT_REC& rec) {
    if (index < 0 || index > GetCount()) return false;
    const std::string bytes = EncodeProjectRec(rec, keyFolder_);
    return list_->Set(index, bytes.data(), static_cast<int>(bytes.size())) == 1;
}

void ProjectList::Delete(int index) {
    if (index >= 0 && index < GetCount()) list_->Delete(index);
}

void ProjectList::Swap(int i, int j) { list_->Swap(i, j); }
