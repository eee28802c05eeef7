#include "pictures/BackgroundWork.h"

// The toolkit's own pool: an image conversion on one of its threads stays on
// that thread, where on another pool's it would spread over this pool's
// threads, which the other decodes of a page already keep busy.
QThreadPool* BackgroundWork::pool()
{
    return QThreadPool::globalInstance();
}
