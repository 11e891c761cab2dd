#pragma once

#include <QString>
#include <QStringList>

// Folders below a shared root that belong to one run of the program. Each has
// a lock file beside it ("<folder>.lock") that its run holds while it lives,
// so another copy, or a later run, tells a folder in use from one left behind
// by a run that ended, crashed or not.

// A name no other run shares, the process id alone being reused.
QString thisRunName();

// Takes the folder for this run before it is made; false when its lock
// cannot be written. Claiming a folder twice is harmless.
bool claimRunFolder(const QString& folder);
// Lets the folder go, once it is removed.
void releaseRunFolder(const QString& folder);

// The sub-folders of the root whose run has ended: no run holds their lock.
// Links are never listed. Locks of ended runs whose folder is gone are
// removed on the way.
QStringList endedRunFolders(const QString& root);
// Removes a folder of an ended run and its lock; one still held stays.
bool removeEndedRunFolder(const QString& folder);
// Removes the folders of ended runs below the root; another copy's stay.
void removeEndedRunFolders(const QString& root);
// Removes this run's folder below the root with its content and lets it go.
void removeThisRunsFolder(const QString& root);
