#pragma once

// The small collection that every crash run starts from: what the test
// prepares and what the actions of ravo-crashtest act on.
namespace CrashCollection {

inline constexpr int SeriesId = 1;
// Two pictures: its deletion and the removal of one of them are swept.
inline constexpr int TwoPictureEntry = 1;
// One picture: a second one is imported.
inline constexpr int OnePictureEntry = 2;
// No picture: its place and comment are changed.
inline constexpr int PlainEntry = 3;
inline constexpr const char* GroupWithSeries = "Elektrolok";
inline constexpr const char* EmptyGroup = "Leer";
// The user's photo, below the working directory but outside ./Data.
inline constexpr const char* Photo = "photos/neu.jpg";

}
