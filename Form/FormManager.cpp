/*
 * Owns the forms of a skin image and decides which of them are on the surface. Load checks the
 * image and notes where its forms lie, CreateSurface uses the rectangle it gave, and GetForm
 * builds a form on first use. ShowForm and HideForm change the shown set and mark areas; Compose
 * turns those into clears and draw passes in `pending_`, which OnEffectDone carries out when the
 * graphics library calls it. `mutex_` guards the shown set and the captured press. Walking
 * `shown_` forwards goes from the front form to the back one.
 */
#include "Form/FormManager.h"

#include <algorithm>
#include <cstring>

#include "Cell/EventManager.h"
#include "Cell/UICheck.h"
#include "Cell/UIMutexLock.h"
#include "Form/Components/Button.h"
#include "Form/Components/Form.h"
#include "Form/Components/TouchTargets.h"
#include "Form/ResourceManager.h"
#include "Form/Resources/SkinRecords.h"

namespace {

constexpr uint32_t kPenDown = 0x42801;
constexpr uint32_t kPenUp = 0x4a801;
constexpr uint32_t kMaxForms = 256;

const GFX_UpdateHandler kHandler = {&FormManager::OnEffectDone, 300, 0};
const GFX_UpdateRecord kUpdateRecord = {1, &kHandler};

template <typename T>
T At(const uint8_t* p) {
    // Copied out because a record may lie at an unaligned offset. Nothing is bounds-checked here;
    // the caller has to have done that.
    T v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

bool Refuse(std::string* error, const std::string& text) {
    if (error) *error = "UI.fss refused: " + text;
    return false;
}

}  // namespace

FormManager& FormManager::GetInstance() {
    static FormManager* instance = [] {
        ResourceManager::GetInstance();   // exists before the forms and outlives them
        static FormManager manager;
        return &manager;
    }();
    return *instance;
}

FormManager::FormManager() {
    ResourceManager::GetInstance().SetFormPageSource(this);
    FormHost::Install(this);
}

void FormManager::Release() {
    UIMutexLock lock(mutex_);
    // The shown set goes first, since it points at the forms deleted below.
    shown_.clear();
    showOrder_.clear();
    // What the stop's last hides left to clear or draw names forms that go now.
    pending_.Drop();
    for (Entry& e : table_) delete e.form;
    decltype(table_)().swap(table_);
    formCount_ = 0;
    // The image taken over by Load is freed last, after the table whose records point into it.
    if (image_) VKL_Free(UIFW_GetAllocator(), image_);
    image_ = nullptr;
}

// After Release the table is empty and `image_` is null, so nothing is freed twice.
FormManager::~FormManager() {
    FormHost::Install(nullptr);
    ResourceManager::GetInstance().SetFormPageSource(nullptr);
    shown_.clear();
    for (Entry& e : table_) delete e.form;
    table_.clear();
    // The surface belongs to the graphics library until the program ends.
    if (image_) VKL_Free(UIFW_GetAllocator(), image_);
}

// Walks the whole image before anything is taken from it; ReadDirectory relies on this and does no
// checks of its own. File offsets count from byte 16. Sums are made in 64 bits, so an offset close
// to 2^32 cannot wrap back into range.
bool FormManager::CheckImage(const uint8_t* image, uint32_t size, std::string* error) {
    if (!image || size < sizeof(FssHeader)) return Refuse(error, "shorter than its header");
    const FssHeader h = At<FssHeader>(image);
    if (h.width <= 0 || h.height <= 0) return Refuse(error, "empty surface rectangle");
    if (h.formCount == 0 || h.formCount > kMaxForms) return Refuse(error, "form count out of range");
    const uint64_t directoryEnd = 16 + uint64_t(h.directoryOffset) + 12ull * h.formCount;
    if (h.directoryOffset < 20 || directoryEnd > size) return Refuse(error, "form directory outside the file");
    for (uint32_t i = 0; i < h.formCount; ++i) {
        const FssDirectoryEntry e = At<FssDirectoryEntry>(image + 16 + h.directoryOffset + 12 * i);
        const std::string form = "form " + std::to_string(i) + ": ";
        const uint64_t start = 16 + uint64_t(e.offset);
        if (e.size < sizeof(FssFormHead) + 4 || start + e.size > size)
            return Refuse(error, form + "record outside the file");
        const uint8_t* record = image + start;
        const FssFormHead head = At<FssFormHead>(record);
        if (head.type != FSS_FORM_TYPE) return Refuse(error, form + "not a form record");
        // `countOffset` counts from byte 4 of the record, and the form's attributes start at byte
        // 20. With a value of 36 the attributes fill bytes 20 to 39, the control count sits at
        // byte 40 and the first control at 44.
        if (head.countOffset < 16 + 12 || uint64_t(head.countOffset) + 4 + 4 > e.size)
            return Refuse(error, form + "attributes outside the record");
        const uint32_t pages = At<uint32_t>(record + 20 + 8);
        // The page list follows the first 12 bytes of the attributes: in a 20-byte block there is
        // room for (20 - 12) / 4 = 2 pages.
        if (12 + 4ull * pages > head.countOffset - 16u) return Refuse(error, form + "page list outside its attributes");
        const uint32_t controls = At<uint32_t>(record + 4 + head.countOffset);
        uint64_t at = 4 + uint64_t(head.countOffset) + 4;
        for (uint32_t c = 0; c < controls; ++c) {
            // Tested before the head is read, and `at` again once the attributes are added, so a
            // wrong control count is caught at the record's end.
            if (at + sizeof(FssControlHead) > e.size)
                return Refuse(error, form + "control " + std::to_string(c) + " outside the record");
            const FssControlHead ch = At<FssControlHead>(record + at);
            at += sizeof(FssControlHead) + uint64_t(ch.attrSize);
            if (at > e.size)
                return Refuse(error, form + "attributes of control " + std::to_string(c) + " outside the record");
        }
    }
    return true;
}

void FormManager::ReadDirectory(const uint8_t* image) {
    const FssHeader h = At<FssHeader>(image);
    x_ = h.x;
    y_ = h.y;
    width_ = h.width;
    height_ = h.height;
    formCount_ = h.formCount;
    // The table grows but does not shrink. Going from 10 forms to 8, entries 8 and 9 lose their
    // records and keep their form objects, so pointers to those stay valid and a later image with
    // 10 forms still fits.
    if (table_.size() < formCount_) table_.resize(formCount_, Entry{0, nullptr, nullptr});
    for (uint32_t i = 0; i < table_.size(); ++i) {
        if (i >= formCount_) {
            table_[i].size = 0;
            table_[i].record = nullptr;
            continue;
        }
        const FssDirectoryEntry e = At<FssDirectoryEntry>(image + 16 + h.directoryOffset + 12 * i);
        table_[i].size = e.size;
        table_[i].record = image + 16 + e.offset;
    }
}

// Has to run before CreateSurface and while no forms are loaded. Ownership of `image` passes on
// success; after a return of 0 it is still the caller's.
int FormManager::Load(uint8_t* image, uint32_t size) {
    if (!image || surface_ || formCount_ > 0) {
        UI_CHECK_FAILED();
        return 0;
    }
    std::string error;
    if (!CheckImage(image, size, &error)) {
        VKL_Fenrik_DebugPrintf("[UIFW] %s\n", error.c_str());
        return 0;
    }
    UIMutexLock lock(mutex_);
    ReadDirectory(image);
    image_ = image;
    return 1;
}

bool FormManager::CanRebind(const uint8_t* image, uint32_t size, std::string* error) const {
    if (!CheckImage(image, size, error)) return false;
    const FssHeader h = At<FssHeader>(image);
    if (h.formCount > table_.size()) return Refuse(error, "more forms than the skin in use");
    int x = x_, y = y_, w = width_, hh = height_;
    // An existing surface is not recreated by a rebind, so the image has to match its actual
    // rectangle; without a surface the last header is the measure.
    if (surface_) GFX_GetSurfaceInfo(surface_, &x, &y, &w, &hh);
    if (h.x != x || h.y != y || h.width != w || h.height != hh)
        return Refuse(error, "surface rectangle differs from the skin in use");
    return true;
}

// Reloads built forms in place, so pointers to them stay good; the others pick up the new record
// in GetForm. `image_` is not replaced: the new image remains the caller's and must stay in memory
// while the table points into it.
int FormManager::Rebind(const uint8_t* image, uint32_t size) {
    std::string error;
    if (!CanRebind(image, size, &error)) {
        VKL_Fenrik_DebugPrintf("[UIFW] %s\n", error.c_str());
        UI_CHECK_FAILED();
        return 0;
    }
    UIMutexLock lock(mutex_);
    ReadDirectory(image);
    for (uint32_t i = 0; i < table_.size(); ++i) {
        Entry& e = table_[i];
        if (e.form && e.record) e.form->Load(e.record, e.size);
    }
    // The forms on screen are drawn anew from the new skin.
    pending_.AddClear(SurfaceRect());
    for (auto& s : shown_) s.second.form->Invalidate(2);
    return 1;
}

// Needs the rectangle read by Load and a palette already present in the resource manager.
int FormManager::CreateSurface() {
    surface_ = GFX_CreateSurface(x_, y_, width_, height_, 0);
    if (!surface_) {
        VKL_Fenrik_AssertHook(0);
        return 0;
    }
    if (GFX_AttachSurface(surface_, &kUpdateRecord,
                          ResourceManager::GetInstance().GetPalette()->GetDescriptor()) != 0)
        VKL_Fenrik_AssertHook(0);
    return 0;
}

// Builds the form on the first request and keeps it in the table, so the manager remains the
// owner. The form is handed `pending_`, the queue shared by the forms.
Form* FormManager::GetForm(int32_t formIndex) {
    if (formIndex < 0 || static_cast<uint32_t>(formIndex) >= formCount_) return nullptr;
    UIMutexLock lock(mutex_);
    Entry& e = table_[formIndex];
    if (!e.form) {
        e.form = new Form(static_cast<uint32_t>(formIndex), &pending_);
        if (!e.form) return nullptr;
        if (e.record) e.form->Load(e.record, e.size);
    }
    return e.form;
}

// May build the form as a side effect. Writes at most `max` entries and returns how many were
// written, which can be fewer than the form has.
uint32_t FormManager::GetFormPages(uint32_t formId, uint32_t* out, uint32_t max) {
    Form* form = GetForm(static_cast<int32_t>(formId));
    if (!form) return 0;
    uint32_t n = 0;
    for (uint32_t page : form->GetPages()) {
        if (n >= max) break;
        out[n++] = page;
    }
    return n;
}

void FormManager::AttachCell(Form* form, Cell* cell) {
    if (form) form->AttachCell(cell);
}

void FormManager::DetachLastCell(Form* form) {
    if (form) form->DetachLastCell();
}

UIRect FormManager::SurfaceRect() const {
    return UIRect{static_cast<int16_t>(x_), static_cast<int16_t>(y_), static_cast<int16_t>(x_ + width_),
                  static_cast<int16_t>(y_ + height_)};
}

int FormManager::ShowForm(int32_t formIndex, int32_t layer, int32_t effect) {
    Form* form = GetForm(formIndex);
    if (!form || layer < 0 || GetShownLayer(formIndex) != -1) {
        UI_CHECK_FAILED();
        return -1;
    }
    showOrder_.push_back(formIndex);
    bool over = false;
    {
        UIMutexLock lock(mutex_);
        ResourceManager::GetInstance().PreloadForm(static_cast<uint32_t>(formIndex));
        auto taken = shown_.find(layer);
        if (taken != shown_.end()) {
            // The form that had the layer leaves the screen (its pictures stay loaded).
            taken->second = Shown{form, 0};
        } else {
            shown_.emplace(layer, Shown{form, 0});
            // A first form, or one replacing another on its layer, leaves this false and gets the
            // full redraw, which also clears what the replaced form showed.
            over = shown_.size() > 1;
        }
        if (over) {
            // A form laid over the ones on screen: what its controls cover is drawn anew, the
            // forms under it first, and nothing outside it changes. A popup's rectangle may be
            // the whole screen (it takes every touch) while it draws only its panel.
            form->Invalidate(2);
            // Invalidate(2) has just listed the form's whole rectangle, so the narrowing has to
            // come after it.
            const UIRectList covered = Covered(form);
            form->GetDirtyList().assign(covered.begin(), covered.end());
            for (const UIRect& r : covered) Expose(r);
        } else {
            // Everything is drawn anew, from the lowest layer up, over a cleared surface:
            // what earlier passes left waiting is drawn over anyway.
            pending_.Restart(SurfaceRect());
            CountArea(SurfaceRect());
            for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
                it->second.form->Invalidate(2);
                it->second.form->DrawPass();
                it->second.drawn = 1;
            }
        }
    }
    // Inside an event the update waits for the flush at its end, so that the forms a
    // screen shows together go up in one update of the screen.
    if (effect == 0 || EventManager::GetInstance().IsDispatching()) return 0;
    // Over other forms there are just marked areas so far, and Compose has to make the draw
    // passes. The other branch has already made them, so updating the screen is enough.
    return over ? Compose() : PresentWithEffect();
}

