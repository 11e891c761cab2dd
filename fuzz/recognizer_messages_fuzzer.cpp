// The recognizer's standard error, a message per line, as the lip-sync run
// reads it: the recognizer beside the program may be any program.
#include "FuzzEnvironment.h"

#include "lipsync/MouthCues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const QByteArray& line : fuzzInput(data, size).split('\n'))
        (void)parseRecognizerMessage(line);
    return 0;
}
