// Runs a call that must not hang: a call still running after the deadline fails the
// test and ends the process (its thread cannot be taken back).
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <future>
#include <string>
#include <thread>

inline void WithinDeadline(const std::string& what, const std::function<void()>& call) {
    std::packaged_task<void()> task(call);
    std::future<void> done = task.get_future();
    std::thread(std::move(task)).detach();
    if (done.wait_for(std::chrono::seconds(3)) != std::future_status::ready) {
        ADD_FAILURE() << what << " did not return within 3 s";
        std::fflush(nullptr);
        _exit(1);
    }
}
