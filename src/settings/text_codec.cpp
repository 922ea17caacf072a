#include "settings/text_codec.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace vemaris {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Converters are reused: opening one costs far more than a short conversion.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (ok()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts all of in. invalidStep == 0: fail on any unconvertible input; otherwise skip
    // that many input bytes and emit the replacement character instead.
    std::optional<std::string> run(std::string_view in, std::size_t invalidStep) {
        if (!ok()) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);  // reused: start from the initial state
        std::string out;
        std::string chunk(in.size() * 4 + 16, '\0');
        // iconv's interface takes non-const input pointers but never writes through them.
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        while (srcLeft > 0) {
            char* dst = chunk.data();
            std::size_t dstLeft = chunk.size();
            const std::size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(chunk.data(), chunk.size() - dstLeft);
            if (r != static_cast<std::size_t>(-1)) break;
            if (errno == E2BIG) continue;
            if (invalidStep == 0) return std::nullopt;
            const std::size_t skip = srcLeft < invalidStep ? srcLeft : invalidStep;
            src += skip;
            srcLeft -= skip;
            out.append(kReplacement);
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    thread_local Converter encoder("CP932", "UTF-8");
    auto bytes = encoder.run(utf8, 0);
    if (!bytes || Cp932ToUtf8(*bytes) != utf8) return std::nullopt;
    return bytes;
}

std::string Cp932ToUtf8(std::string_view cp932) {
    thread_local Converter decoder("UTF-8", "CP932");
    return decoder.run(cp932, 1).value_or(std::string());
}

std::optional<std::string> Utf8ToUtf16Le(std::string_view utf8) {
    thread_local Converter encoder("UTF-16LE", "UTF-8");
    return encoder.run(utf8, 0);
}

std::string Utf16LeToUtf8(std::string_view utf16le) {
    thread_local Converter decoder("UTF-8", "UTF-16LE");
    return decoder.run(utf16le, 2).value_or(std::string());
}

}  // namespace vemaris
