/*
 * Fuzzer entry point that passes each input to the CBmpFile reader target.
 */
#include "reader_fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return vemaris::fuzz::ReadWithCBmpFile(data, size);
}
