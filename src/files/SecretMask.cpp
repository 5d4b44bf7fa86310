#include "files/SecretMask.h"

namespace {

bool IsWordChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'$' || c == u'#' || c >= 0x80;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

bool IsQuote(char16_t c) { return c == u'\'' || c == u'"'; }

char16_t FoldAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - u'a' + u'A') : c; }

std::u16string Folded(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) c = FoldAscii(c);
    return out;
}

// One pass over the text: copies it to out, hiding each value that a
// password keyword introduces.
class Masker {
public:
    explicit Masker(std::u16string_view s) : s_(s) {}

    MaskedText Run() {
        while (true) {
            CopyGap();
            if (i_ >= s_.size()) break;
            if (Step()) continue;
            // An ordinary token.
            if (IsWordChar(s_[i_])) {
                const std::u16string_view w = CopyWord();
                if (Is(w, u"IDENTIFIED")) want_ = Want::By;
                else if (Is(w, u"PASSWORD")) want_ = Want::Op;
            } else if (IsQuote(s_[i_])) {
                CopyQuoted();
            } else {
                out_ += s_[i_++];
            }
        }
        return MaskedText{std::move(out_), std::move(secrets_)};
    }

private:
    enum class Want { None, By, Op, Secret, Replace };

    // Acts on what the last keyword waits for; true when it took the token.
    bool Step() {
        const Want want = want_;
        want_ = Want::None;
        switch (want) {
            case Want::By:
                if (!AtWord(u"BY")) return false;
                CopyWord();
                Expect(true);
                return true;
            case Want::Op:
                if (At(u"=>") || At(u":=")) {
                    Copy(2);
                    Expect(false);
                    return true;
                }
                if (At(u"=")) {
                    Copy(1);
                    Expect(false);
                    return true;
                }
                if (!IsQuote(s_[i_])) return false;
                MaskValue();
                return true;
            case Want::Secret:
                if (AtWord(u"VALUES")) {  // IDENTIFIED BY VALUES '<hash>'
                    CopyWord();
                    want_ = Want::Secret;
                    return true;
                }
                MaskValue();
                if (fromIdentified_) want_ = Want::Replace;
                return true;
            case Want::Replace:
                if (!AtWord(u"REPLACE")) return false;  // ALTER USER ... IDENTIFIED BY new REPLACE old
                CopyWord();
                Expect(false);
                return true;
            case Want::None:
                return false;
        }
        return false;
    }

    void Expect(bool fromIdentified) {
        want_ = Want::Secret;
        fromIdentified_ = fromIdentified;
    }

    static bool Is(std::u16string_view word, std::u16string_view upper) {
        if (word.size() != upper.size()) return false;
        for (std::size_t k = 0; k < word.size(); ++k)
            if (FoldAscii(word[k]) != upper[k]) return false;
        return true;
    }

    bool At(std::u16string_view text) const { return s_.substr(i_, text.size()) == text; }

    bool AtWord(std::u16string_view upper) const {
        std::size_t end = i_;
        while (end < s_.size() && IsWordChar(s_[end])) ++end;
        return Is(s_.substr(i_, end - i_), upper);
    }

    void Copy(std::size_t n) {
        out_.append(s_.substr(i_, n));
        i_ += n;
    }

    std::u16string_view CopyWord() {
        const std::size_t start = i_;
        while (i_ < s_.size() && IsWordChar(s_[i_])) ++i_;
        out_.append(s_.substr(start, i_ - start));
        return s_.substr(start, i_ - start);
    }

    // The end of the quoted token at i_ (past its closing quote, or the end of
    // the text when it is never closed); a doubled quote stays inside.
    std::size_t QuotedEnd(std::u16string* content) const {
        const char16_t q = s_[i_];
        std::size_t k = i_ + 1;
        while (k < s_.size()) {
            if (s_[k] == q) {
                if (k + 1 < s_.size() && s_[k + 1] == q) {
                    if (content) *content += q;
                    k += 2;
                    continue;
                }
                return k + 1;
            }
            if (content) *content += s_[k];
            ++k;
        }
        return k;
    }

    void CopyQuoted() { Copy(QuotedEnd(nullptr) - i_); }

    // Blanks and comments, copied as they are.
    void CopyGap() {
        while (i_ < s_.size()) {
            if (IsBlank(s_[i_])) {
                Copy(1);
            } else if (At(u"--")) {
                std::size_t end = s_.find_first_of(u"\r\n", i_);
                Copy((end == std::u16string_view::npos ? s_.size() : end) - i_);
            } else if (At(u"/*")) {
                std::size_t end = s_.find(u"*/", i_ + 2);
                Copy((end == std::u16string_view::npos ? s_.size() : end + 2) - i_);
            } else {
                return;
            }
        }
    }

    // Hides the value at i_: a quoted one inside its quotes, an unquoted one up
    // to the next blank, ';' or ','.
    void MaskValue() {
        std::u16string secret;
        if (IsQuote(s_[i_])) {
            const char16_t q = s_[i_];
            const std::size_t end = QuotedEnd(&secret);
            const bool closed = end - i_ >= 2 && s_[end - 1] == q;
            out_ += q;
            out_ += kSecretMask;
            if (closed) out_ += q;
            i_ = end;
        } else {
            std::size_t end = i_;
            while (end < s_.size() && !IsBlank(s_[end]) && s_[end] != u';' && s_[end] != u',') ++end;
            secret.assign(s_.substr(i_, end - i_));
            if (!secret.empty()) out_ += kSecretMask;
            i_ = end;
        }
        if (!secret.empty()) secrets_.push_back(std::move(secret));
    }

    std::u16string_view s_;
    std::size_t i_ = 0;
    std::u16string out_;
    std::vector<std::u16string> secrets_;
    Want want_ = Want::None;
    bool fromIdentified_ = false;
};

// Secrets shorter than this are not looked for in free text.
constexpr std::size_t kShortestScrubbed = 3;

}  // namespace

MaskedText MaskSecrets(std::u16string_view sql) {
    MaskedText masked = Masker(sql).Run();
    // A value may stand a second time elsewhere in a malformed statement.
    if (!masked.secrets.empty()) masked.text = ScrubSecrets(masked.text, masked.secrets);
    return masked;
}

std::u16string ScrubSecrets(std::u16string_view text, std::span<const std::u16string> secrets) {
    std::u16string out(text);
    for (const std::u16string& secret : secrets) {
        if (secret.size() < kShortestScrubbed) continue;
        const std::u16string key = Folded(secret);
        std::u16string folded = Folded(out);
        std::u16string next;
        std::size_t from = 0;
        for (std::size_t at; (at = folded.find(key, from)) != std::u16string::npos; from = at + key.size()) {
            next.append(out, from, at - from);
            next += kSecretMask;
        }
        if (from == 0) continue;
        next.append(out, from, std::u16string::npos);
        out = std::move(next);
    }
    return out;
}

std::u16string MaskMessage(std::u16string_view message, std::u16string_view sql) {
    const MaskedText statement = MaskSecrets(sql);
    return ScrubSecrets(MaskSecrets(message).text, statement.secrets);
}
