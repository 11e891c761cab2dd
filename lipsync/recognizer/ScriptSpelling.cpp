/*
 * Turns script text into words and each word into the phones it may be said with. The dictionary
 * text is scanned once, keeping entries for just the words asked for. A word then takes the first
 * source that yields phones: its own entries, the entries of its stem with an ending added, or its
 * letters. Words that yield none go to skipped, so each word kept has at least one pronunciation,
 * and none of them is empty.
 */
#include "lipsync/recognizer/ScriptSpelling.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

QStringList scriptWords(const QString& script) {
    static const QRegularExpression word(QStringLiteral("[\\p{L}\\p{N}']+"));
    QStringList words;
    for (auto match = word.globalMatch(script); match.hasNext();) {
        QString text = match.next().captured();
        // Quotes around a word go while apostrophes inside it stay: "'don't'" becomes "don't". A
        // run of nothing but apostrophes ends up empty and is dropped below.
        while (text.startsWith(QLatin1Char('\'')))
            text.remove(0, 1);
        while (text.endsWith(QLatin1Char('\'')))
            text.chop(1);
        if (!text.isEmpty())
            words.append(text.toLower());
    }
    return words;
}

QStringList phonesOfLetters(const QString& word) {
    static const char* const sounds[26] = {"AE", "B", "K",  "D", "EH", "F",   "G", "HH", "IH",
                                           "JH", "K", "L",  "M", "N",  "AA",  "P", "K",  "R",
                                           "S",  "T", "AH", "V", "W",  "K S", "Y", "Z"};
    QStringList phones;
    QChar previous;
    // Accents off: "é" says "e".
    for (const QChar c : word.normalized(QString::NormalizationForm_D).toLower()) {
        // Accent marks, digits and apostrophes are passed over without changing previous, so equal
        // letters parted by them still count as doubled. "book" gives B AA K.
        if (c < QLatin1Char('a') || c > QLatin1Char('z') || c == previous)
            continue;
        previous = c;
        // The split matters for x, whose "K S" becomes two phones.
        phones += QString::fromLatin1(sounds[c.unicode() - 'a']).split(QLatin1Char(' '));
    }
    return phones;
}

namespace {

const QString possessive = QStringLiteral("'s");

// The dictionary lacks most words with an "'s": said as the word and the
// ending its last phone takes (an s after a voiceless one, a z after a
// voiced one, "iz" after a hiss).
QList<QStringList> withPossessive(const QList<QStringList>& pronunciations) {
    static const QSet<QString> hissing{QStringLiteral("S"),  QStringLiteral("Z"),
                                       QStringLiteral("SH"), QStringLiteral("ZH"),
                                       QStringLiteral("CH"), QStringLiteral("JH")};
    static const QSet<QString> voiceless{QStringLiteral("P"), QStringLiteral("T"),
                                         QStringLiteral("K"), QStringLiteral("F"),
                                         QStringLiteral("TH")};
    QList<QStringList> said;
    // Each list is a copy to extend, and last() needs it to hold a phone; spellScript stores no
    // empty ones.
    for (QStringList phones : pronunciations) {
        if (hissing.contains(phones.last()))
            phones << QStringLiteral("IH") << QStringLiteral("Z");
        else
            phones << (voiceless.contains(phones.last()) ? QStringLiteral("S")
                                                           : QStringLiteral("Z"));
        if (!said.contains(phones))
            said.append(phones);
    }
    return said;
}

} // namespace

ScriptSpelling spellScript(const QStringList& words, const QByteArray& dictionary) {
    QHash<QString, QList<QStringList>> wanted;
    for (const QString& word : words) {
        // An empty list marks a word as wanted but not yet found. "dog's" asks for "dog" too,
        // since one pass over the dictionary must gather both.
        wanted.insert(word, {});
        if (word.endsWith(possessive))
            wanted.insert(word.chopped(possessive.size()), {});
    }
    // Only the script's words are kept: the dictionary holds 130,000.
    for (qsizetype at = 0; at < dictionary.size();) {
        qsizetype end = dictionary.indexOf('\n', at);
        if (end < 0)
            end = dictionary.size();
        const QByteArray line = dictionary.mid(at, end - at).trimmed();
        at = end + 1;
        const qsizetype space = line.indexOf(' ');
        // Skips blank lines and words without phones after them.
        if (space <= 0)
            continue;
        QByteArray head = line.left(space);
        // "read(2)" is filed under "read"; a bracket at the very start is left as part of the
        // word.
        if (const qsizetype variant = head.indexOf('('); variant > 0)
            head.truncate(variant);
        const auto entry = wanted.find(QString::fromUtf8(head).toLower());
        if (entry == wanted.end())
            continue;
        const QStringList phones =
            QString::fromLatin1(line.mid(space + 1)).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // Variants keep the dictionary's order, and one with the same phones as an earlier one is
        // dropped.
        if (!phones.isEmpty() && !entry->contains(phones))
            entry->append(phones);
    }
    ScriptSpelling spelling;
    for (const QString& word : words) {
        SpelledWord spelled{word, wanted.value(word), false};
        if (spelled.pronunciations.isEmpty() && word.endsWith(possessive))
            spelled.pronunciations =
                withPossessive(wanted.value(word.chopped(possessive.size())));
        if (spelled.pronunciations.isEmpty()) {
            // The last resort: "42" has no letter from a to z and so is skipped.
            const QStringList letters = phonesOfLetters(word);
            if (letters.isEmpty()) {
                spelling.skipped.append(word);
                continue;
            }
            spelled.pronunciations = {letters};
            spelled.fromLetters = true;
        }
        spelling.words.append(spelled);
    }
    return spelling;
}
