#include "FuzzTargets.h"

#include "platform/GccWarnings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "db/DB_Main.h"
#include "dbclient/ConnString.h"
#include "dbclient/DbProvider.h"
#include "files/CMyIni.h"
#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "files/ProjectList.h"
#include "model/CMyDB.h"
#include "model/CMyLine.h"
#include "model/MyField.h"
#include "orastore/OraDialect.h"
#include "platform/CMyFile.h"
#include "platform/IniFile.h"
#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"
#include "sql/CMyWord.h"

namespace {

// Stops the process when a reader broke a promise: the fuzzer keeps the
// input, and the replaying test fails.
void FuzzCheck(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

// One scratch folder per process for the files the readers open.
class Scratch {
public:
    Scratch() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo_fuzz_XXXXXX").string();
        if (char* p = ::mkdtemp(tmpl.data())) path_ = p;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // The folder with its trailing '/'.
    std::u16string Folder() const { return Utf8ToU16(path_) + u"/"; }
    std::u16string File(std::u16string_view name) const { return Folder() + std::u16string(name); }
    // Writes the bytes as the file of that name; its path.
    std::u16string Put(std::u16string_view name, const std::uint8_t* data, std::size_t size) const {
        const std::u16string path = File(name);
        if (std::FILE* f = std::fopen(U16ToUtf8(path).c_str(), "wb")) {
            if (size > 0) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        return path;
    }

private:
    std::string path_;
};

const Scratch& TheScratch() {
    static const Scratch scratch;
    return scratch;
}

std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return std::string_view(reinterpret_cast<const char*>(data), size);
}

// The input cut at the first zero byte into at most n parts.
std::vector<std::string_view> Parts(const std::uint8_t* data, std::size_t size, std::size_t n) {
    std::vector<std::string_view> parts;
    std::string_view rest = Bytes(data, size);
    while (parts.size() + 1 < n) {
        const std::size_t cut = rest.find('\0');
        if (cut == std::string_view::npos) break;
        parts.push_back(rest.substr(0, cut));
        rest.remove_prefix(cut + 1);
    }
    parts.push_back(rest);
    while (parts.size() < n) parts.emplace_back();
    return parts;
}

bool SameItems(const CMyLine& a, const CMyLine& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const LINE_ENTRY* x = a.GetEntry(i);
        const LINE_ENTRY* y = b.GetEntry(i);
        if (x->len != y->len) return false;
        if (x->len > 0 && std::memcmp(a.GetPtr(i), b.GetPtr(i), static_cast<std::size_t>(x->len)) != 0) return false;
    }
    return true;
}

// The word list of an analyser, kind letters included.
std::vector<std::u16string> WordsOf(const CMySqlAnalyze& a) {
    std::vector<std::u16string> words;
    for (int i = 0; i < a.GetWordCount(); ++i) words.emplace_back(a.GetWord(i));
    return words;
}

// Every statement of one pass; the error text last when the pass failed.
std::vector<std::u16string> StatementsOf(CMySqlAnalyze& a) {
    std::vector<std::u16string> out;
    a.Reset();
    for (;;) {
        const auto s = a.NextStatement();
        if (!s) {
            VELMO_STRING_COPY_WARNINGS_OFF
            out.push_back(u"!" + std::u16string(a.GetErrMsg()));
            VELMO_STRING_COPY_WARNINGS_ON
            return out;
        }
        if (s->empty()) return out;
        out.emplace_back(*s);
    }
}

}  // namespace

std::span<const FuzzTarget> FuzzTargets() {
    static constexpr FuzzTarget kTargets[] = {
        {"itemlist", FuzzItemList},   {"textrecords", FuzzTextRecords}, {"ini", FuzzIniFiles},
        {"savedsql", FuzzSavedSql},   {"layouts", FuzzLayouts},         {"projectlist", FuzzProjectList},
        {"sqlsplit", FuzzSqlSplit},   {"connstring", FuzzConnString},   {"dialect", FuzzDialect},
    };
    return kTargets;
}

// A list file read as ListBinFile and as text; what was read is written and
// read back unchanged.
int FuzzItemList(const std::uint8_t* data, std::size_t size) {
    const Scratch& s = TheScratch();
    const std::u16string path = s.Put(u"list.bin", data, size);
    CMyLine bin;
    bin.LoadBinFile(path);
    const std::u16string copy = s.File(u"list.out");
    if (bin.SaveBinFile(copy) == 0) {
        CMyLine again;
        again.LoadBinFile(copy);
        FuzzCheck(SameItems(bin, again), "list file round trip");
    }
    CMyLine text;
    text.LoadText(path);
    for (int i = 0; i < text.GetCount(); ++i) text.GetStr(i);
    return 0;
}

