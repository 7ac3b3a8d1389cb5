#pragma once

// The program's own temporary folders: one per kind (resources, data) and run, in the system's temp
// folder. They hold the run's cipher key pair, API keys and stored session, so they are the owner's
// only (0700). Each is held with a shared lock on the folder for as long as the run has it; the system
// drops the lock when the process ends, however it ends, so a folder that no process holds is a leftover
// of a killed run and the next run removes it. Any thread.

#include <filesystem>
#include <string>

namespace zelto::app {

// A fresh private folder "zelto-scratch-LABEL-RANDOM", held by this process. Throws
// std::filesystem::filesystem_error when it cannot be made.
std::filesystem::path MakeScratchFolder(const std::string& label);
// Lets go of a folder made above (once it is removed, or about to be).
void ReleaseScratchFolder(const std::filesystem::path& folder);
// Removes this user's scratch folders that no process holds; the number removed.
int RemoveStaleScratchFolders();

}  // namespace zelto::app
