#include "io/XmlFragment.h"

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

QByteArray readXmlFragment(XmlReader& reader) {
    // The element's bytes as they stand: writing the fragment reads it again
    // token by token, so it comes out as Qt's writer spells it.
    QByteArray out;
    if (!reader.isStartElement())
        return out;
    out.append(reader.rawToken());
    int depth = 1;
    while (depth > 0 && !reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
        out.append(reader.rawToken());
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
