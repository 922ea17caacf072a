#include "imaging/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "imaging/bmp_file.h"

namespace vemaris {
namespace {

struct ErrorManager {
    jpeg_error_mgr pub;  // first, so the library's pointer leads back here
    std::jmp_buf recovery;
    char message[JMSG_LENGTH_MAX];
};

struct Session {
    jpeg_compress_struct cinfo;
    ErrorManager error;
    std::FILE* out;
};

extern "C" void ReturnToRecoveryPoint(j_common_ptr cinfo) {
    auto* error = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, error->message);
    std::longjmp(error->recovery, 1);
}

// Warnings go nowhere: the program has no console and keeps no log.
extern "C" void IgnoreMessage(j_common_ptr) {}

// libjpeg-turbo takes the picture's B,G,R,x rows as they are: no conversion pass.
#ifndef JCS_EXTENSIONS
#error "needs libjpeg-turbo's extended colour spaces (JCS_EXT_BGRX)"
#endif

// The rows handed to the library.
struct Source {
    const std::uint8_t* first;
    std::size_t rowBytes;
    int width, height, components;
    J_COLOR_SPACE space;
};

// Everything that may jump back lives in `s`, outside this frame, and no object here has a
// destructor, so the jump skips nothing that needs cleaning up.
JpegWrite Compress(Session* s, const char* path, const Source* src, int quality) {
    if (setjmp(s->error.recovery) != 0) return JpegWrite::LibraryError;
    jpeg_create_compress(&s->cinfo);
    s->out = std::fopen(path, "wbe");
    if (!s->out) return JpegWrite::CannotOpen;
    jpeg_stdio_dest(&s->cinfo, s->out);
    s->cinfo.image_width = static_cast<JDIMENSION>(src->width);
    s->cinfo.image_height = static_cast<JDIMENSION>(src->height);
    s->cinfo.input_components = src->components;
    s->cinfo.in_color_space = src->space;
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    while (s->cinfo.next_scanline < s->cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(src->first + s->cinfo.next_scanline * src->rowBytes);
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return JpegWrite::Written;
}

// Compresses, closes and cleans up.
JpegWrite WriteRows(const std::string& path, const Source& source, int quality, std::string& libraryMessage) {
    Session s{};
    s.cinfo.err = jpeg_std_error(&s.error.pub);
    s.error.pub.error_exit = ReturnToRecoveryPoint;
    s.error.pub.output_message = IgnoreMessage;

    const JpegWrite outcome = Compress(&s, path.c_str(), &source, quality);
    jpeg_destroy_compress(&s.cinfo);

    bool ok = outcome == JpegWrite::Written;
    if (s.out) {
        struct stat st {};
        const bool regular = ::fstat(::fileno(s.out), &st) == 0 && S_ISREG(st.st_mode);
        if (std::fclose(s.out) != 0) ok = false;
        // Half a JPEG would pass for a picture until someone opened it.
        if (!ok && regular) ::unlink(path.c_str());
    }
    if (outcome == JpegWrite::LibraryError) libraryMessage = s.error.message;
    // A failed close loses the end of the file as surely as a library error does.
    return outcome == JpegWrite::Written && !ok ? JpegWrite::LibraryError : outcome;
}

} // namespace

std::string JpegCannotOpenMessage(const std::string& path) {
    return "JpegFile :\nCan't open " + path + "\n";
}

JpegWrite JpegFile::Write(const std::string& path, std::span<const std::uint8_t> rgb, int width,
                          int height, int quality) {
    libraryMessage_.clear();
    if (rgb.empty() || width <= 0 || height <= 0 ||
        rgb.size() / 3 / static_cast<std::size_t>(width) < static_cast<std::size_t>(height))
        return JpegWrite::Refused;
    return WriteRows(path, {rgb.data(), static_cast<std::size_t>(width) * 3, width, height, 3, JCS_RGB}, quality,
                     libraryMessage_);
}

JpegWrite JpegFile::WritePicture(const std::string& path, const Picture& picture, int quality) {
    libraryMessage_.clear();
    if (picture.empty()) return JpegWrite::Refused;
    return WriteRows(path, {picture.data(), picture.stride(), picture.width(), picture.height(), 4, JCS_EXT_BGRX},
                     quality, libraryMessage_);
}

JpegWrite SaveBmpAsJpeg(const std::string& bmpPath, const std::string& jpegPath, int quality) {
    int width = 0, height = 0;
    CBmpFile reader;
    const auto rgb = reader.Read(bmpPath, width, height);
    if (!rgb) return JpegWrite::Refused;
    JpegFile writer;
    return writer.Write(jpegPath, *rgb, width, height, quality);
}

} // namespace vemaris
