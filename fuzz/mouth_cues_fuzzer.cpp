/*
 * Parses arbitrary bytes as mouth cues; the cues and error are discarded.
 */
#include "FuzzEnvironment.h"

#include "lipsync/MouthCues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QList<MouthCue> cues;
    QString error;
    parseMouthCues(fuzzInput(data, size), cues, &error);
    return 0;
}
