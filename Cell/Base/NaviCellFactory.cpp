// The cell factory: cell id -> screen class and form.
#include "Cell/Base/NaviCellFactory.h"

#include "Cell/Cell.h"
#include "Cell/Navi/Cell_3DCityList.h"
#include "Cell/Navi/Cell_3DMenu.h"
#include "Cell/Navi/Cell_3DNavi.h"
#include "Cell/Navi/Cell_3DView.h"
#include "Cell/Navi/Cell_AvoidedRoads.h"
#include "Cell/Navi/Cell_Boot.h"
#include "Cell/Navi/Cell_FU.h"
#include "Cell/Navi/Cell_FuncMenu.h"
#include "Cell/Navi/Cell_MapBrowse.h"
#include "Cell/Navi/Cell_QuickMenu.h"
#include "Cell/Navi/Cell_RouteBrowse.h"
#include "Cell/Navi/Cell_RouteCalc.h"
#include "Cell/Navi/Cell_RouteMenu.h"
#include "Cell/Navi/Cell_RoutePlan.h"
#include "Cell/Navi/Cell_RouteRoadList.h"
#include "Cell/Navi/Cell_SrchWay.h"
#include "Cell/Navi/Cell_Warning.h"
#include "Cell/Search/Cell_KeyboardDigit.h"
#include "Cell/Search/Cell_KeyboardHand.h"
#include "Cell/Search/Cell_KeyboardLower.h"
#include "Cell/Search/Cell_KeyboardPage.h"
#include "Cell/Search/Cell_KeyboardUpper.h"
#include "Cell/Search/Cell_ListNearPark.h"
#include "Cell/Search/Cell_ListSrchArea.h"
#include "Cell/Search/Cell_ListSrchByCate.h"
#include "Cell/Search/Cell_ListSrchCross.h"
#include "Cell/Search/Cell_ListSrchDealer.h"
#include "Cell/Search/Cell_ListSrchHist.h"
#include "Cell/Search/Cell_ListSrchName.h"
#include "Cell/Search/Cell_ListSrchNearby.h"
#include "Cell/Search/Cell_ListSrchPower.h"
#include "Cell/Search/Cell_ListSrchPowerNearby.h"
#include "Cell/Search/Cell_ListSrchViewpoint.h"
#include "Cell/Search/Cell_SelectArea.h"
#include "Cell/Search/Cell_SelectCateByNearby.h"
#include "Cell/Search/Cell_SelectDealer.h"
#include "Cell/Search/Cell_SelectIcon.h"
#include "Cell/Search/Cell_SrchByCate.h"
#include "Cell/Search/Cell_SrchMapCode.h"
#include "Cell/Search/Cell_SrchNearby.h"
#include "Cell/Tools/Cell_CarInsurance.h"
#include "Cell/Tools/Cell_Detail.h"
#include "Cell/Tools/Cell_DataUpdate.h"
#include "Cell/Tools/Cell_DetailEEye.h"
#include "Cell/Tools/Cell_DetailEdit.h"
#include "Cell/Tools/Cell_Detail_Power.h"
#include "Cell/Tools/Cell_DetailUpgrade.h"
#include "Cell/Tools/Cell_FirstAidMenu.h"
#include "Cell/Tools/Cell_GpsInfo.h"
#include "Cell/Tools/Cell_GpsLog.h"
#include "Cell/Tools/Cell_ListEditAddrBook.h"
#include "Cell/Tools/Cell_ListEditBlocked.h"
#include "Cell/Tools/Cell_ListEditEEye.h"
#include "Cell/Tools/Cell_ListEditHist.h"
#include "Cell/Tools/Cell_ListEditSavedRoute.h"
#include "Cell/Tools/Cell_LocusDetail.h"
#include "Cell/Tools/Cell_LogoDIY.h"
#include "Cell/Tools/Cell_NaviHelp.h"
#include "Cell/Tools/Cell_OneKeyBackup.h"
#include "Cell/Tools/Cell_QuestionAnswer.h"
#include "Cell/Tools/Cell_QuickOption.h"
#include "Cell/Tools/Cell_QuickPoint.h"
#include "Cell/Tools/Cell_RescueGuide.h"
#include "Cell/Tools/Cell_SelectBlockedDay.h"
#include "Cell/Tools/Cell_SelectStyle.h"
#include "Cell/Tools/Cell_SettingMain.h"
#include "Cell/Tools/Cell_SpecialDataMenu.h"
#include "Cell/Tools/Cell_SuccorTraffic.h"
#include "Cell/Tools/Cell_ToolMenu.h"
#include "Cell/Tools/Cell_UserHelpMenu.h"

