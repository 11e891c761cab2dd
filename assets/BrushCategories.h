#pragma once

#include <QList>
#include <QString>

// Which tab of the brush panel shows a brush, the brushes of a tab, and the
// names brushes are shown by. Pure functions of the brush catalogue.

// The category a brush has by its kind alone.
QString categoryIdForBrushKind(int brushIndex);
// The category under which the panel shows the brush; shipped brushes go to
// the tab of their pack's category folder.
QString brushCategoryId(int brushIndex);
// Whether a shipped category name belongs to a "bundled:" id.
bool shippedCategoryMatches(const QString& categoryName, const QString& categoryId);
bool brushInCategory(int brushIndex, const QString& categoryId);
// The brushes of a tab in catalogue order; "custom" lists the user's stamps,
// then the project's. Nothing for "favorites", which the panel fills itself.
QList<int> brushesInCategory(const QString& categoryId);

// The name the user sees for a brush: "Ink" for the plain brush, else the
// stamp, texture or catalogue name.
QString brushDisplayName(int brushIndex);
