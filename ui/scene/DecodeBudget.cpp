/*
 * Works out the machine's pixel bound once, on first use, and lets a chosen positive one take its
 * place.
 */
#include "ui/scene/DecodeBudget.h"

#include "pictures/ImageFile.h"

#include <unistd.h>

namespace {

const qint64 BytesPerPixel = 4;
const qint64 MemoryShare = 32;

qint64 chosenPixels = 0;

qint64 physicalMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    // sysconf() returns -1 for a value it cannot tell; the 0 then leaves machinePixels() at its
    // least.
    return pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
}

qint64 machinePixels()
{
    const qint64 least = (qint64(ImageFile::AllocationLimitMB) << 20) / BytesPerPixel;
    return qMax(least, physicalMemory() / MemoryShare / BytesPerPixel);
}

}

namespace DecodeBudget {

qint64 pixels()
{
    static const qint64 machine = machinePixels();
    return chosenPixels > 0 ? chosenPixels : machine;
}

void setPixels(qint64 pixels)
{
    chosenPixels = pixels;
}

}
