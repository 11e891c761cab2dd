#pragma once

#include "io/XmlWriter.h"

#include "io/XmlReader.h"
#include <QRegularExpression>
#include <QString>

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

// Written XML spelled another way: every match of the pattern (across lines)
// replaced, "\\1" and the like standing for its captures.
struct XmlRewrite {
    const char* what;
    const char* pattern;
    const char* replacement;

    QString applied(QString xml) const {
        return xml.replace(QRegularExpression(QString::fromLatin1(pattern),
                                              QRegularExpression::DotMatchesEverythingOption),
                           QString::fromLatin1(replacement));
    }
};
