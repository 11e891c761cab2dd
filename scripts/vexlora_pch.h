// Precompiled header: the Qt and standard headers most sources include.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QColor>
#include <QDebug>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVariant>
#include <QWidget>
