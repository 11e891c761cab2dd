/*
 * Feeds arbitrary bytes to the captured action reader and discards the records and error.
 */
#include "FuzzEnvironment.h"

#include "motion/ActionStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<CapturedAction> records;
    QString error;
    readActionBytes(fuzzInput(data, size), records, &error);
    return 0;
}
