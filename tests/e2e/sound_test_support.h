#pragma once
// The sound server of the test desktop (pulseaudio with a null sink), seen through pactl.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>

namespace vemaris::test {

inline std::string CommandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline bool SoundServer() { return std::getenv("PULSE_SERVER") && !CommandOutput("pactl info 2>/dev/null").empty(); }

inline std::string SinkInputs() { return CommandOutput("pactl list sink-inputs 2>/dev/null"); }

// Whether a stream with this property is playing; pactl prints values quoted, with quotes and
// backslashes escaped.
inline bool StreamPlaying(const std::string& property, const std::string& value) {
    std::string quoted = property + " = \"";
    for (char c : value) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return SinkInputs().find(quoted) != std::string::npos;
}
inline bool StreamPlaying(const std::string& file) { return StreamPlaying("media.filename", file); }

// A 16-bit mono PCM WAV of a 440 Hz tone.
inline bool WriteToneWav(const std::string& path, double seconds) {
    const std::uint32_t rate = 44100, samples = static_cast<std::uint32_t>(rate * seconds), bytes = samples * 2;
    std::string w;
    auto put = [&](std::uint32_t v, int size) {
        for (int i = 0; i < size; ++i) w += static_cast<char>(v >> (8 * i));
    };
    w += "RIFF";
    put(36 + bytes, 4);
    w += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    w += "data";
    put(bytes, 4);
    for (std::uint32_t i = 0; i < samples; ++i)
        put(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / rate))), 2);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << w;
    return static_cast<bool>(out.flush());
}

}  // namespace vemaris::test
