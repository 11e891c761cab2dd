#pragma once

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

#include <vector>

// Builds small Photoshop documents for the reader's tests, bottom layer first
// as the format stacks them.
class PsdTestFile {
public:
    enum Compression { Raw = 0, Rle = 1, Zip = 2, ZipPredicted = 3 };

    PsdTestFile(int width, int height, bool big = false)
        : m_width(width)
        , m_height(height)
        , m_big(big) {}

    // A layer of one colour filling the rectangle.
    void addLayer(const QString& name, const QRect& rect, QColor colour, bool visible = true,
                  Compression compression = Raw);
    // Opens a group: the records that follow until endGroup belong to it.
    void beginGroup();
    void endGroup(const QString& name, bool visible = true);

    int colourMode = 3;
    int depth = 8;
    QByteArray bytes() const;

private:
    struct Record {
        QString name;
        QRect rect;
        QColor colour;
        bool visible = true;
        Compression compression = Raw;
        int section = 0;
    };
    int m_width;
    int m_height;
    bool m_big;
    std::vector<Record> m_records;
};
