#pragma once

#include <QString>

#include <functional>

class QUrl;

// Opens files, folders and addresses in the desktop's own programs. Tests
// install an opener, so nothing leaves the test; null restores the desktop's.
using UrlOpener = std::function<bool(const QUrl& url)>;
void setUrlOpener(UrlOpener opener);
bool openDesktopUrl(const QUrl& url);
// The local file or folder; when the desktop refuses, the path read as an
// address. Nothing is said when both fail.
void openLocalPathOrUrl(const QString& path);
