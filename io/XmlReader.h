#pragma once

#include <QAnyStringView>
#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <string>
#include <string_view>

class QIODevice;

// A piece of XML text as it stands in the UTF-8 bytes: names, attribute
// values and element text. Entities and line ends are decoded only when the
// text is asked for as a string; numbers are read straight from the bytes to
// the values QString's conversions give. A view: valid while the bytes are.
class XmlString {
public:
    // What decoding the bytes need.
    enum Kind : quint8 {
        Plain,     // none
        Text,      // entities and line ends
        Attribute, // entities, line ends, and blanks that become spaces
        Lines,     // line ends only (CDATA, comments)
    };

    XmlString() = default;
    XmlString(const char* data, qsizetype size, Kind kind = Plain)
        : m_data(data)
        , m_sizeAndKind(quint64(size) | quint64(kind) << kKindShift) {}

    bool isEmpty() const { return size() == 0; }
    qsizetype size() const { return qsizetype(m_sizeAndKind & kSizeMask); }
    // The bytes as they stand, undecoded.
    QByteArrayView bytes() const { return {m_data, size()}; }
    Kind kind() const { return Kind(m_sizeAndKind >> kKindShift); }

    QString toString() const;
    // The decoded text as UTF-8, appended to `out`.
    void appendUtf8(std::string& out) const;

