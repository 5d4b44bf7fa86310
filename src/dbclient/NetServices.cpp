#include "dbclient/NetServices.h"

#include "platform/FileIo.h"
#include "platform/Text.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> ReadLines(std::u16string_view path) {
    std::vector<std::string> lines;
    std::ifstream in(NativePath(path), std::ios::binary);
    if (!in) return lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The section name of a "[NAME]" line, or empty optional.
std::optional<std::string> SectionOf(std::string_view line) {
    line = Trim(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
    return std::string(Trim(line.substr(1, line.size() - 2)));
}

bool SameName(std::string_view a, std::u16string_view b) { return EqualsNoCase(Utf8ToU16(a), b); }

}  // namespace

std::u16string DefaultNetServicesPath() {
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = ".config";
    }
    return Utf8ToU16(base + "/Mirtal/Velmo/netservices.ini");
}

std::optional<NetService> ResolveNetService(std::u16string_view servicesFile, std::u16string_view name) {
    if (TrimView(name).empty()) return std::nullopt;
    const std::vector<std::string> lines = ReadLines(servicesFile);
    bool inSection = false, found = false;
    NetService service;
    bool haveProvider = false, haveStore = false, haveOdbc = false, haveTimeout = false;
    for (const std::string& raw : lines) {
        std::string_view line = Trim(raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (auto section = SectionOf(line)) {
            if (found) break;  // the first section of that name wins
            inSection = SameName(*section, TrimView(name));
            found = inSection;
            continue;
        }
        if (!inSection) continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string key = std::string(Trim(line.substr(0, eq)));
        const std::string value = std::string(Trim(line.substr(eq + 1)));
        if (SameName(key, u"provider") && !haveProvider) {
            service.provider = value;
            haveProvider = true;
        } else if (SameName(key, u"store") && !haveStore) {
            service.store = value;
            haveStore = true;
        } else if (SameName(key, u"odbc") && !haveOdbc) {
            service.odbc = value;
            haveOdbc = true;
        } else if (SameName(key, u"login_timeout") && !haveTimeout) {
            service.loginTimeout = value;
            haveTimeout = true;
        }
    }
    if (!found) return std::nullopt;
    return service;
}

bool RegisterNetService(std::u16string_view servicesFile, std::u16string_view name, const NetService& service) {
    const std::string sectionName = U16ToUtf8(TrimView(name));
    if (sectionName.empty() || sectionName.find_first_of("[]\r\n") != std::string::npos) return false;
    if (service.store.find_first_of("\r\n") != std::string::npos ||
        service.provider.find_first_of("\r\n") != std::string::npos ||
        service.odbc.find_first_of("\r\n") != std::string::npos ||
        service.loginTimeout.find_first_of("\r\n") != std::string::npos)
        return false;
    std::vector<std::string> lines = ReadLines(servicesFile);
    // Drop every section of that name, then append the new one.
    std::vector<std::string> kept;
    bool skipping = false;
    for (const std::string& line : lines) {
        if (auto section = SectionOf(line)) skipping = SameName(*section, Utf8ToU16(sectionName));
        if (!skipping) kept.push_back(line);
    }
    while (!kept.empty() && Trim(kept.back()).empty()) kept.pop_back();
    std::ostringstream out;
    for (const std::string& line : kept) out << line << '\n';
    if (!kept.empty()) out << '\n';
    out << '[' << sectionName << "]\nprovider=" << service.provider << "\nstore=" << service.store << '\n';
    if (!service.odbc.empty()) out << "odbc=" << service.odbc << '\n';
    if (!service.loginTimeout.empty()) out << "login_timeout=" << service.loginTimeout << '\n';

    // Make the folders of the file when they are missing.
    const std::string path = NativePath(servicesFile);
    for (std::size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        MakeFolder(Utf8ToU16(path.substr(0, pos)));
    SaveFile file;
    if (!file.Open(servicesFile)) return false;
    const std::string text = out.str();
    file.Write(text.data(), text.size());
    return file.Commit();
}