void FormManager::CountArea(const UIRect& r) {
    ++updateCount_.areas;
    updateCount_.pixels += static_cast<uint64_t>(r.right - r.left) * static_cast<uint64_t>(r.bottom - r.top);
}

// The caller holds `mutex_`. The clear is queued as well, because the area may have no form left
// to draw it.
void FormManager::Expose(const UIRect& area) {
    pending_.AddClear(area);
    for (auto& s : shown_) s.second.form->AddDirtyRect(area, false);
}

int FormManager::HideForm(int32_t formIndex, int32_t refresh) {
    (void)refresh;   // the area is drawn again either way, at the next flush
    auto order = std::find(showOrder_.begin(), showOrder_.end(), formIndex);
    if (order != showOrder_.end()) showOrder_.erase(order);
    UIMutexLock lock(mutex_);
    ResourceManager::GetInstance().UnloadForm(static_cast<uint32_t>(formIndex));
    auto it = std::find_if(shown_.begin(), shown_.end(), [&](const ShownMap::value_type& s) {
        return s.second.form->GetID() == static_cast<uint32_t>(formIndex);
    });
    if (it == shown_.end()) {
        VKL_Fenrik_AssertHook(0);
        return 0;
    }
    Form* form = it->second.form;
    // Removed before Expose runs, so the hidden form is not marked for drawing. The object itself
    // lives on in the table.
    shown_.erase(it);
    // A press held by this form is dropped; otherwise the next pen up would report a control that
    // has left the screen.
    if (capturedForm_ == form) {
        capturedForm_ = nullptr;
        capturedId_ = -1;
    }
    for (const UIRect& r : Covered(form)) Expose(r);
    return 0;
}

