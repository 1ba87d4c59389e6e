// A control with children, kept in ascending drawing order.
#pragma once

#include <vector>

#include "Form/Components/UIComponent.h"
#include "Form/Resources/SkinRecords.h"

// Entry of a container's message map; the map ends with an entry of id -1.
struct MessageMapEntry {
    void (*handler)(void* object, const UIEventRecord& record);
    intptr_t adjustment;
    uint32_t id;
};

class Container : public UIComponent {
public:
    Container() {}
    Container(uint32_t id, uint32_t order, UIComponent* parent, uint32_t state, uint32_t drawMode,
              uint8_t alpha)
        : UIComponent(id, order, parent, state, drawMode, alpha) {}
    ~Container() override {}

    int AddChild(UIComponent* child) override;
    int RemoveChild(UIComponent* child) override;
    int SetDrawMode(uint32_t value, int redrawMode) override;
    int SetAlpha(uint8_t value, int redrawMode) override;
    void UpdateAbsoluteRect() override;
    int RegisterTouch() override;
    int UnregisterTouch() override;
    void SetRedrawMode(uint32_t mode) override;
    void TakeRedraw(DrawList& drawList, DrawList& otherList) override;
    void CollectOverlapping(ComponentList& list, const UIRect& rect, uint32_t minOrder) override;
    void OnChildChanged(UIComponent* child, uint32_t value) override;
    // The record from its type word on, `size` bytes; 1 when read whole.
    int Load(const uint8_t* record, uint32_t size) override;
    uint32_t Save(uint8_t* buffer) override;
    void OnChildNotify(uint32_t id, const UIEventRecord& record) override;

    virtual void First() { iteration_ = 0; }
    virtual bool Next(UIComponent** out);
    virtual void PushIteration();
    virtual void PopIteration();
    virtual UIComponent* FindChild(uint32_t id);
    virtual int SetVisibleAll(uint8_t value, int redrawMode);
    virtual const MessageMapEntry* GetMessageMap() { return nullptr; }
    // A further operation of the container's table, between the message map and GetChild;
    // it has no behaviour.
    virtual void Reserved() {}
    virtual UIComponent* GetChild(uint32_t type, uint32_t id, uint32_t order);

    size_t GetChildCount() const { return children_.size(); }
    UIComponent* GetChildAt(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }

protected:
    // The control a record of the form file stands for (GetChild here).
    virtual UIComponent* ChildFor(const FssControlHead& head);
    // Gives every child that overlaps `rect` the part of it that it covers.
    void SpreadDirtyRect(const UIRect& rect);

private:
    uint32_t iteration_ = 0;
    ComponentList children_;
    std::vector<uint32_t, UIAllocator<uint32_t>> iterations_;
    bool sizeValid_ = false;
    uint32_t cachedSize_ = 0;
};
