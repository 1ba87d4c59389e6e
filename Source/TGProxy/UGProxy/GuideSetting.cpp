/*
 * Stores guidance settings as integers in the engine database, some in one field and some in a
 * pair of fields, and turns database results into 0 or -1 for the caller. Setters go through
 * gds_WritePair or gds_WriteSingle; getters differ in how they merge two fields and in what a
 * failed read means. Switches A to E and the warning switches hide a failed read behind a fallback
 * value, and a read that finds nothing stored also writes missing defaults. The other switch and
 * value getters report the failure as -1. Nothing but constant tables is kept in memory, so the
 * calls need no particular order.
 */
#include "Source/TGProxy/UGProxy/GuideSetting.h"

#include "Source/Library/SF_Assert.h"
#include "platform/edbs/EDBS.h"
#include "platform/engines/SoundManager.h"

namespace {

typedef int (*SetField)(int32_t);
typedef int (*GetField)(int32_t*);

struct Field {
    SetField set;
    GetField get;
};

// Builds both accessors from one name, so a Field cannot pair the setter of one setting with the
// getter of another.
#define GDS_FIELD(name) Field{EDBS_Set##name, EDBS_Get##name}

// Restorable pairs in the order of the defaults routine, with their defaults and
// the value a failed field counts as.
struct RestorablePair {
    Field first;
    Field second;
    int32_t defaultFirst;
    int32_t defaultSecond;
    int32_t failValue;
    bool secondFirst;   // read field 2 before field 1
};

const RestorablePair kPairA = {GDS_FIELD(GuideSwitchA1), GDS_FIELD(GuideSwitchA2), 1, 1, 1, false};
const RestorablePair kPairB = {GDS_FIELD(GuideSwitchB1), GDS_FIELD(GuideSwitchB2), 1, 1, 1, false};
const RestorablePair kPairC = {GDS_FIELD(GuideSwitchC1), GDS_FIELD(GuideSwitchC2), 1, 1, 1, false};
const RestorablePair kPairD = {GDS_FIELD(GuideSwitchD1), GDS_FIELD(GuideSwitchD2), 1, 1, 1, false};
const RestorablePair kPairE = {GDS_FIELD(GuideSwitchE1), GDS_FIELD(GuideSwitchE2), 0, 1, 0, true};
// Both the defaults routine and the repair walk this table, so a pair added here is covered by
// both.
const RestorablePair* const kRestorable[] = {&kPairA, &kPairB, &kPairC, &kPairD, &kPairE};
// R has a single field and does not fit the pair table, so both routines handle it after their
// loop.
const Field kSwitchR = GDS_FIELD(GuideSwitchR);
const int32_t kSwitchRDefault = 1;

// Only the return code counts here. Any failure other than EDBS_NOT_STORED means "not missing",
// which keeps a database that is failing for the moment from being overwritten.
bool gds_IsMissing(GetField get) {
    int32_t value = 0;
    return get(&value) == EDBS_NOT_STORED;
}

// Repair after a read that found nothing stored: write the defaults of the
// routine, but only into fields that hold nothing, so that a value the driver
// stored is never replaced.
void gds_RepairMissingDefaults() {
    // One missing field leads to a check of all eleven fields, not just the one that was being
    // read.
    for (const RestorablePair* pair : kRestorable) {
        if (gds_IsMissing(pair->first.get)) pair->first.set(pair->defaultFirst);
        if (gds_IsMissing(pair->second.get)) pair->second.set(pair->defaultSecond);
    }
    if (gds_IsMissing(kSwitchR.get)) kSwitchR.set(kSwitchRDefault);
}

// Reads a field that falls back on failure. Only "nothing stored" repairs the
// defaults; any other failure is transient and leaves the stored settings alone.
int32_t gds_ReadOrFallback(GetField get, int32_t failValue) {
    int32_t value = 0;
    int ret = get(&value);
    if (ret == EDBS_OK) return value;
    // The repaired default is not read back: this call still returns failValue, and a later read
    // sees what the repair stored.
    if (ret == EDBS_NOT_STORED) gds_RepairMissingDefaults();
    return failValue;
}

// Stops at the first failed write and does not roll back, so -1 can also mean that the first field
// already holds the new value.
int gds_WritePair(const Field& first, const Field& second, int32_t value) {
    if (first.set(value) != EDBS_OK) return -1;
    if (second.set(value) != EDBS_OK) return -1;
    return 0;
}

int gds_WriteSingle(const Field& field, int32_t value) { return field.set(value) == EDBS_OK ? 0 : -1; }

// Merges the pair to 0 or 1, where any nonzero field means on. A field that cannot be read counts
// as failValue, so for pair A one failed read gives 1 whatever the other field holds. Only a null
// pointer gives -1.
int gds_ReadRestorable(const RestorablePair& pair, int32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    // The order matters because a repair during the first read also fills the field read second.
    // With both fields of E empty, field 2 is read first and counts as 0, the repair stores 0 and
    // 1, and field 1 then reads 0, so the result is 0. Reading field 1 first would find the
    // repaired 1 in field 2 and give 1.
    const Field& firstRead = pair.secondFirst ? pair.second : pair.first;
    const Field& secondRead = pair.secondFirst ? pair.first : pair.second;
    int32_t a = gds_ReadOrFallback(firstRead.get, pair.failValue);
    int32_t b = gds_ReadOrFallback(secondRead.get, pair.failValue);
    *out = (a != 0 || b != 0) ? 1 : 0;
    return 0;
}

// Stricter than gds_ReadRestorable: only the exact value 1 means on, so fields 2 and 0 give 0 here
// but 1 there. If either read fails the result is -1 and *out keeps its old value.
int gds_ReadPlainPair(const Field& first, const Field& second, int32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t a = 0;
    int32_t b = 0;
    if (first.get(&a) != EDBS_OK || second.get(&b) != EDBS_OK) return -1;
    *out = (a == 1 || b == 1) ? 1 : 0;
    return 0;
}

// Hands out the stored number as it is, without reducing it to 0 or 1, and writes *out only on
// success.
int gds_ReadSingle(const Field& field, int32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t value = 0;
    if (field.get(&value) != EDBS_OK) return -1;
    *out = value;
    return 0;
}

// A warning that cannot be read counts as on. Stored 0 gives 0, stored 5 gives 1, and a failed
// read gives 1 with return value 0.
int gds_ReadWarning(const Field& field, int32_t* out) {
    if (!out) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *out = gds_ReadOrFallback(field.get, 1) != 0 ? 1 : 0;
    return 0;
}

// Indexed by kind - 1, so the entries must stay in the order of the kinds.
const Field kKindValues[4] = {GDS_FIELD(GuideKindValue1), GDS_FIELD(GuideKindValue2), GDS_FIELD(GuideKindValue3),
                              GDS_FIELD(GuideKindValue4)};

}  // namespace

