#include "FuzzEnvironment.h"

#include "io/XmlReader.h"
#include "morphs/MorphXml.h"

// The "Morphs" and "MorphWeights" elements of a frame, as the scene body
// hands them over: the reader stands on the element's start.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    XmlReader reader(fuzzInput(data, size));
    while (!reader.atEnd() && !reader.isStartElement())
        reader.readNext();
    std::vector<MorphChannel> channels;
    MorphWeights weights;
    if (reader.name() == QLatin1String("MorphWeights"))
        readMorphWeights(reader, weights);
    else
        readMorphs(reader, channels);
    return 0;
}
