#pragma once

#include "io/XmlReader.h"
#include "io/XmlWriter.h"

#include <QColor>
#include <QString>
#include <QStringView>

#include <limits>
#include <string>

// How the scene body spells its values.
namespace XmlValues {

// General notation, at most 6 significant digits: 12.345678 gives 12.3457.
inline XmlNumber real(double value) {
    return XmlNumber::general(value, 6);
}
// Whether real() writes the value as it writes `missing`, the one a reader
// takes when the value is left out. A writer that leaves out defaults asks
// this, so that a value that only prints as one (0.9999999 as 1) is left out
// too, and what a reopen reads writes alike.
bool spelledAs(double value, double missing);
// Fixed notation with the given decimals: 37.12345 at 3 gives 37.123.
inline XmlNumber fixed(double value, int decimals) {
    return XmlNumber::fixed(value, decimals);
}
// "#" and eight lower-case hex digits, alpha first.
inline XmlNumber color(const QColor& value) {
    return XmlNumber::argb(value.rgba());
}
inline QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Text of the element the reader stands on; child elements are skipped.
QString text(XmlReader& reader);
// Room for an element's text when it does not stand in the bytes in one piece.
using TextBuffer = std::string;
// The same text as text() gives: a view of the reader's bytes, or held in
// the buffer (valid until the reader's next step, or while the buffer is).
inline XmlString readText(XmlReader& reader, TextBuffer& buffer) {
    return reader.readElementTextView(buffer);
}
// 0 when the text is not a decimal integer (surrounding blanks allowed).
int toInt(QStringView text);
int toInt(const XmlString& text);
// A plain integer's value as toInt() takes it: 0 when it is out of int's range.
inline int intOrZero(qint64 value) {
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
               ? int(value)
               : 0;
}
// The spellings of a number XmlString::readReal() leaves: false when the text
// is not a finite number. Out of line, so that the plain reading stays short.
bool readUnusualReal(const XmlString& text, double& value);
// False when the text is not a finite number.
inline bool readFiniteReal(const XmlString& text, double& value) {
    return text.readReal(value) || readUnusualReal(text, value);
}
// 0 when the text is not a number.
double toReal(QStringView text);
inline double toReal(const XmlString& text) {
    double value = 0;
    return readFiniteReal(text, value) ? value : 0.0;
}
// As QColor(text) gives it, without building a string for our ASCII spellings.
QColor toColor(const XmlString& text);
// The two flag rules of the body: exactly "true", or anything but exactly "false".
inline bool isTrue(QStringView text) {
    return text == QLatin1String("true");
}
inline bool isTrue(const XmlString& text) {
    return text == QLatin1String("true");
}
inline bool isNotFalse(QStringView text) {
    return text != QLatin1String("false");
}
inline bool isNotFalse(const XmlString& text) {
    return text != QLatin1String("false");
}

// Exact equality within 1e-12 relative to the smaller magnitude, and zero within 1e-12.
bool fuzzyEqual(double a, double b);
bool fuzzyZero(double value);

// The integer after a list element's prefix ("Layer_7" gives 7): 0 when the
// rest is not a number, and the largest qint64 for digits too long for one,
// so that range checks refuse it.
qint64 numberAfterPrefix(QStringView name, qsizetype prefixLength);
qint64 numberAfterPrefix(const XmlString& name, qsizetype prefixLength);

} // namespace XmlValues
