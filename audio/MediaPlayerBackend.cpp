#include "audio/MediaPlayerBackend.h"

#include <QByteArray>
#include <QMediaPlayer>
#include <QStringList>
#include <QtDebug>

#include <gst/gst.h>

namespace {

// The elements Qt's GStreamer player and its audio output link when they are
// constructed: the core queues and selectors, the decoding bin and the video
// and audio converters of the base plugins.
constexpr const char* requiredElements[] = {
    "queue",        "identity",      "input-selector", "uridecodebin", "videoconvert",
    "videoscale",   "audioconvert",  "audioresample",  "volume",
};

QStringList missingGStreamerElements() {
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        if (error)
            g_error_free(error);
        return {QStringLiteral("GStreamer itself (%1)").arg(reason)};
    }
    QStringList missing;
    for (const char* name : requiredElements) {
        GstElementFactory* factory = gst_element_factory_find(name);
        if (factory)
            gst_object_unref(factory);
        else
            missing << QString::fromLatin1(name);
    }
    return missing;
}

bool decideAvailability() {
    // Other backends build their players without GStreamer's plugins.
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    if (!backend.isEmpty() && backend != "gstreamer")
        return true;
    const QStringList missing = missingGStreamerElements();
    if (missing.isEmpty())
        return true;
    qWarning().noquote() << "[Sound] sound playback is off: GStreamer lacks"
                         << missing.join(QStringLiteral(", "))
                         << "(install gstreamer1.0-plugins-base)";
    return false;
}

} // namespace

bool mediaPlayerAvailable() {
    static const bool available = decideAvailability();
    return available;
}

QMediaPlayer* createMediaPlayer(QObject* parent) {
    return mediaPlayerAvailable() ? new QMediaPlayer(parent) : nullptr;
}
