// Courses: ids, points, status, calculation data, section results, the course backup
// and the destination information. Courses and results are the route engine's working
// data (no start reads them back): they are written as such; the backup is durable.
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/edbs/EDBS_Internal.h"

using namespace edbs;

namespace {

// What the database keeps beside a course's point list.
struct CourseState {
    // Indexed like the point list. TargetPoint looks for status 1 and NextPoint passes over status
    // 2.
    int32_t status[EDBS_COURSE_POINTS];
    int32_t arrived[EDBS_COURSE_POINTS];
    uint32_t valueA;
    uint32_t valueB;
    uint32_t valueD;
    // hasA and hasB tell a value that was set to 0 from one never set. valueD has no such flag and
    // reads as 0 until it is set.
    uint32_t hasA;
    uint32_t hasB;
    // Nonzero once condition holds a block. Until then the zeroed bytes there must not be handed
    // out as a condition.
    uint32_t hasCondition;
    EDBS_MultiRouteCondition condition;
};

// One row of the course table in memory. The two members are stored byte for byte as the points
// and state columns, so their layout is also the stored format and LoadCourse checks both sizes.
struct CourseRow {
    CoursePointList list;
    CourseState state;
};

bool ValidPoint(int32_t index) { return index >= 0 && index < EDBS_COURSE_POINTS; }
bool ValidSection(int32_t section) { return section >= 0 && section < EDBS_COURSE_SECTIONS; }
// A point of kind 0 is an empty slot, so a zeroed row has no points. The index must already be
// valid, since nothing is checked here.
bool Present(const CourseRow& row, int32_t index) { return row.list.points[index].kind != 0; }

// Courses and results are read far more often than written (the map view reads the
// shown course at every frame, the screens each alternative's figures) and nothing but
// this file writes them: the rows as last read or written here are kept, under the
// database lock. A transaction that rolls back and a closed connection drop them all.
std::map<CourseID, CourseRow> g_rows;

// Gives a copy of the course, from g_rows if it is kept there, else from the table. The caller may
// change the copy freely: nothing is stored or kept until SaveCourse. On failure the row must not
// be used.
int LoadCourse(CourseID id, CourseRow* row) {
    if (id < 0) return EDBS_ERR_PARAM;
    const auto kept = g_rows.find(id);
    if (kept != g_rows.end()) {
        *row = kept->second;
        return EDBS_OK;
    }
    Stmt st("SELECT points, state FROM course WHERE k=?1");
    int rc = st.Int(1, id).Step();
    if (rc == SQLITE_DONE) return EDBS_ERR_PARAM;   // unknown course: a failure, not "nothing stored"
    // Both blobs are copied over plain structs, so a blob of any other length is refused before
    // the memcpy calls.
    if (rc != SQLITE_ROW || st.ColBytes(0) != static_cast<int>(sizeof(CoursePointList)) ||
        st.ColBytes(1) != static_cast<int>(sizeof(CourseState)))
        return EDBS_ERR_FAIL;
    memcpy(&row->list, st.ColBlob(0), sizeof(CoursePointList));
    memcpy(&row->state, st.ColBlob(1), sizeof(CourseState));
    // The key decides the id, whatever the blob holds. SaveCourse uses list.course as its key, so
    // the two have to agree.
    row->list.course = id;
    g_rows[id] = *row;
    return EDBS_OK;
}

// Writes the whole row back under list.course. The row must come from LoadCourse or carry an id
// just inserted, because this updates and does not insert.
int SaveCourse(const CourseRow& row) {
    const int rc = Stmt("UPDATE course SET points=?2, state=?3 WHERE k=?1")
                       .Int(1, row.list.course)
                       .Blob(2, &row.list, sizeof row.list)
                       .Blob(3, &row.state, sizeof row.state)
                       .Exec();
    // The copy is kept only if a row was really changed. After an error or an update that matched
    // nothing it is dropped, so the next LoadCourse asks the table again.
    if (rc == EDBS_OK && sqlite3_changes(Db()) > 0) g_rows[row.list.course] = row;
    else g_rows.erase(row.list.course);
    return rc;
}

// Runs f on a loaded copy of the course and returns what f returns. If the course cannot be
// loaded, f is not called and the caller's outputs stay as they were.
template <class F>
int ReadCourse(CourseID id, F f) {
    EDBS_ENTER();
    CourseRow row;
    int rc = LoadCourse(id, &row);
    return rc != EDBS_OK ? rc : f(row);
}

// Loads, changes and saves a course in one transaction. f works on a copy, so when it returns an
// error the save is skipped and neither the table nor g_rows has seen its changes.
template <class F>
int ModifyCourse(CourseID id, F f) {
    EDBS_ENTER();
    return WorkTransaction([&] {
        CourseRow row;
        int rc = LoadCourse(id, &row);
        if (rc == EDBS_OK) rc = f(row);
        return rc != EDBS_OK ? rc : SaveCourse(row);
    });
}

// Section s ends at the first present point from s + 1 on, else at the last present point.
int SectionEnd(const CourseRow& row, int32_t section) {
    // With points 0, 1 and 3 present, section 0 ends at 1. Section 1 finds slot 2 empty and ends
    // at 3, and section 3 finds nothing after it and falls back to 3.
    for (int32_t i = section + 1; i < EDBS_COURSE_POINTS; ++i)
        if (Present(row, i)) return i;
    // Stops before index 0: point 0 is never the end of a section. A course with no other point
    // gives -1.
    for (int32_t i = EDBS_COURSE_POINTS - 1; i > 0; --i)
        if (Present(row, i)) return i;
    return -1;
}

// The first present point after point 0 that is neither passed nor of status 2, or -1. With points
// 1 to 3 present, 1 passed and 2 of status 2, the answer is 3.
int NextPoint(const CourseRow& row) {
    for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i)
        if (Present(row, i) && row.state.status[i] != 2 && row.list.points[i].passed == 0) return i;
    return -1;
}

