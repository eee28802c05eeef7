#pragma once

#include "care/CollectionCheck.h"

#include <QSqlDatabase>
#include <QTextStream>

// Mends what can be mended without losing anything: a missing copy, or one
// that does not decode, is made again from its original by the import's rules, a copy no row names is
// moved to ./Data/Pictures/Verwaist/<date>/<folder>/, a setting outside its
// range gets its fallback. Each step is one rename or one transaction, so a
// kill leaves the collection as before or as after that step. Nothing is
// changed when the database is damaged or cannot be read to its end, or
// when Verwaist is not a real folder. The caller holds the collection's lock.
class CollectionRepair {
public:
    CollectionRepair(const QSqlDatabase& db, QTextStream& out);

    // True when every step it tried worked and nothing found is left; what
    // it cannot mend is listed.
    bool run();

private:
    bool mayChange(const CheckReport& report);
    bool remakeCopy(const Finding& missing);
    bool moveOrphan(const Finding& orphan);
    bool resetSettings(const QList<Finding>& settings);

    QSqlDatabase m_db;
    QTextStream& m_out;
    int m_done = 0;
};
