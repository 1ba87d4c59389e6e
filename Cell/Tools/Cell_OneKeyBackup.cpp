/*
 * Backs up the chosen kinds of data to files in the storage card's root and restores them. The
 * check boxes set bits in selection, which ImportAll and ExportAll read. Both runs close old
 * results, build the paths afresh, work through the chosen kinds and gather a line for each, which
 * ShowResults puts on a second form above this one. The flag resultsShown records whether that
 * form is up, so that CloseResults and OnHide take it down just once.
 */
#include "Cell/Tools/Cell_OneKeyBackup.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/Label.h"
#include "Lib/UILib_AddrBook.h"
#include "Lib/UILib_Common.h"
#include "Lib/UILib_DestHist.h"
#include "Lib/UILib_EEye.h"
#include "Lib/UILib_Route.h"
#include "Lib/UILib_RouteHist.h"
#include "Lib/UILib_SearchMgr.h"
#include "Lib/UILib_StartHist.h"
#include "Lib/UILib_View.h"
#include "Lib/UIText.h"
#include "platform/edbs/EDBS.h"
#include "platform/vkl/VKL.h"
#include "platform/vkl/VKL_Files.h"

namespace {
constexpr uint32_t kClick = 0x4a801;
constexpr uint32_t kId = 0x7a000000;
constexpr uint32_t kExportText = kId | 0, kImportText = kId | 1, kImport = kId | 2, kExport = kId | 3,
                   kFirstBox = kId | 4, kLastBox = kId | 7, kGoToMap = kId | 8, kReturn = kId | 9, kHeading = kId | 10;
// The results form: a line a kind, and its close button.
constexpr uint32_t kFirstResult = 0x7d000000, kCloseResults = 0x7d000007;

// Indexed by the file enum in the header, ADDRBOOK to CAMERAS; the two orders have to stay the
// same, or a kind would be written under another's name.
const char* const kFiles[Cell_OneKeyBackup::FILE_COUNT] = {"AddrBook.tn",  "DestHist.tn", "StartHist.tn",
                                                           "CourseHist.tn", "LocusHist.tn", "QuickPoint.tn",
                                                           "Eeye.tn"};

// Library ids by the order of the `libraries` field.
enum { LIB_ADDRBOOK, LIB_DEST, LIB_START, LIB_ROUTE, LIB_CAMERAS };
// ExportAll asks for its libraries by these same numbers, so a change here has to be made there
// too.
const int32_t kLibraryIds[5] = {4, 2, 3, 22, 24};

// Opened as every file we read is: a FIFO or device there never blocks the screen, and
// one that is no regular file is reported and passed over as a missing one is.
bool Readable(const char* path) {
    // Only tells whether the file opens; the descriptor is closed again at once.
    const int fd = VKL_File_OpenRead(path, VKL_FILE_LIMIT_LARGE);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace

int Cell_OneKeyBackup::OnCreate(int32_t) {
    AttachForm(FORM);
    return 0;
}

int Cell_OneKeyBackup::OnShow(int32_t) {
    UILib_View::Instance().ChangeViewMode(0);
    if (!IsVisible()) return 0;
    // Every showing starts with no box ticked, so a run needs a fresh choice.
    selection = 0;
    SetTexts();
    BuildPaths();
    RefreshCheckBoxes();
    RefreshClock();
    ShowForm(FORM, 301, 1);
    return 0;
}

int Cell_OneKeyBackup::OnHide(int32_t) {
    // The results form is a form of its own, so it would stay on the screen if only the main form
    // were hidden.
    if (resultsShown) HideForm(RESULTS_FORM, 0);
    resultsShown = false;
    if (IsVisible()) HideForm(FORM, 0);
    return 0;
}

int Cell_OneKeyBackup::OnDestroy(int32_t) {
    DetachForm();
    return 0;
}

void Cell_OneKeyBackup::SetTexts() {
    Form* form = GetForm(FORM);
    if (!form) return;
    const struct {
        uint32_t id;
        int32_t text;
    } texts[] = {{kHeading, 763}, {kFirstBox, 764}, {kFirstBox + 1, 765}, {kFirstBox + 2, 766},
                 {kLastBox, 767}, {kImport, 770},   {kExport, 771},       {kImportText, 768},
                 {kExportText, 769}, {kReturn, 47}, {kGoToMap, 48}};
    UIString text;
    for (const auto& t : texts) {
        UIComponent* c = form->FindChild(t.id);
        if (!c) continue;
        UIText::GetText(text, t.text);
        if (c->AsButton()) {
            c->AsButton()->SetText(text, 1);
        } else if (c->AsLabel()) {
            c->AsLabel()->SetText(text, 1);
        }
    }
}

bool Cell_OneKeyBackup::BuildPaths() {
    // Stays false on every early return and turns true only when all seven paths have been joined.
    pathsValid = false;
    std::memset(folder, 0, sizeof folder);
    std::memset(paths, 0, sizeof paths);
    // No card (an empty root) and a cut path are failures: the files must never land in
    // the root of the file system or under a shortened name.
    if (VKL_Get_Storage_Root(folder, sizeof folder) != 0 || folder[0] == '\0') {
        folder[0] = '\0';
        return false;
    }
    if (VKL_Path_Join(folder, sizeof folder, folder, "/") != 0) return false;
    for (int32_t i = 0; i < FILE_COUNT; ++i)
        if (VKL_Path_Join(paths[i], PATH_SIZE, folder, kFiles[i]) != 0) return false;
    pathsValid = true;
    return true;
}

void Cell_OneKeyBackup::RefreshCheckBoxes() {
    Form* form = GetForm(FORM);
    if (!form) return;
    for (uint32_t bit = 0; bit < 4; ++bit) {
        UIComponent* c = form->FindChild(kFirstBox + bit);
        Button* box = c ? c->AsButton() : nullptr;
        if (!box) continue;
        // Box n shows bit n: a selection of 5 ticks the first and the third box.
        const int32_t icon = (selection >> bit & 1) ? 128 : 129;
        if (box->GetIcon() != icon) box->SetIcon(icon, 1);
    }
}

UIString Cell_OneKeyBackup::ResultLine(uint32_t textId, const char* detail) {
    UIString line;
    UIText::GetText(line, static_cast<int32_t>(textId));
    // The texts end in a line break before the path: one kind keeps to one line.
    for (size_t at = 0; (at = line.find("\n")) != UIString::npos;) line.erase(at, 1);
    if (detail && *detail) {
        if (!line.empty()) line.append(' ');
        line.append(detail);
    }
    return line;
}

void Cell_OneKeyBackup::ShowResults(const std::vector<UIString, UIAllocator<UIString>>& lines) {
    Form* form = GetForm(RESULTS_FORM);
    // Without a line to show the form is not opened and resultsShown keeps its value.
    if (lines.empty() || !form) return;
    // All seven rows are gone through, not just the filled ones, so that lines of an earlier,
    // longer run are blanked and hidden.
    for (uint32_t i = 0; i < RESULT_ROWS; ++i) {
        UIComponent* c = form->FindChild(kFirstResult + i);
        if (!c || !c->AsLabel()) continue;
        c->AsLabel()->SetText(i < lines.size() ? lines[i] : UIString(), 1);
        c->SetVisible(i < lines.size() ? 1 : 0, 1);
    }
    UIString text;
    if (UIComponent* c = form->FindChild(kCloseResults))
        if (c->AsButton()) c->AsButton()->SetText(UIText::GetText(text, 45), 1);
    ShowForm(RESULTS_FORM, RESULTS_LAYER, 1);
    resultsShown = true;
}

void Cell_OneKeyBackup::CloseResults() {
    if (!resultsShown) return;
    HideForm(RESULTS_FORM, 1);
    resultsShown = false;
}

int Cell_OneKeyBackup::ImportAll() {
    // With no box ticked nothing happens, not even a message.
    if (!selection) return 0;
    CloseResults();
    // The paths are built again because the card may have been put in or taken out since OnShow.
    if (!BuildPaths()) return ShowMessage(MSG_CHANNEL_NOTICE, NO_CARD_TEXT, MSG_NO_TAG), 0;
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    for (int i = 0; i < 5; ++i) libraries[i] = mgr.GetLibrary(kLibraryIds[i]);

    // The chosen kinds whose files are there, in the order of the results; a kind whose file
    // is missing is passed over without a word.
    const struct {
        // A row ties a kind's box to its file, its list and its two result texts. The histories
        // share one bit, so that one box brings in four rows.
        uint32_t bit;
        int32_t file, list;
        uint32_t ok, failed;
    } kinds[] = {{BIT_ADDRBOOK, ADDRBOOK, EDBS_LIST_ADDRBOOK, 286, 287},
                 {BIT_QUICKPOINTS, QUICKPOINTS, EDBS_RESTORE_QUICKPOINTS, 772, 773},
                 {BIT_HISTORIES, DEST_HIST, EDBS_LIST_DEST_HIST, 297, 298},
                 {BIT_HISTORIES, START_HIST, EDBS_LIST_START_HIST, 301, 302},
                 {BIT_HISTORIES, ROUTE_HIST, EDBS_LIST_ROUTE_HIST, 305, 306},
                 {BIT_HISTORIES, TRACKS, EDBS_LIST_TRACK, 309, 310},
                 {BIT_CAMERAS, CAMERAS, EDBS_LIST_EEYE, 776, 777}};
    // One place for each of the seven rows in kinds, so n cannot run past the end even with every
    // box ticked. The texts are kept under the same index as the files.
    EDBS_RestoreFile files[FILE_COUNT];
    uint32_t texts[FILE_COUNT][2];
    uint32_t n = 0;
    for (const auto& k : kinds) {
        if (!(selection & k.bit) || !Readable(paths[k.file])) continue;
        files[n] = {k.list, paths[k.file], EDBS_OK, 0, 0};
        texts[n][0] = k.ok;
        texts[n][1] = k.failed;
        ++n;
    }
    // None of the chosen files could be opened: the run ends without a results form.
    if (n == 0) return 0;
    // All the chosen kinds in one go: after a power cut the data is all as before or all
    // restored. A full list takes nothing and says how many entries it left out.
    UILib_Common::Instance().RestoreBackups(files, n);
    std::vector<UIString, UIAllocator<UIString>> lines;
    for (uint32_t i = 0; i < n; ++i) {
        const EDBS_RestoreFile& f = files[i];
        // Counts as done when something was taken or nothing had to be left out. With 3 taken and
        // 2 left out the good text is shown with the counts; with 0 taken and 5 left out the
        // failure text is, also with counts; an empty file with 0 and 0 is a success.
        const bool done = f.result == EDBS_OK && (f.taken > 0 || f.leftOut == 0);
        UIString detail;
        if (f.result == EDBS_OK && f.leftOut > 0) LeftOutText(detail, f.taken, f.leftOut);
        lines.push_back(ResultLine(done ? texts[i][0] : texts[i][1], detail.c_str()));
    }
    ShowResults(lines);
    return 0;
}

UIString& Cell_OneKeyBackup::LeftOutText(UIString& out, uint32_t taken, uint32_t leftOut) {
    UIText::GetText(out, LEFT_OUT_TEXT);
    UIString number;
    const struct {
        const char* mark;
        uint32_t value;
    } figures[] = {{"%1", taken}, {"%2", leftOut}};
    for (const auto& f : figures) {
        // The marks may stand in any order in the text, and a missing one is passed over. With 3
        // and 2, "%1 taken, %2 left out" becomes "3 taken, 2 left out".
        const size_t at = out.find(f.mark);
        if (at == UIString::npos) continue;
        out.erase(at, 2).insert(at, UILib_Common::FormatInt(number, static_cast<int32_t>(f.value)).c_str());
    }
    return out;
}

// Unlike the import, the kinds are written one after another, and a failed one does not stop those
// after it; each gets its own line.
int Cell_OneKeyBackup::ExportAll() {
    if (!selection) return 0;
    CloseResults();
    if (!BuildPaths()) return ShowMessage(MSG_CHANNEL_NOTICE, NO_CARD_TEXT, MSG_NO_TAG), 0;
    UILib_SearchMgr& mgr = UILib_SearchMgr::Instance();
    // The casts are unchecked and rely on each number standing for the library of that class. A
    // null library is allowed and ends as a failed line.
    UILib_AddrBook* book = static_cast<UILib_AddrBook*>(mgr.GetLibrary(4));
    UILib_DestHist* dest = static_cast<UILib_DestHist*>(mgr.GetLibrary(2));
    UILib_StartHist* start = static_cast<UILib_StartHist*>(mgr.GetLibrary(3));
    UILib_RouteHist* route = static_cast<UILib_RouteHist*>(mgr.GetLibrary(22));
    UILib_EEye* cameras = static_cast<UILib_EEye*>(mgr.GetLibrary(24));

    std::vector<UIString, UIAllocator<UIString>> lines;
    auto one = [&](int32_t file, int rc, uint32_t ok, uint32_t failed) {
        // A success names the file written; a failure shows its text alone.
        lines.push_back(rc == 0 ? ResultLine(ok, paths[file]) : ResultLine(failed, nullptr));
    };
    if (selection & BIT_ADDRBOOK) one(ADDRBOOK, book ? book->Export(paths[ADDRBOOK]) : -1, 288, 289);
    if (selection & BIT_QUICKPOINTS)
        one(QUICKPOINTS, book ? book->ExportQuickPoints(paths[QUICKPOINTS]) : -1, 774, 775);
    if (selection & BIT_HISTORIES) {
        one(DEST_HIST, dest ? dest->Export(paths[DEST_HIST]) : -1, 299, 300);
        one(START_HIST, start ? start->Export(paths[START_HIST]) : -1, 303, 304);
        one(ROUTE_HIST, route ? route->Export(paths[ROUTE_HIST]) : -1, 307, 308);
        one(TRACKS, UILib_Route::Instance().ExportTracks(paths[TRACKS]), 311, 312);
    }
    if (selection & BIT_CAMERAS) one(CAMERAS, cameras ? cameras->Export(paths[CAMERAS]) : -1, 778, 779);
    ShowResults(lines);
    return 0;
}

int Cell_OneKeyBackup::OnEvent(uint32_t id, uint32_t param1, uint32_t param2) {
    if (id == kClick) {
        if (param1 >= kFirstBox && param1 <= kLastBox) {
            // Flips the bit of the touched box: 0x7a000005 is box 1 and flips 2, BIT_QUICKPOINTS.
            // The order of the box ids therefore has to follow the BIT_ values.
            selection ^= 1u << (param1 - kFirstBox);
            RefreshCheckBoxes();
            return 0;
        }
        // The close button sits on the results form, yet its click is handled here with those of
        // the main form.
        if (param1 == kCloseResults) return CloseResults(), 0;
        if (param1 == kImport) return ImportAll();
        if (param1 == kExport) return ExportAll();
        if (param1 == kReturn) return OnBack(id, param1, param2);
        if (param1 == kGoToMap) return ReturnToMap();
    }
    return CellNavi::OnEvent(id, param1, param2) ? 1 : 0;
}