// The first present point after point 0 with status 1, or -1. Unlike NextPoint it does not look at
// the passed flag.
int TargetPoint(const CourseRow& row) {
    for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i)
        if (Present(row, i) && row.state.status[i] == 1) return i;
    return -1;
}

// ---- stored results -----------------------------------------------------------

const uint32_t kResultMagic = 0x52534445;   // "EDSR"

// Start of every stored result, written as raw bytes by EDBS_Engine_PutSectionResult and read back
// by LoadResult. The counts give the lengths of the arrays that follow, so a change to a field or
// its order changes the stored format.
struct ResultHead {
    uint32_t magic;
    // Counts linksA and also linkValues, which has one entry for each link of linksA and therefore
    // no count of its own.
    uint16_t countA;
    uint16_t countB;
    uint16_t valueCountA;
    uint16_t valueCountB;
    uint16_t shapeCount;
    uint16_t reserved;
    uint32_t startIndex;
    EDBS_Rect rect;
    EDBS_Rect rectAhead;
    EDBS_SectionSummary summary;
    SectionPointInfo pointInfo;
    int32_t sectionValue;
};

// A stored result taken apart. The vectors' sizes match the counts in head, as LoadResult fills
// them from those counts.
struct Result {
    ResultHead head;
    std::vector<ResultLinkRecord> linksA, linksB;
    std::vector<int32_t> linkValues, valuesA, valuesB;
    std::vector<ShapeRecord> shapes;
};

// Adds the raw bytes of count items, so T must be a plain struct or number without pointers. With
// a count of 0 it returns before touching items, which may then be null.
template <class T>
void Append(std::vector<uint8_t>& out, const T* items, size_t count) {
    if (count == 0) return;
    const uint8_t* p = reinterpret_cast<const uint8_t*>(items);
    out.insert(out.end(), p, p + sizeof(T) * count);
}

// The reverse of Append: reads count items at p and moves p past them. It returns false and leaves
// p alone when too few bytes remain: 3 values of 4 bytes need 12, so 10 remaining bytes are
// refused.
template <class T>
bool Take(const uint8_t*& p, const uint8_t* end, std::vector<T>& items, size_t count) {
    if (static_cast<size_t>(end - p) < sizeof(T) * count) return false;
    items.resize(count);
    // An empty vector's data() may be null, and memcpy must not be given a null pointer even for 0
    // bytes.
    if (count) memcpy(items.data(), p, sizeof(T) * count);
    p += sizeof(T) * count;
    return true;
}

// Results as read, up to a bound: the map view reads the shown course's at every frame. The
// four alternatives of a route across the large map take some 500 kB; each new destination
// brings four new ones, and beyond the bound all are read again as they are needed.
std::map<int32_t, Result> g_results;
// The sum of Bytes() over the entries of g_results. Whatever adds to, erases from or clears the
// map has to change this too, or the bound no longer holds.
size_t g_resultBytes = 0;
// 1,048,576 bytes, about two routes with four alternatives each by the figure above.
constexpr size_t kResultBytesKept = 1u << 20;

// Equals the length of the stored blob: the head and the array contents, without the overhead of
// map and vectors. KeepResult adds this figure and ForgetResult subtracts it, so a kept result
// must not be changed in between.
size_t Bytes(const Result& r) {
    return sizeof r.head + r.linksA.size() * sizeof(ResultLinkRecord) + r.linksB.size() * sizeof(ResultLinkRecord) +
           (r.linkValues.size() + r.valuesA.size() + r.valuesB.size()) * sizeof(int32_t) +
           r.shapes.size() * sizeof(ShapeRecord);
}

// Drops the kept copy of a result, if there is one. The size is taken off before the erase, which
// ends the life of the entry it is computed from.
void ForgetResult(int64_t id) {
    const auto kept = g_results.find(static_cast<int32_t>(id));
    if (kept == g_results.end()) return;
    g_resultBytes -= Bytes(kept->second);
    g_results.erase(kept);
}

// A result read from the file (none is kept under its id).
void KeepResult(int32_t id, const Result& r) {
    // A result larger than the whole bound is not kept at all. Otherwise it would push out all the
    // others and still not fit.
    const size_t bytes = Bytes(r);
    if (bytes > kResultBytesKept) return;
    // Nothing is evicted singly. With 900,000 bytes held, a result of 200,000 would make
    // 1,100,000, so the map is emptied first and then holds 200,000.
    if (g_resultBytes + bytes > kResultBytesKept) {
        g_results.clear();
        g_resultBytes = 0;
    }
    // emplace leaves an existing entry alone while the size below would still be added, which is
    // why the id must not be kept already.
    g_results.emplace(id, r);
    g_resultBytes += bytes;
}

