#pragma once

#include <QString>

#include <set>

// Project files that opened with media missing. A save over such a file
// would drop for good what a repair might still get back, so the first save
// over it keeps the damaged file beside it.
class DamagedProjectFiles {
public:
    static DamagedProjectFiles& instance();

    void remember(const QString& path);
    void forget(const QString& path);
    bool contains(const QString& path) const;

    // Where the damaged file at `path` is kept: "<name>.damaged.<suffix>"
    // beside it, numbered when that name is taken.
    static QString keptCopyPath(const QString& path);
    // Before a save over `path`: copies a remembered file to its kept-copy
    // path and forgets it. True when nothing needed keeping or the copy was
    // made; false, with the reason in problem, when it could not be.
    bool keepBeforeSave(const QString& path, QString* keptAs, QString* problem);

private:
    std::set<QString> m_paths;
};
