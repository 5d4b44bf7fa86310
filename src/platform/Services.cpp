#include "platform/Services.h"

#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QMimeData>
#include <QProcess>
#include <QStringDecoder>
#include <QVariant>
#include <cstdlib>
#include <filesystem>

#include "platform/FileIo.h"
#include "platform/FormText.h"
#include "platform/Paint.h"
#include "platform/Text.h"

namespace {

// Copied unit for unit: QString::fromUtf16 would drop a leading U+FEFF.
QString Q(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

QStringList ToQStringList(const std::vector<std::u16string>& items) {
    QStringList list;
    for (const std::u16string& s : items) list << QString::fromStdU16String(s);
    return list;
}

bool IsExecutableFile(const std::u16string& path) {
    std::string p = U16ToUtf8(path);
    return ::access(p.c_str(), X_OK) == 0 && PathKind(path) == 1;
}

}  // namespace

// ---- clipboard -------------------------------------------------------------

std::u16string LfToCrLf(std::u16string_view text, LfRead rule) {
    const bool quotes = rule == LfRead::OutsideQuotes;
    std::vector<std::size_t> lfs;  // the LFs read as line ends
    bool inside = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (inside) {
            if (c != u'"') continue;
            if (i + 1 < text.size() && text[i + 1] == u'"')
                ++i;  // a doubled quote stays inside
            else
                inside = false;
            continue;
        }
        if (quotes && OpensQuotedValue(text, i, u'\t')) {
            inside = true;
            continue;
        }
        if (c == u'\r') return std::u16string(text);
        if (c == u'\n') lfs.push_back(i);
    }
    if (lfs.empty()) return std::u16string(text);
    std::u16string out;
    out.reserve(text.size() + lfs.size());
    std::size_t from = 0;
    for (std::size_t at : lfs) {
        out.append(text.substr(from, at - from)).push_back(u'\r');
        from = at;
    }
    out.append(text.substr(from));
    return out;
}

namespace {
QString Utf8TextFormat() { return QStringLiteral("text/plain;charset=utf-8"); }
}  // namespace

bool HasMimeText(const QMimeData& mime) { return mime.hasText() || mime.hasFormat(Utf8TextFormat()); }

QString MimeText(const QMimeData& mime) {
    const QString utf8 = Utf8TextFormat();
    if (!mime.hasFormat(utf8)) return mime.text();
    QByteArray bytes = mime.data(utf8);
    if (bytes.endsWith('\0')) bytes.chop(1);  // as Qt reads a C string of the X clipboard
    QStringDecoder decode(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decode(bytes);
}

std::u16string ClipboardText(LfRead rule) {
    QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* mime = clip ? clip->mimeData() : nullptr;
    if (!mime) return {};
    return LfToCrLf(MimeText(*mime).toStdU16String(), rule);
}

void SetClipboardText(std::u16string_view text) {
    if (QClipboard* clip = QGuiApplication::clipboard()) clip->setText(Q(text));
}

// ---- hourglass -------------------------------------------------------------

HourglassCursor::HourglassCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }

HourglassCursor::~HourglassCursor() { QApplication::restoreOverrideCursor(); }

// ---- dialogs -----------------------------------------------------------------

QString QtFileFilter(std::u16string_view filter) {
    QStringList parts = Q(filter).split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i].trimmed();
        QString patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts).join(u' ').trimmed();
        if (patterns.isEmpty()) continue;
        // Qt reads the patterns from the last parentheses of each entry.
        const QString tail = QStringLiteral("(") + patterns + u')';
        if (!name.endsWith(tail)) name += (name.isEmpty() ? QString() : QStringLiteral(" ")) + tail;
        out << name;
    }
    return out.join(QStringLiteral(";;"));
}

std::optional<std::u16string> SelectFolder(QWidget* owner, std::u16string_view caption, std::u16string_view start) {
    QString dir = QFileDialog::getExistingDirectory(owner, Q(caption), Q(start));
    if (dir.isEmpty()) return std::nullopt;
    return dir.toStdU16String();
}

std::optional<std::u16string> OpenFileDialog(QWidget* owner, std::u16string_view caption, std::u16string_view filter,
                                             std::u16string_view initialDir) {
    QString file = QFileDialog::getOpenFileName(owner, Q(caption), Q(initialDir), QtFileFilter(filter));
    if (file.isEmpty()) return std::nullopt;
    return file.toStdU16String();
}

