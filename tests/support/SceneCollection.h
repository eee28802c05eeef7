#pragma once

#include "storage/LocDataManager.h"
#include "support/CollectionFixture.h"

#include <QString>

// The collection fixture as the browsing scene's tests use it: groups
// stored with an empty picture path, and the series cache reloaded after a
// new series, as the series form does after a change.
namespace SceneCollection {

using CollectionFixture::addEntry;
using CollectionFixture::addPicture;
using CollectionFixture::inTransaction;

inline int addGroup(const QString& name)
{
    return CollectionFixture::addGroup(name, QString(""));
}

inline int addSeries(const QString& name, int groupId)
{
    const int id = CollectionFixture::addSeries(name, groupId);
    LocDataManager::instance()->reloadLocModels();
    return id;
}

}