// A text record file read record by record in both encodings, fields by
// index and in sequence, and searched.
int FuzzTextRecords(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = TheScratch().Put(u"records.txt", data, size);
    for (int code : {CMyFile::kCodeUnicode, CMyFile::kCodeAnsi}) {
        for (int split : {0, 1}) {
            CMyFile f;
            if (f.Open(path, CMyFile::kRead, code) != 0) return 0;
            f.SkipBom();
            int records = 0;
            for (int n; (n = f.ReadLine(split)) > 0 && records < 100000; ++records) {
                FuzzCheck(split == 1 || n == 1, "a record read whole has one field");
                for (int i = 0; i <= n; ++i) f.GetField(i);
                f.GetField(0);
                for (int i = 1; i < n; ++i) f.NextFieldInt();
            }
            f.Close();
        }
    }
    CMyFile f;
    if (f.Open(path, CMyFile::kRead, CMyFile::kCodeUnicode) == 0) f.FindLine(u"--&&ALIAS");
    return 0;
}

// The application ini file and the project settings file: read, written and
// read again.
int FuzzIniFiles(const std::uint8_t* data, std::size_t size) {
    const Scratch& s = TheScratch();
    const std::u16string text = IniFile::DecodeBytes(Bytes(data, size));
    FuzzCheck(text.empty() || text.front() != u'\uFEFF', "no byte-order mark survives decoding");

    const std::u16string iniPath = s.Put(u"Velmo.ini", data, size);
    {
        IniFile ini(iniPath);
        ini.ReadString(u"APL", u"BASE", u"");
        ini.ReadInteger(u"FORM0", u"LEFT", 0);
        ini.ReadBool(u"APL", u"X", false);
        ini.WriteString(u"APL", u"BASE", u"/w\r\n[APL]\r\nBASE_POS=9");
        ini.WriteInteger(u"APL", u"BASE_POS", 2);
        if (ini.UpdateFile()) {
            IniFile again(iniPath);
            FuzzCheck(again.ReadInteger(u"APL", u"BASE_POS", -1) == 2, "a written value reads back");
        }
    }

    CMyIni prj;
    if (prj.OpenRead(s.Put(u"ini.prj", data, size)) == 0) {
        for (int i = 0; i < 40; ++i) {
            prj.ReadString(u"VIEW-VIEW_FLAG", u"");
            prj.ReadInt(u"LIMIT-CU", 0);
            prj.ReadBool(u"FILTER-OBJ_COM", true);
        }
        prj.Close();
    }
    return 0;
}

// A saved SQL file as each of its readers takes it.
int FuzzSavedSql(const std::uint8_t* data, std::size_t size) {
    const std::u16string path = TheScratch().Put(u"MY_q.sql", data, size);
    for (OwnSqlReader reader : {OwnSqlReader::DataModule, OwnSqlReader::RunFile, OwnSqlReader::Editor,
                                OwnSqlReader::Preview}) {
        OwnSqlContent content;
        ReadOwnSqlFile(path, reader, content);
        if (reader == OwnSqlReader::Preview)
            FuzzCheck(content.lines.size() <= kPreviewLines + 1, "the preview holds at most its lines");
    }
    return 0;
}

// A sheet layout and the table's local aliases (the input cut at its first
// zero byte into the two files) laid onto a sheet of three columns.
int FuzzLayouts(const std::uint8_t* data, std::size_t size) {
    const Scratch& s = TheScratch();
    const std::vector<std::string_view> parts = Parts(data, size, 2);
    SetProjectPath(s.Folder());
    for (int k = 0; k < 2; ++k) {
        const std::u16string name = k == 0 ? u"_FD_T.fd" : u"_FD_T.fd2";
        s.Put(name, reinterpret_cast<const std::uint8_t*>(parts[static_cast<std::size_t>(k)].data()),
              parts[static_cast<std::size_t>(k)].size());
    }
    CMyDB db;
    db.SetName(u"T");
    db.SetType(OBJ_TABLE);
    CMyField fields;
    for (const char16_t* n : {u"A", u"B", u"C"}) {
        FIELD_REC rec{};
        rec.SetName(n);
        rec.width = 70;
        fields.Add(rec);
    }
    db.SetFields(fields);
    TDB module;
    module.LoadLayout(&db);
    FuzzCheck(db.GetFixCol() >= 0 && db.GetFixCol() < db.GetFieldCount(), "the frozen columns stay in the sheet");
    for (int i = 0; i < db.GetFieldCount(); ++i) {
        const FIELD_REC* f = db.GetField(i);
        FuzzCheck(f->key >= 0 && f->key <= 2, "a key flag is 0, 1 or 2");
        FuzzCheck(f->mark == 0 || f->mark == 1, "a mark is 0 or 1");
        FuzzCheck(f->width >= 1, "a column keeps a width");
    }
    return 0;
}

