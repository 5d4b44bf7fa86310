#include "platform/Secret.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "platform/System.h"
#include "platform/Text.h"

namespace {

constexpr std::u16string_view kKeyFile = u"/Velmo.key";
constexpr std::u16string_view kTextMark = u"$S1$";
using Key = std::array<unsigned char, crypto_secretbox_KEYBYTES>;

// Wipes the key when it goes out of scope.
struct KeyHolder {
    Key key{};
    ~KeyHolder() { sodium_memzero(key.data(), key.size()); }
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

std::u16string FolderOrDefault(std::u16string_view folder) {
    return folder.empty() ? DefaultSecretKeyFolder() : std::u16string(folder);
}

// Makes the folder and its missing parents; new ones are private to the user.
bool MakeFolders(const std::string& path) {
    if (path.empty()) return false;
    for (std::size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        std::string part = path.substr(0, i);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ReadAll(int fd, unsigned char* out, std::size_t n) {
    while (n > 0) {
        ssize_t r = ::read(fd, out, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        out += r;
        n -= static_cast<std::size_t>(r);
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* data, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

// Reads the key file. Refuses a file that is not a plain file of the user
// holding exactly one key; a key readable by others is made private first.
bool ReadKey(const std::string& file, Key& key) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid() ||
        st.st_size != static_cast<off_t>(key.size()))
        return false;
    if ((st.st_mode & 077) != 0 && ::fchmod(fd.get(), 0600) != 0) return false;
    return ReadAll(fd.get(), key.data(), key.size());
}

// Makes a new key file whole or not at all: the key is written to a private
// temporary file that is then linked under the key's name; when another run
// made the key meanwhile, that key is used.
bool MakeKey(const std::string& folder, const std::string& file, Key& key) {
    if (!MakeFolders(folder)) return false;
    std::string temp = folder + "/.Velmo.key.XXXXXX";
    Fd fd(::mkstemp(temp.data()));  // mode 0600
    if (fd.get() < 0) return false;
    randombytes_buf(key.data(), key.size());
    bool ok = ::fchmod(fd.get(), 0600) == 0 && WriteAll(fd.get(), key.data(), key.size()) && ::fsync(fd.get()) == 0;
    bool linked = ok && ::link(temp.c_str(), file.c_str()) == 0;
    int linkError = errno;
    ::unlink(temp.c_str());
    if (linked) return true;
    if (ok && linkError == EEXIST) return ReadKey(file, key);
    return false;
}

bool LoadKey(std::u16string_view keyFolder, bool create, Key& key) {
    if (sodium_init() < 0) return false;
    std::u16string folder = FolderOrDefault(keyFolder);
    if (folder.empty()) return false;
    std::string nativeFolder = U16ToUtf8(folder);
    std::string file = U16ToUtf8(folder + std::u16string(kKeyFile));
    if (ReadKey(file, key)) return true;
    if (!create) return false;
    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) return false;  // a damaged key is kept for the user to look at
    return MakeKey(nativeFolder, file, key);
}

}  // namespace

std::u16string DefaultSecretKeyFolder() { return SpecialFolder(7); }

std::optional<std::string> SealSecret(std::u16string_view secret, std::u16string_view keyFolder) {
    KeyHolder k;
    if (!LoadKey(keyFolder, true, k.key)) return std::nullopt;
    std::string plain = U16ToUtf8(secret);
    std::string out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size(), '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(o, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(o + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), o, k.key.data());
    sodium_memzero(plain.data(), plain.size());
    return out;
}

std::optional<std::u16string> OpenSealed(std::string_view sealed, std::u16string_view keyFolder) {
    constexpr std::size_t head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (sealed.size() < head) return std::nullopt;
    KeyHolder k;
    if (!LoadKey(keyFolder, false, k.key)) return std::nullopt;
    const auto* s = reinterpret_cast<const unsigned char*>(sealed.data());
    std::string plain(sealed.size() - head, '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), s + crypto_secretbox_NONCEBYTES,
                                   sealed.size() - crypto_secretbox_NONCEBYTES, s, k.key.data()) != 0)
        return std::nullopt;
    std::u16string text = Utf8ToU16(plain);
    sodium_memzero(plain.data(), plain.size());
    return text;
}

std::optional<std::u16string> SealSecretText(std::u16string_view secret, std::u16string_view keyFolder) {
    std::optional<std::string> sealed = SealSecret(secret, keyFolder);
    if (!sealed) return std::nullopt;
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string b64(sodium_base64_encoded_len(sealed->size(), variant), '\0');
    sodium_bin2base64(b64.data(), b64.size(), reinterpret_cast<const unsigned char*>(sealed->data()), sealed->size(),
                      variant);
    b64.resize(b64.find('\0'));
    return std::u16string(kTextMark) + AsciiToU16(b64);
}

bool IsSealedText(std::u16string_view text) { return text.substr(0, kTextMark.size()) == kTextMark; }

std::optional<std::u16string> OpenSealedText(std::u16string_view sealedText, std::u16string_view keyFolder) {
    if (!IsSealedText(sealedText) || sodium_init() < 0) return std::nullopt;
    std::string b64 = U16ToUtf8(sealedText.substr(kTextMark.size()));
    std::string bin(b64.size(), '\0');
    std::size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bin.data()), bin.size(), b64.data(), b64.size(), nullptr,
                          &len, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bin.resize(len);
    return OpenSealed(bin, keyFolder);
}