std::optional<std::u16string> SaveFileDialog(QWidget* owner, std::u16string_view caption, std::u16string_view filter,
                                             std::u16string_view initialDir, std::u16string_view fileName,
                                             std::u16string_view defaultExt, bool confirmOverwrite) {
    QFileDialog dialog(owner, Q(caption), Q(initialDir), QtFileFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!defaultExt.empty()) dialog.setDefaultSuffix(Q(defaultExt));
    if (!fileName.empty()) dialog.selectFile(Q(fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdU16String();
}

std::optional<std::uint32_t> ChooseColorDialog(QWidget* owner, std::uint32_t initial) {
    QColor c = QColorDialog::getColor(ColorFromRef(initial), owner);
    if (!c.isValid()) return std::nullopt;
    return ColorToRef(c);
}

// ---- programs ----------------------------------------------------------------

std::u16string FindOnPath(std::u16string_view name, std::optional<std::u16string_view> pathList) {
    if (name.empty()) return {};
    if (name.find(u'/') != std::u16string_view::npos) {
        std::u16string path(name);
        return IsExecutableFile(path) ? path : std::u16string();
    }
    std::u16string list;
    if (pathList) {
        list = std::u16string(*pathList);
    } else if (const char* env = std::getenv("PATH")) {
        list = Utf8ToU16(env);
    }
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(u':', start);
        if (end == std::u16string::npos) end = list.size();
        std::u16string dir = list.substr(start, end - start);
        if (dir.empty()) dir = u".";
        std::u16string candidate = dir + u"/" + std::u16string(name);
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

bool StartDetached(std::u16string_view program, const std::vector<std::u16string>& arguments,
                   std::u16string_view workingDir) {
    if (program.empty()) return false;
    return QProcess::startDetached(Q(program), ToQStringList(arguments), Q(workingDir));
}

namespace {

// xterm, or one of its wrappers that pass their arguments on (x-terminal-emulator
// is a link, often to lxterm or uxterm).
bool IsXterm(const std::u16string& terminal) {
    std::error_code ec;
    std::filesystem::path real = std::filesystem::canonical(U16ToUtf8(terminal), ec);
    if (ec) real = U16ToUtf8(terminal);
    const std::string name = real.filename().string();
    return name == "xterm" || name == "uxterm" || name == "lxterm";
}

}  // namespace

std::optional<Launch> ConsoleLaunch(std::u16string_view tool, const std::vector<std::u16string>& arguments,
                                    std::optional<std::u16string_view> pathList) {
    std::u16string toolPath = FindOnPath(tool, pathList);
    if (toolPath.empty()) return std::nullopt;
    std::u16string terminal = FindOnPath(u"x-terminal-emulator", pathList);
    if (terminal.empty()) terminal = FindOnPath(u"xterm", pathList);
    if (terminal.empty()) return std::nullopt;
    Launch launch{terminal, {}};
    // xterm's default is a bitmap font the set-up does not install (it warns at
    // every start and cannot show Japanese): the set-up's IPAGothic instead, its
    // cells as wide as a half-width letter (14 px at 10.5 points on a 96 dpi
    // screen; xterm would take the full width), and UTF-8, which the tools
    // write whatever the locale.
    if (IsXterm(terminal)) launch.arguments = {u"-fa", u"IPAGothic:charwidth=7", u"-fs", u"10.5", u"-u8"};
    launch.arguments.insert(launch.arguments.end(), {u"-e", toolPath});
    launch.arguments.insert(launch.arguments.end(), arguments.begin(), arguments.end());
    return launch;
}

bool StartConsoleTool(std::u16string_view tool, const std::vector<std::u16string>& arguments,
                      std::u16string_view workingDir) {
    std::optional<Launch> launch = ConsoleLaunch(tool, arguments);
    return launch && StartDetached(launch->program, launch->arguments, workingDir);
}

bool OpenWithDesktop(std::u16string_view path) {
    std::u16string opener = FindOnPath(u"xdg-open");
    return !opener.empty() && !path.empty() && StartDetached(opener, {std::u16string(path)});
}

// ---- help file ----------------------------------------------------------------

namespace {
constexpr char kHelpFileProperty[] = "velmoHelpFile";  // kept on the application object
}  // namespace

std::u16string GetAppHelpFile() {
    if (!qApp) return {};
    return U16(qApp->property(kHelpFileProperty).toString());
}

void SetAppHelpFile(std::u16string_view path) {
    if (qApp) qApp->setProperty(kHelpFileProperty, QStr(path));
}
