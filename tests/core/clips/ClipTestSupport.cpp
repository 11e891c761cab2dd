/*
 * Builds the small clips, clip-showing figures and damaged files that the clip tests share. Clips
 * and figures are returned by value and touch no scene, so a test places them itself; the damaged
 * copies are written to disk straight away.
 */
#include "ClipTestSupport.h"

#include <QFile>
#include <QFileInfo>

Group makeClip(int id, int frames, int layers) {
    Group clip;
    clip.id = id;
    for (int l = 0; l < layers; ++l) {
        Layer layer;
        for (int k = 0; k < frames; ++k) {
            Figure figure = makeFigure(100 + l, {{1, -1}});
            figure.location = QPointF(10.0 * k, l);
            layer.frames[k].figures.push_back(figure);
        }
        clip.clipLayers.push_back(std::move(layer));
    }
    return clip;
}

Figure makeHost(int figureId, int clipId, int clipFrame) {
    Figure host = makeFigure(figureId, {{1, -1}});
    host.segments.front().segGroupId = clipId;
    host.segments.front().segGroupFrame = clipFrame;
    return host;
}

std::vector<std::pair<QString, QString>> damagedCopies(const QString& good) {
    QFile saved(good);
    // A source that cannot be opened leaves no bytes, and the truncated copy is then as empty as
    // the third one.
    const QByteArray whole = saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
    const QFileInfo info(good);
    const QString suffix = info.suffix();
    std::vector<std::pair<QString, QString>> copies;
    for (const auto& [stem, bytes] :
         {std::pair{QStringLiteral("garbage"), QByteArrayLiteral("not a project at all")},
          std::pair{QStringLiteral("truncated"), whole.left(whole.size() / 2)},
          std::pair{QStringLiteral("empty"), QByteArray()}}) {
        // The source's extension is kept: good.vxlib gives garbage.vxlib, truncated.vxlib and
        // empty.vxlib.
        const QString name = stem + '.' + suffix;
        const QString path = info.dir().filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        copies.emplace_back(name, path);
    }
    return copies;
}
