// Helpers shared by the vkl sources; not part of the library's interface.
#pragma once

#include <cstddef>
#include <string>

namespace vkl_internal {

// Device paths may use '\'; map it to '/'.
std::string NativePath(const char* path);

// Creates the folder and its parents; 0 on success.
int MakeFolders(const std::string& path);

// Program folder and storage card, without trailing separator.
std::string ProgramFolder();
std::string StorageFolder();

// Bounded copy of `text` into buffer; -1 (buffer "") when it does not fit.
int CopyOut(const std::string& text, char* buffer, size_t size);

// open() of a regular file only, without waiting on a FIFO or a device (flags as for
// open; O_CREAT creates with mode 0644). -1 with a reason in `why` otherwise.
int OpenRegular(const std::string& path, int flags, std::string& why);

// Reads a whole file that is a regular file of at most `limit` bytes. Anything else
// (missing, a device, a FIFO, a folder, too large, unreadable) gives false and, in
// `why`, a reason for the report. Never waits on the file.
bool ReadRegularFile(const std::string& path, size_t limit, std::string& out, std::string& why);

// One line into the error report from inside the platform library.
void ReportPlatformError(const char* file, int line, const char* text);

}  // namespace vkl_internal

#define VKL_REPORT(text) vkl_internal::ReportPlatformError(__FILE__, __LINE__, (text))