// Gives a copy of result id, kept or read from the table. EDBS_NOT_STORED means there is no such
// row, while a row that does not decode is EDBS_ERR_FAIL. On failure out may be partly filled.
int LoadResult(int32_t id, Result* out) {
    const auto kept = g_results.find(id);
    if (kept != g_results.end()) {
        *out = kept->second;
        return EDBS_OK;
    }
    Stmt st("SELECT data FROM section_result WHERE k=?1");
    int rc = st.Int(1, id).Step();
    if (rc == SQLITE_DONE) return EDBS_NOT_STORED;
    // The head must be there in full before it is copied and its counts are used.
    if (rc != SQLITE_ROW || st.ColBytes(0) < static_cast<int>(sizeof(ResultHead))) return EDBS_ERR_FAIL;
    const uint8_t* p = static_cast<const uint8_t*>(st.ColBlob(0));
    const uint8_t* end = p + st.ColBytes(0);
    memcpy(&out->head, p, sizeof out->head);
    p += sizeof out->head;
    const ResultHead& h = out->head;
    // The arrays are taken in the order EDBS_Engine_PutSectionResult appends them, and linkValues
    // is read with countA. p must end exactly at the end of the blob, so leftover bytes are
    // refused just like missing ones.
    if (h.magic != kResultMagic || !Take(p, end, out->linksA, h.countA) || !Take(p, end, out->linksB, h.countB) ||
        !Take(p, end, out->linkValues, h.countA) || !Take(p, end, out->valuesA, h.valueCountA) ||
        !Take(p, end, out->valuesB, h.valueCountB) || !Take(p, end, out->shapes, h.shapeCount) || p != end)
        return EDBS_ERR_FAIL;
    // Kept only after every check has passed, so g_results holds no half-read result.
    KeepResult(id, *out);
    return EDBS_OK;
}

// Frees results that no course names any more.
int CollectResults() {
    std::set<int64_t> used;
    {
        Stmt st("SELECT points FROM course");
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW) {
            // A row of another size cannot be read as a point list, so it contributes no ids.
            if (st.ColBytes(0) != static_cast<int>(sizeof(CoursePointList))) continue;
            CoursePointList list;
            memcpy(&list, st.ColBlob(0), sizeof list);
            // Only the first number of a pair is a key of section_result, and 0 or less means the
            // section has no result.
            for (const EDBS_ResultPair& pair : list.sections)
                if (pair.a > 0) used.insert(pair.a);
        }
        if (rc != SQLITE_DONE) return EDBS_ERR_FAIL;
    }
    // The ids are collected first and deleted after the query has ended, so that the table is not
    // changed while it is being stepped through.
    std::vector<int64_t> unused;
    {
        Stmt st("SELECT k FROM section_result");
        int rc;
        while ((rc = st.Step()) == SQLITE_ROW)
            if (!used.count(st.ColInt(0))) unused.push_back(st.ColInt(0));
        if (rc != SQLITE_DONE) return EDBS_ERR_FAIL;
    }
    for (int64_t id : unused) {
        // The kept copy has to go with the row, or LoadResult would still find a result that is no
        // longer stored.
        ForgetResult(id);
        if (Stmt("DELETE FROM section_result WHERE k=?1").Int(1, id).Exec() != EDBS_OK) return EDBS_ERR_FAIL;
    }
    return EDBS_OK;
}

// Open result headers: loaded copies, valid until closed.
std::map<EDBS_ResultHeader, Result> g_open;
// Starts at 1 and skips 0 when it wraps, so 0 is never given out as a header.
EDBS_ResultHeader g_nextHeader = 1;

// The pointer refers into g_open and is good only while the lock is held and the header stays
// open.
const Result* OpenResult(EDBS_ResultHeader header) {
    auto found = g_open.find(header);
    return found == g_open.end() ? nullptr : &found->second;
}

// Runs f on an open result with the lock held throughout, so no other thread can close the header
// meanwhile. It reads no table. An unknown or closed header gives EDBS_ERR_PARAM without calling
// f.
template <class F>
int WithResult(EDBS_ResultHeader header, F f) {
    std::lock_guard<std::recursive_mutex> guard(Mutex());
    const Result* r = OpenResult(header);
    return r ? f(*r) : EDBS_ERR_PARAM;
}

// Bounded copy of one element, used by the indexed getters below. It checks out itself, so those
// getters pass their pointers on unchecked.
template <class T>
int Item(const std::vector<T>& items, uint32_t index, T* out) {
    if (!out || index >= items.size()) return EDBS_ERR_PARAM;
    *out = items[index];
    return EDBS_OK;
}

// The result named by section s of a course.
int SectionResult(CourseID course, int32_t section, Result* out) {
    if (!ValidSection(section)) return EDBS_ERR_PARAM;
    CourseRow row;
    int rc = LoadCourse(course, &row);
    if (rc != EDBS_OK) return rc;
    const EDBS_ResultPair& pair = row.list.sections[section];
    // A new course is zeroed, so a section without a result has a 0 here.
    if (pair.a <= 0) return EDBS_NOT_STORED;
    return LoadResult(pair.a, out);
}

}  // namespace

// Drops the kept rows and results together with their byte count. Open headers are left alone:
// they own their copies and stay readable until they are closed.
void edbs::ForgetWorkingCopies() {
    g_rows.clear();
    g_results.clear();
    g_resultBytes = 0;
}

// ---- Course ids -------------------------------------------------------------------

