// Settings, the engine flag and parameters, the interface blocks and saved view records.
#include <cstring>
#include <vector>

#include "platform/edbs/EDBS_Internal.h"

using namespace edbs;

namespace {

// Keys of the settings table: the named settings first, then the special ones.
enum SettingKey {
// Names expand to KEY_ enumerators counting up from 0 in list order. The number is what the
// database stores, so a new name belongs at the end of EDBS_SETTING_NAMES: one put in the middle
// shifts the later keys onto other settings' rows. The list must also stay short of 1000, where
// the special keys begin.
#define EDBS_SETTING_KEY(name) KEY_##name,
    EDBS_SETTING_NAMES(EDBS_SETTING_KEY)
#undef EDBS_SETTING_KEY
    KEY_SpeedLimit0 = 1000,   // + road class
    KEY_RouteCondition = 1100,
    KEY_TravelSettingC = 1101,
    KEY_TravelSettingC2 = 1102,
    KEY_EngineFlag = 1200,
};

// Exact byte size of each engine parameter block, indexed by kind 0..3. BlobGet compares lengths,
// so after a size change here a row stored at the old length answers EDBS_ERR_FAIL until it is
// saved again.
const uint32_t kEngineParamSizes[] = {480, 480, 1800, 1792};

int SettingPut(int64_t key, int64_t value) {
    EDBS_ENTER();
    return Transaction([&] {
        return Stmt("INSERT OR REPLACE INTO settings(k, value) VALUES(?1, ?2)").Int(1, key).Int(2, value).Exec();
    });
}

// What a fresh settings record holds where the interface's defaults are not "none": the
// values restore defaults writes, so that a driver's first drive warns and plans as after a
// restore. Every other field answers EDBS_NOT_STORED until it is written.
struct FreshValue {
    int64_t key;
    int64_t value;
};
// Consulted only when the row is absent. On an empty table road class 2 reads 90, while class 0
// has no entry and answers EDBS_NOT_STORED.
const FreshValue kFresh[] = {
    {KEY_SpeedLimit0 + 1, 120}, {KEY_SpeedLimit0 + 2, 90}, {KEY_SpeedLimit0 + 3, 60},
    {KEY_ParallelRoadChoice, 1}, {KEY_RouteCondition, 1},   // avoid roads closed at certain hours
};

int SettingGet(int64_t key, int64_t* value) {
    EDBS_ENTER();
    Stmt st("SELECT value FROM settings WHERE k=?1");
    int rc = st.Int(1, key).Step();
    // A missing row is the only case that falls back to kFresh, so a stored 0 still wins over a
    // fresh value of 1.
    if (rc == SQLITE_DONE) {
        for (const FreshValue& fresh : kFresh)
            if (fresh.key == key) return *value = fresh.value, EDBS_OK;
        return EDBS_NOT_STORED;
    }
    // A statement that could not be prepared steps to SQLITE_ERROR and leaves here, before a
    // column is read from a null statement.
    if (rc != SQLITE_ROW) return EDBS_ERR_FAIL;
    *value = st.ColInt(0);
    return EDBS_OK;
}

int SettingGet32(int64_t key, int32_t* value) {
    if (!value) return EDBS_ERR_PARAM;
    int64_t v = 0;
    int rc = SettingGet(key, &v);
    // The output is written on success only, so a default the caller put there survives
    // EDBS_NOT_STORED. Narrowing loses nothing, because the setters in this file take at most 32
    // bits.
    if (rc == EDBS_OK) *value = static_cast<int32_t>(v);
    return rc;
}

int BlockLoad(const char* table, int64_t key, void* block, uint32_t size, uint32_t expected) {
    if (!block || size != expected) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return BlobGet(table, key, block, size);
}

int BlockSave(const char* table, int64_t key, const void* block, uint32_t size, uint32_t expected) {
    if (!block || size != expected) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    // The screens save these blocks on every change of view or screen, mostly unchanged:
    // a block already stored as it is costs no commit.
    std::vector<uint8_t> stored(size);
    // Comparison and write happen under one hold of the lock, so no other writer can slip between
    // them. A missing row, or one of another length, makes BlobGet fail and falls through to the
    // write.
    if (BlobGet(table, key, stored.data(), size) == EDBS_OK && std::memcmp(stored.data(), block, size) == 0)
        return EDBS_OK;
    return BlobPut(table, key, block, size);
}

}  // namespace

// Makes one setter and one getter for each name, tied to the key of the same name, so extending
// the list is enough to add a setting.
#define EDBS_DEFINE_SETTING(name) \
    int EDBS_Set##name(int32_t value) { return SettingPut(KEY_##name, value); } \
    int EDBS_Get##name(int32_t* value) { return SettingGet32(KEY_##name, value); }
EDBS_SETTING_NAMES(EDBS_DEFINE_SETTING)
#undef EDBS_DEFINE_SETTING

int EDBS_SetSpeedLimit(int32_t roadClass, int32_t value) {
    if (roadClass < 0 || roadClass > 3) return EDBS_ERR_PARAM;
    // Road classes 0..3 take keys 1000..1003; class 3 is stored under 1003. The range check keeps
    // a caller from reaching another setting's key.
    return SettingPut(KEY_SpeedLimit0 + roadClass, value);
}