namespace {

// Turns the constructor of one screen class into a plain function, because the address of a
// constructor cannot be taken and the table needs one pointer type for every row. T must derive
// from Cell, have a default constructor and be a complete type at this point, which is why the
// screens' headers are included above.
template <class T>
Cell* Make() {
    // No arguments reach the constructor, so a new screen does not know its id or form while it is
    // being built. CreateCell stores both right afterwards; constructor code must not depend on
    // them.
    return new T;
}

// A screen class joins the table by naming its maker here, e.g.
//   template <class T> Cell* Make() { return new T; }   ...   {0, "Cell_Boot", 0, &Make<Cell_Boot>},
const CellFactoryEntry kCells[] = {
    {0, "Cell_Boot", 0, &Make<Cell_Boot>},
    {1, "Cell_Warning", 49, &Make<Cell_Warning>},
    {2, "Cell_FU", 6, &Make<Cell_FU>},
    {3, "Cell_MapBrowse", 15, &Make<Cell_MapBrowse>},
    {4, "Cell_MapBrowse", 15, &Make<Cell_MapBrowse>},
    {5, "Cell_FuncMenu", 53, &Make<Cell_FuncMenu>},
    {6, "Cell_QuickMenu", 54, &Make<Cell_QuickMenu>},
    {7, "Cell_SrchWay", 4, &Make<Cell_SrchWay>},
    {8, "Cell_SelectArea", 31, &Make<Cell_SelectArea>},
    {9, "Cell_SelectCate", 32, &Make<Cell_SelectCate>},
    {10, "Cell_SelectDealer", 33, &Make<Cell_SelectDealer>},
    {11, "Cell_SelectIcon", 34, &Make<Cell_SelectIcon>},
    {12, "Cell_KeyboardHand", 50, &Make<Cell_KeyboardHand>},
    {13, "Cell_KeyboardLower", 13, &Make<Cell_KeyboardLower>},
    {14, "Cell_KeyboardPage", 14, &Make<Cell_KeyboardPage>},
    {15, "Cell_KeyboardUpper", 11, &Make<Cell_KeyboardUpper>},
    {16, "Cell_KeyboardDigit", 12, &Make<Cell_KeyboardDigit>},
    {17, "Cell_KeyboardHand", 50, &Make<Cell_KeyboardHand>},
    {18, "Cell_KeyboardLower", 13, &Make<Cell_KeyboardLower>},
    {19, "Cell_KeyboardPage", 14, &Make<Cell_KeyboardPage>},
    {20, "Cell_KeyboardUpper", 11, &Make<Cell_KeyboardUpper>},
    {21, "Cell_KeyboardDigit", 12, &Make<Cell_KeyboardDigit>},
    {22, "Cell_SrchByCate", 81, &Make<Cell_SrchByCate>},
    {23, "Cell_SrchNearby", 80, &Make<Cell_SrchNearby>},
    {24, "Cell_SrchMapCode", 82, &Make<Cell_SrchMapCode>},
    {25, nullptr, -1, nullptr},
    {26, "Cell_ListSrchName", 63, &Make<Cell_ListSrchName>},
    {27, "Cell_ListSrchName", 63, &Make<Cell_ListSrchName>},
    {28, "Cell_ListSrchByCate", 66, &Make<Cell_ListSrchByCate>},
    {29, "Cell_ListSrchNearby", 64, &Make<Cell_ListSrchNearby>},
    {30, "Cell_ListSrchCross", 61, &Make<Cell_ListSrchCross>},
    {31, "Cell_ListSrchAddrBook", 60, &Make<Cell_ListSrchAddrBook>},
    {32, "Cell_ListSrchHist", 62, &Make<Cell_ListSrchHist>},
    {33, "Cell_ListSrchViewpoint", 69, &Make<Cell_ListSrchViewpoint>},
    {34, "Cell_ListSrchViewpoint", 69, &Make<Cell_ListSrchViewpoint>},
    {35, "Cell_ListSrchArea", 70, &Make<Cell_ListSrchArea>},
    {36, "Cell_ListSrchArea", 70, &Make<Cell_ListSrchArea>},
    {37, "Cell_ListSrchDealer", 67, &Make<Cell_ListSrchDealer>},
    {38, "Cell_ListSrchDealer", 67, &Make<Cell_ListSrchDealer>},
    {39, "Cell_ListSrchDealer", 67, &Make<Cell_ListSrchDealer>},
    {40, "Cell_ListSrchDealer", 67, &Make<Cell_ListSrchDealer>},
    {41, "Cell_ListSrchPower", 68, &Make<Cell_ListSrchPower>},
    {42, "Cell_ListSrchPowerNearby", 65, &Make<Cell_ListSrchPowerNearby>},
    {43, "Cell_ListEditAddrBook", 55, &Make<Cell_ListEditAddrBook>},
    {44, "Cell_ListEditHist", 57, &Make<Cell_ListEditHist>},
    {45, "Cell_ListEditBlocked", 56, &Make<Cell_ListEditBlocked>},
    {46, "Cell_ListEditEEye", 59, &Make<Cell_ListEditEEye>},
    {47, "Cell_ListEditSavedRoute", 58, &Make<Cell_ListEditSavedRoute>},
    {48, "Cell_Detail", 71, &Make<Cell_Detail>},
    {49, "Cell_Detail_Power", 72, &Make<Cell_Detail_Power>},
    {50, "Cell_DetailEdit", 73, &Make<Cell_DetailEdit>},
    {51, "Cell_DetailEEye", 74, &Make<Cell_DetailEEye>},
    {52, "Cell_RouteMenu", 27, &Make<Cell_RouteMenu>},
    {53, "Cell_RouteCalc", 26, &Make<Cell_RouteCalc>},
    {54, nullptr, -1, nullptr},
    {55, "Cell_RoutePlan", 28, &Make<Cell_RoutePlan>},
    {56, "Cell_RouteBrowse", 25, &Make<Cell_RouteBrowse>},
    {57, "Cell_RouteRoadList", 29, &Make<Cell_RouteRoadList>},
    {58, "Cell_AvoidedRoads", 30, &Make<Cell_AvoidedRoads>},
    {59, "Cell_SettingMain", 35, &Make<Cell_SettingMain>},
    {60, "Cell_GpsInfo", 10, &Make<Cell_GpsInfo>},
    {61, nullptr, -1, nullptr},
    {62, nullptr, -1, nullptr},
    {63, "Cell_QuickPoint", 85, &Make<Cell_QuickPoint>},
    {64, "Cell_ToolMenu", 86, &Make<Cell_ToolMenu>},
    {65, "Cell_DataUpdate", 87, &Make<Cell_DataUpdate>},
    {66, "Cell_DataUpdate", 88, &Make<Cell_DataUpdate>},
    {67, nullptr, -1, nullptr},
    {68, "Cell_GpsLog", 91, &Make<Cell_GpsLog>},
    {69, "Cell_3DMenu", 100, &Make<Cell_3DMenu>},
    {70, "Cell_3DCityList", 92, &Make<Cell_3DCityList>},
    {71, "Cell_3DView", 93, &Make<Cell_3DView>},
    {72, "Cell_3DNavi", 101, &Make<Cell_3DNavi>},
    {73, "Cell_UserHelpMenu", 102, &Make<Cell_UserHelpMenu>},
    {74, "Cell_NaviHelp", 103, &Make<Cell_NaviHelp>},
    {75, "Cell_DetailUpgrade", 104, &Make<Cell_DetailUpgrade>},
    {76, "Cell_QuestionAnswer", 105, &Make<Cell_QuestionAnswer>},
    {77, "Cell_SelectBlockedDay", 107, &Make<Cell_SelectBlockedDay>},
    {78, "Cell_LogoDIY", 111, &Make<Cell_LogoDIY>},
    {79, "Cell_QuickOption", 114, &Make<Cell_QuickOption>},
    {80, "Cell_SelectCateByNearby", 115, &Make<Cell_SelectCateByNearby>},
    {81, "Cell_FirstAidMenu", 108, &Make<Cell_FirstAidMenu>},
    {82, "Cell_RescueGuide", 109, &Make<Cell_RescueGuide>},
    {83, "Cell_SuccorTraffic", 110, &Make<Cell_SuccorTraffic>},
    {84, "Cell_CarInsurance", 112, &Make<Cell_CarInsurance>},
    {85, "Cell_ListNearPark", 116, &Make<Cell_ListNearPark>},
    {86, "Cell_ListSrchQuickCross", 117, &Make<Cell_ListSrchQuickCross>},
    {87, "Cell_ListSrchQuickCross", 117, &Make<Cell_ListSrchQuickCross>},
    {88, "Cell_SelectStyle", 118, &Make<Cell_SelectStyle>},
    {89, "Cell_SpecialDataMenu", 119, &Make<Cell_SpecialDataMenu>},
    {90, "Cell_LocusDetail", 120, &Make<Cell_LocusDetail>},
    {91, "Cell_OneKeyBackup", 122, &Make<Cell_OneKeyBackup>},
};

// Counted from the table itself and kept signed like the ids, so that Entry compares a negative id
// as negative and not as a huge unsigned number.
constexpr int32_t kCellCount = static_cast<int32_t>(sizeof(kCells) / sizeof(kCells[0]));
// A row's position is its id: Entry indexes the table and does not compare the id column. An id
// without a screen therefore keeps a row with null pointers, as 25 and 54 do; taking such a row
// out would shift every later id by one. A new id goes at the end, and the number here grows with
// it.
static_assert(sizeof(kCells) / sizeof(kCells[0]) == 92, "cell ids 0 to 91");

}  // namespace

