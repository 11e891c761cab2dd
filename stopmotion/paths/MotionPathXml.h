#pragma once

#include "stopmotion/paths/MotionPath.h"

#include <QList>
#include <QPointF>
#include <QString>

#include <vector>

class XmlReader;
class XmlWriter;

// Point lists as the project keeps them: x0,y0,x1,y1,... with up to six
// significant digits. Reading pairs the parts up, ignores a last unpaired
// one and takes what does not convert as 0.
QString pointsToText(const QList<QPointF>& points);
QString pointsToText(const std::vector<QPointF>& points);
QList<QPointF> textToPointList(const QString& text);
std::vector<QPointF> textToPointVector(const QString& text);

// The "Drawings" element of a project: one "Path_<index>" element per path.
void writeMotionPathsXml(XmlWriter& writer, const std::vector<MotionPath>& paths);
// Reads from the start tag of "Drawings" through its end tag. Elements of
// other names are skipped and paths without points dropped; broken XML
// stops the reading with the paths read so far.
std::vector<MotionPath> readMotionPathsXml(XmlReader& reader);
