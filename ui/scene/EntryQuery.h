#pragma once

#include "storage/EntryOrder.h"

#include <QString>

class OptionDialog;

// The criteria of a level 0 listing: which series, which entries get a
// tile and in which order they come.
class EntryQuery {
public:
    // sortText is one of the query dialog's orders: "Datum", "Nummer", "Ort".
    EntryQuery(int seriesId, bool onlyOnce, bool withPictures, const QString& sortText);

    // Reading the choices also makes the dialog remember them.
    static EntryQuery fromDialog(OptionDialog* dialog, int seriesId);
    // The choices the query dialog remembers, for a listing opened elsewhere.
    static EntryQuery remembered(int seriesId);

    static EntryOrder orderFor(const QString& sortText, bool onlyOnce);

    int seriesId() const { return m_seriesId; }
    bool onlyOnce() const { return m_onlyOnce; }
    bool withPictures() const { return m_withPictures; }
    EntryOrder order() const { return m_order; }
    QString orderClause() const { return entryOrderClause(m_order); }

private:
    int m_seriesId;
    bool m_onlyOnce;
    bool m_withPictures;
    EntryOrder m_order;
};
