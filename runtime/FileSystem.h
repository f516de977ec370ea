#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The system's own file calls behind OutputTextFile, beyond what the C
// library has: creating a file that must be new, flushing a file and a
// folder to the disk, and replacing one file by another at once. Paths are
// UTF-8 (wide at the system call on Windows).

// Opens path for writing as a new file; fails (null, errno set) when anything
// has that name already. Others may read the file meanwhile, not write it.
std::FILE* CreateNewFile(const std::string& path);

// Opens path for reading while this program writes it (nullptr, errno set,
// where it cannot be).
std::FILE* OpenWrittenForReading(const std::string& path);

// Removes the file at path, also a read-only one; a folder and a missing file
// stay as they are.
void RemoveFile(const std::string& path) noexcept;

// The reasons of the calls below, as UTF-8 text; empty on success.

// Writes what the system holds of file to the disk.
std::string SyncFile(std::FILE* file);

// Cuts file after its first size bytes; what is written next follows them.
std::string CutFile(std::FILE* file, int64_t size);

// Asks the system to start writing what it holds of file to the disk, and
// returns without waiting, so that a SyncFile later has less left to wait
// for. A hint: where the system has no such call, or the call fails, nothing
// happens, and SyncFile still writes everything.
void StartWritingBack(std::FILE* file) noexcept;

// Gives the file at from the name to, replacing any file of that name in one
// step, so that the name always stands for one whole file. On Windows the
// new name is on the disk when this returns, and a read-only file or one
// that another program holds open is not replaced (the reason says which);
// a folder is replaced nowhere.
std::string RenameReplacing(const std::string& from, const std::string& to);

// Writes the entries of the folder that holds path to the disk, where the
// system needs that for a new name to survive a power cut. A folder that
// cannot be opened or synchronised (the file system does not support it)
// is left as it is.
std::string SyncFolderOf(const std::string& path);