int EDBS_CreateCourse(CourseID* id) {
    if (!id) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    CourseID made = -1;
    int rc = WorkTransaction([&] {
        Stmt count("SELECT COUNT(*) FROM course");
        // All returns of this lambda must have one type. The casts make the error codes int, as
        // SaveCourse returns.
        if (count.Step() != SQLITE_ROW) return static_cast<int>(EDBS_ERR_FAIL);
        if (count.ColInt(0) >= EDBS_MAX_COURSES) return static_cast<int>(EDBS_ERR_FULL);
        CourseRow row;
        // All zero means no points, no section results, and none of the flags for stored values
        // set.
        memset(&row, 0, sizeof row);
        if (Stmt("INSERT INTO course(points, state) VALUES(?1, ?2)")
                .Blob(1, &row.list, sizeof row.list)
                .Blob(2, &row.state, sizeof row.state)
                .Exec() != EDBS_OK)
            return static_cast<int>(EDBS_ERR_FAIL);
        made = static_cast<CourseID>(sqlite3_last_insert_rowid(Db()));
        row.list.course = made;
        return SaveCourse(row);
    });
    if (rc == EDBS_OK) *id = made;
    return rc;
}

int EDBS_DeleteCourse(CourseID id) {
    if (id < 0) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return WorkTransaction([&] {
        g_rows.erase(id);
        if (Stmt("DELETE FROM course WHERE k=?1").Int(1, id).Exec() != EDBS_OK) return static_cast<int>(EDBS_ERR_FAIL);
        // Read before CollectResults, whose own deletes would replace the count. No deleted row
        // means the course is unknown, the same error LoadCourse gives.
        if (sqlite3_changes(Db()) == 0) return static_cast<int>(EDBS_ERR_PARAM);
        // Results shared with another course survive, as only those that no remaining course names
        // are freed.
        return CollectResults();
    });
}

// Lists the ids in ascending order. The list is built in a local, so the caller's is unchanged on
// failure.
int EDBS_GetCourseList(EDBS_CourseList* list) {
    if (!list) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    EDBS_CourseList out;
    memset(&out, 0, sizeof out);
    Stmt st("SELECT k FROM course ORDER BY k");
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW && out.count < EDBS_MAX_COURSES)
        out.ids[out.count++] = static_cast<CourseID>(st.ColInt(0));
    // SQLITE_ROW is also a good end: it means the list was full while another row was still to
    // come.
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) return EDBS_ERR_FAIL;
    *list = out;
    return EDBS_OK;
}

int EDBS_CourseList_GetCount(const EDBS_CourseList* list, int32_t* count) {
    if (!list || !count) return EDBS_ERR_PARAM;
    *count = list->count;
    return EDBS_OK;
}

int EDBS_CourseList_GetAt(const EDBS_CourseList* list, int32_t index, CourseID* id) {
    // The list belongs to the caller, so the index is checked against the array's capacity as well
    // as against the count.
    if (!list || !id || index < 0 || index >= list->count || index >= EDBS_MAX_COURSES) return EDBS_ERR_PARAM;
    *id = list->ids[index];
    return EDBS_OK;
}

// ---- Points --------------------------------------------------------------------------

int EDBS_GetCoursePoints(CourseID course, CoursePointList* list) {
    if (!list) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        *list = row.list;
        return EDBS_OK;
    });
}

// Replaces the whole point, including its passed flag and calculation fields. A point of kind 0
// empties the slot. The status and arrived entries of that index and the section pairs are not
// touched.
int EDBS_PutCoursePoint(CourseID course, int32_t index, const CoursePoint* point) {
    if (!point || !ValidPoint(index)) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        row.list.points[index] = *point;
        return EDBS_OK;
    });
}

int EDBS_GetCoursePointInfo(CourseID course, int32_t index, CoursePoint* point) {
    if (!point || !ValidPoint(index)) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        if (!Present(row, index)) return static_cast<int>(EDBS_NOT_STORED);
        *point = row.list.points[index];
        return static_cast<int>(EDBS_OK);
    });
}

// Finds the section that holds this pair and returns the point where it ends. Both numbers must
// match, and the lowest such section wins. With the pair in section 1 and point 2 present, the
// answer is point 2.
int EDBS_GetCoursePoint(CourseID course, const EDBS_ResultPair* pair, CoursePoint* point) {
    if (!pair || !point || pair->a <= 0) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        for (int32_t s = 0; s < EDBS_COURSE_SECTIONS; ++s) {
            const EDBS_ResultPair& p = row.list.sections[s];
            if (p.a != pair->a || p.b != pair->b) continue;
            int32_t end = SectionEnd(row, s);
            if (end < 0) return static_cast<int>(EDBS_NOT_STORED);
            *point = row.list.points[end];
            return static_cast<int>(EDBS_OK);
        }
        return static_cast<int>(EDBS_NOT_STORED);
    });
}

// ---- Status ------------------------------------------------------------------------------

int EDBS_UpdateCourseStatus(CourseID course, int32_t index, int32_t status) {
    // Statuses 0 to 3 are accepted. Of these, 1 makes the point a target and 2 hides it from
    // NextPoint.
    if (!ValidPoint(index) || status < 0 || status > 3) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        row.state.status[index] = status;
        return EDBS_OK;
    });
}

int EDBS_SetPointArrived(CourseID course, int32_t index, int32_t flag) {
    if (!ValidPoint(index)) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        row.state.arrived[index] = flag ? 1 : 0;
        return EDBS_OK;
    });
}

