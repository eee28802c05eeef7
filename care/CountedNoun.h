#pragma once

#include <QString>

// "1 Bild", "3 Bilder": a count with its noun in the number German wants.
QString countedNoun(qsizetype count, const QString& one, const QString& many);
