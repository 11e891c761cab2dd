#pragma once

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

// A heading of the figure and layer effect pickers and its kinds in row order.
struct FxTypeCategory {
    QString name;
    QList<int> kinds;
};

// The one source of the effect kinds' names, icons, colours and picker
// grouping, shared by the pickers, the cards and the timeline. Unknown figure
// kinds show as Blur, unknown scene kinds as Invert with the grain icon.
namespace FxTypeRegistry {

QString figureFxTypeName(int kind);
QString sceneFxTypeName(int kind);
QPixmap figureFxTypeIcon(int kind, QSize size);
QPixmap sceneFxTypeIcon(int kind, QSize size);
// The SVG drawn into a box 0.78 of the height, centred, at twice the pixels;
// a transparent pixmap when the SVG gives nothing.
QPixmap renderFxTypeIcon(const QString& path, QSize size);
QColor figureFxTypeColor(int kind);
QColor sceneFxTypeColor(int kind);
QColor windTrackColor();
QPixmap windIcon(QSize size);
QList<FxTypeCategory> figureFxCategories();
// The scene picker's row order.
QList<int> sceneFxTypeOrder();

} // namespace FxTypeRegistry
