/*
 * Joins a name to the executable's folder and tidies the path textually, without checking that it
 * exists.
 */
#include "geometry/AppRelativePath.h"

#include <QCoreApplication>
#include <QDir>

QString appRelativePath(const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath();
    return QDir::cleanPath(name.isEmpty() ? folder : folder + QLatin1Char('/') + name);
}
