// What the event manager and the Cell API need of the form manager. The
// installed host serves them; until one is installed a host that does nothing
// stands in (pens hit nothing, flushes draw nothing, no form exists).
#pragma once

#include <cstdint>

#include "Cell/UIEventRecord.h"

class Cell;
class CellFactory;
class Form;

class FormHost {
public:
    virtual ~FormHost() {}

    // Control id under (x, y), or -1 when none; `target` stays -1.
    virtual int32_t HitTest(int32_t x, int32_t y, uint32_t id, const UIEventRecord& record,
                            int32_t* target);
    virtual int Flush();
    virtual int ShowForm(int32_t formIndex, int32_t layer, int32_t effect);
    virtual int HideForm(int32_t formIndex, int32_t refresh);
    virtual int PresentWithEffect();
    virtual Form* GetForm(int32_t formIndex);   // created on first use; null when none
    virtual void SetCellFactory(CellFactory* factory);
    // The form's queue of attached cells.
    virtual void AttachCell(Form* form, Cell* cell);
    virtual void DetachLastCell(Form* form);   // nothing when the queue is empty
    // The press under way ends without a click: the control pressed lets go.
    virtual void CancelPress();

    static FormHost* Get();
    static void Install(FormHost* host);   // null: back to the host that does nothing
};
