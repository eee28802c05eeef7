#include "pictures/BackgroundWork.h"

// A pool of its own rather than the toolkit's global one, which the
// toolkit's image conversions share.
Q_GLOBAL_STATIC(QThreadPool, backgroundPool)

QThreadPool* BackgroundWork::pool()
{
    return backgroundPool();
}
