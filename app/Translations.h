#pragma once

#include <QStringList>

class QTranslator;

// Loads into `translator` the first user-interface catalogue found for the
// language setting followed by the system languages. Returns false (and loads
// nothing) for English or when no candidate has a catalogue.
bool loadInterfaceTranslation(QTranslator& translator, const QString& languageSetting,
                              const QStringList& systemLanguages);
