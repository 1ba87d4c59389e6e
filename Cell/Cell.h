// Base class of every screen: the life-cycle operations that the cell
// controller drives, and the Cell API through which a screen asks for screen
// changes, runs timers, shows forms and queues events.
#pragma once

#include <cstdint>

#include "Cell/UIEventRecord.h"
#include "Cell/UIObject.h"

class Form;

class Cell : public UIObject {
public:
    Cell() {}
    ~Cell() override {}
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    // 0 when consumed; nonzero lets the event go on down the stack.
    virtual int OnEvent(uint32_t id, uint32_t param1, uint32_t param2);
    virtual int DispatchEvent(uint32_t id, uint32_t param1, uint32_t param2);
    // Mode 1: the cell is or becomes the visible top screen; 2: passed over or left behind.
    virtual int Create(int32_t mode);
    virtual int Show(int32_t mode);
    virtual int Hide(int32_t mode);
    virtual int Destroy(int32_t mode);
    virtual int OnCreate(int32_t mode);
    virtual int OnShow(int32_t mode);
    virtual int OnHide(int32_t mode);
    virtual int OnDestroy(int32_t mode);
    // Four further hooks of the screen table, after the life-cycle ones; they do nothing
    // here, and no screen overrides or calls them.
    virtual int OnReserved1(int32_t /*mode*/) { return 0; }
    virtual int OnReserved2(int32_t /*mode*/) { return 0; }
    virtual int OnReserved3(int32_t /*mode*/) { return 0; }
    virtual int OnReserved4(int32_t /*mode*/) { return 0; }

    int32_t GetID() const { return id_; }
    void SetID(int32_t id) { id_ = id; }
    int32_t GetFormIndex() const { return formIndex_; }
    void SetFormIndex(int32_t formIndex) { formIndex_ = formIndex; }
    Form* GetAttachedForm() const { return form_; }

    // Screen changes: recorded now, run after the event has gone through the stack.
    int PushCell(int32_t cellId);
    int BackCell();
    int ReplaceCell(int32_t cellId);
    int ReplaceCellAlways(int32_t cellId);
    int JumpCell(int32_t cellId, int32_t baseCellId);

    uint32_t SetTimer(uint32_t eventId, uint32_t intervalMs, int32_t repeatCount, int32_t mode);
    int KillTimer(uint32_t handle);

    int ShowForm(int32_t formIndex, int32_t layer, int32_t effect);
    int HideForm(int32_t formIndex, int32_t refresh);
    Form* GetForm(int32_t formIndex);
    int AttachForm(int32_t formIndex);
    int DetachForm();                   // the last entry of this cell's form's queue
    int DetachForm(int32_t formIndex);  // the last entry of that form's queue

    int PostEvent(const UIEventRecord& record);
    int PresentScreen();
    int FlushScreen();

private:
    int32_t id_ = -1;
    int32_t formIndex_ = 255;
    Form* form_ = nullptr;
};