int SF_GuideSetting_Initialize(void) { return 0; }
int SF_GuideSetting_Start(void) { return 0; }
int SF_GuideSetting_Stop(void) { return 0; }
int SF_GuideSetting_Finalize(void) { return 0; }

// Overwrites stored values without looking at them, unlike gds_RepairMissingDefaults, and goes on
// to the next field when a write fails.
void GDS_RestoreSwitchDefaults(void) {
    for (const RestorablePair* pair : kRestorable) {
        pair->first.set(pair->defaultFirst);
        pair->second.set(pair->defaultSecond);
    }
    kSwitchR.set(kSwitchRDefault);
}

// Restorable pairs A to E.
#define GDS_RESTORABLE(letter)                                                                            \
    int GDS_SetGuideSwitch##letter(int32_t value) {                                                       \
        return gds_WritePair(kPair##letter.first, kPair##letter.second, value);                           \
    }                                                                                                     \
    int GDS_GetGuideSwitch##letter(int32_t* value) { return gds_ReadRestorable(kPair##letter, value); }
GDS_RESTORABLE(A)
GDS_RESTORABLE(B)
GDS_RESTORABLE(C)
GDS_RESTORABLE(D)
GDS_RESTORABLE(E)
#undef GDS_RESTORABLE

// Plain pairs G to L.
#define GDS_PLAIN(letter)                                                                                 \
    int GDS_SetGuideSwitch##letter(int32_t value) {                                                       \
        return gds_WritePair(GDS_FIELD(GuideSwitch##letter##1), GDS_FIELD(GuideSwitch##letter##2), value); \
    }                                                                                                     \
    int GDS_GetGuideSwitch##letter(int32_t* value) {                                                      \
        return gds_ReadPlainPair(GDS_FIELD(GuideSwitch##letter##1), GDS_FIELD(GuideSwitch##letter##2), value); \
    }
GDS_PLAIN(G)
GDS_PLAIN(H)
GDS_PLAIN(I)
GDS_PLAIN(J)
GDS_PLAIN(K)
GDS_PLAIN(L)
#undef GDS_PLAIN

// Single fields.
#define GDS_SINGLE(name)                                                                     \
    int GDS_Set##name(int32_t value) { return gds_WriteSingle(GDS_FIELD(name), value); }     \
    int GDS_Get##name(int32_t* value) { return gds_ReadSingle(GDS_FIELD(name), value); }
GDS_SINGLE(GuideSwitchF)
GDS_SINGLE(GuideSwitchM)
GDS_SINGLE(GuideSwitchP)
GDS_SINGLE(GuideSwitchQ)
GDS_SINGLE(GuideSwitchR)
GDS_SINGLE(JunctionView)
GDS_SINGLE(JunctionView2)
#undef GDS_SINGLE

// Warning switches: the safety-camera warning and camera kinds 1 to 7.
#define GDS_WARNING(name)                                                                    \
    int GDS_Set##name(int32_t value) { return gds_WriteSingle(GDS_FIELD(name), value); }     \
    int GDS_Get##name(int32_t* value) { return gds_ReadWarning(GDS_FIELD(name), value); }
GDS_WARNING(CameraWarning)
GDS_WARNING(GuideOption1)
GDS_WARNING(GuideOption2)
GDS_WARNING(GuideOption3)
GDS_WARNING(GuideOption4)
GDS_WARNING(GuideOption5)
GDS_WARNING(GuideOption6)
GDS_WARNING(GuideOption7)
#undef GDS_WARNING

// Write both, read one: N reads field 2, O reads field 1.
int GDS_SetGuideSwitchN(int32_t value) {
    return gds_WritePair(GDS_FIELD(GuideSwitchN1), GDS_FIELD(GuideSwitchN2), value);
}
int GDS_GetGuideSwitchN(int32_t* value) { return gds_ReadSingle(GDS_FIELD(GuideSwitchN2), value); }
int GDS_SetGuideSwitchO(int32_t value) {
    return gds_WritePair(GDS_FIELD(GuideSwitchO1), GDS_FIELD(GuideSwitchO2), value);
}
int GDS_GetGuideSwitchO(int32_t* value) { return gds_ReadSingle(GDS_FIELD(GuideSwitchO1), value); }

int GDS_SetGuideSwitchS(int32_t value) {
    // S is the one switch whose setter checks the value; 2, for instance, is refused before the
    // database is touched.
    if (value != 0 && value != 1) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return gds_WriteSingle(GDS_FIELD(GuideSwitchS), value);
}

int GDS_GetGuideSwitchS(int32_t* value) {
    int32_t stored = 0;
    // A null value is passed on as null so that gds_ReadSingle asserts and refuses it; past this
    // line value can be written to.
    if (gds_ReadSingle(GDS_FIELD(GuideSwitchS), value ? &stored : nullptr) != 0) return -1;
    // The range is checked on reading too, so a stored value other than 0 or 1 is reported as -1
    // and never reaches the caller.
    if (stored != 0 && stored != 1) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *value = stored;
    return 0;
}

int GDS_SetGuideSwitchT(int32_t value) {
    return gds_WritePair(GDS_FIELD(GuideSwitchT1), GDS_FIELD(GuideSwitchT2), value);
}

// Both fields must agree. 1 and 1 give 1, while 1 and 0 give -1, a state that gds_WritePair can
// leave behind when its second write fails.
int GDS_GetGuideSwitchT(int32_t* value) {
    if (!value) {
        SF_ASSERT_FAIL();
        return -1;
    }
    int32_t a = 0;
    int32_t b = 0;
    if (EDBS_GetGuideSwitchT1(&a) != EDBS_OK || EDBS_GetGuideSwitchT2(&b) != EDBS_OK || a != b) return -1;
    *value = a;
    return 0;
}

int GDS_SetGuideKindValue(int32_t kind, int32_t value) {
    if (kind < 1 || kind > 4) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return gds_WriteSingle(kKindValues[kind - 1], value);
}

// Clears *value before the kind is checked, so a bad kind or a failed read leaves 0 there along
// with the -1.
int GDS_GetGuideKindValue(int32_t kind, int32_t* value) {
    if (!value) {
        SF_ASSERT_FAIL();
        return -1;
    }
    *value = 0;
    if (kind < 1 || kind > 4) {
        SF_ASSERT_FAIL();
        return -1;
    }
    return gds_ReadSingle(kKindValues[kind - 1], value);
}

int GDS_GuideSettingsAction(void) { return EDBS_GuideSettingsAction() == EDBS_OK ? 0 : -1; }
// The sound manager's own return codes go to the caller unchanged; they are not mapped to 0 and -1
// like the database results.
int GDS_EnableSoundOutput(int32_t flag) { return SoundManager_EnableOutput(flag); }
int GDS_SoundAux(void) { return SoundManager_Aux(); }
