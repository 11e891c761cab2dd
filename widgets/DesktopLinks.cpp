/*
 * Hands a URL to the installed opener, or to QDesktopServices while none is set; the
 * function-local static is made on first use.
 */
#include "widgets/DesktopLinks.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

UrlOpener& opener() {
    static UrlOpener current;
    return current;
}

} // namespace

void setUrlOpener(UrlOpener replacement) {
    opener() = std::move(replacement);
}

bool openDesktopUrl(const QUrl& url) {
    return opener() ? opener()(url) : QDesktopServices::openUrl(url);
}

void openLocalPathOrUrl(const QString& path) {
    if (!openDesktopUrl(QUrl::fromLocalFile(path)))
        openDesktopUrl(QUrl(path, QUrl::TolerantMode));
}
