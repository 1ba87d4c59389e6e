// A 1228-byte course point list written and read through EDBS, against the same row
// written and read with plain SQLite statements (same file settings) in the same run.
// Goal: EDBS reaches at least half of plain SQLite's rate.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/BenchSupport.h"
#include "platform/edbs/EDBS.h"

namespace {

// main makes a scratch directory, points NAVI_CARD at it, starts EDBS, runs both benchmarks and
// prints their rates. Each benchmark hands one write-and-read round to Measure, which leaves its
// rate in a global for main to read after the run. g_dir must be set before the benchmarks run,
// because the plain database is opened inside it.
std::string g_dir;
double g_edbsRate = 0;
double g_plainRate = 0;

CoursePointList SampleList() {
    CoursePointList list;
    memset(&list, 0, sizeof list);
    list.course = 1;
    for (int i = 0; i < EDBS_COURSE_POINTS; ++i) {
        list.points[i].kind = 1;
        list.points[i].x = i * 1000;
        snprintf(list.points[i].name, sizeof list.points[i].name, "point %d", i);
    }
    return list;
}

// The library may call a benchmark several times with growing round counts; each call overwrites
// the rate, so the last one stands. 500 rounds in 0.25 s give 2000.
template <class F>
void Measure(benchmark::State& state, double* rate, F once) {
    auto start = std::chrono::steady_clock::now();
    int64_t n = 0;
    for (auto _ : state) {
        once();
        ++n;
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *rate = s > 0 ? n / s : 0;
    state.SetItemsProcessed(n);
}

void BM_Edbs(benchmark::State& state) {
    CoursePointList list = SampleList(), back;
    Measure(state, &g_edbsRate, [&] {
        // A new value each round exposes a stale read: after writing 5, getting back 4 fails the
        // comparison.
        ++list.calcType;
        if (EDBS_PutBackupCourse(&list) != 0 || EDBS_GetBackupCourse(&back) != 0 ||
            back.calcType != list.calcType)
            state.SkipWithError("EDBS write or read failed");
    });
}

void BM_PlainSqlite(benchmark::State& state) {
    sqlite3* db = nullptr;
    std::string path = g_dir + "/plain.db";
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                 "CREATE TABLE IF NOT EXISTS t(k INTEGER PRIMARY KEY, data BLOB NOT NULL);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *put = nullptr, *get = nullptr;
    // The fixed key 0 makes each insert replace the same row, so the table does not grow with the
    // rounds.
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO t(k, data) VALUES(0, ?1)", -1, &put, nullptr);
    sqlite3_prepare_v2(db, "SELECT data FROM t WHERE k=0", -1, &get, nullptr);
    CoursePointList list = SampleList(), back;
    Measure(state, &g_plainRate, [&] {
        ++list.calcType;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_bind_blob(put, 1, &list, sizeof list, SQLITE_TRANSIENT);
        sqlite3_step(put);
        // Reset lets the statement be stepped again next round.
        sqlite3_reset(put);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The blob pointer is valid only until the statement is reset, so the copy comes first,
        // and only when the size matches.
        if (sqlite3_step(get) == SQLITE_ROW && sqlite3_column_bytes(get, 0) == sizeof back)
            memcpy(&back, sqlite3_column_blob(get, 0), sizeof back);
        sqlite3_reset(get);
        benchmark::DoNotOptimize(back);
    });
    // sqlite3_close refuses to close a connection that still has unfinalized statements.
    sqlite3_finalize(put);
    sqlite3_finalize(get);
    sqlite3_close(db);
}

// A second of each, or one round in the once run.
void ForASecond(benchmark::internal::Benchmark* b) {
    if (!BenchOnce()) b->MinTime(1.0);
}
BENCHMARK(BM_Edbs)->Apply(ForASecond);
BENCHMARK(BM_PlainSqlite)->Apply(ForASecond);

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/navi-edbs-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    g_dir = pattern;
    setenv("NAVI_CARD", g_dir.c_str(), 1);
    if (EDBS_Prepare(1) != 0 || EDBS_StartService() != 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EDBS_Finalize();
    // 3000/s against 5000/s prints 0.60; a plain rate of zero, as when that benchmark is filtered
    // out, prints 0.00.
    printf("course list write+read: EDBS %.0f/s, plain SQLite %.0f/s (baseline), ratio %.2f (goal >= 0.50)\n",
           g_edbsRate, g_plainRate, g_plainRate > 0 ? g_edbsRate / g_plainRate : 0.0);
    // With an error code, a failed removal does not throw.
    std::error_code ec;
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
