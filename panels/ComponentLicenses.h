#pragma once

#include <QList>
#include <QString>

// One library the program links or ships, as the about box lists it.
struct ComponentLicense {
    QString name;
    QString license;
    QString usedFor;
    QString homepage;
    // A text file under ":/licenses/".
    QString licenseResource;
    QString note;
};

// The components of this build, in the order the about box lists them.
QList<ComponentLicense> componentLicenses();
