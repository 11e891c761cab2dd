// Feeds arbitrary bytes to the scene body reader alone, as a plain body
// without a container around it.
#include "FuzzEnvironment.h"

#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ensureFuzzEnvironment();
    ProjectLoadState state(QStringLiteral("/tmp/fuzz.vxproj"));
    readSceneBodyXml(fuzzInput(data, size), state);
    return 0;
}
