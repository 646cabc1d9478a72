// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What fake_operating_system.cpp puts in place of the system for the crash
// tests: files in memory, in one folder, and a log of every change made to
// them, from which a test builds what a power cut at any point would leave.
// Everything else (terminals, pipes, signals) is a program's that has none:
// no terminal, no stop, every write to a file taken whole.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quandrelle::fake {

struct Operation {
    enum class Kind : std::uint8_t {
        Create,     // `path` made, empty
        Append,     // `bytes` added at the end of the file
        Truncate,   // the file cut, or lengthened with zeros, to `size`
        Sync,       // the file's bytes durable (fsync)
        Rename,     // the file `path` now named `to`, in place of what was
        Remove,     // the name `path` gone
        SyncFolder, // every name as it is now durable (fsync of the folder)
    };
    Kind kind = Kind::Create;
    int file = -1;    // which file, whatever it is named by now
    std::string path; // its name when it was opened, or the name changed
    std::string to;
    std::uint64_t size = 0;
    std::string bytes;
};

// The files by name, with their bytes.
using Files = std::map<std::string, std::string>;

// Starts again with these files, nothing open and an empty log.
void reset(const Files& files = {});
// The files as they are now.
Files files();
// Which file each name stands for now, as Operation::file counts them.
std::map<std::string, int> names();
// Every change since reset, in order.
std::vector<Operation> log();
// How many descriptors are open.
std::size_t openDescriptors();

} // namespace quandrelle::fake