int EDBS_SetPointPassed(CourseID course, int32_t index, int32_t flag) {
    if (!ValidPoint(index)) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        // The flag is part of the point, not of the state, so it is returned with the point list.
        row.list.points[index].passed = flag ? 1 : 0;
        return EDBS_OK;
    });
}

int EDBS_GetNextCoursePoint(CourseID course, int32_t* index) {
    if (!index) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        int32_t i = NextPoint(row);
        if (i < 0) return static_cast<int>(EDBS_NOT_STORED);
        *index = i;
        return static_cast<int>(EDBS_OK);
    });
}

int EDBS_GetTargetCoursePoint(CourseID course, int32_t* index) {
    if (!index) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        int32_t i = TargetPoint(row);
        if (i < 0) return static_cast<int>(EDBS_NOT_STORED);
        *index = i;
        return static_cast<int>(EDBS_OK);
    });
}

// The current target if some point has status 1, else the next point still to be reached. If there
// is neither, the result is EDBS_NOT_STORED and both outputs stay as they were.
int EDBS_GetCourseInfo(CourseID course, int32_t* index, CoursePoint* point) {
    if (!index || !point) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        int32_t i = TargetPoint(row);
        if (i < 0) i = NextPoint(row);
        if (i < 0) return static_cast<int>(EDBS_NOT_STORED);
        *index = i;
        *point = row.list.points[i];
        return static_cast<int>(EDBS_OK);
    });
}

// Same answer as EDBS_GetCourseInfo, with the two output pointers in the opposite order.
int EDBS_GetTargetRoutePoint(CourseID course, CoursePoint* point, int32_t* index) {
    return EDBS_GetCourseInfo(course, index, point);
}

int EDBS_ClearGuidanceState() {
    EDBS_ENTER();
    return EDBS_OK;
}

// ---- Calculation data ------------------------------------------------------------------

int EDBS_SetCalcType(CourseID course, uint32_t type) {
    if (type > 11) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        row.list.calcType = type;
        return EDBS_OK;
    });
}

int EDBS_GetCalcType(CourseID course, uint32_t* type) {
    if (!type) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        *type = row.list.calcType;
        return EDBS_OK;
    });
}

int EDBS_SetCourseCondition(CourseID course, uint32_t condition) {
    return ModifyCourse(course, [&](CourseRow& row) {
        row.list.routeCondition = condition;
        return EDBS_OK;
    });
}

int EDBS_GetDestCount(CourseID course, uint32_t* count) {
    if (!count) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        uint32_t n = 0;
        // Starts at 1, so point 0 is not counted: points 0, 1 and 3 present give 2.
        for (int32_t i = 1; i < EDBS_COURSE_POINTS; ++i) n += Present(row, i) ? 1 : 0;
        *count = n;
        return EDBS_OK;
    });
}

int EDBS_GetCourseValueA(CourseID course, uint32_t* value) {
    if (!value) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        if (!row.state.hasA) return static_cast<int>(EDBS_NOT_STORED);
        *value = row.state.valueA;
        return static_cast<int>(EDBS_OK);
    });
}

int EDBS_GetCourseValueB(CourseID course, uint32_t* value, void* buffer, uint32_t size) {
    return ReadCourse(course, [&](const CourseRow& row) {
        // The buffer is cleared even when no value is stored, but not when the course cannot be
        // loaded. The value itself goes only to value, which may be null.
        if (buffer) memset(buffer, 0, size);
        if (!row.state.hasB) return static_cast<int>(EDBS_NOT_STORED);
        if (value) *value = row.state.valueB;
        return static_cast<int>(EDBS_OK);
    });
}

int EDBS_GetCourseValueC(CourseID course, uint32_t* value) { return EDBS_GetDestCount(course, value); }

int EDBS_GetCourseValueD(CourseID course, uint32_t* value) {
    if (!value) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        *value = row.state.valueD;
        return EDBS_OK;
    });
}

// Succeeds if the course exists and can be read. As a side effect its row is then kept in g_rows.
int EDBS_PrepareCourse(CourseID course) {
    return ReadCourse(course, [](const CourseRow&) { return EDBS_OK; });
}

// Does not ask whether the point is present: an empty slot gives whatever its fields hold, 0 in a
// new course.
int EDBS_GetPointCalcInfo(CourseID course, int32_t index, int32_t which, uint32_t* value) {
    if (!value || !ValidPoint(index) || which < 0 || which > 2) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        const CoursePoint& p = row.list.points[index];
        *value = which == EDBS_CALCINFO_STATE ? p.calcState : which == EDBS_CALCINFO_RESULT ? p.calcResult : p.calcDetail;
        return EDBS_OK;
    });
}

// ---- Sections -------------------------------------------------------------------------

int EDBS_GetPointSection(CourseID course, int32_t index, int32_t* section, int32_t /*mode*/) {
    if (!section || index < 1 || index >= EDBS_COURSE_POINTS) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        if (!Present(row, index)) return static_cast<int>(EDBS_NOT_STORED);
        *section = index - 1;
        return static_cast<int>(EDBS_OK);
    });
}

int EDBS_GetSectionCalcInfo(CourseID course, int32_t sectionIndex, int32_t* section, CoursePoint* point) {
    if (!section || !point || !ValidSection(sectionIndex)) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        int32_t end = SectionEnd(row, sectionIndex);
        if (end < 0) return static_cast<int>(EDBS_NOT_STORED);
        *section = sectionIndex;
        *point = row.list.points[end];
        return static_cast<int>(EDBS_OK);
    });
}

