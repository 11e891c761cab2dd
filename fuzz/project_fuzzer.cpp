// Feeds arbitrary bytes to the project reader: the container, the inflate
// and the scene body. Any crash, hang or sanitizer report is a bug.
#include "project/ProjectLoadState.h"
#include "project/SceneBodyXml.h"

#include <QBuffer>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "project_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    ProjectLoadState state;
    loadProjectData(device, QStringLiteral("/tmp/fuzz.vxproj"), state);
    return 0;
}