// The base class's accessor is defined here, which binds the interface to this factory:
// NaviApp_StartCells hands the result to the framework without naming NaviCellFactory. The pointer
// is never null and refers to a static object, so no caller may delete it.
CellFactory* CellFactory::GetInstance() { return &NaviCellFactory::Instance(); }

// Both accessors end here, so every caller works on the same registry. That matters for
// DestroyCell, which deletes only what this object's CreateCell has entered.
NaviCellFactory& NaviCellFactory::Instance() {
    // Built on the first call and not at program start, so the registry exists before its first
    // use whatever the order in which other files' static objects are set up.
    static NaviCellFactory factory;
    return factory;
}

// Screens still registered belong to the cell controller; only the map goes.
NaviCellFactory::~NaviCellFactory() {}

// The row is part of a constant table and stays valid for the whole run, so callers may keep the
// pointer. A row is returned for ids without a screen too: Entry(25) is not null, but its
// className and create are. Callers have to test those fields as well.
const CellFactoryEntry* NaviCellFactory::Entry(int32_t cellId) {
    // The last valid id is 91: 92 equals kCellCount and gives null, as does -1, which
    // ScreenQuery_TopCell uses for no open screen.
    if (cellId < 0 || cellId >= kCellCount) return nullptr;
    return &kCells[cellId];
}

