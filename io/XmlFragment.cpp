#include "io/XmlFragment.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QByteArray readXmlFragment(QXmlStreamReader& reader) {
    QByteArray out;
    if (!reader.isStartElement())
        return out;
    QXmlStreamWriter writer(&out);
    writer.writeCurrentToken(reader);
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
        writer.writeCurrentToken(reader);
    }
    return out;
}

void writeXmlFragment(QXmlStreamWriter& writer, const QByteArray& fragment) {
    QXmlStreamReader reader(fragment);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            return;
        if (reader.isStartDocument() || reader.isEndDocument())
            continue;
        writer.writeCurrentToken(reader);
    }
}