UIRectList FormManager::Covered(Form* form) {
    // The form draws nothing of its own and its controls are clipped to it: the screen it
    // changes is what its visible controls cover.
    UIRectList covered;
    for (size_t i = 0; i < form->GetChildCount(); ++i) {
        const UIComponent* c = form->GetChildAt(i);
        if (!c->IsVisible()) continue;
        const UIRect r = c->GetAbsoluteRect();
        // A rectangle inside a listed one is skipped, and listed ones inside the new one are
        // removed. Partly overlapping ones both stay; Compose separates them.
        if (r.Empty() || std::any_of(covered.begin(), covered.end(), [&](const UIRect& k) { return k.Contains(r); }))
            continue;
        covered.erase(std::remove_if(covered.begin(), covered.end(), [&](const UIRect& k) { return r.Contains(k); }),
                      covered.end());
        covered.push_back(r);
    }
    return covered;
}

// The answer -1 cannot be mistaken for a layer, since ShowForm refuses negative ones.
int32_t FormManager::GetShownLayer(int32_t formIndex) {
    UIMutexLock lock(mutex_);
    for (const auto& s : shown_)
        if (s.second.form->GetID() == static_cast<uint32_t>(formIndex)) return s.first;
    return -1;
}

// Walks from front to back; the caller holds `mutex_`. State 2 ends the search, state 1 is
// remembered while the forms behind are asked, and state 0 ends it with no result. With control 5
// of state 1 in front, a control 9 of state 2 behind gives 9, a miss behind gives 5, and state 0
// behind gives -1.
int32_t FormManager::Locate(int32_t x, int32_t y, const UIEventRecord* record, Form** owner) {
    int32_t r = -1;
    *owner = nullptr;   // the form whose control gave r
    for (auto& s : shown_) {
        Form* form = s.second.form;
        const int32_t l = form->GetLeft(), t = form->GetTop();
        if (x < l || x > l + form->GetWidth() || y < t || y > t + form->GetHeight()) continue;
        uint32_t state = 0;
        int32_t hit = -1;
        if (record) {
            hit = form->GetTouchTargets()->HitTest(x, y, &state, *record);
        } else if (UIComponent* c = form->GetTouchTargets()->TargetAt(x, y)) {
            hit = static_cast<int32_t>(c->GetID());
            state = c->GetState() & 0xFFFF;
        }
        if (hit == -1) continue;
        if (state == 0) {
            r = -1;
            *owner = nullptr;
            break;
        }
        if (state == 1) {
            r = hit;
            *owner = form;
            continue;
        }
        if (state == 2) {
            r = hit;
            *owner = form;
            break;
        }
        VKL_Fenrik_AssertHook(0);
    }
    return r;
}

