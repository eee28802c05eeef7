/*
 * Puts a count before its noun; 0 takes the plural, "0 Bilder".
 */
#include "care/CountedNoun.h"

QString countedNoun(qsizetype count, const QString& one, const QString& many)
{
    return QString("%1 %2").arg(count).arg(count == 1 ? one : many);
}
