/*
 * Builds the list of third-party components, each with its licence, use, homepage, licence text
 * and note. A local helper turns six UTF-8 literals into one ComponentLicense, and the returned
 * braced list calls it once per component. Nothing is cached or shared: a call constructs the
 * whole list afresh and returns it by value, so callers may sort or change what they get. No
 * licence text is opened here; a row carries only the resource path under which its text is looked
 * up.
 */
#include "settings/ComponentLicenses.h"

// There is no input and no failure path. A misspelt text file name still gives a complete row,
// whose path then leads nowhere, so a renamed licence text and its row here have to change
// together.
QList<ComponentLicense> componentLicenses() {
    // The rows name what the build links (see the area CMakeLists and
    // scripts/collect-licenses.sh, which supplies the texts); the addresses
    // are constants, never read from outside.
    const auto row = [](const char* name, const char* license, const char* usedFor,
                        const char* homepage, const char* resource, const char* note) {
        // The fields are filled by position, so this order has to follow the member order of
        // ComponentLicense; as all six values are strings, the compiler may not notice two that
        // are swapped. The resource argument is a bare file name: "zlib.txt" becomes
        // ":/licenses/zlib.txt". A component without a note passes "", which gives an empty
        // string.
        return ComponentLicense{QString::fromUtf8(name),
                                QString::fromUtf8(license),
                                QString::fromUtf8(usedFor),
                                QString::fromUtf8(homepage),
                                QStringLiteral(":/licenses/") + QString::fromUtf8(resource),
                                QString::fromUtf8(note)};
    };
    // A new component needs all six arguments in the helper's order: name, licence, use, homepage,
    // text file, note. Adjacent literals join with nothing between them, hence the space at the
    // end of each broken line of text. The notes of Qt and CGAL point to gpl3.txt, which no row
    // gives as its own text, so dropping that file would leave both notes pointing at nothing.
    return {
        row("Qt 6", "LGPL v3",
            "Cross-platform application framework: UI, multimedia, OpenGL, SVG and networking.",
            "https://www.qt.io/", "qt.txt",
            "Qt is dynamically linked, so users may replace the Qt libraries. LGPL v3 incorporates "
            "GPL v3 (see gpl3.txt). Source for the exact Qt version is available from "
            "https://download.qt.io/archive/qt/."),
        row("Box2D", "MIT License", "2D rigid-body physics simulation.", "https://box2d.org/",
            "box2d.txt", ""),
        row("Clipper (polyclipping)", "Boost Software License 1.0",
            "Polygon clipping and offsetting for vector shapes.",
            "https://sourceforge.net/projects/polyclipping/", "polyclipping.txt", ""),
        row("CGAL", "GPL v3 or later (triangulation packages); LGPL v3 or later (support)",
            "Constrained Delaunay triangulation for skin meshes.", "https://www.cgal.org/",
            "cgal.txt",
            "Header-only, compiled into Vexlora. Its triangulation packages are licensed under "
            "the GPL v3 or later (see gpl3.txt)."),
        row("GMP", "LGPL v3 or later / GPL v2 or later",
            "Exact arithmetic behind the mesh triangulation.", "https://gmplib.org/", "gmp.txt",
            "Dynamically linked."),
        row("Eigen", "Mozilla Public License 2.0", "Sparse linear solves of the skin solver.",
            "https://eigen.tuxfamily.org/", "eigen.txt", "Header-only, compiled into Vexlora."),
        row("zlib", "zlib License", "Data compression (project files and PNG).",
            "https://zlib.net/", "zlib.txt", ""),
        row("libzip", "BSD 3-Clause License", "Reading and writing pack archives.",
            "https://libzip.org/", "libzip.txt", ""),
        row("FFmpeg", "LGPL v2.1 or later",
            "Decoding imported sound and video, and writing MP4 exports.", "https://ffmpeg.org/",
            "ffmpeg.txt",
            "The libraries (libavformat, libavcodec, libswresample, libswscale, libavutil) are "
            "dynamically linked; the ffmpeg and ffprobe tools run as separate programs."),
        row("mpg123", "LGPL v2.1", "MP3 decoding for audio import.", "https://www.mpg123.de/",
            "mpg123.txt", "Dynamically linked."),
        row("Rubber Band Library", "GPL v2 or later",
            "Time-preserving pitch shifting and speed change of sound clips.",
            "https://breakfastquay.com/rubberband/", "rubberband.txt",
            "Dynamically linked. Its GPL v2 or later applies to the program as a whole."),
        row("giflib", "MIT License", "Writing animated GIF exports.",
            "https://giflib.sourceforge.net/", "giflib.txt", ""),
        row("SDL2", "zlib License", "Game controller input.", "https://www.libsdl.org/", "sdl2.txt",
            ""),
        row("libjpeg-turbo", "BSD 3-Clause (IJG-based)", "JPEG decode for camera live-view frames.",
            "https://libjpeg-turbo.org/", "libjpeg_turbo.txt",
            "Based in part on the work of the Independent JPEG Group."),
        row("libgphoto2", "LGPL v2.1 or later", "Tethered DSLR capture and live view.",
            "http://www.gphoto.org/", "libgphoto2.txt", "Dynamically linked."),
        row("LibRaw", "LGPL v2.1 / CDDL 1.0", "Reading camera RAW pictures.",
            "https://www.libraw.org/", "libraw.txt", "Dynamically linked."),
        row("OpenCV", "Apache License 2.0", "Webcam capture and image processing for stop-motion.",
            "https://opencv.org/", "opencv.txt",
            "OpenCV is dynamically linked so users may replace the OpenCV libraries."),
        row("GStreamer", "LGPL v2.1 or later", "Sound playback and decoding behind Qt Multimedia.",
            "https://gstreamer.freedesktop.org/", "gstreamer.txt", "Dynamically linked."),
        row("PocketSphinx", "BSD 2-Clause License",
            "Phonetic speech recognition for the built-in lip-sync recognizer.",
            "https://cmusphinx.github.io/", "pocketsphinx.txt",
            "Linked only into the vexlora-lipsync helper, which the program runs as a separate "
            "process, with Debian's US English acoustic model."),
        row("Mesa GLU", "SGI Free Software License B", "Tessellation of filled shapes.",
            "https://gitlab.freedesktop.org/mesa/glu", "glu.txt", ""),
        row("Inter", "SIL Open Font License 1.1", "User interface typeface.",
            "https://rsms.me/inter/", "inter.txt", "Bundled as compiled-in font files."),
        row("Breeze Icons", "LGPL v3", "Interface icons.",
            "https://invent.kde.org/frameworks/breeze-icons", "breeze.txt",
            "Rendered into the program's icon set at build time."),
    };
}
