#pragma once

#include <QtGlobal>

// How many pixels the photos of a page may hold decoded at once, counted at
// their full size whatever the reader saves: a page of copies that rows name
// from a camera's full-size files must not take the machine's memory.
namespace DecodeBudget {

// A thirty-second of the physical memory at four bytes a pixel, but never
// less than the largest image ImageFile decodes, so that one always fits.
qint64 pixels();
// For tests: a bound of their own; 0 returns to the machine's.
void setPixels(qint64 pixels);

}
