#include "io/XmlFragment.h"

#include "io/XmlWriter.h"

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

void writeXmlFragment(XmlWriter& writer, const QByteArray& fragment) {
    // Written token by token as it was read, so that it comes out as it went
    // in; a fragment that does not read whole is left out rather than left
    // open inside the document.
    QByteArray xml;
    QXmlStreamWriter tokens(&xml);
    QXmlStreamReader reader(fragment);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            return;
        if (reader.isStartDocument() || reader.isEndDocument())
            continue;
        tokens.writeCurrentToken(reader);
    }
    writer.writeRawXml(xml);
}