int32_t FormManager::ControlAt(int32_t x, int32_t y, int32_t* formIndex) {
    UIMutexLock lock(mutex_);
    Form* owner = nullptr;
    const int32_t r = Locate(x, y, nullptr, &owner);
    if (formIndex) *formIndex = owner ? static_cast<int32_t>(owner->GetID()) : -1;
    return r;
}

// Pen down captures the control it hits, and pen up answers with that control wherever the pen is
// lifted: down on 7 and up over 9 gives 7. Other events get the control under the point.
int32_t FormManager::HitTest(int32_t x, int32_t y, uint32_t id, const UIEventRecord& record,
                             int32_t* target) {
    if (target) *target = -1;
    UIMutexLock lock(mutex_);
    Form* owner = nullptr;
    const int32_t r = Locate(x, y, &record, &owner);
    if (id == kPenDown) {
        if (r == -1 || !owner) return r;
        UIComponent* c = owner->FindChild(static_cast<uint32_t>(r));
        if (!c) return r;
        const bool button = c->AsButton() != nullptr;
        // An unpressable button reports -1, while a multi-text button in that state still reports
        // its id. Neither is captured, so the next pen up returns -1.
        if ((button || c->AsMultiTextButton()) && !c->IsPressable()) {
            capturedId_ = -1;
            capturedForm_ = nullptr;
            return button ? -1 : r;
        }
        if (button || c->AsMultiTextButton()) c->SetPressed(1, 1);
        capturedId_ = r;
        capturedForm_ = owner;
        return r;
    }
    if (id == kPenUp) {
        if (capturedId_ == -1) return -1;
        const int32_t captured = capturedId_;
        if (capturedForm_) {
            if (UIComponent* c = capturedForm_->FindChild(static_cast<uint32_t>(captured)))
                if (c->AsButton() || c->AsMultiTextButton()) c->SetPressed(0, 1);
        }
        capturedId_ = -1;
        capturedForm_ = nullptr;
        return captured;
    }
    return r;
}

