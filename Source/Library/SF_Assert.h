// The service layer's failed-check trace.
#pragma once

// Writes "[<source path>:<line>]" and "assert failure" to the debug output, then
// calls the platform's assertion hook, which returns; the caller goes on.
void SF_AssertFail(const char* sourcePath, int line);

#define SF_ASSERT_FAIL() SF_AssertFail(__FILE__, __LINE__)