    bool operator==(QAnyStringView text) const;
    bool operator!=(QAnyStringView text) const { return !(*this == text); }
    bool startsWith(QAnyStringView text) const;
    bool endsWith(QAnyStringView text) const;
    bool contains(QAnyStringView text) const;
    int compare(QLatin1String text, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    // The text from character `position` on (a name's tail, for example).
    XmlString mid(qsizetype position) const;
    // Without the ASCII blanks around its bytes.
    XmlString trimmed() const;

    // A plain "[-]digits", read straight from the bytes; false for any other
    // spelling, which the conversions below leave to Qt.
    bool readInteger(qint64& value) const;
    // A plain "[-]digits[.digits][e[+-]digits]" whose value is normal or an
    // exact zero; false for any other spelling or value, as readInteger.
    bool readReal(double& value) const;
    // As QString::toInt, toLongLong, toUInt and toDouble give them.
    int toInt(bool* ok = nullptr) const;
    qint64 toLongLong(bool* ok = nullptr) const;
    uint toUInt(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;

private:
    // The kind in the size's top bits: sixteen bytes, so that a string is
    // passed and returned in registers rather than through memory.
    static constexpr int kKindShift = 62;
    static constexpr quint64 kSizeMask = (quint64(1) << kKindShift) - 1;
    const char* m_data = "";
    quint64 m_sizeAndKind = 0;
};
static_assert(sizeof(XmlString) == 16);

// The attributes of a start element. The reader's own set views its bytes;
// a copy holds its bytes itself, so it outlives the reader's next step.
class XmlAttributes {
public:
    XmlAttributes() = default;
    XmlAttributes(const XmlAttributes& other);
    XmlAttributes& operator=(const XmlAttributes& other);

    bool hasAttribute(QAnyStringView name) const { return find(name) >= 0; }
    // Empty when there is no such attribute.
    XmlString value(QAnyStringView name) const;
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    XmlString nameAt(qsizetype index) const;
    XmlString valueAt(qsizetype index) const;

private:
    friend class XmlReader;
    struct Entry {
        qsizetype nameStart;
        qsizetype nameSize;
        qsizetype valueStart;
        qsizetype valueSize;
        XmlString::Kind kind;
    };
    qsizetype find(QAnyStringView name) const;
    void copyFrom(const XmlAttributes& other);
    // Emptied where the parser moves on: most tags have no attributes, and
    // QVarLengthArray's clear() is a call even then.
    void forget() {
        if (!m_entries.isEmpty())
            m_entries.clear();
        m_span = 0;
    }

    const char* m_base = nullptr;
    qsizetype m_span = 0; // bytes from m_base the entries reach into
    QVarLengthArray<Entry, 8> m_entries;
    QVarLengthArray<char, 256> m_own;
};

// A device that can hand its bytes over in pieces rather than copy them out
// (QIODevice::read): a reader of it takes each piece as its buffer, putting
// the bytes it still needs before it, in place when the piece has room there.
class XmlPieceSource {
public:
    // The next piece; false at the data's end. `plain` true vouches that
    // every byte of it is from 0x20 to 0x7F: the reader need not check it.
    virtual bool takePiece(QByteArray& piece, bool& plain) = 0;

protected:
    ~XmlPieceSource() = default;
};

// A child's name known before it is read, as a record's reader expects its
// children in the order the writer writes them: its start and end tags held
// as words, so that the bytes are checked against them a word at a time.
class XmlTag {
public:
    // The longest name a tag holds; no child our writers write is longer.
    static constexpr qsizetype kMaxName = 29;
    // An ASCII name of 1 to kMaxName bytes.
    explicit XmlTag(std::string_view name);

private:
    friend class XmlReader;
    // A tag's bytes padded with zeros to the 32 that are compared at once.
    struct Bytes {
        // Whether the tag stands at `p`, with `readable` bytes from there on.
        bool standsAt(const char* p, qsizetype readable) const;

        alignas(16) std::array<char, 32> bytes{};
        quint32 mask = 0; // a bit for each of the tag's bytes
        qsizetype size = 0;
    };
    Bytes m_start; // "<name>"
    Bytes m_end;   // "</name>"
    qsizetype m_size = 0;
};

// A pull parser over UTF-8 XML, with the part of XmlReader's interface
// our files use and the same verdict on what is well formed. It reads a
// device in pieces, so memory follows the largest token rather than the
// document. Names, values and text are views valid until the next step.
// Documents in other encodings, with a DTD, or with namespace prefixes are
// refused: our files never hold them.
class XmlReader {
public:
    enum TokenType {
        NoToken,
        Invalid,
        StartDocument,
        EndDocument,
        StartElement,
        EndElement,
        Characters,
        Comment,
        DTD,
        EntityReference,
        ProcessingInstruction,
    };
    enum ReadElementTextBehaviour {
        ErrorOnUnexpectedElement,
        IncludeChildElements,
        SkipChildElements,
    };
    enum Error {
        NoError,
        UnexpectedElementError,
        CustomError,
        NotWellFormedError,
        PrematureEndOfDocumentError,
    };

    explicit XmlReader(const QByteArray& bytes);
    explicit XmlReader(const QString& text);
    explicit XmlReader(const char* text)
        : XmlReader(QByteArray(text)) {}
    // Reads the device as the parser needs it; the device must stay open.
    // One that is an XmlPieceSource too is read by its pieces.
    explicit XmlReader(QIODevice* device);
    // Bytes of an element another reader took (takeElement), which that
    // reader has checked, inside `enclosingDepth` elements there.
    XmlReader(const QByteArray& taken, int enclosingDepth);

    TokenType readNext();
    TokenType tokenType() const { return m_type; }
    bool readNextStartElement();
    void skipCurrentElement();
    QString readElementText(ReadElementTextBehaviour behaviour = ErrorOnUnexpectedElement);
    // The element's text as readElementText(SkipChildElements) gives it: a
    // view of the bytes when it stands in one piece, else decoded into
    // `scratch` (valid while it is).
    XmlString readElementTextView(std::string& scratch) {
        if (m_wholeTextEnd < 0)
            return readElementTextPieces(scratch);
        // A child startChild() stands on ends at once; inline, so that
        // the view reaches the caller in registers.
        const qsizetype textStart = m_pos;
        const qsizetype textEnd = m_wholeTextEnd;
        const qsizetype nameSize = m_name.bytes().size();
        m_wholeTextEnd = -1;
        m_name = XmlString(m_data + textEnd + 2, nameSize);
        m_tokenStart = textEnd;
        m_type = EndElement;
        m_pos = textEnd + 2 + nameSize + 1;
        return textEnd > textStart ? XmlString(m_data + textStart, textEnd - textStart)
                                   : XmlString();
    }

    // The next child when it is a plain value, "<name>text</name>" standing
    // whole in the bytes read with nothing to decode: its name and text
    // (views valid until the next step), the reader left past its end tag as
    // readNextStartElement() and readElementTextView() leave it. False,
    // having read nothing, for any other; readNextStartElement() reads that.
    bool readValueChild(XmlString& name, XmlString& text);
    // The same for a child of the expected name written as the writer writes
    // it, "<name>text</name>" right where the reader stands: its text, with
    // no scan for the name. False, having read nothing, for any other bytes
    // (another name, blanks before it, attributes, markup in the text).
    bool readValueChild(const XmlTag& expected, XmlString& text);
    // The same child holding a plain number, as XmlString::readReal() reads
    // it from the bytes in the same pass; false, having read nothing, for
    // any other text.
    bool readRealChild(const XmlTag& expected, double& value);
    // The `count` children expected, in their order, each holding a plain
    // "[-]digits" as XmlString::readInteger() reads it, read into `values` in
    // one forward pass while each is the one expected: how many were read,
    // the reader left past the last of them.
    qsizetype readIntegerChildren(const XmlTag* expected, qint64* const* values, qsizetype count);
    // The `count` children expected, in their order, each read so into its
    // value in one forward pass while each is the one expected: how many
    // were read, the reader left past the last of them.
    qsizetype readRealChildren(const XmlTag* expected, double* const* values, qsizetype count);
    // The same where any of the `count` (up to 32) may be absent, as a
    // writer leaves out values at their defaults: the children read in one
    // forward pass while each is one still expected, in its order. A bit
    // for each read (bit k for expected[k]), the reader past the last.
    quint32 readRealChildrenInOrder(const XmlTag* expected, double* const* values, qsizetype count);
    // The open element's end tag standing next (after blanks): read as
    // readNextStartElement() reads it when it returns false there. False,
    // having read nothing, for anything else.
    bool readEndOfElement();

    bool isStartDocument() const { return m_type == StartDocument; }
    bool isEndDocument() const { return m_type == EndDocument; }
    bool isStartElement() const { return m_type == StartElement; }
    bool isEndElement() const { return m_type == EndElement; }
    bool isCharacters() const { return m_type == Characters; }
    bool isComment() const { return m_type == Comment; }
    bool isProcessingInstruction() const { return m_type == ProcessingInstruction; }
    bool isWhitespace() const;

    XmlString name() const { return m_name; }
    const XmlAttributes& attributes() const { return m_attributes; }
    // The text of characters and comments.
    XmlString text() const { return m_text; }
    // The current token's bytes as they stand in the input.
    QByteArrayView rawToken() const;

    bool atEnd() const;
    bool hasError() const { return m_error != NoError; }
    Error error() const { return m_error; }
    QString errorString() const { return m_errorString; }
    void raiseError(const QString& message = QString());
    // An error met by a reader of bytes this one handed on (takeElement):
    // as if met here, on `line` of this reader's input.
    void adoptError(Error error, const QString& message, qint64 line);
    qint64 lineNumber() const;

    // The element the start tag just read opens, from that tag to its end
    // tag, when a plain scan finds its end: a reader of these bytes alone
    // (the taken-bytes constructor) meets what this one would inside it, so
    // the element may be read elsewhere. This reader goes on
    // after the end tag, the element left unchecked. False, having read
    // nothing, where the scan cannot be sure (a comment holding "--", a
    // DTD, a body that ends first) and for an element of more than a few
    // MiB, which only a reading in turn holds in bounded memory. The view is
    // valid until the next step.
    struct TakenElement {
        QByteArrayView bytes;
        // The reader's bytes the view lies in, shared: kept, they keep the
        // view valid past the reader's next step without a copy.
        QByteArray holder;
        qint64 firstLine = 1;   // where its start tag stands
        int enclosingDepth = 0; // elements open around it
    };
    bool takeElement(TakenElement& taken);

private:
    enum class Step { Done, More };

    void init();
    bool fill();
    // fill() from the piece source: the buffer becomes the next pieces, at
    // least as many bytes as are kept, with the bytes from `drop` on before
    // them. The bytes had, 0 at the end; `plain` whether the source vouched
    // for them all.
    qint64 takePieces(qsizetype drop, bool& plain);
    void check();
    Step parseToken();
    Step parseDeclaration();
    Step parseStartTag();
    Step parseEndTag();
    Step parseMarkupDeclaration();
    Step parseProcessingInstruction();
    Step parseText();
    Step endOfData();
    // "text</name>" right after the current start tag, standing whole in the
    // bytes read and needing no decoding: the common value element, read to
    // its end in one step. False, having read nothing, for any other.
    bool readPlainElementText(XmlString& text);
    // The next start tag when it is "<name>", a name and nothing else,
    // standing whole in the bytes read: opened as parseStartTag() opens it.
    // When it begins "<name>text</name>" whole in the bytes read, with
    // nothing to decode (the common value element), the reader stands on its
    // start with the name not yet taken among the open ones: reading its
    // text ends it at once, and any other step takes the name first
    // (openWholeChild), going on as after any start tag. False, having read
    // nothing, for any other bytes. `i` is shortcutStart().
    bool startChild(qsizetype i);
    // Where the name from `nameStart` on ends.
    qsizetype nameStop(qsizetype nameStart) const;
    // Where the plain text from `i` on ends: at a byte that ends a value
    // child's text, or at the end of the bytes checked.
    qsizetype plainTextEnd(qsizetype i) const;
    // Whether "</name>" stands at `at`, the name the `nameSize` bytes from
    // `nameStart` on.
    bool endTagAt(qsizetype at, qsizetype nameStart, qsizetype nameSize) const;
    // The scan startChild() and readValueChild() share, for a child whose
    // start tag is at `i`: its name size and where its text ends.
    bool findWholeChild(qsizetype i, qsizetype& nameSize, qsizetype& textEnd) const;
    // Where an expected child's start tag stands whole in the bytes read,
    // with its text from the returned position on; -1 where it does not.
    qsizetype expectedChildText(const XmlTag& expected) const;
    // Where the text from `textStart` on, after the expected child's start
    // tag, ends when it is a plain number followed by the child's end tag,
    // with its value read; null for any other bytes.
    const char* realChildText(const XmlTag& tag, qsizetype textStart, double& value) const;
    // The same for a plain integer.
    const char* integerChildText(const XmlTag& tag, qsizetype textStart, qint64& value) const;
    // readRealChildren() and readIntegerChildren(), the number of each child
    // read by `readText`.
    template <auto readText, typename Number>
    qsizetype readNumberChildren(const XmlTag* expected, Number* const* values, qsizetype count);
    // True when the expected child's end tag stands at `textEnd`.
    bool expectedChildEnds(const XmlTag& expected, qsizetype textEnd) const;
    // Past a value child's end tag, as readValueChild() leaves the reader.
    void passValueChild(qsizetype textEnd, qsizetype nameSize);
    // Inside an element, after a whole token: where the shortcuts may go on.
    bool atWholeToken() const;
    void openWholeChild();
    // Past the blanks after a whole token inside an element, where
    // startChild() and endParent() look; -1 where only the general
    // tokenizer may go on.
    qsizetype shortcutStart() const;
    // The open element's end tag, "</name>" after blanks, standing whole in
    // the bytes read: where readNextStartElement() ends a list of children.
    // False, having read nothing, for any other bytes. `i` is shortcutStart().
    bool endParent(qsizetype i);
    XmlString readElementTextPieces(std::string& scratch);
    // The name of the innermost open element.
    QByteArrayView openName() const {
        return QByteArrayView(m_openNames.constData(), m_openNames.size())
            .sliced(m_openStarts.last());
    }
    bool scanEntity(qsizetype& position, qsizetype end);
    Step fail(Error error, const QString& message);
    Step failAt(qsizetype position, const QString& message);
    Step token(TokenType type, qsizetype end);
    // The line `position` in the buffer stands on, counted on from the last
    // position asked about.
    qint64 lineAt(qsizetype position);
    // takeElement()'s scan from `at` (`depth` elements open), both kept
    // relative to m_tokenStart and carried on when the bytes read end
    // first (More): Done with `at` past the end tag, which begins at `endTag`.
    enum class Scan { Done, More, Unsure };
    Scan scanElement(qsizetype& at, int& depth, qsizetype& endTag) const;
    // The same for an element holding no comment, CDATA, instruction,
    // quote or child of its own name, where the end is the first end tag of
    // its name: found a block of bytes at a time; Unsure for any other.
    // `from` is where the element's content begins.
    Scan scanPlainElement(qsizetype from, qsizetype& at, qsizetype& endTag) const;

    QIODevice* m_device = nullptr;
    XmlPieceSource* m_pieces = nullptr; // the device, when it is one
    QByteArray m_buffer;
    const char* m_data = nullptr;
    qsizetype m_checked = 0;    // bytes known to be valid characters
    qsizetype m_pos = 0;        // where the next token begins
    qsizetype m_tokenStart = 0; // where the current one begins
    qsizetype m_errorAt = -1;
    qint64 m_droppedLines = 0; // line ends in the bytes dropped from the buffer
    // The last line end in the bytes checked, -1 when none: bytes from the
    // source vouched for hold none (XmlPieceSource).
    qsizetype m_lastLineEnd = -1;
    qint64 m_adoptedLine = -1; // where an adopted error stands
    qsizetype m_lineMark = 0;  // lineAt()'s last position, and the line
    qint64 m_lineMarkEnds = 0; // ends in the buffer before it
    qsizetype m_keepFrom = -1; // text the caller holds a view of
    bool m_deviceDone = true;
    bool m_invalidByte = false; // m_checked stands on one
    bool m_markChecked = false; // the byte-order mark's place has been looked at

    TokenType m_type = NoToken;
    XmlString m_name;
    XmlString m_text;
    XmlAttributes m_attributes;
    bool m_pendingEnd = false; // "<a/>" gives its end next
    // Where the text of a child startChild() stands on ends; -1 when none.
    qsizetype m_wholeTextEnd = -1;
    int m_enclosingDepth = 0;
    bool m_rootSeen = false;
    bool m_rootDone = false;
    // Names of the open elements, end to end, with where each begins: room
    // for a frame's nesting in place, as a reader is made for each frame.
    QVarLengthArray<char, 128> m_openNames;
    QVarLengthArray<qsizetype, 64> m_openStarts;

    Error m_error = NoError;
    QString m_errorString;
};