// Lets the button go as a pen up does but reports no control; a pen up that follows returns -1.
void FormManager::CancelPress() {
    UIMutexLock lock(mutex_);
    if (capturedForm_ && capturedId_ != -1)
        if (UIComponent* c = capturedForm_->FindChild(static_cast<uint32_t>(capturedId_)))
            if (c->AsButton() || c->AsMultiTextButton()) c->SetPressed(0, 1);
    capturedId_ = -1;
    capturedForm_ = nullptr;
}

int FormManager::Flush() {
    // Queued work counts too: once the last form is hidden no form is left to be dirty, yet its
    // area must still be cleared.
    bool dirty = !pending_.Empty();
    {
        UIMutexLock lock(mutex_);
        for (auto it = shown_.rbegin(); it != shown_.rend() && !dirty; ++it)
            dirty = it->second.form->GetRedrawMode() != 0;
    }
    if (dirty) Compose();
    return 0;
}

int FormManager::Compose() {
    {
        UIMutexLock lock(mutex_);
        // The areas to draw again, none overlapping another: an area drawn twice would
        // have its translucent parts laid over themselves. What another area covers already
        // is left out of the next; past kMaxAreas pieces the whole surface is drawn.
        constexpr size_t kMaxAreas = 48;
        const UIRect whole = SurfaceRect();
        UIRectList w, pieces, rest;
        for (auto& s : shown_) {
            for (const UIRect& r : s.second.form->GetDirtyList()) {
                // Areas the new one covers are drawn as part of it: a control across their
                // edges is drawn once rather than once a piece.
                w.erase(std::remove_if(w.begin(), w.end(), [&](const UIRect& k) { return r.Contains(k); }), w.end());
                // `pieces` is what remains of `r` after cutting away the areas collected so far.
                // With 0,0 to 10,10 known, a new 5,0 to 15,10 leaves 10,0 to 15,10.
                pieces.assign(1, r);
                for (const UIRect& known : w) {
                    rest.clear();
                    for (const UIRect& p : pieces) SubtractRect(p, known, rest);
                    pieces.swap(rest);
                    if (pieces.empty()) break;
                }
                w.insert(w.end(), pieces.begin(), pieces.end());
                if (w.size() > kMaxAreas) w.assign(1, whole);
                if (w.size() == 1 && w[0] == whole) break;
            }
            if (w.size() == 1 && w[0] == whole) break;
        }
        // Queued ahead of the draw passes that fill these areas again.
        for (const UIRect& r : w) pending_.AddClear(r);
        for (const UIRect& r : w) CountArea(r);
        for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
            // Exactly these areas, so that no form widens what it draws past what is cleared.
            it->second.form->GetDirtyList().clear();
            for (const UIRect& r : w) it->second.form->AddDirtyRect(r, false);
            it->second.drawn = 1;
            it->second.form->DrawPass();
        }
    }
    // Runs after the lock is released: the update handler takes `screenMutex_` and then `mutex_`,
    // and on another thread it would otherwise be kept waiting by this one.
    return Update();
}

