#include "FuzzEnvironment.h"

#include "assets/AbrFile.h"

// Every count, length and tip size of a hostile brush file is checked before
// it reaches an allocation or a read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    (void)readAbrBytes(fuzzInput(data, size));
    return 0;
}
