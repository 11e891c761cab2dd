/*
 * Gives strokes new ids where theirs are in use. It first collects the figure's own ids, then
 * those of them that other figures hold, and last walks the strokes in order, recording each id as
 * it is settled.
 */
#include "geometry/StrokeIdClashes.h"

#include "model/Figure.h"

#include <QSet>
#include <QUuid>

namespace {

QString derivedStrokeId(const QString& old, int figureId, int segmentId) {
    const QString base = QStringLiteral("%1 %2 %3").arg(old).arg(figureId).arg(segmentId);
    // A version 5 UUID is a hash of its input, so equal input gives an equal id.
    return QUuid::createUuidV5(QUuid(), base).toString(QUuid::WithoutBraces);
}

} // namespace

void freshenClashingStrokeIds(Figure& figure, const std::vector<Figure>& keyFigures) {
    // The figure's few ids first, so that the key's many are only looked up.
    QSet<QString> own;
    for (const Segment& segment : figure.segments)
        for (const DrawingStroke& stroke : segment.drawingStrokes)
            if (stroke.hasStrokeId())
                own.insert(stroke.strokeId);
    if (own.isEmpty())
        return;
    QSet<QString> taken;
    for (const Figure& other : keyFigures)
        if (other.id != figure.id)
            for (const Segment& segment : other.segments)
                for (const DrawingStroke& stroke : segment.drawingStrokes)
                    if (own.contains(stroke.strokeId))
                        taken.insert(stroke.strokeId);
    for (Segment& segment : figure.segments)
        for (DrawingStroke& stroke : segment.drawingStrokes) {
            if (!stroke.hasStrokeId())
                continue;
            QString id = stroke.strokeId;
            // A derived id must also miss the ids of the figure's later strokes. The stroke's
            // original id is exempt from that test, since own always contains it.
            while (taken.contains(id) || (id != stroke.strokeId && own.contains(id)))
                id = derivedStrokeId(id, figure.id, segment.id);
            stroke.strokeId = id;
            // Recording the id makes a second stroke with the same one clash, so the first keeps
            // it.
            taken.insert(id);
        }
}