// With updates off or no surface, the queue is left as it is for a later update.
int FormManager::Update() {
    if (!updatesEnabled_ || !surface_) return -1;
    ++updateCount_.updates;
    if (GFX_UpdateScreen(surface_, &kUpdateRecord, EffectWord()) != 0) {
        UI_CHECK_FAILED();
        return -1;
    }
    return 0;
}

int FormManager::PresentWithEffect() { return Update(); }

// Marks the shown forms in full, so their dirty lists give Compose whole form rectangles to merge.
int FormManager::RedrawAll() {
    {
        UIMutexLock lock(mutex_);
        for (auto& s : shown_) s.second.form->Invalidate(2);
    }
    return Compose();
}

// The drawing happens here, in the context the library passes. Code that needs both locks must
// take `screenMutex_` before `mutex_`, as here, or two threads can block each other.
int FormManager::OnEffectDone(GFX_Context* context) {
    FormManager& self = GetInstance();
    UIMutexLock screen(self.screenMutex_);
    UIMutexLock lock(self.mutex_);
    if (!self.shown_.empty()) {
        self.shown_.begin()->second.form->DrawPending(context);
    } else {
        // With no form left, the areas that left the screen are still cleared.
        self.pending_.DrawAll(context);
    }
    return 0;
}

// Call with null to learn the size, then with a buffer at least that large. Forms not used yet are
// built by GetForm so that their data can be written.
uint32_t FormManager::Save(uint8_t* buffer) {
    const uint32_t n = formCount_;
    uint32_t at = static_cast<uint32_t>(sizeof(FssHeader) + 12 * n);
    for (uint32_t i = 0; i < n; ++i) {
        Form* form = GetForm(static_cast<int32_t>(i));
        const uint32_t size = form ? form->Save(nullptr) : 0;
        if (buffer) {
            // Offsets are stored less 16, as ReadDirectory expects. With three forms the 36-byte
            // directory follows a 36-byte header, so the first record is at 72 and stored as 56.
            const FssDirectoryEntry e{i, size, at - 16};
            std::memcpy(buffer + sizeof(FssHeader) + 12 * i, &e, sizeof(e));
            if (form) form->Save(buffer + at);
        }
        at += size;
    }
    if (buffer) {
        // Filled in last, because `recordsSize` needs the final `at`.
        FssHeader h{};
        h.x = x_;
        h.y = y_;
        h.width = width_;
        h.height = height_;
        h.formCount = n;
        h.directorySize = 12 * n;
        h.directoryOffset = 20;
        h.recordsSize = at - static_cast<uint32_t>(sizeof(FssHeader) + 12 * n);
        h.firstRecordOffset = 12 * n + 20;
        std::memcpy(buffer, &h, sizeof(h));
    }
    return at;
}