// "projct.lst" read whole, and each item decoded; what was read is saved and
// read back unchanged.
int FuzzProjectList(const std::uint8_t* data, std::size_t size) {
    const Scratch& s = TheScratch();
    const std::u16string keys = s.File(u"keys");
    ProjectList list(keys);
    list.Load(s.Put(u"projct.lst", data, size));
    std::vector<PROJECT_REC> read;
    for (int i = 0; i < list.GetCount(); ++i) read.push_back(list.Get(i));
    DecodeProjectRec(Bytes(data, size), keys);
    const std::u16string copy = s.File(u"projct.out");
    if (list.Save(copy)) {
        ProjectList again(keys);
        again.Load(copy);
        FuzzCheck(again.GetCount() == static_cast<int>(read.size()), "the project list keeps its count");
        for (int i = 0; i < again.GetCount(); ++i) {
            const PROJECT_REC r = again.Get(i);
            const PROJECT_REC& w = read[static_cast<std::size_t>(i)];
            FuzzCheck(r.projectName == w.projectName && r.netService == w.netService && r.userId == w.userId,
                      "a project reads back as it was saved");
        }
    }
    return 0;
}

// A script split whole and line by line gives the same words and statements.
// The first byte picks the comment mode; the text's lines are joined by CR LF
// as the callers hand them over.
int FuzzSqlSplit(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int mode = data[0] & 1 ? CMyWord::kKeepComments : CMyWord::kDropComments;
    const std::u16string raw = Utf8ToU16(Bytes(data + 1, size - 1));
    std::vector<std::u16string> lines(1);
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == u'\r' || raw[i] == u'\n') {
            if (raw[i] == u'\r' && i + 1 < raw.size() && raw[i + 1] == u'\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += raw[i];
        }
    }
    std::u16string whole;
    for (std::size_t i = 0; i < lines.size(); ++i) whole += (i ? u"\r\n" : u"") + lines[i];

    CMySqlAnalyze a;
    a.SetText(whole, mode);
    CMySqlAnalyze b;
    b.BeginText(mode);
    for (const std::u16string& line : lines) b.AddText(line);
    b.EndText();
    FuzzCheck(WordsOf(a) == WordsOf(b), "the same words whole and line by line");
    FuzzCheck(StatementsOf(a) == StatementsOf(b), "the same statements whole and line by line");
    for (const std::u16string& w : WordsOf(a))
        FuzzCheck(!w.starts_with(u"T#") || w.find_first_of(u"\r\n") == std::u16string::npos,
                  "a VAR date value stays on its line");
    if (mode == CMyWord::kKeepComments) {
        // Formatting moves blanks and line breaks only: its lines split into
        // the same words.
        a.Reset();
        std::u16string formatted;
        for (int n = 0; n < 1000000; ++n) {
            const auto line = a.NextFormatLine();
            if (!line) break;
            formatted.append(*line).append(u"\r\n");
        }
        if (a.GetErrCode() == 0) {
            CMySqlAnalyze again;
            again.SetText(formatted, mode);
            FuzzCheck(WordsOf(again) == WordsOf(a), "formatting keeps every word");
        }
    }
    return 0;
}

// Any text parses or is refused; every user, password and data source comes
// back from the connection string exactly.
int FuzzConnString(const std::uint8_t* data, std::size_t size) {
    ParseConnString(Utf8ToU16(Bytes(data, size)));
    const std::vector<std::string_view> parts = Parts(data, size, 3);
    const std::u16string password = Utf8ToU16(parts[0]);
    const std::u16string user = Utf8ToU16(parts[1]);
    const std::u16string source = Utf8ToU16(parts[2]);
    const auto items = ParseConnString(MakeOracleConnString(password, user, source));
    FuzzCheck(items.has_value(), "a built connection string parses");
    FuzzCheck(items->size() == 5, "a built connection string has its five keys");
    FuzzCheck(ConnStringValue(*items, u"Password") == password, "the password comes back");
    FuzzCheck(ConnStringValue(*items, u"User ID") == user, "the user comes back");
    FuzzCheck(ConnStringValue(*items, u"Data Source") == source, "the data source comes back");
    return 0;
}

// The rewriter takes any statement: it rewrites it, hands it back, or
// refuses it with an Oracle error (the provider's one exception).
int FuzzDialect(const std::uint8_t* data, std::size_t size) {
    DialectContext context;
    context.user = "DEMO";
    try {
        RewriteOracleSql(Bytes(data, size), context);
    } catch (const DbProviderError&) {
        // reported to the user as the ORA- text it carries
    }
    return 0;
}