// The three figures go to the point where the section ends, the pair to the section itself.
// Without an end point nothing is saved and the call fails with EDBS_ERR_PARAM.
int EDBS_PutSectionCalcInfo(CourseID course, int32_t section, uint32_t state, uint32_t result, uint32_t detail,
                            int32_t a, int32_t b) {
    if (!ValidSection(section)) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        int32_t end = SectionEnd(row, section);
        if (end < 0) return static_cast<int>(EDBS_ERR_PARAM);
        CoursePoint& p = row.list.points[end];
        p.calcState = state;
        p.calcResult = result;
        p.calcDetail = detail;
        // The result named before stays in its table until a later CollectResults finds it unused.
        row.list.sections[section] = {a, b};
        return static_cast<int>(EDBS_OK);
    });
}

int EDBS_GetMultiRouteCondition(CourseID course, EDBS_MultiRouteCondition* block) {
    if (!block) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        if (!row.state.hasCondition) return static_cast<int>(EDBS_NOT_STORED);
        *block = row.state.condition;
        return static_cast<int>(EDBS_OK);
    });
}

int EDBS_GetSectionSummary(CourseID course, int32_t section, EDBS_SectionSummary* summary) {
    if (!summary) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    Result r;
    int rc = SectionResult(course, section, &r);
    if (rc == EDBS_OK) *summary = r.head.summary;
    return rc;
}

int EDBS_GetSectionResult(CourseID course, int32_t section, EDBS_ResultPair* pair) {
    if (!pair) return EDBS_ERR_PARAM;
    *pair = {0, 0};
    if (!ValidSection(section)) return EDBS_ERR_PARAM;
    return ReadCourse(course, [&](const CourseRow& row) {
        if (row.list.sections[section].a <= 0) return static_cast<int>(EDBS_NOT_STORED);
        *pair = row.list.sections[section];
        return static_cast<int>(EDBS_OK);
    });
}

// One stored result holds both the links and the shape, so the same pair serves for both.
int EDBS_GetSectionShape(CourseID course, int32_t section, EDBS_ResultPair* pair) {
    return EDBS_GetSectionResult(course, section, pair);
}

int EDBS_GetSectionValues(CourseID course, int32_t a, int32_t /*b*/, int32_t* value) {
    if (!value || a <= 0) return EDBS_ERR_PARAM;
    // The course only has to exist. The result is looked up by a alone and need not belong to one
    // of its sections.
    return ReadCourse(course, [&](const CourseRow&) {
        Result r;
        int rc = LoadResult(a, &r);
        if (rc == EDBS_OK) *value = r.head.sectionValue;
        return rc;
    });
}

int EDBS_GetSectionPointOfLink(CourseID course, int32_t section, SectionPointInfo* info) {
    if (!info) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    Result r;
    int rc = SectionResult(course, section, &r);
    if (rc == EDBS_OK) *info = r.head.pointInfo;
    return rc;
}

// Searches the sections in order for a link value and returns the point information of the first
// section that has it. The information belongs to the whole section, not to the single link.
int EDBS_GetSectionPointOfLinkValue(CourseID course, int32_t linkValue, SectionPointInfo* info) {
    if (!info) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    for (int32_t s = 0; s < EDBS_COURSE_SECTIONS; ++s) {
        Result r;
        int rc = SectionResult(course, s, &r);
        // A section without a result is passed over, while any other error, such as an unknown
        // course, ends the search.
        if (rc == EDBS_NOT_STORED) continue;
        if (rc != EDBS_OK) return rc;
        for (int32_t v : r.linkValues) {
            if (v == linkValue) {
                *info = r.head.pointInfo;
                return EDBS_OK;
            }
        }
    }
    return EDBS_NOT_STORED;
}

// ---- Result reads -----------------------------------------------------------------------

int32_t EDBS_Result_Open(const EDBS_ResultPair* pair) {
    if (!pair || pair->a <= 0) return 0;
    std::lock_guard<std::recursive_mutex> guard(Mutex());
    if (!Db()) return 0;
    Stmt st("SELECT 1 FROM section_result WHERE k=?1");
    return st.Int(1, pair->a).Step() == SQLITE_ROW ? 1 : 0;
}

// Loads the result into g_open and hands out a new header for it. Each call makes its own copy, so
// every header needs its own EDBS_Result_Close. The copy stays readable even if the stored result
// is deleted.
int EDBS_Result_GetHeader(const EDBS_ResultPair* pair, int32_t /*mode*/, EDBS_ResultHeader* header) {
    if (!pair || !header || pair->a <= 0) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    Result r;
    int rc = LoadResult(pair->a, &r);
    if (rc != EDBS_OK) return rc;
    EDBS_ResultHeader h = g_nextHeader++;
    if (g_nextHeader == 0) g_nextHeader = 1;
    g_open.emplace(h, std::move(r));
    *header = h;
    return EDBS_OK;
}

int EDBS_Result_Close(const EDBS_ResultPair* /*pair*/, EDBS_ResultHeader header) {
    std::lock_guard<std::recursive_mutex> guard(Mutex());
    // Frees the copy. Closing the same header a second time finds nothing and gives
    // EDBS_ERR_PARAM.
    return g_open.erase(header) ? EDBS_OK : EDBS_ERR_PARAM;
}

