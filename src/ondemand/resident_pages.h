// Library pages the process has read once and keeps counted in its resident memory. Loading a
// library, and the ones it pulls in, reads much of each a single time: the dynamic loader's tables
// (relocations, symbols), the constructors' code. Those pages stay mapped, though only a fraction is
// read again (FFmpeg's closure of about a hundred libraries: some 20 MB read, a few MB used).
// Only pages that are the file's own are handed back (never a page the process wrote, as
// relocated data is): what is read again comes back from the page cache, unchanged.
#pragma once

#include <set>
#include <string>

namespace kelvane::ondemand {

// The files mapped into the process now.
std::set<std::string> MappedFiles();

// Every read-only page of the files mapped since `mappedBefore` was taken: after a load. While
// releases are held, the files are only noted (from /proc/self/maps, quick), and go with the loader
// tables.
void ReleasePagesMappedSince(const std::set<std::string>& mappedBefore);

// Holds every release until ReleaseLoaderTables, for the start-up: a release walks every page of
// the process (smaps, some 10 ms) and its dropping of pages stops every CPU that runs one of the
// process's threads (a TLB flush each), which the window's build and the opening of the output
// device should not wait for.
void HoldReleases();

// The read-only start of every mapped file, before any code: for the libraries and the executable
// the loader's tables, for a file mapped whole (a font, a cache) what was read of it; with them the
// files of the releases held, which it ends. After the start-up, once every library it needs has
// been relocated. Nothing else: the code and data the audio thread runs stay as they are.
void ReleaseLoaderTables();

} // namespace kelvane::ondemand
