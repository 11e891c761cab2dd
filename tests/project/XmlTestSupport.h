#pragma once

#include "io/XmlWriter.h"

#include <QString>
#include "io/XmlReader.h"

#include <ostream>

// Lets test failures print Qt strings as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// What a writer function puts out, as text without the XML declaration.
template <class Write> QString writtenXml(Write write) {
    QByteArray out;
    XmlWriter writer(&out);
    write(writer);
    return QString::fromUtf8(out);
}

// A reader standing on the first start element of the text.
struct XmlAt {
    explicit XmlAt(const QString& xml)
        : reader(xml) {
        reader.readNextStartElement();
    }
    XmlReader reader;
};