int EDBS_GetSpeedLimit(int32_t roadClass, int32_t* value) {
    if (roadClass < 0 || roadClass > 3) return EDBS_ERR_PARAM;
    return SettingGet32(KEY_SpeedLimit0 + roadClass, value);
}

int EDBS_SetRouteCondition(uint16_t flags) { return SettingPut(KEY_RouteCondition, flags); }

int EDBS_GetRouteCondition(uint16_t* flags) {
    if (!flags) return EDBS_ERR_PARAM;
    int32_t v = 0;
    int rc = SettingGet32(KEY_RouteCondition, &v);
    if (rc == EDBS_OK) *flags = static_cast<uint16_t>(v);
    return rc;
}

int EDBS_SetTravelSettingC(int32_t value) { return SettingPut(KEY_TravelSettingC, value); }

int EDBS_GetTravelSettingC(int32_t* a, int32_t* b) {
    if (!a || !b) return EDBS_ERR_PARAM;
    int32_t first = 0, second = 0;
    int rc = SettingGet32(KEY_TravelSettingC, &first);
    if (rc != EDBS_OK) return rc;
    rc = SettingGet32(KEY_TravelSettingC2, &second);
    // The second value is optional and reads as 0 when absent, while an absent first one ends the
    // call above. Both outputs are written only after both reads, so a failure leaves them
    // untouched.
    if (rc != EDBS_OK && rc != EDBS_NOT_STORED) return rc;
    *a = first;
    *b = second;
    return EDBS_OK;
}

int EDBS_SystemSettingsAction() {
    EDBS_ENTER();
    return EDBS_OK;
}

int EDBS_GuideSettingsAction() {
    EDBS_ENTER();
    return EDBS_OK;
}

int EDBS_GetEngineFlag(int32_t* flag) {
    if (!flag) return EDBS_ERR_PARAM;
    int rc = SettingGet32(KEY_EngineFlag, flag);
    // SettingGet32 leaves the flag alone when nothing is stored, so the default of 1 is filled in
    // here and callers never see EDBS_NOT_STORED.
    if (rc == EDBS_NOT_STORED) {
        *flag = 1;
        return EDBS_OK;
    }
    return rc;
}

int EDBS_SetEngineFlag(int32_t flag) {
    if (flag != 0 && flag != 1) return EDBS_ERR_PARAM;
    return SettingPut(KEY_EngineFlag, flag);
}

int EDBS_GetEngineParam(int32_t kind, void* buffer, uint32_t size) {
    if (kind < 0 || kind > 3) return EDBS_ERR_PARAM;
    return BlockLoad("engine_param", kind, buffer, size, kEngineParamSizes[kind]);
}

int EDBS_SetEngineParam(int32_t kind, const void* buffer, uint32_t size) {
    if (kind < 0 || kind > 3) return EDBS_ERR_PARAM;
    return BlockSave("engine_param", kind, buffer, size, kEngineParamSizes[kind]);
}

int EDBS_StoreMapDataVersion(const char* text, uint32_t size) {
    // The text is handled as a block of fixed size: bytes after its terminator are stored and
    // compared too, so a buffer with different filler counts as changed.
    return BlockSave("mapdata_version", 0, text, size, EDBS_MAPDATA_VERSION_SIZE);
}

int EDBS_LoadMapDataVersion(char* text, uint32_t size) {
    return BlockLoad("mapdata_version", 0, text, size, EDBS_MAPDATA_VERSION_SIZE);
}

int EDBS_PrepareClassData(int32_t code) {
    if (code < 0) return EDBS_ERR_PARAM;
    EDBS_ENTER();
    return EDBS_OK;
}

int EDBS_LoadUIStatus(void* block, uint32_t size) {
    return BlockLoad("ui_status", 0, block, size, EDBS_UI_STATUS_SIZE);
}

int EDBS_SaveUIStatus(const void* block, uint32_t size) {
    return BlockSave("ui_status", 0, block, size, EDBS_UI_STATUS_SIZE);
}

int EDBS_LoadSearchState(void* block, uint32_t size) {
    return BlockLoad("search_state", 0, block, size, EDBS_SEARCH_STATE_SIZE);
}

int EDBS_SaveSearchState(const void* block, uint32_t size) {
    return BlockSave("search_state", 0, block, size, EDBS_SEARCH_STATE_SIZE);
}

int EDBS_ReadViewRecord(int32_t view, void* buffer, uint32_t size) {
    if (view < 0 || view > 2) return EDBS_ERR_PARAM;
    // The view number is the row key, giving each of the three views its own record in one table.
    return BlockLoad("view_record", view, buffer, size, EDBS_VIEW_RECORD_SIZE);
}

int EDBS_WriteViewRecord(int32_t view, const void* buffer, uint32_t size, int32_t /*flags*/) {
    if (view < 0 || view > 2) return EDBS_ERR_PARAM;
    return BlockSave("view_record", view, buffer, size, EDBS_VIEW_RECORD_SIZE);
}
