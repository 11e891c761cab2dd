#include "FuzzEnvironment.h"

#include "app/UpdateChecker.h"

// The update feed as the server sends it, read for a release newer than a
// build far older and one far newer than any it names.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    const QByteArray feed = fuzzInput(data, size);
    (void)newerAppcastRelease(feed, 0);
    (void)newerAppcastRelease(feed, 20205);
    return 0;
}
