#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>

// The announcement of one shot: its thumbnail (72 pixels high) and its file
// name in the capture folder, without the folder.
struct CaptureFrame {
    QImage thumbnail;
    QString fileName;
    // Reserved; every shot sends false.
    bool flag = false;
};

Q_DECLARE_METATYPE(CaptureFrame)
