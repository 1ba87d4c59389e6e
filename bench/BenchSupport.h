// What every benchmark program shares: the run that takes each timed path once (the tests'
// smoke run), and the temporary folders it works in.
#pragma once

#include <string>

// True in the run that takes each timed path once and asserts no time (NAVI_BENCH_ONCE=1, as
// the tests run every benchmark program); the figures of such a run mean nothing.
bool BenchOnce();

// `runs` iterations, or one in the once run.
int BenchIterations(int runs);

// A folder of its own under the system's temporary folder ("<name>-XXXXXX"), removed with
// everything in it at the end; its path is empty when it could not be made.
class TempFolder {
public:
    explicit TempFolder(const char* name);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