// An unknown header gives 0, just like a result without such records, since there is no error code
// to return.
uint16_t EDBS_Result_GetCountA(EDBS_ResultHeader header) {
    uint16_t n = 0;
    WithResult(header, [&](const Result& r) { n = r.head.countA; return EDBS_OK; });
    return n;
}

uint16_t EDBS_Result_GetCountB(EDBS_ResultHeader header) {
    uint16_t n = 0;
    WithResult(header, [&](const Result& r) { n = r.head.countB; return EDBS_OK; });
    return n;
}

uint16_t EDBS_Shape_GetCount(EDBS_ResultHeader header) {
    uint16_t n = 0;
    WithResult(header, [&](const Result& r) { n = r.head.shapeCount; return EDBS_OK; });
    return n;
}

int EDBS_Result_GetRecord(EDBS_ResultHeader header, uint32_t index, ResultLinkRecord* record) {
    return WithResult(header, [&](const Result& r) { return Item(r.linksA, index, record); });
}

int EDBS_Result_GetRecordB(EDBS_ResultHeader header, uint32_t index, ResultLinkRecord* record) {
    return WithResult(header, [&](const Result& r) { return Item(r.linksB, index, record); });
}

int EDBS_Shape_GetRecord(EDBS_ResultHeader header, uint32_t index, ShapeRecord* record) {
    return WithResult(header, [&](const Result& r) { return Item(r.shapes, index, record); });
}

// link is the same index as in EDBS_Result_GetRecord, as the values run parallel to linksA.
int EDBS_Result_GetLinkValue(EDBS_ResultHeader header, uint32_t link, int32_t* value) {
    return WithResult(header, [&](const Result& r) { return Item(r.linkValues, link, value); });
}

int EDBS_Result_GetValueA(EDBS_ResultHeader header, uint32_t index, int32_t* value) {
    return WithResult(header, [&](const Result& r) { return Item(r.valuesA, index, value); });
}

int EDBS_Result_GetValueB(EDBS_ResultHeader header, uint32_t index, int32_t* value) {
    return WithResult(header, [&](const Result& r) { return Item(r.valuesB, index, value); });
}

int EDBS_Result_GetStartIndex(EDBS_ResultHeader header, uint32_t* index) {
    // Checked here because the lambda writes through the pointer directly, without going through
    // Item.
    if (!index) return EDBS_ERR_PARAM;
    return WithResult(header, [&](const Result& r) { *index = r.head.startIndex; return EDBS_OK; });
}

int EDBS_Result_GetRect(EDBS_ResultHeader header, EDBS_Rect* rect) {
    if (!rect) return EDBS_ERR_PARAM;
    return WithResult(header, [&](const Result& r) { *rect = r.head.rect; return EDBS_OK; });
}

int EDBS_Result_GetRectAhead(EDBS_ResultHeader header, EDBS_Rect* rect) {
    if (!rect) return EDBS_ERR_PARAM;
    return WithResult(header, [&](const Result& r) { *rect = r.head.rectAhead; return EDBS_OK; });
}

// ---- Route engine write side --------------------------------------------------------------

int EDBS_Engine_PutSectionResult(CourseID course, int32_t slot, const EDBS_SectionResultData* data,
                                 EDBS_ResultPair* pair) {
    // An array may be null only if its count is 0. linkValues is needed whenever there are A
    // links.
    if (!data || !ValidSection(slot) || (data->countA && (!data->linksA || !data->linkValues)) ||
        (data->countB && !data->linksB) || (data->valueCountA && !data->valuesA) ||
        (data->valueCountB && !data->valuesB) || (data->shapeCount && !data->shapes))
        return EDBS_ERR_PARAM;
    ResultHead head;
    // Clears the padding and the reserved field too, as the head is stored as raw bytes.
    memset(&head, 0, sizeof head);
    head.magic = kResultMagic;
    head.countA = data->countA;
    head.countB = data->countB;
    head.valueCountA = data->valueCountA;
    head.valueCountB = data->valueCountB;
    head.shapeCount = data->shapeCount;
    head.startIndex = data->startIndex;
    head.rect = data->rect;
    head.rectAhead = data->rectAhead;
    head.summary = data->summary;
    head.pointInfo = data->pointInfo;
    head.sectionValue = data->sectionValue;
    std::vector<uint8_t> blob;
    // This order is the stored format: LoadResult takes the arrays back in exactly the same
    // sequence.
    Append(blob, &head, 1);
    Append(blob, data->linksA, data->countA);
    Append(blob, data->linksB, data->countB);
    Append(blob, data->linkValues, data->countA);
    Append(blob, data->valuesA, data->valueCountA);
    Append(blob, data->valuesB, data->valueCountB);
    Append(blob, data->shapes, data->shapeCount);
    EDBS_ENTER();
    EDBS_ResultPair made = {0, 0};
    int rc = WorkTransaction([&] {
        CourseRow row;
        int lrc = LoadCourse(course, &row);
        if (lrc != EDBS_OK) return lrc;
        if (Stmt("INSERT INTO section_result(data) VALUES(?1)").Blob(1, blob.data(), blob.size()).Exec() != EDBS_OK)
            return static_cast<int>(EDBS_ERR_FAIL);
        // The second number is the slot counted from 1: slot 0 storing row 7 gives the pair 7, 1.
        made = {static_cast<int32_t>(sqlite3_last_insert_rowid(Db())), slot + 1};
        row.list.sections[slot] = made;
        // The save must come before CollectResults, which would otherwise find the new result
        // named by no course and delete it again.
        lrc = SaveCourse(row);
        // The slot's previous result goes with the same transaction.
        return lrc != EDBS_OK ? lrc : CollectResults();
    });
    if (rc == EDBS_OK && pair) *pair = made;
    return rc;
}

