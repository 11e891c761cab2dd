#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One word of a dialog script with the ways the US English dictionary says
// it, each a list of phones (ARPAbet, upper case).
struct SpelledWord {
    QString word;
    QList<QStringList> pronunciations;
    bool fromLetters = false; // not in the dictionary: its letters' sounds
};

struct ScriptSpelling {
    QList<SpelledWord> words;
    QStringList skipped; // words with no letter to say
};

// The script's words in order (letters and apostrophes, lower case).
QStringList scriptWords(const QString& script);
// The phones of each word from the dictionary text (lines "word PH PH ...",
// variants as "word(2) ..."); a word with an "'s" it lacks is its word and
// that ending, other words it lacks are spelled from their letters.
ScriptSpelling spellScript(const QStringList& words, const QByteArray& dictionary);
// A word's letters' usual sounds, doubled letters said once; empty when it
// holds no Latin letter.
QStringList phonesOfLetters(const QString& word);
