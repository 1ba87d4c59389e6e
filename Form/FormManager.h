// The forms of the skin's form file "UI.fss": one Form object per form index
// (made on first use), the forms on screen ordered by layer, the hit test that
// turns pen positions into control ids (a click is delivered at pen up to the
// control pressed at pen down), and the screen update: the dirty areas of the
// shown forms are merged, every form collects the controls to draw, and the
// graphics library's completion callback draws them.
//
// What no control covers any more (a hidden form, a hidden control) is cleared
// to transparent and whatever lies under it is drawn again, so nothing that
// left the screen stays on it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Cell/FormHost.h"
#include "Cell/UIAllocator.h"
#include "Cell/UIObject.h"
#include "Form/Components/PendingDrawList.h"
#include "Form/FormPageSource.h"
#include "platform/gfx/GFX.h"
#include "platform/vkl/VKL.h"

class Form;

class FormManager : public UIObject, public FormHost, public FormPageSource {
public:
    static FormManager& GetInstance();

    // True when `image` (`size` bytes) is a form file whose every size and
    // offset lies inside it; otherwise false with one line in `error`.
    static bool CheckImage(const uint8_t* image, uint32_t size, std::string* error);

    // First load: takes the image (freed with the manager). 1, or 0.
    int Load(uint8_t* image, uint32_t size);
    // Skin change: the new image (kept by the caller) must hold no more forms
    // and the same surface rectangle; nothing changes when it is refused. 1, or 0.
    int Rebind(const uint8_t* image, uint32_t size);
    // What Rebind would refuse, without changing anything (true: acceptable).
    bool CanRebind(const uint8_t* image, uint32_t size, std::string* error) const;
    int CreateSurface();
    bool IsLoaded() const { return formCount_ > 0; }
    void Release();   // the forms and the form file, before the allocators go

    // FormHost
    int32_t HitTest(int32_t x, int32_t y, uint32_t id, const UIEventRecord& record,
                    int32_t* target) override;
    int Flush() override;
    int ShowForm(int32_t formIndex, int32_t layer, int32_t effect) override;
    int HideForm(int32_t formIndex, int32_t refresh) override;
    int PresentWithEffect() override;
    Form* GetForm(int32_t formIndex) override;
    void SetCellFactory(CellFactory* factory) override { factory_ = factory; }
    void AttachCell(Form* form, Cell* cell) override;
    void DetachLastCell(Form* form) override;
    void CancelPress() override;

    // FormPageSource
    uint32_t GetFormPages(uint32_t formId, uint32_t* out, uint32_t max) override;

    int32_t GetShownLayer(int32_t formIndex);
    // The control that a pen at (x, y) would reach, as HitTest finds it but touching nothing;
    // -1 when none. `formIndex` gets its form's index (-1 with none).
    int32_t ControlAt(int32_t x, int32_t y, int32_t* formIndex);
    int RedrawAll();
    uint32_t Save(uint8_t* buffer);
    static int OnEffectDone(GFX_Context* context);

    std::vector<int32_t> GetShownForms() const { return showOrder_; }
    VKL_Thread_Mutex& GetScreenMutex() { return screenMutex_; }
    GFX_Surface* GetSurface() const { return surface_; }
    uint32_t GetFormCount() const { return formCount_; }
    // Effect flags: A (the first show of the main map clears it), B (the map
    // layout), and whether screen updates are made at all.
    void SetEffectFlagA(uint8_t value) { flagA_ = value; }
    void SetEffectFlagB(uint8_t value) { flagB_ = value; }
    void SetUpdatesEnabled(uint8_t value) { updatesEnabled_ = value; }
    uint32_t EffectWord() const { return (flagA_ ? 0x400u : 0x480u) | (flagB_ ? 0x8000u : 0u); }
    int32_t GetCapturedControl() const { return capturedId_; }
    // The screen updates made so far, the areas queued to be drawn again for them (none
    // overlapping another within an update) and the pixels of those areas: what a step on the
    // screens cost.
    struct UpdateCount {
        uint64_t updates = 0, areas = 0, pixels = 0;
    };
    UpdateCount GetUpdateCount() const { return updateCount_; }

    FormManager(const FormManager&) = delete;
    FormManager& operator=(const FormManager&) = delete;

private:
    FormManager();
    ~FormManager() override;

    struct Shown {
        Form* form;
        uint8_t drawn;
    };
    struct Entry {
        uint32_t size;
        const uint8_t* record;
        Form* form;
    };
    typedef std::map<int32_t, Shown, std::greater<int32_t>, UIAllocator<std::pair<const int32_t, Shown>>> ShownMap;

    void ReadDirectory(const uint8_t* image);
    // The walk of the shown forms from the top layer down: a control that passes a touch on
    // (state 1) gives the pen unless one under it takes it (state 2); one that swallows it
    // (state 0) ends the walk with none. With a record, each form's control under the point
    // is handed the event on the way.
    int32_t Locate(int32_t x, int32_t y, const UIEventRecord* record, Form** owner);
    int Compose();
    int Update();
    UIRect SurfaceRect() const;
    // The area of a form that leaves the screen: cleared, and drawn again by
    // the forms that stay.
    void Expose(const UIRect& area);
    // The areas a form's visible controls cover, none inside another.
    static UIRectList Covered(Form* form);
    void CountArea(const UIRect& area);

    ShownMap shown_;
    std::vector<Entry, UIAllocator<Entry>> table_;
    uint32_t formCount_ = 0;
    int32_t capturedId_ = -1;
    Form* capturedForm_ = nullptr;
    VKL_Thread_Mutex mutex_;
    CellFactory* factory_ = nullptr;
    uint8_t flagA_ = 0, flagB_ = 1, updatesEnabled_ = 1;
    GFX_Surface* surface_ = nullptr;
    int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    std::vector<int32_t> showOrder_;
    VKL_Thread_Mutex screenMutex_;
    PendingDrawList pending_;
    uint8_t* image_ = nullptr;
    UpdateCount updateCount_;
};