// Sets the same three fields as EDBS_PutSectionCalcInfo, but by point index. This also reaches
// point 0, which ends no section.
int EDBS_Engine_SetPointCalcInfo(CourseID course, int32_t index, uint32_t state, uint32_t result, uint32_t detail) {
    if (!ValidPoint(index)) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        CoursePoint& p = row.list.points[index];
        p.calcState = state;
        p.calcResult = result;
        p.calcDetail = detail;
        return EDBS_OK;
    });
}

int EDBS_Engine_SetMultiRouteCondition(CourseID course, const EDBS_MultiRouteCondition* block) {
    if (!block) return EDBS_ERR_PARAM;
    return ModifyCourse(course, [&](CourseRow& row) {
        row.state.condition = *block;
        row.state.hasCondition = 1;
        return EDBS_OK;
    });
}

int EDBS_Engine_SetCourseValues(CourseID course, uint32_t a, uint32_t b, uint32_t d) {
    return ModifyCourse(course, [&](CourseRow& row) {
        row.state.valueA = a;
        row.state.valueB = b;
        row.state.valueD = d;
        // From here on A and B count as stored, even if they are 0.
        row.state.hasA = row.state.hasB = 1;
        return EDBS_OK;
    });
}

// Copies the section pairs, the points' calculation fields and the condition. The results are not
// duplicated: both courses then name the same rows. The target keeps its own points, statuses and
// course values.
int EDBS_Engine_CopyResults(CourseID from, CourseID to) {
    EDBS_ENTER();
    return WorkTransaction([&] {
        CourseRow src, dst;
        int rc = LoadCourse(from, &src);
        if (rc == EDBS_OK) rc = LoadCourse(to, &dst);
        if (rc != EDBS_OK) return rc;
        memcpy(dst.list.sections, src.list.sections, sizeof dst.list.sections);
        for (int32_t i = 0; i < EDBS_COURSE_POINTS; ++i) {
            CoursePoint& d = dst.list.points[i];
            const CoursePoint& s = src.list.points[i];
            d.calcState = s.calcState;
            d.calcResult = s.calcResult;
            d.calcDetail = s.calcDetail;
        }
        dst.state.condition = src.state.condition;
        dst.state.hasCondition = src.state.hasCondition;
        rc = SaveCourse(dst);
        // Frees the results that only the target course named until now.
        return rc != EDBS_OK ? rc : CollectResults();
    });
}

// ---- Course backup ---------------------------------------------------------------------------

int EDBS_GetBackupCourse(CoursePointList* list) {
    if (!list) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    CoursePointList stored;
    int rc = BlobGet("course_backup", 0, &stored, sizeof stored);
    if (rc == EDBS_NOT_STORED) {
        memset(list, 0, sizeof *list);
        list->course = EDBA_INVALID_COURSEID;
    } else if (rc == EDBS_OK) {
        *list = stored;
    }
    return rc;
}

int EDBS_PutBackupCourse(const CoursePointList* list) {
    if (!list) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    // The fixed key 0 means there is one backup, separate from the course table and not affected
    // by deleting a course.
    return BlobPut("course_backup", 0, list, sizeof *list);
}

int EDBS_GetSFBackupInfo(void* buffer, uint32_t size) {
    // The content is not interpreted here, only limited to 1 to 64 bytes.
    if (!buffer || size == 0 || size > 64) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return BlobGet("backup_info", 0, buffer, size);
}

int EDBS_PutSFBackupInfo(const void* buffer, uint32_t size, int32_t /*flags*/) {
    if (!buffer || size == 0 || size > 64) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return BlobPut("backup_info", 0, buffer, size);
}

// ---- Destination information -----------------------------------------------------------------

int EDBS_GetDestInfos(uint32_t first, uint32_t count, EDBS_DestInfo* records, uint32_t* stored) {
    // There are five slots, 0 to 4. Comparing count with 5 - first avoids a sum that could wrap:
    // first 3 allows a count of 2, and first 5 only a count of 0.
    if (!records || !stored || first > 5 || count > 5 - first) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    uint32_t n = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int rc = BlobGet("dest_info", first + i, &records[i], sizeof records[i]);
        if (rc == EDBS_NOT_STORED) {
            // An empty slot is zeroed rather than skipped, so records[i] always belongs to slot
            // first + i.
            memset(&records[i], 0, sizeof records[i]);
        } else if (rc != EDBS_OK) {
            return rc;
        } else {
            ++n;
        }
    }
    *stored = n;
    return EDBS_OK;
}

int EDBS_ClearDestInfos() {
    EDBS_ENTER();
    return BlobDeleteAll("dest_info");
}

int EDBS_PutDestInfo(uint32_t index, const EDBS_DestInfo* record) {
    // The same five slots that EDBS_GetDestInfos can read.
    if (!record || index >= 5) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return BlobPut("dest_info", index, record, sizeof *record);
}