// Looks up the row, lets its maker build the object, then gives it id and form and enters it in
// the registry. One class may serve several ids: 65 and 66 both make a Cell_DataUpdate, but with
// forms 87 and 88. The mode has no influence here. The result has to go back through DestroyCell,
// since a plain delete would leave its pointer in the registry.
Cell* NaviCellFactory::CreateCell(int32_t cellId, int32_t /*mode*/) {
    const CellFactoryEntry* entry = Entry(cellId);
    // Covers two cases with one answer: an id outside the table, and a row without a maker such as
    // 61.
    if (!entry || !entry->create) return nullptr;
    // The makers allocate on the interface allocator (Cell's operator new):
    // null when it refuses, and a constructor that throws frees its memory.
    Cell* cell = entry->create();
    // Has to come before the setters, which would otherwise be called on a null pointer. Nothing
    // has been registered yet, so there is nothing to undo.
    if (!cell) return nullptr;
    // The id must be the same as the registry key and must not change while the screen lives:
    // IsRegistered and DestroyCell start from GetID, and under another id they would not find the
    // object.
    cell->SetID(cellId);
    // Taken from the row and not from the id, as the two differ: cell 1 uses form 49, and cells 3
    // and 4 both use form 15.
    cell->SetFormIndex(entry->form);
    // A multimap always inserts. If cell 48 is created twice, two entries with key 48 stand side
    // by side, each with its own pointer; a plain map would drop the second one.
    registry_.emplace(cellId, cell);
    return cell;
}

// True only for this very object, not for another screen with the same id. The id is read from the
// object, so the pointer must refer to a living cell or be null.
bool NaviCellFactory::IsRegistered(const Cell* cell) const {
    if (!cell) return false;
    // Narrows the search to the entries of one id, usually one or two, and the pointer comparison
    // then picks the object. With no such entry both ends are equal and the loop does not run.
    auto range = registry_.equal_range(cell->GetID());
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == cell) return true;
    return false;
}

// Gives 0 in every case, so the result does not tell whether anything was deleted; a caller that
// needs to know asks IsRegistered beforehand. Like there, the pointer must be null or refer to a
// living cell, because its id is read first.
int NaviCellFactory::DestroyCell(Cell* cell) {
    if (!cell) return 0;
    auto range = registry_.equal_range(cell->GetID());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == cell) {
            // The entry goes before the object, so code run by the destructor already finds the
            // screen unregistered and the live count lowered. Erasing also invalidates the
            // iterator, which is why the function returns from inside the loop instead of stepping
            // on.
            registry_.erase(it);
            // The object is deleted as a Cell, which needs a virtual destructor there for the
            // screen's own members to be released.
            delete cell;
            return 0;
        }
    }
    return 0;   // not ours: left alone
}
