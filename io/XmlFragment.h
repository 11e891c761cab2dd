#pragma once

#include <QByteArray>

class XmlReader;
class XmlWriter;

// The element the reader stands on, with all it holds, as XML text; the
// reader is left after its end. Sections that another part of the program
// owns travel through a load and a save this way unchanged.
QByteArray readXmlFragment(XmlReader& reader);
// Writes a fragment taken by readXmlFragment at the writer's position.
void writeXmlFragment(XmlWriter& writer, const QByteArray& fragment);
